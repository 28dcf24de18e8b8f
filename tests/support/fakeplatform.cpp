/*
 * Defines the fakes' out-of-line methods and builds a Platform. Its service pointers lead to
 * FakePlatform's own members, and its factories record each port or socket they create.
 */
#include "support/fakeplatform.h"

#include <unistd.h>

namespace velmo {

void FakeDisplayGamma::apply(const GammaRamp &red, const GammaRamp &green, const GammaRamp &blue)
{
    applied.append({red, green, blue});
}

void FakeDisplayGamma::restoreFromSignal() noexcept
{
    // Only a sig_atomic_t store and write(2) are used, both usable inside a signal handler; a
    // failed write is ignored.
    restoredFromSignal = 1;
    if (signalFd >= 0) {
        const char byte = 'R';
        [[maybe_unused]] const ssize_t n = ::write(signalFd, &byte, 1);
    }
}

FakePowerEvents::FakePowerEvents(QObject *parent) : PowerEvents(parent)
{
    // Each broadcast goes into the same journal as take and release, so a test can check their
    // order.
    connect(this, &PowerEvents::powerBroadcast, this,
            [this](int event) { journal << QStringLiteral("event %1").arg(event); });
}

void FakePowerEvents::takeSleepDelay()
{
    journal << QStringLiteral("take");
    holdsSleepDelay = true;
}

void FakePowerEvents::releaseSleepDelay()
{
    journal << QStringLiteral("release");
    holdsSleepDelay = false;
}

bool FakeSerialPort::open(const QString &device, const SerialSettings &settings)
{
    ++openCount;
    m_device = device;
    lastSettings = settings;
    // The device and settings are recorded, and the open counted, even when opening fails.
    m_open = openSucceeds;
    return m_open;
}

qint64 FakeSerialPort::write(const QByteArray &data)
{
    // A closed port keeps nothing and returns -1.
    if (!m_open)
        return -1;
    written += data;
    return data.size();
}

void FakeSerialPort::unplug()
{
    // The port closes before lost is emitted, so handlers see isOpen() false.
    m_open = false;
    emit lost();
}

Platform FakePlatform::platform()
{
    Platform p;
    // These point into this object, so the Platform must not outlive it.
    p.power = &power;
    p.launcher = &launcher;
    p.sound = &sound;
    p.windows = &windows;
    p.dialogs = &dialogs;
    p.gamma = &gamma;
    p.powerEvents = &powerEvents;
    p.connection = &connection;
    // The caller gets ownership while `serialPorts` keeps a raw pointer, which must not be used
    // after the caller destroys the port.
    p.makeSerialPort = [this] {
        auto port = std::make_unique<FakeSerialPort>();
        serialPorts << port.get();
        return port;
    };
    p.makeCanSocket = [this] {
        auto socket = std::make_unique<FakeCanSocket>();
        canSockets << socket.get();
        return socket;
    };
    return p;
}

} // namespace velmo
