// The whole shell on a kernel CAN interface: a virtual one (vcan) the test
// names in VELMO_TEST_VCAN or makes itself. A raw socket on the same
// interface plays the car: its frames become keys, the shell's haptic
// frames come back to it, and the interface going down or away is survived.
// Without CAN in the kernel the program says why and reports itself skipped.
#include "input/canbus.h"
#include "input/canmodule.h"
#include "platform/cansocket.h"
#include "platform/platform.h"
#include "shell/application.h"
#include "support/fakeplatform.h"
#include "support/testfolder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <linux/can.h>
#include <linux/can/raw.h>
#include <net/if.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmo;

namespace {

// CTest's SKIP_RETURN_CODE for this program.
constexpr int SkipCode = 77;

// Name of the interface under test: the one named in VELMO_TEST_VCAN, or "vvelmo" plus the process
// id when prepareInterface makes it; the test and main both read it.
QString g_interface;
// True only once this program has added the interface itself; only then does main delete it, and
// only then does the test delete and re-add it.
bool g_madeHere = false;

// "ip" with an argument list; its complaint, empty on success.
QString ip(const QStringList &arguments)
{
    QProcess p;
    p.start(QStringLiteral("ip"), arguments);
    // Waits at most 10 s, so an ip that hangs gives a complaint instead of stalling the test.
    if (!p.waitForFinished(10000))
        return QStringLiteral("ip did not finish");
    // Both a crash and a nonzero exit count as failure.
    if (p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return {};
    const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
    // Falls back to a fixed text, so a failure never returns an empty string, which callers read
    // as success.
    return err.isEmpty() ? QStringLiteral("ip failed") : err;
}

// Why the test cannot run here, empty when it can.
QString prepareInterface()
{
    // A throwaway raw CAN socket checks for kernel support before anything else, and errno tells
    // why it is missing.
    const int probe = ::socket(PF_CAN, SOCK_RAW | SOCK_CLOEXEC, CAN_RAW);
    if (probe < 0)
        return QStringLiteral("socket(PF_CAN): ") + QString::fromLocal8Bit(std::strerror(errno)) +
               QStringLiteral(" - no CAN in this kernel; load can, can_raw, vcan or set "
                              "VELMO_TEST_VCAN");
    ::close(probe);
    g_interface = qEnvironmentVariable("VELMO_TEST_VCAN");
    // A named interface is only checked for existence. It is not brought up, and g_madeHere stays
    // false, so it is never deleted.
    if (!g_interface.isEmpty())
        return ::if_nametoindex(g_interface.toLocal8Bit().constData())
                   ? QString()
                   : QStringLiteral("VELMO_TEST_VCAN names ") + g_interface +
                         QStringLiteral(", which does not exist");
    if (QStandardPaths::findExecutable(QStringLiteral("ip")).isEmpty())
        return QStringLiteral("no ip command (iproute2) to make a vcan interface; set "
                              "VELMO_TEST_VCAN");
    // The process id in the name keeps parallel runs from using the same interface.
    g_interface = QStringLiteral("vvelmo") + QString::number(::getpid());
    if (const QString err = ip({"link", "add", "dev", g_interface, "type", "vcan"}); !err.isEmpty())
        return QStringLiteral("ip link add ") + g_interface + QStringLiteral(" type vcan: ") + err +
               QStringLiteral(" - needs root and the vcan module; or set VELMO_TEST_VCAN");
    // This is set as soon as the add succeeds, before the interface is brought up, so main still
    // deletes it when "up" fails.
    g_madeHere = true;
    if (const QString err = ip({"link", "set", "dev", g_interface, "up"}); !err.isEmpty())
        return QStringLiteral("ip link set ") + g_interface + QStringLiteral(" up: ") + err;
    return {};
}

// The car's side: a raw socket on the interface.
class Car
{
public:
    explicit Car(const QString &interface)
    {
        // Non-blocking, so the read in waitFor cannot stall. If socket or bind fails, m_fd ends as
        // -1 and isOpen reports false.
        m_fd = ::socket(PF_CAN, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, CAN_RAW);
        sockaddr_can addr{};
        addr.can_family = AF_CAN;
        addr.can_ifindex = int(::if_nametoindex(interface.toLocal8Bit().constData()));
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~Car()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool isOpen() const { return m_fd >= 0; }
    bool send(canid_t id, const QByteArray &data)
    {
        can_frame f{};
        f.can_id = id;
        // The length byte is the payload size; the payloads used here are 8 and 2 bytes.
        f.len = quint8(data.size());
        std::memcpy(f.data, data.constData(), size_t(data.size()));
        return ::write(m_fd, &f, sizeof f) == ssize_t(sizeof f);
    }
    // Frames the shell sent, as "ID#DATA", read until `want` shows up.
    bool waitFor(const QByteArray &want, int ms = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            // Events are pumped on each round so the shell, on this same thread, can write its
            // frames while the car waits.
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            pollfd p{m_fd, POLLIN, 0};
            // A 10 ms poll. A timeout or an error just loops again until the deadline.
            if (::poll(&p, 1, 10) <= 0)
                continue;
            can_frame f{};
            if (::read(m_fd, &f, sizeof f) != ssize_t(sizeof f))
                continue;
            // Example: id 0x1AA with payload F1 7F 20 00 00 00 00 00 gives "1AA#F17F200000000000".
            // The id is masked to 11 bits, written in upper-case hex and padded to three digits.
            QByteArray text =
                QByteArray::number(f.can_id & CAN_SFF_MASK, 16).toUpper().rightJustified(3, '0') +
                '#' + QByteArray(reinterpret_cast<const char *>(f.data), f.len).toHex().toUpper();
            // Every frame is kept, so a failed wait can print what did arrive.
            seen << text;
            if (text == want)
                return true;
        }
        return false;
    }
    QList<QByteArray> seen;

private:
    int m_fd = -1;
};

struct VcanShell
{
    explicit VcanShell(const QString &interface)
    {
        seedTestFolder(home.path());
        QFile ini(home.filePath(QStringLiteral("VelmoA.ini")));
        // The ini turns on the CAN-to-COM section and names the interface as COM1, the port the
        // shell's CAN link opens.
        if (ini.open(QIODevice::WriteOnly))
            ini.write("[CAN2ComPort]\r\nEnabled=1\r\nRadioGroup4.ItemIndex=0\r\n[Ports]\r\nCOM1=" +
                      interface.toLatin1() + "\r\n");
        ini.close();
        platform = fake.platform();
        // Swaps the fake platform's socket factory for the Linux one, so the shell really opens
        // the kernel interface.
        platform.makeCanSocket = [] { return std::make_unique<LinuxCanSocket>(); };
        app = std::make_unique<Application>(platform, QStringList{"velmo"}, home.path());
        // Both connections are made before FormCreate, so log lines and keys from start-up are
        // captured.
        QObject::connect(&app->core(), &Core::systemLineAdded, &app->core(),
                         [this](const QString &line) { log << line; });
        const auto note = [this](quint16 key) { keys << key; };
        QObject::connect(&app->canBus().interpreter(), &CanInterpreter::keyPressed, &app->core(),
                         note);
        app->FormCreate();
    }
    QTemporaryDir home;
    FakePlatform fake;
    Platform platform;
    std::unique_ptr<Application> app;
    QStringList log;
    QList<quint16> keys;
};

} // namespace

class TestVcan : public QObject
{
    Q_OBJECT
private slots:
    void carDrivesTheShellOverSocketCan();
};

void TestVcan::carDrivesTheShellOverSocketCan()
{
    Car car(g_interface);
    QVERIFY(car.isOpen());
    VcanShell shell(g_interface);
    CanUsbLink &link = shell.app->canBus().link();
    // The link must already be open after FormCreate, with no further events.
    QVERIFY(link.isOpen());
    QVERIFY(shell.log.contains(QStringLiteral("CAN interface ") + g_interface +
                               QStringLiteral(" is ready - bit rate set by the system")));

    // The car's main menu, then a steering key: the key reaches the shell.
    QVERIFY(car.send(0x1AA, QByteArray::fromHex("F07F000000000000")));
    // The main-menu frame comes first; the key frame 0x1D6 E000 must then produce exactly one key.
    QVERIFY(car.send(0x1D6, QByteArray::fromHex("E000")));
    QTRY_COMPARE(shell.keys.size(), 1);
    // The link's trace records the received frame as "t", the id, the length and the data.
    QVERIFY(!link.trace().lines().filter(QStringLiteral("t1D62E000")).isEmpty());

    // The haptic feel goes out as a frame on the bus.
    shell.app->canBus().SetHaptics(1);
    // On failure the message lists every frame the car saw.
    QVERIFY2(car.waitFor("1AA#F17F200000000000"), car.seen.join(' ').constData());

    // Down: the socket is lost, reopening is refused with the way to fix it.
    QVERIFY(ip({"link", "set", "dev", g_interface, "down"}).isEmpty());
    // A 200 ms supervisor interval lets the loss of the interface be noticed well within the 5 s
    // wait.
    link.setSupervisorInterval(200);
    QTRY_VERIFY_WITH_TIMEOUT(
        shell.log.contains(QStringLiteral("SocketCAN interface ") + g_interface +
                           QStringLiteral(": interface is down - bring it "
                                          "up with: ip link set ") +
                           g_interface + QStringLiteral(" up type can bitrate 100000")),
        5000);
    QVERIFY(ip({"link", "set", "dev", g_interface, "up"}).isEmpty());
    // Once the interface is up again, the link must reopen by itself.
    QTRY_VERIFY_WITH_TIMEOUT(link.isOpen(), 5000);

    if (!g_madeHere)
        return; // someone else's interface is not ours to delete
    // Deleting the interface must close the link and log "no such interface". Re-adding it and
    // bringing it up must let the link reopen.
    QVERIFY(ip({"link", "del", "dev", g_interface}).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(!link.isOpen(), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(shell.log.contains(QStringLiteral("SocketCAN interface ") +
                                                g_interface +
                                                QStringLiteral(": no such interface")),
                             5000);
    QVERIFY(ip({"link", "add", "dev", g_interface, "type", "vcan"}).isEmpty());
    QVERIFY(ip({"link", "set", "dev", g_interface, "up"}).isEmpty());
    QTRY_VERIFY_WITH_TIMEOUT(link.isOpen(), 5000);
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // A non-empty result is the reason for skipping; an empty one means the interface is ready.
    const QString why = prepareInterface();
    if (!why.isEmpty()) {
        // An interface that was added but failed to come up is deleted before the program skips.
        if (g_madeHere)
            ip({"link", "del", "dev", g_interface});
        std::fprintf(stdout, "SocketCAN test skipped: %s\n", qPrintable(why));
        // With 77 returned, CTest counts the program as skipped rather than failed.
        return SkipCode;
    }
    TestVcan test;
    const int result = QTest::qExec(&test, argc, argv);
    // The interface made here is deleted whether the tests passed or failed.
    if (g_madeHere)
        ip({"link", "del", "dev", g_interface});
    return result;
}

#include "tst_vcan.moc"
