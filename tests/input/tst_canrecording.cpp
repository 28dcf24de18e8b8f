// "record bus" in the whole shell: the link's frames as the module feeds
// them to the recording, read back through the replay's parser.
#include "input/canbus.h"
#include "input/candump.h"
#include "input/canmodule.h"
#include "input/canrecording.h"
#include "input/canusbpage.h"
#include "shell/application.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

#include <sys/resource.h>

using namespace velmo;

namespace {

// Starts the whole application in a fresh temporary home. It seeds the test folder, collects every
// system line, names recording files from a fake clock and opens the adapter link with no init
// delay.
struct Shell
{
    Shell()
    {
        seedTestFolder(home.path());
        app = std::make_unique<Application>(fake.platform(), QStringList{"velmo"}, home.path());
        // Every system line is kept so tests can search for the recording's start, stop and
        // removal messages.
        QObject::connect(&app->core(), &Core::systemLineAdded, app.get(),
                         [this](const QString &l) { lines << l; });
        app->FormCreate();
        // Each new file a second later than the one before.
        recording().setNameClock(
            [this] { return QDateTime(QDate(2026, 12, 13), QTime(5, 49, 0)).addSecs(names++); });
        // A zero init gap and the open click start the adapter handshake at once; tests that send
        // frames wait on ready().
        CanUsbLink &link = app->canBus().link();
        link.setInitGap(0);
        link.setEnabled(true);
        link.BitBtn12Click();
    }
    // The adapter's channel is open: sent frames go out, not held.
    bool ready() { return !app->canBus().link().initInProgress(); }
    CanRecording &recording() { return app->can().recording(); }
    QCheckBox *box() { return app->can().page()->CanRecordBox; }
    // The adapter's port is the second fake serial port.
    FakeSerialPort *port() { return fake.serialPorts.at(1); }
    QString folder() const { return home.filePath(QStringLiteral("canlogs")); }
    QStringList files() const
    {
        // Sorted by name, which with the clock's names is also the order in which the files were
        // created.
        return QDir(folder()).entryList({QStringLiteral("candump-*.log")}, QDir::Files, QDir::Name);
    }
    // Received by the adapter; the wall-clock time the link gave it.
    qint64 receive(const QByteArray &chunk)
    {
        // Injects bytes as if the adapter sent them, then reads the time the link stamped on them,
        // which the log must carry.
        port()->inject(chunk);
        return app->canBus().link().receiveTimeUs();
    }

