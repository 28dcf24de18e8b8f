// SocketCAN under the bus link: the real socket class adopts one end of a
// socketpair that carries 16-byte can_frame records, the test holds the
// other end as the kernel would; the frames go through the link into the
// real interpreter.
#include "core/keycodes.h"
#include "input/canbus.h"
#include "platform/cansocket.h"
#include "support/canrecorder.h"
#include "support/fakeplatform.h"

#include <QSignalSpy>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <linux/can.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmo;

namespace {

// Packs the id and data into a zeroed can_frame, taking the length from the data; callers pass at
// most the eight data bytes the frame holds.
can_frame frameOf(quint32 id, QByteArray data)
{
    can_frame f{};
    f.can_id = id;
    f.len = quint8(data.size());
    std::memcpy(f.data, data.constData(), size_t(data.size()));
    return f;
}

struct BusOnSocket
{
    BusOnSocket()
    {
        host.listen(bus);
        bus.interpreter().MenuAway = false;
        bus.settings.CAN_dupe_interval = QStringLiteral("0");
        auto s = std::make_unique<LinuxCanSocket>();
        socket = s.get();
        // Each open hands out a fresh pair, as a new bind would.
        socket->setOpener([this](const QString &, CanSocket::OpenResult *result, int *error) {
            // With interfaceThere false, the opener reports no such interface with ENODEV and
            // opens nothing.
            if (!interfaceThere) {
                *result = CanSocket::OpenResult::NoSuchInterface;
                *error = ENODEV;
                return -1;
            }
            // A SEQPACKET pair keeps each 16-byte frame a separate record. One end goes to the
            // socket, and the other becomes peer, after the peer of any earlier open is closed.
            int sv[2];
            if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
                return -1;
            if (peer >= 0)
                ::close(peer);
            peer = sv[1];
            // opens counts the successful opens, so a reopen after a loss shows as 2.
            ++opens;
            *result = CanSocket::OpenResult::Open;
            return sv[0];
        });
        bus.useCanSocket(std::move(s));
        // Any port resolves to vcan0, the name the log lines carry.
        link.setDeviceResolver([](int) { return QStringLiteral("vcan0"); });
        link.setEnabled(true);
        // A short supervisor interval lets the reopen attempts happen inside the QTRY waits.
        link.setSupervisorInterval(50);
        // The link's log, frame text and debug lines are collected for the tests to read.
        QObject::connect(&link, &CanUsbLink::systemLog, &link,
                         [this](const QString &l) { log << l; });
        QObject::connect(&link, &CanUsbLink::frameLine, &link,
                         [this](const QString &l) { lines << l; });
        QObject::connect(&link, &CanUsbLink::debugOutput, &link,
                         [this](const QString &l) { debug << l; });
    }
    ~BusOnSocket()
    {
        if (peer >= 0)
            ::close(peer);
    }
    // Each write must take one whole frame.
    void send(const QList<can_frame> &frames)
    {
        for (const can_frame &f : frames)
            QCOMPARE(::write(peer, &f, sizeof f), ssize_t(sizeof f));
    }
    QList<can_frame> written()
    {
        QList<can_frame> out;
        can_frame f{};
        // Reads without blocking until no whole frame is left.
        while (::recv(peer, &f, sizeof f, MSG_DONTWAIT) == ssize_t(sizeof f))
            out << f;
        return out;
    }

    // host is declared before bus, which is built with it, and link is taken from bus once bus
    // exists.
    CanRecorder host;
    CanBus bus{std::make_unique<FakeSerialPort>(), host};
    CanUsbLink &link = bus.link();
    LinuxCanSocket *socket = nullptr;
    int peer = -1;
    int opens = 0;
    bool interfaceThere = true;
    QStringList log;
    QStringList lines;
    QStringList debug;
};

} // namespace

class TestSocketCan : public QObject
{
    Q_OBJECT
private slots:
    void framesBecomeKeysAndTextBecomesRecords();
    void fullQueueDropsTheFrame();
    void peerGoneIsLostAndReopened();
    void openFailureLoggedOnceItChanges();
};

