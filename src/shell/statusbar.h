#pragma once

#include "core/dateformat.h"
#include "platform/cpuload.h"
#include "platform/diskspace.h"
#include "platform/powerstatus.h"

#include <QDateTime>
#include <QLocale>
#include <QString>

#include <functional>

namespace velmo {

class Core;
class NamedTimer;

// "Sunday" ... "Saturday" whatever the system language.
QString englishDayName(const QDate &date);

// What the clock tick writes into its three labels.
struct ClockTexts
{
    QString timelabel1; // " 09:05"
    QString DateLabel1; // "Wednesday,10.12.2008 "
    QString panel95;    // "09:05"
};
// `shortDateFormat` is a QLocale date format ("dd.MM.yyyy"); day and month
// names in it come from `locale`.
ClockTexts clockTexts(const QDateTime &now, const QString &shortDateFormat,
                      const QLocale &locale = QLocale::system());

// What the connection manager reports (its state queries).
struct ConnectionState
{
    bool running = false; // the manager program runs; the rest is only read then
    bool connected = false;
    bool hasSignal = false;
    bool ready = false;
    bool stickUsable = false; // stick and SIM card usable
};

enum class SignalPicture { Red, Yellow, Blue, Green };
SignalPicture signalPicture(const ConnectionState &state);
bool dialUpAnimationVisible(const ConnectionState &state);

// The system-log line for a power notification code; empty for codes the
// shell ignores.
QString powerBroadcastLine(int event);

// The top bar's controls as the status logic sees them. Every method has an
// empty default, so a binding implements only what it shows.
class StatusView
{
public:
    virtual ~StatusView() = default;
    // timelabel1, DateLabel1, panel95
    virtual void showClock(const ClockTexts &) {}
    // WaitBar1, copied to waitbar2 ... waitbar6
    virtual void showSignal(SignalPicture) {}
    // DialUpAnimation
    virtual void showDialUpAnimation(bool) {}
    // CPUBar
    virtual void showCpuLoad(int) {}
    // appleimage
    virtual void showCoverFlowBusy(bool) {}
    // Label104 and QProgressBar1 on InternetConnectionPanel
    virtual void showDiskCapacity(const DiskCapacityView &) {}
};

// The top bar's clock, processor bar and connection signal, the power log
// lines and the alarm test, without widgets.
class StatusIndicators
{
public:
    StatusIndicators(Core &core, StatusView &view,
                     const QString &procStatPath = QStringLiteral("/proc/stat"));

    // Sources, replaceable for tests.
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };
    QLocale locale = QLocale::system();
    QString shortDateFormat = shortDateFormatOf(QLocale::system());
    std::function<ConnectionState()> connectionState; // unset: the manager does not run
    std::function<bool()> coverFlowBusy;              // unset: not busy
    std::function<PowerStatus()> powerStatus = [] { return readPowerStatus(); };
    std::function<DiskCapacity(const QString &)> measureDisk = [](const QString &folder) {
        return diskCapacity(folder);
    };

    // Every 1000 ms from Clocktimer, and once during start-up. The timer
    // itself writes its name in debug mode.
    void ClocktimerTimer();
    // Every 1000 ms from cputimer. A tick without a readable counter leaves
    // the bar as it was.
    void CPUTimerTimer();
    // Once at start-up.
    void LogPowerStatus();
    // When the connection overlay opens; `audioRoot` is Edit3.
    void ShowDiskCapacity(const QString &audioRoot);
    // A power notification: one log line, SuspendPending set or cleared.
    // Returns false for codes that are ignored.
    bool WMPowerBroadcast(int event);

private:
    Core &m_core;
    StatusView &m_view;
    CpuLoadMeter m_cpu;
};

} // namespace velmo
