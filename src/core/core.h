#pragma once

#include "core/diagnostics.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

namespace velmo {

class SoundPlayer;

// What every subsystem shares: the system log, the debug channel, the
// program and skin folders and the simple sound calls.
class Core : public QObject, public Diagnostics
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
    // Runs before each system line is logged: work put off until later that
    // logs lines of its own runs here first, so the lines keep their order.
    std::function<void()> beforeSystemLine;
    const QStringList &systemLog() const { return m_systemLog; }

    // One line to the debugger output (standard error), only in debug mode.
    void debugOut(const QString &text);
    // "Error " + code, only in debug mode.
    void reportError(const QString &code);

    // Runs `block` (returning false or throwing is a failure); a failure
    // ends the block, is reported under `code` and the caller goes on.
    // Returns whether the block ran to its end.
    template <typename F> bool guarded(const char *code, F &&block)
    {
        return velmo::guarded(*this, QString::fromLatin1(code), std::forward<F>(block));
    }
    // The same without a report: for steps whose failures are ignored.
    template <typename F> bool ignoringFailures(F &&block)
    {
        return velmo::guarded(*this, QString(), std::forward<F>(block));
    }

    bool debugMode() const override { return DebugMode; }
    void debugOutput(const QString &text) override { debugOut(text); }
    void debuggerOutput(const QString &text) override;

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
