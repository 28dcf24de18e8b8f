// End to end: a pseudo-terminal pair stands in for the CANUSB adapter. The
// test holds the master side; the bus opens the slave path with the real
// serial port class, once as a bus alone and once inside the whole shell,
// started from its settings file the way the program starts.
#include "controls/crossfader.h"
#include "controls/superpanel.h"
#include "controls/textlistbox.h"
#include "input/canbus.h"
#include "input/candump.h"
#include "input/canmodule.h"
#include "input/canreplay.h"
#include "input/canusbpage.h"
#include "input/dispatcher.h"
#include "input/keys.h"
#include "input/specialpage.h"
#include "platform/platform.h"
#include "platform/serialport.h"
#include "shell/application.h"
#include "shell/mainwindow.h"
#include "shell/settingsnotebook.h"
#include "support/canrecorder.h"
#include "support/fakeplatform.h"
#include "support/pty.h"
#include "support/realportshell.h"
#include "support/testfolder.h"

#include <QBackingStore>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>

using namespace velmo;

namespace {

// Reads the master side on a thread of its own and notes when each piece
// arrived, so the gaps on the wire can be seen even while the shell's one
// thread is busy starting.
class WireRecorder
{
public:
    using Clock = std::chrono::steady_clock;
    struct Piece
    {
        Clock::time_point at;
        QByteArray bytes;
    };

    explicit WireRecorder(int fd) : m_fd(fd), m_thread([this] { run(); }) {}
    ~WireRecorder()
    {
        m_stop = true;
        m_thread.join();
    }
    QList<Piece> pieces() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pieces;
    }
    QByteArray bytes() const
    {
        QByteArray all;
        for (const Piece &p : pieces())
            all += p.bytes;
        return all;
    }
    // When the byte at `offset` of everything read so far arrived.
    Clock::time_point arrivalOf(qsizetype offset) const
    {
        for (const Piece &p : pieces()) {
            if (offset < p.bytes.size())
                return p.at;
            offset -= p.bytes.size();
        }
        return Clock::time_point::max();
    }

private:
    void run()
    {
        char buf[256];
        while (!m_stop) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0 || !(p.revents & POLLIN))
                continue;
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                continue;
            std::lock_guard<std::mutex> lock(m_mutex);
            m_pieces.append({Clock::now(), QByteArray(buf, n)});
        }
    }

    int m_fd;
    mutable std::mutex m_mutex;
    QList<Piece> m_pieces;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// What the adapter had received when the window next began to paint after
// `arm()`: a frame for the car must not wait behind the paint.
class WireAtPaint : public QObject
{
public:
    WireAtPaint(QWidget *window, PseudoTerminal &adapter) : m_window(window), m_adapter(adapter)
    {
        qApp->installEventFilter(this);
    }
    ~WireAtPaint() override { qApp->removeEventFilter(this); }
    void arm() { m_armed = true; }
    std::optional<QByteArray> seen;

protected:
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (m_armed && !seen && e->type() == QEvent::Paint) {
            auto *w = qobject_cast<QWidget *>(watched);
            if (w && w->window() == m_window)
                seen = m_adapter.received();
        }
        return false;
    }

private:
    QWidget *m_window;
    PseudoTerminal &m_adapter;
    bool m_armed = false;
};

// The pixels on the screen are those a full repaint of the window gives:
// painting only what changed left nothing stale behind.
bool screenIsFullRepaint(QWidget *window)
{
    QBackingStore *store = window->backingStore();
    const auto *shown = store ? dynamic_cast<const QImage *>(store->paintDevice()) : nullptr;
    if (!shown)
        return false;
    const QImage full = window->grab().toImage().convertToFormat(QImage::Format_RGB32);
    return shown->copy(window->rect()).convertToFormat(QImage::Format_RGB32) == full;
}

QByteArray controllerFrame(int encoder)
{
    const auto hex = [](int v) {
        return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
    };
    return "t1B860F00" + hex(encoder) + hex(encoder >> 8) + "2022\r";
}

