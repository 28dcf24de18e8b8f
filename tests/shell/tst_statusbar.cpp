/*
 * Tests StatusIndicators by calling its timer slots and handlers directly, then reading what it
 * pushed into a RecordingView or into the Core's system log. Each test builds a fresh Bar and
 * replaces one hook (now, connectionState, coverFlowBusy, powerStatus or measureDisk) with a
 * lambda that returns fixed data. It then triggers one tick or call and compares the result. The
 * free functions clockTexts and shortDateFormatOf are checked without a Bar. Power events arrive
 * either as raw codes passed to WMPowerBroadcast or as signals from FakePowerEvents.
 */
#include "core/core.h"
#include "core/timers.h"
#include "platform/audio.h"
#include "platform/powerevents.h"
#include "shell/statusbar.h"
#include "support/fakeplatform.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <stdexcept>

using namespace velmo;

namespace {

// Keeps the last value each show call received. CPU load is the exception: it appends every value,
// so a test can tell how many updates happened and whether one was skipped.
class RecordingView : public StatusView
{
public:
    void showClock(const ClockTexts &t) override { clock = t; }
    void showSignal(SignalPicture p) override { signal = p; }
    void showDialUpAnimation(bool v) override { dialUp = v; }
    void showCpuLoad(int p) override { cpu << p; }
    void showCoverFlowBusy(bool b) override { busy = b; }
    void showDiskCapacity(const DiskCapacityView &v) override { disk = v; }

    ClockTexts clock;
    // Starts Green with dialUp false, the opposite of a default clock tick, so the default-tick
    // test passes only if the tick really called showSignal and showDialUpAnimation.
    SignalPicture signal = SignalPicture::Green;
    bool dialUp = false;
    QList<int> cpu;
    bool busy = true;
    DiskCapacityView disk;
};

// Core, view and the logic under test, with the clock fixed.
struct Bar
{
    // Members are built in declaration order, and that order matters: core takes sound's address,
    // and status binds to core and view, so each must exist first.
    FakeSoundPlayer sound;
    Core core{&sound};
    RecordingView view;
    StatusIndicators status;

    // The counter file defaults to the system's /proc/stat; processorTick passes a temporary file
    // instead.
    explicit Bar(const QString &procStat = QStringLiteral("/proc/stat"))
        : status(core, view, procStat)
    {
        // Fixing the format and locale keeps the clock texts independent of the machine running
        // the test.
        status.shortDateFormat = QStringLiteral("dd.MM.yyyy");
        status.locale = QLocale(QLocale::German, QLocale::Germany);
    }
};

// Truncate lets a rewrite shrink the file. The result is false on an open failure or on a short
// write.
bool writeFile(const QString &path, const QByteArray &content)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(content) == content.size();
}

} // namespace

// Needed so SignalPicture can be a QTest data column and a QFETCH target.
Q_DECLARE_METATYPE(velmo::SignalPicture)

class TestStatusBar : public QObject
{
    Q_OBJECT
private slots:
    void clockLabels();
    void dayNames_data();
    void dayNames();
    void connectionSignal_data();
    void connectionSignal();
    void clockTickShowsSignalOfNoManagerByDefault();
    void processorTick();
    void powerStatusLine_data();
    void powerStatusLine();
    void powerBroadcast_data();
    void powerBroadcast();
    void sleepAndResumeThroughPowerEvents();
    void diskCapacityOnOverlay();
};

