#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <utility>

namespace velmo {

class SoundPlayer;

// A failure inside a guarded block. Anything thrown ends the block; this type
// just carries a reason for the debugger output.
class Failure : public std::exception
{
public:
    explicit Failure(const char *what) : m_what(what) {}
    const char *what() const noexcept override { return m_what; }

private:
    const char *m_what;
};

// What every subsystem shares: the system log, the debug channel, the
// program and skin folders and the simple sound calls.
class Core : public QObject
{
    Q_OBJECT
public:
    // The system log keeps this many newest lines; a car runs for days.
    static constexpr int SystemLogLimit = 10000;

    explicit Core(SoundPlayer *sound, QObject *parent = nullptr);

    bool DebugMode = false;
    bool TraceEnabled = true;
    bool SuspendPending = false;
    QString ProgramFolder; // always ends in "/"
    QString SkinFolder;    // always ends in "/"

    // A file below the program folder ("url\\rss.ini" or "url/rss.ini"),
    // matched without regard to case.
    QString programFile(const QString &relative) const;
    QString skinFile(const QString &relative) const;

    void LogSystemLine(const QString &text);
    const QStringList &systemLog() const { return m_systemLog; }

    // One line to the debugger output (standard error), only in debug mode.
    void debugOut(const QString &text);
    // "Error " + code, only in debug mode.
    void reportError(const QString &code);

    // Runs `block`; a failure ends the block, is reported under `code` and
    // the caller goes on. Returns whether the block ran to its end.
    template <typename F> bool guarded(const char *code, F &&block)
    {
        try {
            std::forward<F>(block)();
            return true;
        } catch (...) {
            reportError(QString::fromLatin1(code));
            return false;
        }
    }
    // The same without a report: for steps whose failures are ignored.
    template <typename F> bool ignoringFailures(F &&block)
    {
        try {
            std::forward<F>(block)();
            return true;
        } catch (...) {
            return false;
        }
    }

    void PlayWaveSync(const QString &path);
    void PlayWaveAsync(const QString &path);

    // Where debug lines go; standard error unless a test listens.
    std::function<void(const QString &)> debugSink;

signals:
    void systemLineAdded(const QString &text);

private:
    SoundPlayer *m_sound;
    QStringList m_systemLog;
};

} // namespace velmo