// The whole shell as the program starts it, with the real serial ports and
// the adapter enabled on COM1, which the settings file maps to a link in the
// program folder (as udev names a USB adapter by its id); replugging points
// the link at a new pseudo-terminal.
struct CarShell : RealPortShell
{
    explicit CarShell(const QString &adapter, const QStringList &arguments = {"velmo"})
        : RealPortShell(QStringLiteral("ttyCAN"),
                        "[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=0\r\n", adapter,
                        arguments)
    {}
    CanUsbLink &link() { return app->canBus().link(); }
};

struct Car
{
    Car()
    {
        interpreter.MenuAway = false;
        settings.CAN_dupe_interval = QStringLiteral("0");
        host.listen(bus);
        QObject::connect(&link, &CanUsbLink::frameLine, &link,
                         [this](const QString &line) { lines << line; });
        QObject::connect(&link, &CanUsbLink::systemLog, &link,
                         [this](const QString &l) { log << l; });
        link.setDeviceResolver([this](int) { return device; });
        link.setEnabled(true);
        link.setSupervisorInterval(200);
        link.setSilenceTimeouts(60000, 800);
    }
    CanRecorder host;
    CanBus bus{std::make_unique<QtSerialPort>(), host};
    CanSettings &settings = bus.settings;
    IDriveDecoder &idrive = bus.idrive();
    CanInterpreter &interpreter = bus.interpreter();
    CanUsbLink &link = bus.link();
    QString device;
    QStringList lines;
    QStringList log;
};

} // namespace

class TestCanUsbPty : public QObject
{
    Q_OBJECT
private slots:
    void adapterRoundTrip();
    void unpluggedAdapterComesBack();
    void startUpGapOnTheWire();
    void debugModeOutput();
    void controllerStepOnScreen();
    void controllerBurstKeepsEveryFrame();
    void specialPageAndRestartOnTheWire();
    void replayGivesTheLiveKeys();
};

void TestCanUsbPty::adapterRoundTrip()
{
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    Car car;
    car.device = adapter.slavePath();

    QElapsedTimer sinceStart;
    sinceStart.start();
    car.link.Button31Click();
    QVERIFY(car.link.isOpen()); // a pseudo-terminal refuses DTR; that is no failure
    // The first screen's haptic frame, sent while the adapter is still pausing.
    car.idrive.SetHaptics(1);
    QVERIFY(adapter.waitFor("\rO\r"));
    QVERIFY(sinceStart.elapsed() >= CanUsbLink::InitGapMs);
    QVERIFY(adapter.waitFor("t1AA8F17F200000000000\r"));
    QCOMPARE(adapter.received(), QByteArray("\rC\rS3\r\rO\rt1AA8F17F200000000000\r"));
    QCOMPARE(car.log, (QStringList{"Trying to start CANUSB on COM 1", "CANUSB is now open",
                                   "CAN bus initialiation STEP 1 now done - speed set to 100k",
                                   "CAN bus initialiation STEP 2 now done - OPEN COMMAND sent"}));

    // Frames in awkward pieces: byte by byte, two in one write, CR LF and NUL
    // between frames, a frame split across writes.
    QList<QByteArray> pieces;
    for (char c : QByteArray("t1D62E000\r"))
        pieces << QByteArray(1, c);
    pieces << "t0FA2C300\rt22820000\r";
    pieces << QByteArray("t1D62D000\r\n\0\0t0FA2D800\r", 24);
    pieces << "t1B860F01FC"
           << "FF2022\rt1B860F01FCFF2022\r\n"
           << "t1B860F00FCFF2022\r";
    adapter.writePieces(pieces);

    const QList<quint16> expectedKeys{vk::Pause, vk::F6, vk::F2, vk::Esc,
                                      vk::F12,   vk::F3, vk::F3, vk::C};
    QTRY_COMPARE(car.host.keys, expectedKeys);
    QCOMPARE(car.lines,
             (QStringList{"t1D62E000", "t0FA2C300", "t22820000", "t1D62D000", "t0FA2D800",
                          "t1B860F01FCFF2022", "t1B860F01FCFF2022", "t1B860F00FCFF2022"}));
    QVERIFY(car.link.trace().lines().last().endsWith(
        "We have a CLICK, we send IDrive_Short_click, Global_IDrive_Push_counter=2"));
    QCOMPARE(car.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorGrey);

    // Haptic frames go out to the adapter.
    const qsizetype mark = adapter.received().size();
    car.idrive.HapticDetents = 7;
    car.idrive.HapticPosition = 4;
    car.idrive.SetHaptics(3);
    QVERIFY(adapter.waitFor("t1AA8F52A0A070400FF7F\r", mark));

    // Silence: the indicator turns red and the link is opened and initialised again.
    const qsizetype beforeSilence = adapter.received().size();
    QTRY_COMPARE_WITH_TIMEOUT(car.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorRed,
                              4000);
    QVERIFY(car.log.contains("No data from CANUSB since 15 secs - trying again..."));
    QVERIFY(car.log.contains("CANUSB is now open - again"));
    QVERIFY(adapter.waitFor("\rC\rS3\r", beforeSilence));
    QVERIFY(adapter.waitFor("\rO\r", beforeSilence));

    // Once the adapter speaks again the link is back to grey and keys flow.
    car.link.setEnabled(false); // no further reopening while the test writes
    QTRY_VERIFY(!car.link.initInProgress());
    adapter.write("t1D62E000\r");
    QTRY_COMPARE(car.host.keys.size(), expectedKeys.size() + 1);
    QCOMPARE(car.host.keys.last(), vk::Pause);
    QCOMPARE(car.link.indicatorColor().rgb() & 0xFFFFFF, CanUsbLink::IndicatorGrey);
}

