// A candump log replayed into the whole shell, its clock stepped by the test.
#include "core/keycodes.h"
#include "input/canbus.h"
#include "input/canmodule.h"
#include "input/canreplay.h"
#include "shell/application.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace velmo;

class TestCanReplay : public QObject
{
    Q_OBJECT
private slots:
    void replayDrivesTheShell();
    void missingFileTakesTheNotConnectedPath();
    void reopenKeepsFramesDueBeforeTheClose();
    void lateTurnDeliversEveryFrameInBoundedChunks();
};

void TestCanReplay::replayDrivesTheShell()
{
    QTemporaryDir home;
    seedTestFolder(home.path());
    QFile log(home.filePath(QStringLiteral("drive.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("# garage\n"
              "(1700000000.000000) can0 1D6#E000\n"
              "(1700000000.100000) can0 1AA#F17F0AFF0000207F T\n"
              "(1700000000.500000) can0 1D6#D000\n"
              "(1700000000.600000) can0 123##1112233\n"
              "(1700000000.400000) can0 1D6#E000\n"
              "(1700000002.000000) can0 1D6#D000\n");
    log.close();
    FakePlatform fake;
    Application app(fake.platform(),
                    {"velmo", "--can-replay", "drive.log", "--can-replay-speed", "2"}, home.path());
    QStringList lines;
    QObject::connect(&app.core(), &Core::systemLineAdded, &app,
                     [&lines](const QString &l) { lines << l; });
    app.canBus().interpreter().MenuAway = false;
    QSignalSpy keys(&app.canBus().interpreter(), &CanInterpreter::keyPressed);
    QSignalSpy frames(&app.canBus().link(), &CanUsbLink::frameLine);
    qint64 now = 0;
    // The replay takes the place of the adapter before the start opens it.
    app.FormCreate();
    CanReplayTransport *replay = app.canBus().replay();
    QVERIFY(replay);
    app.canBus().settings.CAN_dupe_interval = QStringLiteral("0");
    QVERIFY(lines.contains(QStringLiteral("CAN replay of ") + home.filePath("drive.log") +
                           QStringLiteral(" at 2x")));
    QVERIFY(lines.contains(QStringLiteral("CANUSB is enabled")));
    // The first frame came at the open; from here the test's clock runs.
    QCOMPARE(keys.count(), 1);
    const qint64 start = replay->nextDue();
    replay->setClock([&now] { return now; });
    now = start - 1; // the second frame, 0.5 s into the log at 2x
    replay->tick();
    QCOMPARE(frames.count(), 1);
    now = start;
    replay->tick();
    // Down, and the step back in time delivered at once.
    QCOMPARE(frames.count(), 3);
    QVERIFY(lines.contains(QStringLiteral("CAN replay: line 5 skipped")));

    // "Stop COM" pauses: the frame due meanwhile is lost, none comes twice.
    app.canBus().link().BitBtn13Click();
    now += 2000000;
    replay->tick();
    app.canBus().link().BitBtn12Click();
    QCOMPARE(frames.count(), 3);
    QVERIFY(replay->finished());
    QVERIFY(lines.contains(QStringLiteral("CAN replay finished: 3 frames, 1 lines skipped")));
    const QStringList expected{"t1D62E000", "t1D62D000", "t1D62E000"};
    for (int i = 0; i < frames.count(); ++i)
        QCOMPARE(frames.at(i).first().toString(), expected.at(i));
    QCOMPARE(keys.first().first().value<quint16>(), vk::Pause);
}

void TestCanReplay::missingFileTakesTheNotConnectedPath()
{
    QTemporaryDir home;
    seedTestFolder(home.path());
    FakePlatform fake;
    Application app(fake.platform(),
                    {"velmo", "--can-replay", "gone.log", "--can-replay-speed", "500"},
                    home.path());
    QStringList lines;
    QObject::connect(&app.core(), &Core::systemLineAdded, &app,
                     [&lines](const QString &l) { lines << l; });
    app.FormCreate();
    QVERIFY(lines.contains(QStringLiteral("CAN replay speed 500 refused - using 1")));
    QVERIFY(
        lines.contains(QStringLiteral("CAN replay file not found: ") + home.filePath("gone.log")));
    QVERIFY(lines.contains(
        QStringLiteral("CANUSB is NOT connected, CAN bus initialiation not done !")));
    // No fallback to the configured port.
    QCOMPARE(fake.serialPorts.at(1)->openCount, 0);
}

// The link's silence watchdog closes and reopens the replay in one turn of
// the event loop, often a late one: a frame that was due before the close,
// its timer not yet served, must still go out. Only what fell due while
// closed is lost.
void TestCanReplay::reopenKeepsFramesDueBeforeTheClose()
{
    QTemporaryDir dir;
    QFile log(dir.filePath(QStringLiteral("gaps.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write("(1700000000.000000) can0 1D6#E000\n"
              "(1700000001.000000) can0 1D6#D000\n"
              "(1700000002.000000) can0 0FA#C300\n");
    log.close();
    CanReplayTransport replay(log.fileName(), 1);
    qint64 now = 5000000;
    replay.setClock([&now] { return now; });
    QByteArray received;
    QObject::connect(&replay, &CanTransport::received, &replay,
                     [&received](const QByteArray &chunk) { received += chunk; });
    QVERIFY(replay.open(QString()));
    QCOMPARE(received, QByteArray("t1D62E000\r"));

    now += 1050000; // the second frame is 50 ms overdue, its timer not yet served
    replay.close();
    QVERIFY(replay.open(QString()));
    QCOMPARE(received, QByteArray("t1D62E000\rt1D62D000\r"));

    // Closed across the third frame's time: that one is gone.
    now += 400000;
    replay.close();
    now += 1000000;
    QVERIFY(replay.open(QString()));
    QCOMPARE(received, QByteArray("t1D62E000\rt1D62D000\r"));
    QVERIFY(replay.finished());
    QCOMPARE(replay.framesDelivered(), 2);
}

// At a high speed a late turn of the event loop finds thousands of frames
// due: all of them go out in order, but in chunks of a bounded size, so that
// memory does not grow with how late the loop is or how long the log.
void TestCanReplay::lateTurnDeliversEveryFrameInBoundedChunks()
{
    QTemporaryDir dir;
    QFile log(dir.filePath(QStringLiteral("busy.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    QByteArray expected;
    constexpr int Frames = 1000;
    for (int i = 0; i < Frames; ++i) {
        const QByteArray data = QByteArray::number(i % 256, 16).toUpper().rightJustified(2, '0');
        log.write("(1700000000." + QByteArray::number(i * 1000).rightJustified(6, '0') +
                  ") can0 0C4#" + data + "00\n");
        expected += "t0C42" + data + "00\r";
    }
    log.close();
    CanReplayTransport replay(log.fileName(), 100);
    qint64 now = 0;
    replay.setClock([&now] { return now; });
    QByteArray received;
    qsizetype largest = 0;
    QObject::connect(&replay, &CanTransport::received, &replay, [&](const QByteArray &chunk) {
        received += chunk;
        largest = qMax(largest, chunk.count('\r'));
    });
    QVERIFY(replay.open(QString()));
    now += 60 * 1000000LL; // the whole log is due
    replay.tick();
    QCOMPARE(received, expected);
    QVERIFY(replay.finished());
    QVERIFY(largest <= CanReplayTransport::MaxFramesPerChunk);
}

QTEST_MAIN(TestCanReplay)
#include "tst_canreplay.moc"
