// The demo's modem: serves the stand-in ModemManager and NetworkManager on
// the bus whose address is the first argument (or VELMO_MODEM_BUS), connected
// from the start, stepping the network type while connected and a dial
// through its states.
#include "modemservice.h"

#include <QCoreApplication>
#include <QTimer>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QString address = args.size() > 1 ? args.at(1) : qEnvironmentVariable("VELMO_MODEM_BUS");
    if (address.isEmpty()) {
        std::fprintf(stderr, "usage: velmo_demomodem BUS-ADDRESS\n");
        return 2;
    }
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("demomodem"));
    if (!bus.isConnected()) {
        std::fprintf(stderr, "velmo_demomodem: cannot reach the bus\n");
        return 1;
    }
    FakeModemService service(bus);
    if (!service.start()) {
        std::fprintf(stderr, "velmo_demomodem: the service names are taken\n");
        return 1;
    }
    QTimer dial;
    dial.setInterval(800);
    QObject::connect(&dial, &QTimer::timeout, &service, [&] {
        if (service.dialling())
            service.step();
    });
    dial.start();
    // UMTS -> HSDPA -> HSUPA every 30 s while connected.
    static const uint kinds[] = {1u << 5, 1u << 6, 1u << 7};
    int kind = 0;
    QTimer network;
    network.setInterval(30000);
    QObject::connect(&network, &QTimer::timeout, &service, [&] {
        if (service.calls.isEmpty() || service.calls.last().startsWith(QLatin1String("Activate"))) {
            kind = (kind + 1) % 3;
            service.setAccessTechnologies(kinds[kind]);
        }
    });
    network.start();
    return app.exec();
}
