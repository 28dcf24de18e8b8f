/*
 * Drives the drivers' log screen inside a complete Application built on a fake platform, in a
 * temporary home seeded with the test folder and a three-entry places file. Shell collects the
 * module's debug lines, trace lines and speech requests into string lists, and sets a fake clock
 * to Monday 1 March 2010 so that records and month files are predictable. Timed steps are forced:
 * named timers are fired, and slides and wheel animations are finished by hand instead of waited
 * for. Key-driven tests call openLog first and then openOptions to bring in the option ring. The
 * tests cover the map phase of the first visit, one record per new street, dual logging, the
 * ring's moves and error codes, the kilometre and clock adjusts, speech, and the settings file.
 */
#include "controls/minmaximage.h"
#include "controls/movepanel.h"
#include "core/core.h"
#include "core/dateformat.h"
#include "core/keycodes.h"
#include "core/timers.h"
#include "input/canbus.h"
#include "input/dispatcher.h"
#include "positioning/driverslogscreen.h"
#include "positioning/gpsprocessor.h"
#include "positioning/positioning.h"
#include "positioning/positioningkeys.h"
#include "positioning/positioningmodule.h"
#include "shell/application.h"
#include "support/fakeplatform.h"
#include "support/slides.h"
#include "support/testfolder.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace velmo;

namespace {
// Two streets 1.1 km apart in a town; "Schloßallee" carries a comma and a
// house number, as a place file of another source might.
const QByteArray kPlaces = "# test places\n"
                           "1\tVelmstadt\tVelmstadt\t\t48.105000\t11.500000\tP\tPPL\tDE\n"
                           "2\tHauptstraße\tHauptstrasse\t\t48.100000\t11.500000\tR\tST\tDE\n"
                           "3\tSchloßallee 1\tSchlossallee\t\t48.110000\t11.500000\tR\tST\tDE\n";
// The positions of the Hauptstraße and Schloßallee rows of kPlaces, as latitude and longitude.
const QPointF kHaupt(48.1, 11.5);
const QPointF kSchloss(48.11, 11.5);
// Far from every place in kPlaces, so the look-up finds nothing there.
const QPointF kNowhere(10.0, 10.0);

// Parent folders are made first; a failed QVERIFY returns only from this helper, but the failure
// still counts for the running test.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Gives an empty array when the file cannot be opened.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Ticks the wheel by hand until it stops; the 1000-tick cap ends the loop even if the wheel never
// settles.
void finishWheel(MinMaxWheel *wheel)
{
    for (int i = 0; i < 1000 && wheel->isAnimating(); ++i)
        wheel->animationTick();
}

// One Application per test, with its home folder, fake platform and clock, and the lists that
// collect its output.
struct Shell
{
    // Serves as the Application's home and is removed together with Shell.
    QTemporaryDir home;
    FakePlatform fake;
    // Monday, 1 March 2010.
    FakeSystemClock clock{QDateTime(QDate(2010, 3, 1), QTime(10, 59, 30))};
    // Constructed only after the places and settings files are written, so it starts with them.
    std::unique_ptr<Application> form;
    QStringList debug;
    QStringList traces;
    QStringList spoken;
    std::optional<QPointF> at;

