// End to end: a pseudo-terminal pair stands in for the CANUSB adapter. The test
// holds the master side; the bus, put together as the shell has it, opens the
// slave path with the real serial port class.
#include "input/canbus.h"
#include "input/keys.h"
#include "platform/serialport.h"
#include "support/canrecorder.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

using namespace velmo;

namespace {

class PtyAdapter
{
public:
    bool open()
    {
        m_fd = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (m_fd < 0 || grantpt(m_fd) != 0 || unlockpt(m_fd) != 0)
            return false;
        const char *name = ptsname(m_fd);
        m_slave = name ? QString::fromLocal8Bit(name) : QString();
        return !m_slave.isEmpty();
    }
    void close()
    {
        if (m_fd >= 0)
            ::close(m_fd);
        m_fd = -1;
    }
    ~PtyAdapter() { close(); }

    QString slavePath() const { return m_slave; }

    void write(const QByteArray &bytes)
    {
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n > 0)
                done += n;
            else if (n < 0 && errno != EAGAIN && errno != EINTR)
                return;
        }
    }
    // Sends each piece as its own write and lets the receiver run in between.
    void writePieces(const QList<QByteArray> &pieces)
    {
        for (const QByteArray &p : pieces) {
            write(p);
            QTest::qWait(5);
        }
    }

    // Everything the link wrote so far (the slave side closed reads as nothing).
    const QByteArray &received()
    {
        char buf[512];
        for (;;) {
            const ssize_t n = ::read(m_fd, buf, sizeof buf);
            if (n <= 0)
                break;
            m_received.append(buf, n);
        }
        return m_received;
    }
    bool waitFor(const QByteArray &bytes, qsizetype from = 0, int timeoutMs = 4000)
    {
        QElapsedTimer t;
        t.start();
        while (received().indexOf(bytes, from) < 0) {
            if (t.elapsed() > timeoutMs)
                return false;
            QTest::qWait(5);
        }
        return true;
    }

private:
    int m_fd = -1;
    QString m_slave;
    QByteArray m_received;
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
};

void TestCanUsbPty::adapterRoundTrip()
{
    PtyAdapter adapter;
    QVERIFY(adapter.open());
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
    auto adapter = std::make_unique<PtyAdapter>();
    QVERIFY(adapter->open());
    Car car;
    car.device = adapter->slavePath();
    car.link.BitBtn12Click();
    QVERIFY(car.link.isOpen());
    QVERIFY(adapter->waitFor("\rO\r"));

    // Unplugging: the device goes away under the open port.
    adapter.reset();
    QTRY_VERIFY_WITH_TIMEOUT(!car.link.isOpen(), 4000);
    QTRY_VERIFY(car.log.contains("Supervisor found CANUSB not open - trying again..."));

    // Plugged in again (a new device node): the supervisor opens and initialises it.
    PtyAdapter back;
    QVERIFY(back.open());
    car.device = back.slavePath();
    QVERIFY(back.waitFor("\rC\rS3\r"));
    QVERIFY(back.waitFor("\rO\r"));
    QVERIFY(car.log.contains("CANUSB is now open - again, now sending INIT sequence..."));
    back.write("t1D62D000\r");
    QTRY_COMPARE(car.host.keys, QList<quint16>{vk::Esc});
}

QTEST_GUILESS_MAIN(TestCanUsbPty)
#include "tst_canusbpty.moc"