// Worked example: 09:05:42 on 10 Dec 2008 gives timelabel1 " 09:05" (leading space, seconds
// dropped), panel95 "09:05", and DateLabel1 with the day name, a comma, the date and a trailing
// space.
void TestStatusBar::clockLabels()
{
    Bar bar;
    bar.status.now = [] { return QDateTime(QDate(2008, 12, 10), QTime(9, 5, 42)); };
    bar.status.ClocktimerTimer();
    QCOMPARE(bar.view.clock.DateLabel1, QStringLiteral("Wednesday,10.12.2008 "));
    QCOMPARE(bar.view.clock.timelabel1, QStringLiteral(" 09:05"));
    QCOMPARE(bar.view.clock.panel95, QStringLiteral("09:05"));

    // Evening hours stay on the 24-hour clock even in an English locale.
    const ClockTexts evening =
        clockTexts(QDateTime(QDate(2008, 12, 14), QTime(21, 7)), QStringLiteral("M/d/yyyy"),
                   QLocale(QLocale::English, QLocale::UnitedStates));
    // 21:07 stays "21:07" rather than becoming a 12-hour time, although the US locale's short
    // format is M/d/yyyy.
    QCOMPARE(evening.timelabel1, QStringLiteral(" 21:07"));
    QCOMPARE(evening.DateLabel1, QStringLiteral("Sunday,12/14/2008 "));

    // The locale's own short format, with the century.
    QCOMPARE(shortDateFormatOf(QLocale(QLocale::German, QLocale::Germany)),
             QStringLiteral("dd.MM.yyyy"));
    QCOMPARE(shortDateFormatOf(QLocale(QLocale::English, QLocale::UnitedStates)),
             QStringLiteral("M/d/yyyy"));
}

// 7 Dec 2008 is a Sunday, so adding i days walks through the names in array order. Each name also
// serves as the row tag.
void TestStatusBar::dayNames_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("name");
    const char *const names[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                 "Thursday", "Friday", "Saturday"};
    for (int i = 0; i < 7; ++i)
        QTest::newRow(names[i]) << QDate(2008, 12, 7).addDays(i) << QString::fromLatin1(names[i]);
}

void TestStatusBar::dayNames()
{
    QFETCH(QDate, date);
    QFETCH(QString, name);
    // Whatever the system language: a French locale still gets English names.
    const ClockTexts t = clockTexts(QDateTime(date, QTime(12, 0)), QStringLiteral("dd.MM.yyyy"),
                                    QLocale(QLocale::French, QLocale::France));
    // On failure, the actual label is printed next to the check.
    QVERIFY2(t.DateLabel1.startsWith(name + QLatin1Char(',')), qPrintable(t.DateLabel1));
}

// The first five columns are the ConnectionState fields in constructor order. The rows fix the
// priority: not running gives Red whatever the flags say; then connected gives Green without
// dial-up; then a signal gives Blue with dial-up; then ready gives Blue without; then usable alone
// gives Yellow; otherwise Red.
void TestStatusBar::connectionSignal_data()
{
    QTest::addColumn<bool>("running");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("hasSignal");
    QTest::addColumn<bool>("ready");
    QTest::addColumn<bool>("usable");
    QTest::addColumn<SignalPicture>("picture");
    QTest::addColumn<bool>("dialUp");
    QTest::newRow("not running, stale flags ignored")
        << false << true << true << true << true << SignalPicture::Red << true;
    QTest::newRow("connected") << true << true << false << false << false << SignalPicture::Green
                               << false;
    QTest::newRow("signal") << true << false << true << false << true << SignalPicture::Blue
                            << true;
    QTest::newRow("ready") << true << false << false << true << true << SignalPicture::Blue
                           << false;
    QTest::newRow("stick usable") << true << false << false << false << true
                                  << SignalPicture::Yellow << true;
    QTest::newRow("nothing") << true << false << false << false << false << SignalPicture::Red
                             << true;
}

void TestStatusBar::connectionSignal()
{
    QFETCH(bool, running);
    QFETCH(bool, connected);
    QFETCH(bool, hasSignal);
    QFETCH(bool, ready);
    QFETCH(bool, usable);
    QFETCH(SignalPicture, picture);
    QFETCH(bool, dialUp);
    Bar bar;
    // Captures the fetched flags by copy; the hook is called on each later clock tick.
    bar.status.connectionState = [=] {
        return ConnectionState{running, connected, hasSignal, ready, usable};
    };
    bar.status.ClocktimerTimer();
    QCOMPARE(bar.view.signal, picture);
    QCOMPARE(bar.view.dialUp, dialUp);
}

