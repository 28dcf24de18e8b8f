// The reference for the shell's bus round trip: the least a Qt program can
// do with the adapter's line. It opens the serial device named on the command
// line the way the shell opens the adapter, cuts what arrives into lines at
// each carriage return and writes every line straight back, flushed at once.
#include <QCoreApplication>
#include <QSerialPort>

#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: minimalecho DEVICE\n");
        return 2;
    }
    QSerialPort port;
    port.setPortName(QString::fromLocal8Bit(argv[1]));
    port.setBaudRate(115200);
    port.setDataBits(QSerialPort::Data8);
    port.setParity(QSerialPort::NoParity);
    port.setStopBits(QSerialPort::OneStop);
    port.setFlowControl(QSerialPort::NoFlowControl);
    if (!port.open(QIODevice::ReadWrite)) {
        std::fprintf(stderr, "cannot open the device\n");
        return 1;
    }
    port.setDataTerminalReady(true);
    // Tells the caller the line is open, the way the shell's start command does.
    port.write("\rO\r");
    port.flush();

    QByteArray pending;
    QObject::connect(&port, &QSerialPort::readyRead, &port, [&] {
        pending += port.readAll();
        qsizetype from = 0;
        for (qsizetype end; (end = pending.indexOf('\r', from)) >= 0; from = end + 1) {
            if (end > from)
                port.write(pending.constData() + from, end - from + 1);
        }
        pending.remove(0, from);
        port.flush();
    });
    return app.exec();
}