void TestSocketCan::framesBecomeKeysAndTextBecomesRecords()
{
    BusOnSocket car;
    car.link.Button31Click();
    QVERIFY(car.link.isOpen());
    // Opening logs these three lines in this order and sends no adapter setup to the bus.
    QCOMPARE(car.log, (QStringList{"Trying to start CANUSB on COM 1", "CANUSB is now open",
                                   "CAN interface vcan0 is ready - bit rate set by the system"}));
    // No adapter commands reach the bus.
    QVERIFY(car.written().isEmpty());

    // Steering-wheel up, a controller push and release, an extended frame.
    car.send({frameOf(0x1D6, QByteArray::fromHex("E000")),
              frameOf(0x1B8, QByteArray::fromHex("0F01FCFF2022")),
              frameOf(0x1B8, QByteArray::fromHex("0F00FCFF2022")),
              frameOf(0x12345678 | CAN_EFF_FLAG, QByteArray::fromHex("11"))});
    QTRY_COMPARE(car.lines.size(), 4);
    // Standard ids come out as t, three hex digits, the length and the data. The flagged extended
    // id comes out as T with eight digits. The two literals join into T12345678111.
    QCOMPARE(car.lines, (QStringList{"t1D62E000", "t1B860F01FCFF2022", "t1B860F00FCFF2022",
                                     "T123456781"
                                     "11"}));
    // Only the steering-wheel frame and the controller push and release give keys: Pause, then F3
    // and C. The extended frame gives none.
    QCOMPARE(car.host.keys, (QList<quint16>{vk::Pause, vk::F3, vk::C}));

    // The shell's haptic frame goes out as one record; the adapter's
    // commands are ignored and garbage is dropped with "Error 0003".
    car.host.debug = true;
    car.bus.SetHaptics(1);
    // Adapter command text is accepted but not written, and text that is neither a frame nor a
    // command is refused with Error 0003. So only the haptic frame's id and data reach the peer.
    QVERIFY(car.link.SendCANFrame(QStringLiteral("\rC\rS3\rO\r")));
    QVERIFY(!car.link.SendCANFrame(QStringLiteral("S8x\r")));
    const QList<can_frame> out = car.written();
    QCOMPARE(out.size(), 1);
    QCOMPARE(out.first().can_id, canid_t(0x1AA));
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(out.first().data), out.first().len),
             QByteArray::fromHex("F17F200000000000"));
    QCOMPARE(car.debug.count(QStringLiteral("Error 0003")), 1);
}

void TestSocketCan::fullQueueDropsTheFrame()
{
    BusOnSocket car;
    car.link.Button31Click();
    car.host.debug = true;
    // Nobody takes the frames (the car asleep): the queue fills, writes never
    // block, and the frames that do not fit are dropped and reported.
    int refused = 0;
    // The loop stops at the first refusal, so refused is 1 only if some frame among the first 5000
    // did not fit.
    for (int i = 0; i < 5000 && refused == 0; ++i)
        refused += car.link.SendCANFrame(QStringLiteral("t1D62E000\r")) ? 0 : 1;
    QCOMPARE(refused, 1);
    QVERIFY(car.debug.contains(QStringLiteral("Error 0003")));
    QVERIFY(car.link.isOpen());
    // Once drained, frames go out again.
    car.written();
    // Draining the peer makes room again, so the next frame is accepted.
    QVERIFY(car.link.SendCANFrame(QStringLiteral("t1D62E000\r")));
}

void TestSocketCan::peerGoneIsLostAndReopened()
{
    BusOnSocket car;
    car.link.Button31Click();
    // Closing the test's end makes the socket report lost. The supervisor then opens again through
    // the opener, the second open, and frames on the new pair give keys.
    QSignalSpy lost(car.socket, &CanSocket::lost);
    ::close(car.peer);
    car.peer = -1;
    QTRY_COMPARE(lost.count(), 1);
    QTRY_VERIFY(car.log.contains("Supervisor found CANUSB not open - trying again..."));
    QTRY_VERIFY(car.link.isOpen());
    QCOMPARE(car.opens, 2);
    car.send({frameOf(0x1D6, QByteArray::fromHex("D000"))});
    QTRY_COMPARE(car.host.keys, (QList<quint16>{vk::Esc}));
}

void TestSocketCan::openFailureLoggedOnceItChanges()
{
    BusOnSocket car;
    car.interfaceThere = false;
    car.link.Button31Click();
    QVERIFY(!car.link.isOpen());
    // Retries run on every supervisor round, but the no-such-interface line is logged once,
    // because the reason stays the same.
    QTRY_VERIFY(car.log.count("Supervisor found CANUSB not open - trying again...") >= 3);
    QCOMPARE(car.log.count("SocketCAN interface vcan0: no such interface"), 1);
    QVERIFY(car.log.contains("CANUSB is NOT connected, CAN bus initialiation not done !"));
    // Once the interface exists, the next retry opens the link.
    car.interfaceThere = true;
    QTRY_VERIFY(car.link.isOpen());
    QVERIFY(car.log.contains("CAN interface vcan0 is ready - bit rate set by the system"));
}

QTEST_GUILESS_MAIN(TestSocketCan)
#include "tst_socketcan.moc"
