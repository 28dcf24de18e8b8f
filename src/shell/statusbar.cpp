/*
 * Turns clock, connection, processor and power readings into what the top bar shows, without
 * touching widgets. The free functions map a reading to a text or a picture. StatusIndicators'
 * handlers read through its replaceable sources and hand the results to a StatusView. Each step is
 * wrapped in the core's ignoringFailures, so one failing reading does not stop the others.
 * WMPowerBroadcast logs each known power notice and keeps the core's SuspendPending flag in step
 * with it.
 */
#include "shell/statusbar.h"

#include "core/core.h"
#include "core/timers.h"
#include "platform/powerevents.h"

namespace velmo {

QString englishDayName(const QDate &date)
{
    static const char *const names[] = {"Monday", "Tuesday",  "Wednesday", "Thursday",
                                        "Friday", "Saturday", "Sunday"};
    const int day = date.dayOfWeek(); // 1 = Monday
    // An invalid date has day 0, so it gives an empty name instead of indexing outside the table.
    if (day < 1 || day > 7)
        return {};
    return QString::fromLatin1(names[day - 1]);
}

ClockTexts clockTexts(const QDateTime &now, const QString &shortDateFormat, const QLocale &locale)
{
    // Twenty-four hours with leading zeros, Western digits whatever the locale.
    const QString time = QLocale::c().toString(now.time(), QStringLiteral("hh:mm"));
    ClockTexts t;
    t.timelabel1 = QLatin1Char(' ') + time;
    // There is no space after the comma: Wednesday with "dd.MM.yyyy" gives "Wednesday,10.12.2008
    // ".
    t.DateLabel1 = englishDayName(now.date()) + QLatin1Char(',') +
                   locale.toString(now.date(), shortDateFormat) + QLatin1Char(' ');
    t.panel95 = time;
    return t;
}

SignalPicture signalPicture(const ConnectionState &s)
{
    // The order of the checks decides the colour. A manager that is not running is red whatever
    // its other flags say, and a connected one is green even without signal flags.
    if (!s.running)
        return SignalPicture::Red;
    if (s.connected)
        return SignalPicture::Green;
    if (s.hasSignal || s.ready)
        return SignalPicture::Blue;
    if (s.stickUsable)
        return SignalPicture::Yellow;
    return SignalPicture::Red;
}

bool dialUpAnimationVisible(const ConnectionState &s)
{
    // The spinner stays visible while dialling. For example, running with only stickUsable set
    // keeps it shown; ready or connected hides it.
    return !(s.running && (s.ready || s.connected));
}

QString powerBroadcastLine(int event)
{
    switch (event) {
    case PowerBroadcast::QuerySuspend:
        return QStringLiteral("Request for permission to suspend - Velmo/A has granted");
    case PowerBroadcast::QuerySuspendFailed:
        return QStringLiteral("Suspension request denied");
    case PowerBroadcast::Suspend:
        return QStringLiteral("System is suspending operation");
    case PowerBroadcast::ResumeCritical:
        return QStringLiteral("Operation resuming after critical suspension");
    case PowerBroadcast::ResumeSuspend:
        return QStringLiteral("Operation resuming after suspension");
    case PowerBroadcast::BatteryLow:
        return QStringLiteral("Battery power is low");
    case PowerBroadcast::PowerStatusChange:
        return QStringLiteral("Power status has changed");
    case PowerBroadcast::OemEvent:
        return QStringLiteral("OEM - defined event occurred");
    default:
        return {};
    }
}

StatusIndicators::StatusIndicators(Core &core, StatusView &view, const QString &procStatPath)
    : m_core(core), m_view(view), m_cpu(procStatPath)
{}

void StatusIndicators::ClocktimerTimer()
{
    m_core.ignoringFailures([&] { m_view.showClock(clockTexts(now(), shortDateFormat, locale)); });
    // The connection manager is another program; a failing query must not
    // stop the clock.
    m_core.ignoringFailures([&] {
        // With no source, a default state (running false) gives the red picture and a visible
        // spinner.
        const ConnectionState state = connectionState ? connectionState() : ConnectionState{};
        m_view.showSignal(signalPicture(state));
        m_view.showDialUpAnimation(dialUpAnimationVisible(state));
    });
}

void StatusIndicators::CPUTimerTimer()
{
    m_core.ignoringFailures([&] {
        if (const std::optional<int> load = m_cpu.sample())
            m_view.showCpuLoad(*load);
    });
    // An unset coverFlowBusy counts as not busy, and this call is not guarded by ignoringFailures.
    m_view.showCoverFlowBusy(coverFlowBusy && coverFlowBusy());
}

void StatusIndicators::LogPowerStatus()
{
    m_core.ignoringFailures([&] { m_core.LogSystemLine(powerStatusLine(powerStatus())); });
}

void StatusIndicators::ShowDiskCapacity(const QString &audioRoot)
{
    m_core.ignoringFailures(
        [&] { m_view.showDiskCapacity(diskCapacityView(measureDisk(audioRoot))); });
}

bool StatusIndicators::WMPowerBroadcast(int event)
{
    const QString line = powerBroadcastLine(event);
    // An unknown code writes no log line and leaves SuspendPending unchanged.
    if (line.isEmpty())
        return false;
    m_core.LogSystemLine(line);
    switch (event) {
    case PowerBroadcast::QuerySuspend:
        // ShellKeys reads this flag, and while it is set the window does not take keyboard focus.
        m_core.SuspendPending = true;
        break;
    case PowerBroadcast::Suspend:
        // The request and the suspension arrive together, just before the
        // machine sleeps; only waking up ends the wait.
        break;
    case PowerBroadcast::QuerySuspendFailed:
    case PowerBroadcast::ResumeCritical:
    case PowerBroadcast::ResumeSuspend:
        m_core.SuspendPending = false;
        break;
    default:
        break;
    }
    return true;
}

} // namespace velmo