    QTemporaryDir home;
    FakePlatform fake;
    std::unique_ptr<Application> app;
    QStringList lines;
    int names = 0;
};

// Formats microseconds the way the log writes times, with the fraction zero-padded to six digits:
// 1500000 gives (1.500000) and 12 gives (0.000012).
QByteArray stamp(qint64 us)
{
    return '(' + QByteArray::number(us / 1000000) + '.' +
           QByteArray::number(us % 1000000).rightJustified(6, '0') + ')';
}

QList<QByteArray> fileLines(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    // A file ending in a newline leaves an empty last piece, which is dropped here; a file that
    // cannot be opened yields no lines.
    QList<QByteArray> lines = f.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

} // namespace

class TestCanRecording : public QObject
{
    Q_OBJECT
private slots:
    void recordsTheLinkAndReadsBack_data();
    void recordsTheLinkAndReadsBack();
    void rotatesAndKeepsUnderTheCap();
    void writeErrorStopsAndClearsTheBox_data();
    void writeErrorStopsAndClearsTheBox();
};

void TestCanRecording::recordsTheLinkAndReadsBack_data()
{
    QTest::addColumn<QByteArray>("chunk");
    QTest::addColumn<QByteArray>("recorded"); // after the time, empty: left out

    // Each chunk arrives from the adapter. The expected text follows the time in id#data form; a
    // remote frame has R and its length instead of data.
    QTest::newRow("standard") << QByteArray("t1D62E000\r") << QByteArray(" canusb 1D6#E000");
    QTest::newRow("extended") << QByteArray("T1234ABCD3010203\r")
                              << QByteArray(" canusb 1234ABCD#010203");
    QTest::newRow("zero length") << QByteArray("t1D60\r") << QByteArray(" canusb 1D6#");
    QTest::newRow("remote") << QByteArray("r1D62\r") << QByteArray(" canusb 1D6#R2");
    // Adapter replies, bells and cut lines are not frames, so they are left out of the recording.
    QTest::newRow("adapter answer") << QByteArray("z\r") << QByteArray();
    QTest::newRow("bell") << QByteArray("\a") << QByteArray();
    QTest::newRow("cut line") << QByteArray("t1D62E\r") << QByteArray();
}

void TestCanRecording::recordsTheLinkAndReadsBack()
{
    QFETCH(QByteArray, chunk);
    QFETCH(QByteArray, recorded);
    Shell shell;
    QTRY_VERIFY(shell.ready());
    // Ticking the box starts recording; the first file takes the clock's first name.
    shell.box()->setChecked(true);
    QVERIFY(shell.recording().isRecording());
    const QString path = shell.recording().path();
    QCOMPARE(path, shell.folder() + QStringLiteral("/candump-2026-12-13_054900.log"));

    const qint64 at = shell.receive(chunk);
    // A frame the host sends is recorded too, marked with a trailing T.
    QVERIFY(shell.app->canBus().link().SendCANFrame(QStringLiteral("t1AA2F17F\r")));
    shell.box()->setChecked(false);
    QVERIFY(!shell.recording().isRecording());
    // The stop message counts frames: the sent one, plus the received one when it could be
    // recorded.
    const int frames = recorded.isEmpty() ? 1 : 2;
    QVERIFY2(shell.lines.contains(QStringLiteral("CAN recording stopped: ") + path +
                                  QStringLiteral(" - ") + QString::number(frames) +
                                  QStringLiteral(" frames")),
             qPrintable(shell.lines.filter(QStringLiteral("CAN recording")).join('\n')));

    QList<QByteArray> expected;
    if (!recorded.isEmpty())
        expected << stamp(at) + recorded;
    const QList<QByteArray> got = fileLines(path);
    QCOMPARE(got.size(), frames);
    QCOMPARE(got.mid(0, expected.size()), expected);
    QVERIFY(got.last().endsWith(" canusb 1AA#F17F T"));

    // Read back as the replay reads: the received frame is the adapter's
    // text again at its time, the sent one is the host's own.
    if (!recorded.isEmpty()) {
        // Parsing gives back the link's time and the adapter's text without its carriage return.
        const candump::LogLine in = candump::parseLine(got.first());
        QCOMPARE(in.kind, candump::LogLine::Frame);
        QCOMPARE(in.timeUs, at);
        QCOMPARE(candump::frameText(in.frame), chunk.chopped(1));
    }
    const candump::LogLine out = candump::parseLine(got.last());
    // The T mark makes the parser treat the line as the host's own.
    QCOMPARE(out.kind, candump::LogLine::Own);
    QCOMPARE(candump::frameText(out.frame), QByteArray("t1AA2F17F"));
}

void TestCanRecording::rotatesAndKeepsUnderTheCap()
{
    Shell shell;
    // A line here is 36 bytes: three fill a file, seven lines the cap.
    shell.recording().setLimits(100, 250);
    shell.box()->setChecked(true);
    // Twelve lines at three per file fill four files, and the name clock gives each new file a
    // later second. The cap then removes the two oldest files.
    for (int i = 0; i < 12; ++i)
        shell.receive("t1D62E000\r");
    shell.box()->setChecked(false);

    // Four files filled and a fifth begun; the oldest two went over the cap.
    const QStringList files = shell.files();
    QCOMPARE(files, (QStringList{"candump-2026-12-13_054902.log", "candump-2026-12-13_054903.log",
                                 "candump-2026-12-13_054904.log"}));
    QVERIFY(shell.lines.contains(
        QStringLiteral("CAN recording removed: candump-2026-12-13_054900.log")));
    QVERIFY(shell.lines.contains(
        QStringLiteral("CAN recording removed: candump-2026-12-13_054901.log")));
    qint64 total = 0;
    for (const QString &f : files) {
        const QList<QByteArray> lines = fileLines(QDir(shell.folder()).filePath(f));
        total += QFileInfo(QDir(shell.folder()).filePath(f)).size();
        for (const QByteArray &l : lines)
            QCOMPARE(candump::parseLine(l).kind, candump::LogLine::Frame);
    }
    // What stays on disk fits within the 250-byte cap.
    QVERIFY(total <= 250);
    // Only our own recordings are counted and removed.
    QVERIFY(QFile::exists(QDir(shell.folder()).filePath(QStringLiteral("demo-drive.log"))));
}

void TestCanRecording::writeErrorStopsAndClearsTheBox_data()
{
    QTest::addColumn<bool>("folderIsAFile");
    QTest::addColumn<QString>("error");
    // A plain file where the folder should be stops recording as soon as the box is ticked.
    QTest::newRow("folder cannot be made") << true << QStringLiteral("cannot create the folder");
    QTest::newRow("write fails") << false << QStringLiteral("File too large");
}

void TestCanRecording::writeErrorStopsAndClearsTheBox()
{
    QFETCH(bool, folderIsAFile);
    QFETCH(QString, error);
    Shell shell;
    QString path;
    if (folderIsAFile) {
        QVERIFY(QDir(shell.folder()).removeRecursively());
        QFile blocker(shell.folder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        shell.box()->setChecked(true);
        path = shell.folder();
    } else {
        shell.box()->setChecked(true);
        QVERIFY(shell.recording().isRecording());
        path = shell.recording().path();
        shell.receive("t1D62E000\r");
        // Nothing may grow a file now (root ignores a read-only folder).
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit none = old;
        none.rlim_cur = 0;
        // A zero file-size limit makes the next write fail with EFBIG, whose text is "File too
        // large"; ignoring SIGXFSZ keeps that signal from ending the process.
        setrlimit(RLIMIT_FSIZE, &none);
        shell.recording().flush();
        // Restored at once so that later writes by the test and the shell can grow files again.
        setrlimit(RLIMIT_FSIZE, &old);
    }
    // Either failure stops recording and unticks the box.
    QVERIFY(!shell.recording().isRecording());
    QVERIFY(!shell.box()->isChecked());
    QVERIFY2(shell.lines.contains(QStringLiteral("CAN recording stopped: ") + path +
                                  QStringLiteral(" - ") + error),
             qPrintable(shell.lines.filter(QStringLiteral("CAN recording")).join('\n')));
    // The settings keep the cleared box.
    shell.receive("t1D62E000\r");
    QVERIFY(!shell.recording().isRecording());
}

QTEST_MAIN(TestCanRecording)
#include "tst_canrecording.moc"