void TestCanUsbPty::unpluggedAdapterComesBack()
{
    // Pulled before the first frame: the silence time-out is still 300 s
    // away, so only the hang-up itself can close the port.
    auto adapter = std::make_unique<PseudoTerminal>();
    QVERIFY(adapter->isOpen());
    CarShell car(adapter->slavePath());
    QVERIFY(car.link().isOpen());
    QVERIFY(adapter->waitFor("\rO\r"));
    car.link().setSupervisorInterval(300);

    NotifierCounter wakeUps;
    adapter.reset(); // the USB device goes away: the line hangs up
    QTRY_VERIFY_WITH_TIMEOUT(!car.link().isOpen(), 5000);
    QTRY_VERIFY(car.log.contains("Supervisor found CANUSB not open - trying again..."));
    // Closed, not spinning on empty reads.
    QVERIFY2(wakeUps.count < 1000, qPrintable(QString::number(wakeUps.count)));

    // Plugged in again: the next supervisor tick opens and initialises it.
    PseudoTerminal back;
    QVERIFY(back.isOpen());
    car.plug(back.slavePath());
    QVERIFY(back.waitFor("\rC\rS3\r"));
    QVERIFY(back.waitFor("\rO\r"));
    QVERIFY(car.log.contains("CANUSB is now open - again, now sending INIT sequence..."));
    QVERIFY(car.link().isOpen());
    // The steering-wheel keys work again at once.
    QSignalSpy keys(&car.app->canBus().interpreter(), &CanInterpreter::keyPressed);
    back.write("t1D62D000\r");
    QTRY_COMPARE(keys.count(), 1);
    QCOMPARE(keys.first().first().value<quint16>(), vk::Esc);
}

void TestCanUsbPty::startUpGapOnTheWire()
{
    // At start-up the rest of the start holds the event loop after the
    // bit-rate command; the adapter must still get its whole pause.
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    WireRecorder wire(adapter.fd());
    CarShell car(adapter.slavePath());
    QTRY_VERIFY(wire.bytes().contains("\rO\r"));
    const QByteArray bytes = wire.bytes();
    QVERIFY(bytes.startsWith("\rC\rS3\r"));
    const auto gap = wire.arrivalOf(bytes.indexOf("\rO\r")) - wire.arrivalOf(0);
    const auto gapMs = std::chrono::duration_cast<std::chrono::milliseconds>(gap).count();
    QVERIFY2(gapMs >= CanUsbLink::InitGapMs - 9, qPrintable(QString::number(gapMs)));
}