// With no connectionState hook set, the tick shows the same Red picture with dial-up as the "not
// running" row.
void TestStatusBar::clockTickShowsSignalOfNoManagerByDefault()
{
    Bar bar;
    bar.status.ClocktimerTimer();
    QCOMPARE(bar.view.signal, SignalPicture::Red);
    QVERIFY(bar.view.dialUp);

    // A manager query that fails leaves the clock shown.
    bar.status.connectionState = []() -> ConnectionState {
        throw std::runtime_error("window gone");
    };
    // The clock is cleared first, so a non-empty panel95 afterwards proves this tick wrote it even
    // though the query threw, and that the call returned normally.
    bar.view.clock = {};
    bar.status.ClocktimerTimer();
    QVERIFY(!bar.view.clock.panel95.isEmpty());
}

// The aggregate "cpu" line is the same in both writes, so the 50 can come only from cpu0. User and
// system each rise by 50 and idle by 100, which is 100 busy out of 200.
void TestStatusBar::processorTick()
{
    QTemporaryDir dir;
    const QString stat = dir.filePath(QStringLiteral("stat"));
    QVERIFY(writeFile(stat, "cpu  1 1 1 1\ncpu0 100 0 100 800 0 0 0 0 0 0\n"));
    // The first sample must be read while the Bar is built: no other call happens before the file
    // is rewritten.
    Bar bar(stat);
    bool busy = true;
    bar.status.coverFlowBusy = [&] { return busy; };
    QVERIFY(writeFile(stat, "cpu  1 1 1 1\ncpu0 150 0 150 900 0 0 0 0 0 0\n"));
    bar.status.CPUTimerTimer();
    QCOMPARE(bar.view.cpu, QList<int>({50}));
    QVERIFY(bar.view.busy);

    // No readable counter: the bar keeps its value.
    QVERIFY(QFile::remove(stat));
    busy = false;
    bar.status.CPUTimerTimer();
    QCOMPARE(bar.view.cpu, QList<int>({50}));
    QVERIFY(!bar.view.busy);
}

// The rows map the codes to text. ac 0 is internal, 1 external, and anything else unknown. Flags
// 1, 2, 4, 8, 128 and 255 each have their own battery text, and a percent of 255 reads "no info on
// % load". Flags 9 (1|8) match none of them, so the battery part is left out entirely.
void TestStatusBar::powerStatusLine_data()
{
    QTest::addColumn<int>("ac");
    QTest::addColumn<int>("flags");
    QTest::addColumn<int>("percent");
    QTest::addColumn<QString>("line");
    QTest::newRow("desktop") << 1 << 128 << 255
                             << QStringLiteral("External Power, no battery, no info on % load");
    QTest::newRow("good") << 0 << 1 << 80 << QStringLiteral("Internal Power, battery good, 80 %");
    QTest::newRow("low") << 0 << 2 << 20 << QStringLiteral("Internal Power, battery low, 20 %");
    QTest::newRow("critical") << 0 << 4 << 3
                              << QStringLiteral("Internal Power, battery critical, 3 %");
    QTest::newRow("loading") << 1 << 8 << 100
                             << QStringLiteral("External Power, battery loading, 100 %");
    QTest::newRow("no info") << 255 << 255 << 255
                             << QStringLiteral(
                                    "Powersource unknown, no battery info, no info on % load");
    QTest::newRow("high and charging: no battery text")
        << 1 << 9 << 0 << QStringLiteral("External Power, 0 %");
    QTest::newRow("unknown mains code")
        << 2 << 1 << 50 << QStringLiteral("Powersource unknown, battery good, 50 %");
}

void TestStatusBar::powerStatusLine()
{
    QFETCH(int, ac);
    QFETCH(int, flags);
    QFETCH(int, percent);
    QFETCH(QString, line);
    Bar bar;
    // PowerStatus fields in order: ac, flags, percent.
    bar.status.powerStatus = [=] { return PowerStatus{ac, flags, percent}; };
    bar.status.LogPowerStatus();
    // Each call adds exactly one log line.
    QCOMPARE(bar.core.systemLog(), QStringList{line});
}

