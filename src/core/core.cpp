/*
 * Implements the shared services: a capped system log that is echoed to the debug sink and
 * announced by a signal, debug output gated on DebugMode, file lookup in the program and skin
 * folders, and sound calls whose failures are ignored.
 */
#include "core/core.h"

#include "platform/audio.h"
#include "platform/filelookup.h"

#include <cstdio>

namespace velmo {

Core::Core(SoundPlayer *sound, QObject *parent) : QObject(parent), m_sound(sound)
{
    // The default sink writes each line to standard error and flushes at once, so no line is left
    // in a buffer when the process ends.
    debugSink = [](const QString &line) {
        const QByteArray bytes = line.toLocal8Bit();
        std::fprintf(stderr, "%s\n", bytes.constData());
        std::fflush(stderr);
    };
}

QString Core::programFile(const QString &relative) const
{
    return findFile(ProgramFolder, relative);
}

QString Core::skinFile(const QString &relative) const
{
    return findFile(SkinFolder, relative);
}

void Core::LogSystemLine(const QString &text)
{
    if (beforeSystemLine) {
        const std::function<void()> hook = beforeSystemLine; // it may clear itself
        hook();
    }
    m_systemLog.append(text);
    // Drops the oldest lines so at most SystemLogLimit remain; one append past the limit removes
    // exactly one line.
    if (m_systemLog.size() > SystemLogLimit)
        m_systemLog.remove(0, m_systemLog.size() - SystemLogLimit);
    debugOut(text);
    emit systemLineAdded(text);
}

void Core::debugOut(const QString &text)
{
    if (DebugMode && debugSink)
        debugSink(text);
}

void Core::debuggerOutput(const QString &text)
{
    // Unlike debugOut, this is not gated on DebugMode.
    if (debugSink)
        debugSink(text);
}

void Core::reportError(const QString &code)
{
    debugOut(QStringLiteral("Error ") + code);
}

void Core::PlayWaveSync(const QString &path)
{
    // A missing player or a throwing play call is skipped without a report.
    ignoringFailures([&] {
        if (m_sound)
            m_sound->playSync(path);
    });
}

void Core::PlayWaveAsync(const QString &path)
{
    ignoringFailures([&] {
        if (m_sound)
            m_sound->playAsync(path);
    });
}

} // namespace velmo