void TestCanUsbPty::debugModeOutput()
{
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    CarShell car(adapter.slavePath(), {"velmo", "/DEBUG"});
    QVERIFY(adapter.waitFor("\rO\r"));
    car.link().setSupervisorInterval(200);
    car.link().setSilenceTimeouts(60000, 300);

    // Trace lines go to the debugger output as well as to the trace list.
    adapter.write("t0DA20000\r");
    QTRY_VERIFY(!car.link().trace().lines().isEmpty());
    for (const QString &line : car.link().trace().lines())
        QVERIFY2(car.debug.contains(line), qPrintable(line));

    // Both of the link's timers write their names.
    QTRY_VERIFY(car.debug.contains("CANTimeoutTimer"));
    QTRY_VERIFY(car.debug.contains("COMSupervisorTimer"));

    // A frame the port refuses is reported.
    car.link().BitBtn13Click();
    car.app->canBus().SetHaptics(1);
    QVERIFY(car.debug.contains("Error 0003"));
}

void TestCanUsbPty::controllerStepOnScreen()
{
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    CarShell car(adapter.slavePath());
    TForm1 *window = car.app->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *menu = window->findChild<TBMW7erListbox_nofile *>(QStringLiteral("StartMenueBox"));
    QVERIFY(menu);
    QVERIFY(adapter.waitFor("\rO\r"));
    QTRY_VERIFY(!car.link().initInProgress());

    // The car shows its main menu: the shell answers and takes the controller.
    const QByteArray menuEvidence("t1AA8F17F0AFF0000207F\r");
    adapter.write("t1AA8F07F000000000000\r");
    QVERIFY(adapter.waitFor(menuEvidence));
    const int selected = menu->itemIndex();

    // A turn past the counter's end: the selection moves and the controller
    // gets its feel back in the same step. The frame is on the wire before
    // the window paints the step.
    WireAtPaint wire(window, adapter);
    const qsizetype mark = adapter.received().size();
    QObject::connect(menu, &TBMW7erListbox_nofile::itemIndexChanged, &wire,
                     [&wire] { wire.arm(); });
    adapter.write(controllerFrame(30500));
    QTRY_VERIFY(wire.seen.has_value());
    QCOMPARE(menu->itemIndex(), selected + 1);
    QVERIFY(adapter.waitFor(menuEvidence, mark));
    QCOMPARE(wire.seen->mid(mark), adapter.received().mid(mark));

    // Steps down and back up: what is shown is what a full repaint shows.
    const struct
    {
        int encoder;
        int selection;
    } steps[] = {{200, 2}, {400, 3}, {600, 4}, {400, 3}, {200, 2}, {0, 1}};
    for (const auto &step : steps) {
        adapter.write(controllerFrame(step.encoder));
        QTRY_COMPARE(menu->itemIndex(), selected + step.selection);
        QTRY_VERIFY(screenIsFullRepaint(window));
    }
}

// Turns faster than the window paints, in one chunk: every frame still moves
// the selection, answers on the wire and leaves its trace line, in order;
// only the painting is shared, and the layer picture ends on the last item.
void TestCanUsbPty::controllerBurstKeepsEveryFrame()
{
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    CarShell car(adapter.slavePath());
    TForm1 *window = car.app->window();
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *menu = window->findChild<TBMW7erListbox_nofile *>(QStringLiteral("StartMenueBox"));
    auto *layers = window->findChild<TBMW7erSuperPanel *>(QStringLiteral("BMW7erSuperPanel1"));
    QVERIFY(menu && layers && layers->fader());
    QVERIFY(adapter.waitFor("\rO\r"));
    QTRY_VERIFY(!car.link().initInProgress());
    const QByteArray menuEvidence("t1AA8F17F0AFF0000207F\r");
    const qsizetype start = adapter.received().size();
    adapter.write("t1AA8F07F000000000000\r");
    QVERIFY(adapter.waitFor(menuEvidence, start));
    const int selected = menu->itemIndex();

    // Past the counter's end each time: one step and one answer per frame.
    const QList<int> turns = {30500, 30500, -30500, 30500, 30500, -30500, 30500};
    QByteArray burst;
    QStringList expectedTrace;
    int expectedSelection = selected;
    for (int encoder : turns) {
        burst += controllerFrame(encoder);
        expectedTrace << (encoder > 0 ? QStringLiteral("We have a TURN RIGHT")
                                      : QStringLiteral("We have a TURN LEFT"));
        expectedSelection += encoder > 0 ? 1 : -1;
    }
    const qsizetype mark = adapter.received().size();
    const qsizetype traceMark = car.link().trace().size();
    adapter.write(burst);
    QTRY_COMPARE(adapter.received().mid(mark).count(menuEvidence), turns.size());
    QCOMPARE(adapter.received().mid(mark), menuEvidence.repeated(turns.size()));
    QCOMPARE(menu->itemIndex(), expectedSelection);

    QStringList turnLines;
    for (const QString &line : car.link().trace().lines().mid(traceMark)) {
        if (line.contains(QStringLiteral("We have a TURN")))
            turnLines << line.mid(line.indexOf(QStringLiteral("We have"))).section(',', 0, 0);
    }
    QCOMPARE(turnLines, expectedTrace);

    CrossFader *fader = layers->fader();
    QCOMPARE(layers->layerIndex(), expectedSelection + 1);
    QCOMPARE(fader->target(), layers->itemLayer(layers->layerIndex()));
    QTRY_VERIFY(!fader->isFading());
    QTRY_VERIFY(screenIsFullRepaint(window));

    // The bus page, shown afterwards, reads the last frame's counter.
    car.app->SetScreen(pageOf(ScreenId::Settings));
    car.app->settingsNotebook()->showPage(notebook::CanUsbPage);
    auto *busPage = window->findChild<CanUsbPage *>();
    QVERIFY(busPage && busPage->isVisible());
    QCOMPARE(busPage->IDrive_Encoderlabel->text(), QStringLiteral("77 24 = 30500"));
}