// The rows fix how SuspendPending moves. Code 0 sets it; 2, 6 and 7 clear it; 4, 9 and 11 leave it
// as it was. Codes 1 and 18 log nothing and return false.
void TestStatusBar::powerBroadcast_data()
{
    QTest::addColumn<int>("event");
    QTest::addColumn<bool>("pendingBefore");
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("pendingAfter");
    QTest::newRow("query suspend granted")
        << 0 << false << QStringLiteral("Request for permission to suspend - Velmo/A has granted")
        << true;
    QTest::newRow("query failed") << 2 << true << QStringLiteral("Suspension request denied")
                                  << false;
    QTest::newRow("suspending keeps pending")
        << 4 << true << QStringLiteral("System is suspending operation") << true;
    QTest::newRow("suspending without a request")
        << 4 << false << QStringLiteral("System is suspending operation") << false;
    QTest::newRow("critical resume")
        << 6 << true << QStringLiteral("Operation resuming after critical suspension") << false;
    QTest::newRow("resume") << 7 << true << QStringLiteral("Operation resuming after suspension")
                            << false;
    QTest::newRow("battery low keeps pending")
        << 9 << true << QStringLiteral("Battery power is low") << true;
    QTest::newRow("power status") << 10 << false << QStringLiteral("Power status has changed")
                                  << false;
    QTest::newRow("oem") << 11 << true << QStringLiteral("OEM - defined event occurred") << true;
    QTest::newRow("unknown code 1 ignored") << 1 << true << QString() << true;
    QTest::newRow("unknown code 18 ignored") << 18 << false << QString() << false;
}

void TestStatusBar::powerBroadcast()
{
    QFETCH(int, event);
    QFETCH(bool, pendingBefore);
    QFETCH(QString, line);
    QFETCH(bool, pendingAfter);
    Bar bar;
    bar.core.SuspendPending = pendingBefore;
    // The handler returns true exactly when it recognised the code and logged a line.
    QCOMPARE(bar.status.WMPowerBroadcast(event), !line.isEmpty());
    QCOMPARE(bar.core.systemLog(), line.isEmpty() ? QStringList() : QStringList{line});
    QCOMPARE(bar.core.SuspendPending, pendingAfter);
}

void TestStatusBar::sleepAndResumeThroughPowerEvents()
{
    Bar bar;
    FakePowerEvents power;
    // What the foreground keeper would see at each notification.
    QList<bool> pending;
    // The power object is used as the context and lives in the same thread, so each handler runs
    // inside the emit. That lets pending be sampled at each notification.
    QObject::connect(&power, &PowerEvents::powerBroadcast, &power, [&](int event) {
        bar.status.WMPowerBroadcast(event);
        pending << bar.core.SuspendPending;
    });
    // Going to sleep delivers two events, the suspend query and then the suspension, and pending
    // is true after each.
    power.prepareForSleep(true);
    // Pending from the request through the suspension, until the machine wakes.
    QCOMPARE(pending, QList<bool>({true, true}));
    QVERIFY(bar.core.SuspendPending);
    QCOMPARE(bar.core.systemLog(),
             QStringList({QStringLiteral("Request for permission to suspend - Velmo/A has granted"),
                          QStringLiteral("System is suspending operation")}));
    // Both lines were in the log before the system was let go to sleep.
    QCOMPARE(power.journal.last(), QStringLiteral("release"));

    // Waking delivers the resume event, which clears the pending flag.
    power.prepareForSleep(false);
    QVERIFY(!bar.core.SuspendPending);
    QCOMPARE(bar.core.systemLog().last(), QStringLiteral("Operation resuming after suspension"));
}

// 80 << 30 and 20 << 30 are 80 and 20 GiB, shown as "GB". 20 free out of 80 is 25 % free, so the
// used bar is 75.
void TestStatusBar::diskCapacityOnOverlay()
{
    Bar bar;
    QString asked;
    bar.status.measureDisk = [&](const QString &folder) {
        asked = folder;
        return DiskCapacity{qint64(80) << 30, qint64(20) << 30};
    };
    bar.status.ShowDiskCapacity(QStringLiteral("/media/music"));
    QCOMPARE(asked, QStringLiteral("/media/music"));
    QCOMPARE(bar.view.disk.text, QStringLiteral("80 GB tot., 20 GB free (25 % free)"));
    QCOMPARE(bar.view.disk.usedPercent, 75);
}

// No widgets are involved, so a core application is enough.
QTEST_GUILESS_MAIN(TestStatusBar)
#include "tst_statusbar.moc"