    // An empty ini keeps the settings of the seeded test folder.
    explicit Shell(const QByteArray &ini = {})
    {
        seedTestFolder(home.path());
        writeFile(file("map/places.txt"), kPlaces);
        if (!ini.isEmpty())
            writeFile(file("VelmoA.ini"), ini);
        form = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Collects debug output, which the tests only see after setting DebugMode.
        form->core().debugSink = [this](const QString &l) { debug << l; };
        // The clock and the signal hooks are set before FormCreate, so that anything FormCreate
        // logs or emits is already collected.
        log().setClock(&clock);
        QObject::connect(&pos(), &PositioningModule::traceLine,
                         [this](const QString &l) { traces << l; });
        QObject::connect(&pos(), &PositioningModule::speechWanted,
                         [this](const QString &w) { spoken << w; });
        form->FormCreate();
    }
    QString file(const char *relative) const
    {
        return home.path() + QLatin1Char('/') + QString::fromUtf8(relative);
    }
    PositioningModule &pos() { return form->positioningModule(); }
    DriversLogScreen &log() { return *pos().driversLog(); }
    KeyDispatcher &keys() { return form->dispatcher(); }
    // Each code goes through the dispatcher in the order given.
    void press(std::initializer_list<quint16> codes)
    {
        for (quint16 code : codes)
            keys().PressKey(code);
    }
    // The first visit, the map phase and the log slid in.
    void openLog()
    {
        // The first visit goes to the map screen; waiting for the places and firing the create
        // timer then brings the log in.
        form->SetScreen(int(ScreenId::Fahrtenbuch));
        log().places().waitForLoaded();
        form->timers().get(QStringLiteral("LogControlCreateTimer"))->fire();
        finishSlide(log().logMover());
    }
    // The option column in: the wheel's select push.
    void openOptions()
    {
        press({vk::F3, vk::C});
        // The wheel has to finish turning before the option column slides in.
        finishWheel(log().wheel(QStringLiteral("MinMaxLOGImage1")));
        finishSlide(log().optionColumn());
    }
    void driveTo(const std::optional<QPointF> &place)
    {
        // Each LogTimer firing reads the position through this hook, and nullopt stands for no
        // fix.
        log().hooks.position = [place] { return place; };
        form->timers().get(QStringLiteral("LogTimer"))->fire();
    }
    QString monthFile() const { return file("driverslog/3-2010.LOG"); }
    // The expected record: the date in the system locale's short format, upper cased; the fake
    // clock's time in the C locale; then the kilometres and the place.
    QString record(const QString &km, const QString &place) const
    {
        const QDate d(2010, 3, 1);
        return QStringLiteral("Monday,") +
               QLocale::system().toString(d, shortDateFormatOf(QLocale::system())).toUpper() +
               QLatin1Char(',') + QLocale::c().toString(clock.current.time(), "hh:mm:ss") +
               QLatin1Char(',') + km + QLatin1Char(',') + place + QLatin1Char(',');
    }
};
} // namespace

class TestDriversLogScreen : public QObject
{
    Q_OBJECT

private slots:
    void theFirstVisitGoesThroughTheMap()
    {
        Shell s;
        s.form->core().DebugMode = true;
        // Before any fix, Panel92 holds the long start text.
        QCOMPARE(s.log().Panel92->text(),
                 QStringLiteral("  No data on City or Street available - check places file and "
                                "GPS ........................................"));
        s.form->SetScreen(int(ScreenId::Fahrtenbuch));
        // The first request for the log screen shows the map screen instead.
        QCOMPARE(s.form->currentScreen(), int(ScreenId::MapPointMap));
        QVERIFY(s.debug.contains(QStringLiteral("PlacesFile load started OK")));
        QVERIFY(s.debug.indexOf(QStringLiteral("creating TMP ")) <
                s.debug.indexOf(QStringLiteral("TMP created")));
        NamedTimer *timer = s.form->timers().get(QStringLiteral("LogControlCreateTimer"));
        // The log only comes in after the 4000 ms create timer fires.
        QCOMPARE(timer->interval(), 4000);
        s.log().places().waitForLoaded();
        QVERIFY(s.form->core().systemLog().contains(
            QStringLiteral("Places file loaded - places=3, lines skipped=0")));
        timer->fire();
        // The timer fires once and then stops.
        QVERIFY(!timer->isActive());
        QCOMPARE(s.form->currentScreen(), int(ScreenId::Fahrtenbuch));
        QVERIFY(s.log().MapCreated);
    }

    // Leaving before the create timer fires means the late firing must not pull the log screen
    // back in.
    void leavingTheMapPhaseIsNotUndone()
    {
        Shell s;
        s.form->SetScreen(int(ScreenId::Fahrtenbuch));
        s.form->SetScreen(int(ScreenId::Start));
        s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->fire();
        QCOMPARE(s.form->currentScreen(), int(ScreenId::Start));
    }

    void aMapThatCannotBeMadeKeepsTheMapPageAndWritesNothing()
    {
        Shell s;
        // createMap reports failure; business mode is switched on first so that the missing file
        // can only be caused by the failed map.
        s.pos().createMap = [] { return false; };
        s.log().panel94Click();
        s.form->SetScreen(int(ScreenId::Fahrtenbuch));
        QCOMPARE(s.form->currentScreen(), int(ScreenId::MapPointMap));
        // An interval of 0 shows the create timer was never set up.
        QCOMPARE(s.form->timers().get(QStringLiteral("LogControlCreateTimer"))->interval(), 0);
        s.log().places().waitForLoaded();
        s.driveTo(kHaupt);
        QVERIFY(!QFile::exists(s.monthFile()));
        QVERIFY(s.log().Panel92->text().startsWith(QStringLiteral("  No data")));
    }