// The "Special" page through the real serial class: a frame sent while the
// adapter waits in its start-up pause follows "\rO\r"; a composed frame goes
// out whole. T on the bus page restarts the adapter and says how it went.
void TestCanUsbPty::specialPageAndRestartOnTheWire()
{
    PseudoTerminal adapter;
    QVERIFY(adapter.isOpen());
    WireRecorder wire(adapter.fd());
    CarShell car(adapter.slavePath(), {"velmo", "/DEBUG"});
    SpecialPage *page = car.app->can().specialPage();
    QVERIFY(!wire.bytes().contains("\rO\r")); // still in the pause
    page->findChild<QPushButton *>(QStringLiteral("Button42"))->click();
    // Held, and written after the open command with the shell's own held
    // frames, in the order they were sent.
    QTRY_VERIFY(wire.bytes().contains("t1F62B1F1\r"));
    const QByteArray held = wire.bytes();
    QVERIFY(held.indexOf("t1F62B1F1\r") > held.indexOf("\rO\r"));
    QVERIFY(held.indexOf("\rO\r") > held.indexOf("\rC\rS3\r"));

    page->Edit23->setText(QStringLiteral("t1AA8F27F10040000207F"));
    page->Button83Click();
    QTRY_VERIFY(wire.bytes().endsWith("t1AA8F27F10040000207F\r"));

    // T on the bus page: the restart is a success only when the adapter
    // answers its first init command with a bare carriage return.
    car.app->SetScreen(pageOf(ScreenId::Settings));
    car.app->settingsNotebook()->showPage(notebook::CanUsbPage);
    QStringList log;
    const auto restart = [&](const QByteArray &answer) {
        const qsizetype mark = wire.bytes().size();
        const qsizetype logged = car.log.size();
        car.app->dispatcher().PressKey(vk::T);
        if (!answer.isEmpty()) {
            QTRY_VERIFY(wire.bytes().indexOf("\rC\rS3\r", mark) >= 0);
            adapter.write(answer);
        }
        QTRY_VERIFY(car.log.mid(logged).filter(QStringLiteral("Manual Restart")).size() == 2);
        log = car.log.mid(logged);
    };
    const QString step2 =
        QStringLiteral("CAN bus initialiation STEP 2 now done - OPEN COMMAND sent");
    restart("\r");
    QCOMPARE(log.first(), QStringLiteral("Manual Restart of CANUSB initiated"));
    QCOMPARE(log.last(), QStringLiteral("Manual Restart of CANUSB successfull"));
    QVERIFY(log.indexOf(step2) > 0);
    QVERIFY(!car.debug.contains(QStringLiteral("Error 0110")));

    // The adapter refuses (the bell): failed, and STEP 2 still follows.
    const qsizetype refusedAt = wire.bytes().size();
    restart("\a");
    QCOMPARE(log.last(), QStringLiteral("Manual Restart of CANUSB failed"));
    QVERIFY(log.indexOf(step2) > 0);
    QVERIFY(wire.bytes().indexOf("\rO\r", refusedAt) > 0);
    QCOMPARE(car.debug.count(QStringLiteral("Error 0110")), 1);

    // The adapter gone: the restart cannot open it.
    car.plug(QStringLiteral("/nonexistent/ttyCAN"));
    adapter.hangUp();
    restart(QByteArray());
    QCOMPARE(log.last(), QStringLiteral("Manual Restart of CANUSB failed"));
    QVERIFY(
        log.contains(QStringLiteral("CANUSB is NOT connected, CAN bus initialiation not done !")));
    QCOMPARE(car.debug.count(QStringLiteral("Error 0110")), 2);
}

