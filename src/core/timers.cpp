/*
 * Named, repeating timers for the shell. In NamedTimer, an interval of 0 means stopped, and each
 * tick passes through fire(), which writes the handler name through debugLine when a Diagnostics
 * is set and then emits timeout(). Timers builds one NamedTimer for each row of a fixed table at
 * construction, stores it by name and records the creation order. Every timer is parented to the
 * Timers object. Timers created with a non-zero interval start running at once.
 */
#include "core/timers.h"

#include "core/diagnostics.h"

namespace velmo {

NamedTimer::NamedTimer(Diagnostics *diagnostics, const QString &name, const QString &handlerName,
                       int interval, QObject *parent)
    : QObject(parent), m_diagnostics(diagnostics), m_handlerName(handlerName)
{
    setObjectName(name);
    // Repeating: a tick never stops the timer by itself.
    m_timer.setSingleShot(false);
    // Ticks and direct calls to fire() take the same path, so tests see the same debug line and
    // signal.
    connect(&m_timer, &QTimer::timeout, this, &NamedTimer::fire);
    setInterval(interval);
}

void NamedTimer::setInterval(int ms)
{
    // Negative values are clamped, so setInterval(-5) stores 0 and stops the timer.
    m_interval = qMax(0, ms);
    if (m_interval == 0) {
        m_timer.stop();
        return;
    }
    // QTimer::start restarts a running timer, so the next tick is a full interval away.
    m_timer.start(m_interval);
}

// Disabling keeps m_interval, so enabling again resumes with it. stop() instead sets the interval
// to 0, after which setEnabled(true) does nothing.
void NamedTimer::setEnabled(bool on)
{
    if (!on)
        m_timer.stop();
    else if (m_interval > 0)
        m_timer.start(m_interval);
}

void NamedTimer::setTimerType(Qt::TimerType type)
{
    m_timer.setTimerType(type);
    // Only a running timer is restarted, so changing the type never starts a stopped one.
    if (m_timer.isActive())
        m_timer.start(m_interval);
}

void NamedTimer::fire()
{
    // Without a Diagnostics no debug line is written, but timeout() is still emitted.
    if (m_diagnostics)
        debugLine(*m_diagnostics, m_handlerName);
    emit timeout();
}

namespace {
// One start-up timer: its object name, the handler name written on each tick, and its interval in
// ms.
struct TimerRow
{
    const char *name;
    const char *handler;
    int interval;
};
// The timers of the start-up sequence with their start intervals; 0 =
// stopped until the owning screen starts it. Timers that belong to a subsystem live in it, with
// the same name and start interval: COMSupervisorTimer (CanUsbLink and
// GpsReceiver, 15000), CANTimeout (CanUsbLink, 300000), GPSTimeout
// (GpsReceiver, 15000), refresh_Radartimer and AlertDisappearTimer
// (SpeedCamWarner), DupeCANCommandavoider (CanInterpreter).
constexpr TimerRow timerRows[] = {
    {"Clocktimer", "clocktimerTimer", 1000},
    {"cputimer", "CPUTimer", 1000},
    {"BringSelfToForegroundTimer", "BringSelfToForegroundTimerTimer", 15000},
    {"LogTimer", "LogTimerTimer", 2000},
    {"InfoPanel_DisappearTimer", "InfoPanel_DisappearTimerTimer", 0},
    {"MP3Timer", "MP3TimerTimer", 0},
    {"SwitchToNowPlayingTimer", "SwitchToNowPlayingTimerTimer", 0},
    {"MP3OptionsPanelDisappearTimer", "MP3OptionsPanelDisappearTimerTimer", 0},
    {"MovieOptionsPanelDisappearTimer", "MovieOptionsPanelDisappearTimerTimer", 0},
    {"Movie_progress_onstage_timer", "Movie_progress_onstage_timerTimer", 0},
    {"VideErrorPanelDisappearTimer", "VideErrorPanelDisappearTimerTimer", 0},
    {"ActiveMovieTimer", "ActiveMovieTimerTimer", 0},
    {"EndmovieTimer", "EndmovieTimerTimer", 0},
    {"gepaneltimer", "gepaneltimerTimer", 0},
    {"MyCadencer", "MyCadencerTimer", 0},
    {"RSSTimer", "RSSTimerTimer", 0},
    {"LogControlCreateTimer", "LogControlCreateTimerTimer", 0},
    {"WinampTimer", "WinampTimerTimer", 0},
};
} // namespace

// Table order becomes names() order. Timers added later with add() are appended after these.
Timers::Timers(Diagnostics *diagnostics, QObject *parent)
    : QObject(parent), m_diagnostics(diagnostics)
{
    for (const TimerRow &row : timerRows) {
        const QString name = QString::fromLatin1(row.name);
        auto *t =
            new NamedTimer(diagnostics, name, QString::fromLatin1(row.handler), row.interval, this);
        m_timers.insert(name, t);
        m_order << name;
    }
}

NamedTimer *Timers::add(const QString &name, const QString &handlerName, int interval)
{
    // A name already present returns the existing timer, and the handler name and interval passed
    // in are ignored.
    if (NamedTimer *t = m_timers.value(name))
        return t;
    auto *t = new NamedTimer(m_diagnostics, name, handlerName, interval, this);
    m_timers.insert(name, t);
    m_order << name;
    return t;
}

NamedTimer *Timers::get(const QString &name) const
{
    NamedTimer *t = m_timers.value(name);
    // Q_ASSERT_X only checks in debug builds. In other builds an unknown name returns nullptr.
    Q_ASSERT_X(t, "Timers::get", qPrintable(name));
    return t;
}

} // namespace velmo