    void eachNewStreetIsLoggedOnce_data()
    {
        QTest::addColumn<bool>("business");
        QTest::newRow("business") << true;
        QTest::newRow("private") << false;
    }
    void eachNewStreetIsLoggedOnce()
    {
        QFETCH(bool, business);
        Shell s;
        // No fix yet: the start text stays.
        s.openLog();
        // A firing with no position changes nothing, and the start text stays.
        s.form->timers().get(QStringLiteral("LogTimer"))->fire();
        QVERIFY(s.log().Panel92->text().startsWith(QStringLiteral("  No data")));
        if (business)
            s.log().panel94Click();
        s.log().showKilometres(QStringLiteral("12345"));
        // The two records come from Haupt and Schloss: the second Haupt repeats the last logged
        // place, Nowhere finds nothing, the third Haupt is still the last logged place, and the
        // empty optional means no fix.
        for (const auto &place :
             {std::optional(kHaupt), std::optional(kHaupt), std::optional(kNowhere),
              std::optional(kHaupt), std::optional<QPointF>(), std::optional(kSchloss)})
            s.driveTo(place);
        // The panel shows the place as found; the record upper cases only ASCII letters.
        QCOMPARE(s.log().Panel92->text(), QStringLiteral("Schloßallee 1, Velmstadt"));
        const QStringList expected = {
            s.record(QStringLiteral("12345"), QStringLiteral("HAUPTSTRAßE, VELMSTADT")),
            s.record(QStringLiteral("12345"), QStringLiteral("SCHLOßALLEE 1, VELMSTADT"))};
        // In private mode nothing is written, not even by Force Entry.
        if (!business) {
            QVERIFY(!QFile::exists(s.monthFile()));
            s.log().forcepanelClick();
            QVERIFY(!QFile::exists(s.monthFile()));
            return;
        }
        QCOMPARE(readFile(s.monthFile()),
                 (expected.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        // The in-memory list ends with the same two records.
        QCOMPARE(s.log().entries().mid(s.log().entries().size() - 2), expected);
    }

    void recordTraces_data()
    {
        QTest::addColumn<bool>("traceEnabled");
        // "<home>" and "<other>" are replaced with the test's folders before use.
        QTest::addColumn<QString>("edit8"); // "<home>" / "<other>": folders of the test
        QTest::addColumn<QStringList>("traces");
        QTest::addColumn<bool>("copied");
        // "<primary>" and "<copy>" stand for the two month file paths and are replaced below.
        const QString created = QStringLiteral("<primary> newly created");
        const QString off = QStringLiteral("Dual logging not active !");
        QTest::newRow("empty, traced") << true << QString() << QStringList{created, off} << false;
        QTest::newRow("empty, untraced") << false << QString() << QStringList{off} << false;
        // A drive-letter path is not a folder on this system, so dual logging is switched off and
        // a system log line says so.
        QTest::newRow("a drive letter")
            << true << QStringLiteral("C:\\log") << QStringList{created, off} << false;
        QTest::newRow("the program folder")
            << true << QStringLiteral("<home>")
            << QStringList{created,
                           QStringLiteral("Dual log folder is the log folder - no second copy")}
            << false;
        QTest::newRow("another folder")
            << true << QStringLiteral("<other>")
            << QStringList{created, QStringLiteral("<copy> dual log newly created")} << true;
        // With tracing off no traces appear, but the copy is still written.
        QTest::newRow("another folder, untraced")
            << false << QStringLiteral("<other>") << QStringList{} << true;
    }
    void recordTraces()
    {
        QFETCH(bool, traceEnabled);
        QFETCH(QString, edit8);
        QFETCH(QStringList, traces);
        QFETCH(bool, copied);
        Shell s;
        QTemporaryDir other;
        s.form->core().TraceEnabled = traceEnabled;
        edit8.replace(QStringLiteral("<home>"), s.home.path());
        edit8.replace(QStringLiteral("<other>"), other.path());
        s.log().Edit8 = edit8;
        // Business mode, then Force Entry, writes exactly one record straight away.
        s.log().panel94Click();
        s.log().forcepanelClick();
        const QString copy = other.path() + QStringLiteral("/driverslog/3-2010.LOG");
        traces.replaceInStrings(QStringLiteral("<primary>"), s.monthFile());
        traces.replaceInStrings(QStringLiteral("<copy>"), copy);
        QCOMPARE(s.traces, traces);
        QVERIFY(QFile::exists(s.monthFile()));
        QCOMPARE(QFile::exists(copy), copied);
        if (copied)
            QCOMPARE(readFile(copy), readFile(s.monthFile()));
        if (edit8.startsWith(QStringLiteral("C:")))
            QVERIFY(s.form->core().systemLog().contains(
                QStringLiteral("Alternative log path C:\\log is not a folder of this system - "
                               "dual logging off")));
        // The traces reach the bus's trace list.
        if (!traces.isEmpty())
            QVERIFY(s.form->canBus().link().trace().lines().last().endsWith(traces.last()));
    }

    void aFailedPrimaryWriteKeepsTheLineAndStillCopies()
    {
        Shell s;
        QTemporaryDir other;
        // A file in place of the folder makes the primary write fail.
        writeFile(s.file("driverslog"), "a file where the folder should be");
        s.log().Edit8 = other.path();
        s.log().panel94Click();
        s.log().forcepanelClick();
        // Two traces: the error of the primary write first, then the line for the copy.
        QCOMPARE(s.traces.size(), 2);
        QVERIFY2(s.traces[0].startsWith(QStringLiteral("20 Not a directory ")),
                 qPrintable(s.traces[0]));
        QVERIFY(s.traces[0].endsWith(s.monthFile()));
        const QByteArray copy = readFile(other.path() + QStringLiteral("/driverslog/3-2010.LOG"));
        QVERIFY(!copy.isEmpty());
        // The failed record stays in the list and is what the copy holds, with CR LF.
        QCOMPARE(s.log().entries().last() + QStringLiteral("\r\n"), QString::fromUtf8(copy));
    }

    // The ring runs ReturnEntry, ShowMap, Talk, SetTime, SetKm, Business, Force; F8 moves one
    // entry forward and F9 one back, and each move logs its own error code when its target refuses
    // the focus.
    void theRingAndItsErrorCodes_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("code");
        const auto row = [](const char *name, int from, int key, const char *code) {
            QTest::newRow(name) << from << key << QString::fromLatin1(code);
        };
        row("Return to Show Map", LogOptions::ReturnEntry, vk::F8, "0072");
        row("to Talk", LogOptions::ShowMap, vk::F8, "0078");
        row("to Set Time", LogOptions::Talk, vk::F8, "0079");
        row("to Set km", LogOptions::SetTime, vk::F8, "0077");
        row("to now PRIVATE", LogOptions::SetKm, vk::F8, "0075");
        row("to Force Entry", LogOptions::Business, vk::F8, "0073");
        row("back to now PRIVATE", LogOptions::Force, vk::F9, "0065a");
        row("back to Set km", LogOptions::Business, vk::F9, "0066a");
        row("back to Set Time", LogOptions::SetKm, vk::F9, "0067a");
        row("back to Talk", LogOptions::SetTime, vk::F9, "0069");
        row("back to Show Map", LogOptions::Talk, vk::F9, "0070");
        row("back to Return", LogOptions::ShowMap, vk::F9, "0071");
    }
    void theRingAndItsErrorCodes()
    {
        QFETCH(int, from);
        QFETCH(int, key);
        QFETCH(QString, code);
        Shell s;
        s.openLog();
        s.openOptions();
        LogOptions *ring = s.log().options;
        QCOMPARE(ring->focusedEntry(), int(LogOptions::ReturnEntry));
        // Walk there with the keys; the target then refuses the focus.
        for (int i = 0; i < from; ++i)
            s.press({vk::F8});
        QCOMPARE(ring->focusedEntry(), from);
        const int target = key == vk::F8 ? from + 1 : from - 1;
        s.form->core().DebugMode = true;
        // A hidden entry refuses the focus, so the focus stays and the move's code is logged.
        ring->entry(target)->hide();
        s.press({quint16(key)});
        QCOMPARE(ring->focusedEntry(), from);
        QCOMPARE(s.debug.last(), QStringLiteral("Error ") + code);
        ring->entry(target)->show();
        // Once the entry is shown again, the same key moves the focus.
        s.press({quint16(key)});
        QCOMPARE(ring->focusedEntry(), target);
    }

    void theRingHoldsAtItsEnds()
    {
        Shell s;
        s.openLog();
        s.openOptions();
        // F9 on the first entry stays there.
        s.press({vk::F9});
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::ReturnEntry));
        // Nine presses are more than the six steps to Force: the ring holds at its end and does
        // not wrap.
        for (int i = 0; i < 9; ++i)
            s.press({vk::F8});
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::Force));
    }

    void businessToggleAndKilometresReachTheSettingsFile()
    {
        Shell s;
        s.openLog();
        s.openOptions();
        s.press({vk::F8, vk::F8, vk::F8, vk::F8}); // Set km
        s.log().showKilometres(QStringLiteral("100"));
        s.pos().positioning().processor().TotalKilometres = 100.4;
        // C turns the km adjust on, and F8 and F9 then step the reading by one each: 100, 101,
        // 102, 101, 102.
        s.press({vk::C, vk::F8, vk::F8, vk::F9, vk::F8});
        QCOMPARE(s.log().options->Panel97->text(), QStringLiteral("102"));
        // The adjust outlives the screen.
        s.form->SetScreen(int(ScreenId::Start));
        s.form->SetScreen(int(ScreenId::Fahrtenbuch));
        // After leaving and coming back, the option column is still in, with the focus reset to
        // Return.
        QVERIFY(!s.log().optionColumn()->isParked());
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::ReturnEntry));
        s.press({vk::F8, vk::F8, vk::F8, vk::F8});
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::SetKm));
        // Five more steps raise 102 to 107.
        s.press({vk::F8, vk::F8, vk::F8, vk::F8, vk::F8});
        QCOMPARE(s.log().options->Panel97->text(), QStringLiteral("107"));
        s.press({vk::C, vk::F8}); // adjust off: the ring moves on to now PRIVATE
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::Business));
        s.press({vk::C});
        QCOMPARE(s.log().options->panel94->text(), QStringLiteral("now BUSINESS"));
        // Business mode shows the log.
        QVERIFY(!s.log().log->isHidden());
        QString ini = QString::fromUtf8(readFile(s.file("VelmoA.ini")));
        // Each business toggle writes the settings file, including the adjusted reading 107.
        QVERIFY(ini.contains(QStringLiteral("[Global_log]\r\nEnabled=1")));
        QVERIFY(ini.contains(QStringLiteral("[LastRecorded]\r\nkm=107")));
        s.press({vk::C});
        QCOMPARE(s.log().options->panel94->text(), QStringLiteral("now PRIVATE"));
        QVERIFY(s.log().log->isHidden());
        ini = QString::fromUtf8(readFile(s.file("VelmoA.ini")));
        QVERIFY(ini.contains(QStringLiteral("[Global_log]\r\nEnabled=0")));
    }

    // With Set km's adjust on and "n/a" as the reading, F8 logs 0074 and F9 0067, without the "a"
    // of the ring's backward move.
    void aKilometreReadingThatIsNoNumberGivesItsCode()
    {
        Shell s;
        s.openLog();
        s.openOptions();
        s.press({vk::F8, vk::F8, vk::F8, vk::F8, vk::C});
        s.log().showKilometres(QStringLiteral("n/a"));
        s.form->core().DebugMode = true;
        s.press({vk::F8});
        QCOMPARE(s.debug.last(), QStringLiteral("Error 0074"));
        s.press({vk::F9});
        QCOMPARE(s.debug.last(), QStringLiteral("Error 0067"));
    }

    void clockSteps_data()
    {
        QTest::addColumn<QTime>("from");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("refuse");
        // The expected clock steps, in seconds, that reach the fake clock.
        QTest::addColumn<QList<int>>("steps");
        QTest::addColumn<QString>("panel95");
        QTest::newRow("10:59 + 1") << QTime(10, 59, 30) << int(vk::F8) << false << QList<int>{60}
                                   << QStringLiteral("11:00");
        QTest::newRow("11:00 - 1") << QTime(11, 0, 0) << int(vk::F9) << false << QList<int>{-60}
                                   << QStringLiteral("10:59");
        // stepClockMinute refuses at the end of the day, so the clock is never asked and the panel
        // stays.
        QTest::newRow("23:59 + 1 never reaches the clock")
            << QTime(23, 59, 10) << int(vk::F8) << false << QList<int>{} << QStringLiteral("23:59");
        QTest::newRow("00:00 - 1 never reaches the clock")
            << QTime(0, 0, 10) << int(vk::F9) << false << QList<int>{} << QStringLiteral("00:00");
        // The system refuses the step: it was attempted, the panel keeps the old time, and a
        // system log line follows.
        QTest::newRow("refused by the system")
            << QTime(12, 0, 0) << int(vk::F8) << true << QList<int>{60} << QStringLiteral("12:00");
    }
    void clockSteps()
    {
        QFETCH(QTime, from);
        QFETCH(int, key);
        QFETCH(bool, refuse);
        Shell s;
        s.openLog();
        s.openOptions();
        s.clock.current.setTime(from);
        s.clock.refuse = refuse;
        s.press({vk::F8, vk::F8, vk::F8, vk::C}); // Set Time, adjust on
        QCOMPARE(s.log().options->focusedEntry(), int(LogOptions::SetTime));
        s.press({quint16(key)});
        // QTEST compares against the row's column of the same name.
        QTEST(s.clock.steps, "steps");
        QTEST(s.log().options->panel95->text(), "panel95");
        QCOMPARE(s.form->core().systemLog().contains(
                     QStringLiteral("Clock change refused by the system")),
                 refuse);
    }

    void streetNamesAreSpoken()
    {
        Shell s;
        s.openLog();
        s.log().LastPlace = QStringLiteral("Hauptstraße 12 80331 München");
        // Turning Talk on speaks the street part of LastPlace and writes it to the system log.
        s.log().TalkpanelClick();
        QCOMPARE(s.log().options->talkpanel->text(), QStringLiteral("Talk is ON"));
        QCOMPARE(s.spoken, QStringList{QStringLiteral("Hauptstraße")});
        QCOMPARE(s.form->core().systemLog().last(), QStringLiteral("Hauptstraße"));
        // A call with false for the same street adds nothing.
        s.log().SpeakPlace(QStringLiteral("Hauptstraße, München"), false);
        QCOMPARE(s.spoken.size(), 1);
        // Arriving at a new street speaks its street part.
        s.driveTo(kSchloss);
        QCOMPARE(s.spoken.last(), QStringLiteral("Schloßallee"));
        s.log().TalkpanelClick();
        QCOMPARE(s.log().options->talkpanel->text(), QStringLiteral("Talk is OFF"));
        // With Talk off, a new street is not spoken.
        s.driveTo(kHaupt);
        QCOMPARE(s.spoken.size(), 2);
    }

    void theListStartsWithTheLastEntryAndKeepsIt()
    {
        // The settings file seeds the list with its last entry.
        Shell s("[Driverslog]\r\nlast entry=Monday,OLD,\r\n");
        QCOMPARE(s.log().entries(), QStringList{QStringLiteral("Monday,OLD,")});
        s.log().panel94Click();
        s.log().forcepanelClick();
        const QString last = s.log().entries().last();
        // Saving writes the newest entry back as the last entry.
        s.form->SaveSettings();
        QVERIFY(QString::fromUtf8(readFile(s.file("VelmoA.ini")))
                    .contains(QStringLiteral("last entry=") + last));
    }

    void qWithTheWheelHeldLeavesOnce()
    {
        Shell s;
        s.openLog();
        // Q with the wheel held by F3 slides the log out and returns to Start.
        s.press({vk::F3, vk::Q});
        finishSlide(s.log().logMover());
        QCOMPARE(s.form->currentScreen(), int(ScreenId::Start));
        // Finishing the wheel's animation afterwards must neither slide the log again nor change
        // the screen.
        finishWheel(s.log().wheel(QStringLiteral("MinMaxLOGImage1")));
        QVERIFY(s.log().logMover()->isParked());
        QVERIFY(!s.log().logMover()->isMovingOut());
        QCOMPARE(s.form->currentScreen(), int(ScreenId::Start));
    }
};

QTEST_MAIN(TestDriversLogScreen)
#include "tst_driverslogscreen.moc"
