#pragma once

#include "platform/platform.h"
#include "platform/speech.h"
#include "platform/systemclock.h"
#include "support/fakeconnection.h"

#include <QList>
#include <QPoint>
#include <QStringList>

#include <condition_variable>
#include <csignal>
#include <mutex>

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

// A clock that stands still at the time a test gives it; a step moves it
// unless the test has the system refuse.
class FakeSystemClock final : public SystemClock
{
public:
    explicit FakeSystemClock(QDateTime start) : current(std::move(start)) {}
    QDateTime now() const override { return current; }
    bool stepBy(int seconds) override
    {
        steps << seconds;
        if (refuse)
            return false;
        current = current.addSecs(seconds);
        return true;
    }
    QDateTime current;
    bool refuse = false;
    QList<int> steps;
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
    QPoint cursorPosition() const override { return cursor; }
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

// Speech for tests: records what is said and stopped; finish() ends the
// text being spoken the way the engine would, raising stopped() once.
class FakeSpeech final : public Speech
{
    Q_OBJECT
public:
    QStringList voices{QStringLiteral("German"), QStringLiteral("English (Great Britain)"),
                       QStringLiteral("French")};
    bool engine = true;
    QString voice;
    QStringList spoken; // each text, its lines joined by "\n"
    int stops = 0;
    bool speaking = false;
    int rate = 175;
    int pitch = 50; // engine scale

    QStringList voiceNames() override { return engine ? voices : QStringList(); }
    bool initialised() override { return engine; }
    bool selected() const override { return !voice.isEmpty(); }
    QString SelectVoice(const QString &name) override
    {
        if (!engine)
            return QStringLiteral("Speech Engine not initialized");
        for (const QString &v : std::as_const(voices))
            if (v.compare(name, Qt::CaseInsensitive) == 0) {
                voice = v;
                rate = 175;
                pitch = 50;
                return {};
            }
        return QStringLiteral("Specified Speech Engine not found");
    }
    QString Speak(const QStringList &lines) override
    {
        if (!engine)
            return QStringLiteral("Speech Engine not initialized");
        if (voice.isEmpty())
            return QStringLiteral("Speech Engine not selected");
        spoken << lines.join(u'\n');
        speaking = true;
        return {};
    }
    void StopSpeech() override
    {
        ++stops;
        speaking = false;
    }
    void SetSpeechRate(int wpm) override { rate = std::clamp(wpm, 80, 450); }
    int GetSpeechRate() const override { return rate; }
    void SetSpeechPitch(int hz) override { pitch = pitchScaleFromHertz(hz); }
    int GetSpeechPitch() const override { return hertzFromPitchScale(pitch); }
    QString optionsText() const override { return QStringLiteral("Engine: fake\nVoice: ") + voice; }

    // The text being spoken has ended.
    void finish()
    {
        if (!speaking)
            return;
        speaking = false;
        emit stopped();
    }
};

// A sound device that keeps what it is given; write() can hold each
// chunk until the test lets it go.
class RecordingPcmOutput final : public PcmOutput
{
public:
    struct Shared
    {
        std::mutex mutex;
        std::condition_variable released;
        QByteArray pcm;
        int aborts = 0;
        int drains = 0;
        int opened = 0;
        bool hold = false; // write() keeps the chunk and waits for an abort
    };
    explicit RecordingPcmOutput(std::shared_ptr<Shared> shared) : m_shared(std::move(shared)) {}
    bool write(const char *data, qint64 frames) override
    {
        std::unique_lock lock(m_shared->mutex);
        m_shared->pcm.append(data, frames * 2);
        m_shared->released.wait(lock, [this] { return !m_shared->hold || m_aborted; });
        return true;
    }
    void drain() override
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->drains;
    }
    void abort() override
    {
        std::lock_guard lock(m_shared->mutex);
        ++m_shared->aborts;
        m_aborted = true;
        m_shared->released.notify_all();
    }

private:
    std::shared_ptr<Shared> m_shared;
    bool m_aborted = false;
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
    FakeConnectionManager connection;
    QList<FakeSerialPort *> serialPorts; // created on demand, owned by their users
    QList<FakeCanSocket *> canSockets;   // likewise
};

} // namespace velmo