namespace {

// A short drive: the car's main menu, steering keys with a dupe inside the
// lock time, controller turns and a push. Key frames stand well clear of
// the 900 ms lock's edge so the pty's own delays cannot change a refusal.
const QByteArray kDriveLog = "# a short drive\n"
                             "(1700000000.000000) can0 1AA#F07F000000000000\n"
                             "(1700000000.300000) can0 1D6#E000\n"
                             "(1700000000.500000) can0 1D6#E000\n"
                             "(1700000001.500000) can0 0FA#C300\n"
                             "(1700000001.700000) can0 0FA#C300\n"
                             "(1700000002.800000) can0 1B8#0F01FCFF2022\n"
                             "(1700000002.900000) can0 1B8#0F01FCFF2022\n"
                             "(1700000003.000000) can0 1B8#0F00FCFF2022\n"
                             "(1700000004.100000) can0 1D6#D000\n";

struct DriveFrame
{
    qint64 offsetMs;
    QByteArray text; // the adapter's line
};

QList<DriveFrame> driveFrames()
{
    QList<DriveFrame> frames;
    qint64 first = -1;
    for (const QByteArray &line : kDriveLog.split('\n')) {
        const candump::LogLine l = candump::parseLine(line);
        if (l.kind != candump::LogLine::Frame)
            continue;
        if (first < 0)
            first = l.timeUs;
        frames.append({(l.timeUs - first) / 1000, candump::frameText(l.frame)});
    }
    return frames;
}

struct KeysSeen
{
    QList<quint16> keys;
    int refused = 0;
};

// Every key the bus hands the dispatcher, steering wheel and controller
// alike, in the order handed.
struct BusKeys
{
    explicit BusKeys(CanBus &bus)
    {
        const auto note = [this](quint16 key) { keys << key; };
        QObject::connect(&bus.interpreter(), &CanInterpreter::keyPressed, &bus, note);
        QObject::connect(&bus.idrive(), &IDriveDecoder::keyPressed, &bus, note);
    }
    KeysSeen seen(CanBus &bus) const
    {
        KeysSeen s{keys, 0};
        for (const QString &line : bus.link().trace().lines())
            s.refused += line.contains(QLatin1String("DUPE - not done")) ? 1 : 0;
        return s;
    }
    QList<quint16> keys;
};

} // namespace

