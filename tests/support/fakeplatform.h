#pragma once

#include "platform/platform.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <csignal>

// Stand-ins for every platform facility: they record what the shell asks of
// the machine and let a test decide the machine's answers.

namespace velmo {

class FakePower final : public Power
{
public:
    bool shutdown() override { return record(QStringLiteral("shutdown")); }
    bool powerOff() override { return record(QStringLiteral("powerOff")); }
    bool canSuspend() override { return suspendAllowed; }
    bool canHibernate() override { return hibernateAllowed; }
    bool suspend() override { return record(QStringLiteral("suspend")); }
    bool hibernate() override { return record(QStringLiteral("hibernate")); }

    bool suspendAllowed = true;
    bool hibernateAllowed = true;
    bool succeeds = true;
    QStringList calls;

private:
    bool record(const QString &what)
    {
        calls << what;
        return succeeds;
    }
};

class FakeLauncher final : public Launcher
{
public:
    bool startDetached(const QString &program, const QStringList &arguments) override
    {
        started << (QStringList{program} + arguments);
        return succeeds;
    }
    bool succeeds = true;
    QList<QStringList> started;
};

class FakeSoundPlayer final : public SoundPlayer
{
public:
    void playSync(const QString &path) override { played << QStringLiteral("sync:") + path; }
    void playAsync(const QString &path) override { played << QStringLiteral("async:") + path; }
    void stop() override { played << QStringLiteral("stop"); }
    QStringList played;
};

class FakeWindowSystem final : public WindowSystem
{
public:
    bool isForeground(QWidget *) override { return foreground; }
    void bringToForeground(QWidget *) override
    {
        ++broughtToFront;
        foreground = true;
    }
    void moveCursor(const QPoint &p) override { cursor = p; }
    void setCursorVisible(bool visible) override { cursorVisible = visible; }
    void minimize(QWidget *) override { ++minimized; }

    bool foreground = true;
    int broughtToFront = 0;
    int minimized = 0;
    QPoint cursor;
    bool cursorVisible = true;
};

class FakeDialogs final : public Dialogs
{
public:
    void showMessage(QWidget *, const QString &text) override { messages << text; }
    QStringList messages;
};

// Records every ramp; for tests.
class FakeDisplayGamma final : public DisplayGamma
{
public:
    bool isAvailable() const override { return available; }
    void apply(const GammaRamp &red, const GammaRamp &green, const GammaRamp &blue) override;
    using DisplayGamma::apply;
    void restore() override { ++restores; }
    // Marks the call and, when `signalFd` is set, writes one byte to it, so a
    // test can watch a crashing child process.
    void restoreFromSignal() noexcept override;

    struct Applied
    {
        GammaRamp red, green, blue;
    };
    bool available = true;
    QList<Applied> applied;
    int restores = 0;
    int signalFd = -1;
    volatile std::sig_atomic_t restoredFromSignal = 0;
};

// For tests: records when the sleep delay is taken and released, in order
// with the events sent.
class FakePowerEvents final : public PowerEvents
{
    Q_OBJECT
public:
    explicit FakePowerEvents(QObject *parent = nullptr);

    // "event 0", "release", "take" in the order they happened.
    QStringList journal;
    bool holdsSleepDelay = true;

protected:
    void takeSleepDelay() override;
    void releaseSleepDelay() override;
};

// In-memory port for tests: records what was written, lets the test inject
// received chunks and decide whether opening succeeds.
class FakeSerialPort final : public SerialPort
{
    Q_OBJECT
public:
    using SerialPort::SerialPort;

    bool open(const QString &device, const SerialSettings &settings) override;
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    qint64 write(const QByteArray &data) override;
    QString device() const override { return m_device; }

    void inject(const QByteArray &chunk) { emit received(chunk); }
    void unplug();

    bool openSucceeds = true;
    QByteArray written;
    SerialSettings lastSettings;
    int openCount = 0;

private:
    bool m_open = false;
    QString m_device;
};

// An interface the test decides about: whether it opens, what it takes, and
// the frames it receives.
class FakeCanSocket final : public CanSocket
{
    Q_OBJECT
public:
    using CanSocket::CanSocket;

    OpenResult open(const QString &interface) override
    {
        this->interface = interface;
        ++openCount;
        m_open = openResult == OpenResult::Open;
        return openResult;
    }
    void close() override { m_open = false; }
    bool isOpen() const override { return m_open; }
    WriteResult write(const CanRawFrame &frame) override
    {
        if (!m_open)
            return WriteResult::Dropped;
        if (writeResult == WriteResult::Sent)
            written << frame;
        return writeResult;
    }
    void inject(const QList<CanRawFrame> &frames) { emit framesReceived(frames); }
    void unplug()
    {
        m_open = false;
        emit lost();
    }

    OpenResult openResult = OpenResult::Open;
    WriteResult writeResult = WriteResult::Sent;
    QList<CanRawFrame> written;
    QString interface;
    int openCount = 0;

private:
    bool m_open = false;
};

// Owns fakes; tests reach into them.
class FakePlatform
{
public:
    Platform platform();

    FakePower power;
    FakeLauncher launcher;
    FakeSoundPlayer sound;
    FakeWindowSystem windows;
    FakeDialogs dialogs;
    FakeDisplayGamma gamma;
    FakePowerEvents powerEvents;
    QList<FakeSerialPort *> serialPorts; // created on demand, owned by their users
    QList<FakeCanSocket *> canSockets;   // likewise
};

} // namespace velmo