// One log, two roads: fed live over the adapter's line at its pace (cut
// awkwardly) and replayed from the file, the shell hands out the same keys
// and refuses the same dupes. The live run, recorded, gives the log's frames
// back with the shell's own frames marked, in a file can-utils reads.
void TestCanUsbPty::replayGivesTheLiveKeys()
{
    const QList<DriveFrame> frames = driveFrames();
    QCOMPARE(frames.size(), 9);

    KeysSeen live;
    QString recordingPath;
    QByteArray recording;
    {
        PseudoTerminal adapter;
        QVERIFY(adapter.isOpen());
        RealPortShell car(QStringLiteral("ttyCAN"),
                          "[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=0\r\n"
                          "[Linux]\r\nCanRecord=1\r\n",
                          adapter.slavePath(), {"velmo"});
        BusKeys keys(car.app->canBus());
        QVERIFY(adapter.waitFor("\rO\r"));
        QElapsedTimer clock;
        clock.start();
        for (const DriveFrame &f : frames) {
            while (clock.elapsed() < f.offsetMs)
                QTest::qWait(int(f.offsetMs - clock.elapsed()));
            // Cut inside the identifier, the rest with the line end.
            adapter.write(f.text.left(2));
            QTest::qWait(3);
            adapter.write(f.text.mid(2) + '\r');
        }
        QTRY_COMPARE(car.app->canBus().link().trace().lines().filter("1D62D000").size(), 2);
        live = keys.seen(car.app->canBus());
        const QStringList logs = QDir(car.home.filePath(QStringLiteral("canlogs")))
                                     .entryList({QStringLiteral("candump-*.log")});
        QCOMPARE(logs.size(), 1);
        recordingPath = car.home.filePath(QStringLiteral("canlogs/") + logs.first());
        car.app.reset(); // the exit flushes the recording
        QFile file(recordingPath);
        QVERIFY(file.open(QIODevice::ReadOnly));
        recording = file.readAll();

        // can-utils reads it without complaint: every line becomes one frame.
        const QString log2asc = QStandardPaths::findExecutable(QStringLiteral("log2asc"));
        if (!log2asc.isEmpty()) {
            QProcess convert;
            const QString asc = car.home.filePath(QStringLiteral("drive.asc"));
            convert.start(log2asc, {QStringLiteral("-I"), recordingPath, QStringLiteral("-O"), asc,
                                    QStringLiteral("canusb")});
            QVERIFY(convert.waitForFinished(10000));
            QCOMPARE(convert.exitCode(), 0);
            QCOMPARE(convert.readAllStandardError(), QByteArray());
            QFile ascFile(asc);
            QVERIFY(ascFile.open(QIODevice::ReadOnly));
            const QByteArray ascText = ascFile.readAll();
            QCOMPARE(ascText.count(" Rx "), qsizetype(frames.size()));
            QCOMPARE(ascText.count(" Tx "), recording.count(" T\n"));
        } else {
            qWarning(
                "log2asc not installed (can-utils): the recording's check by can-utils skipped");
        }
    }
    QList<QByteArray> received;
    int own = 0;
    for (const QByteArray &line : recording.split('\n')) {
        const candump::LogLine l = candump::parseLine(line);
        QVERIFY2(line.isEmpty() || l.kind == candump::LogLine::Frame ||
                     l.kind == candump::LogLine::Own,
                 line.constData());
        if (l.kind == candump::LogLine::Frame) {
            QCOMPARE(l.interface, QByteArray("canusb"));
            received << candump::frameText(l.frame);
        } else if (l.kind == candump::LogLine::Own) {
            QVERIFY(candump::frameText(l.frame).startsWith("t1AA"));
            ++own;
        }
    }
    QList<QByteArray> expected;
    for (const DriveFrame &f : frames)
        expected << f.text;
    QCOMPARE(received, expected);
    QVERIFY(own > 0); // the haptic feel of the screens the keys opened

    // The same log replayed at its own pace into a fresh shell.
    QTemporaryDir home;
    seedTestFolder(home.path());
    QFile log(home.filePath(QStringLiteral("drive.log")));
    QVERIFY(log.open(QIODevice::WriteOnly));
    log.write(kDriveLog);
    log.close();
    FakePlatform fake;
    Application app(fake.platform(), {"velmo", "--can-replay", "drive.log"}, home.path());
    BusKeys keys(app.canBus());
    app.FormCreate();
    QVERIFY(app.canBus().replay());
    QTRY_COMPARE_WITH_TIMEOUT(app.canBus().link().trace().lines().filter("1D62D000").size(), 2,
                              15000);
    QVERIFY(app.canBus().replay()->finished());
    const KeysSeen replayed = keys.seen(app.canBus());

    QCOMPARE(replayed.keys, live.keys);
    QCOMPARE(replayed.refused, live.refused);
    QCOMPARE(live.refused, 2);
    QCOMPARE(live.keys.size(), 6); // three steering keys, two turns, a push
}

QTEST_MAIN(TestCanUsbPty)
#include "tst_canusbpty.moc"
