/*
 * Tests the display gamma code. brightnessRamp builds a 256-entry ramp from a brightness level,
 * and resampleRamp stretches it to another size. setBrightness hands one ramp to all three
 * channels of a display, and GammaRestoreGuard puts the display back when it leaves scope or when
 * the process dies of a crash signal. Most tests drive FakeDisplayGamma and count what it
 * received; one runs XRandrGamma against a private Xvfb server and reads the ramps back over a
 * second connection. The crash tests fork a child, so the raised signal ends that child, and then
 * read what it wrote to a pipe.
 */
#include "platform/gamma.h"
#include "support/fakeplatform.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTest>

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace velmo;

namespace {

// The CRTC ramps of a display, read back through a connection of our own.
QList<std::vector<std::uint16_t>> readRedRamps(const QByteArray &display)
{
    // Returns an empty list when the display cannot be opened. Each CRTC that reports gamma adds
    // its red channel only; setBrightness puts the same ramp in all channels.
    QList<std::vector<std::uint16_t>> ramps;
    Display *dpy = XOpenDisplay(display.constData());
    if (!dpy)
        return ramps;
    if (XRRScreenResources *res = XRRGetScreenResourcesCurrent(dpy, DefaultRootWindow(dpy))) {
        for (int i = 0; i < res->ncrtc; ++i) {
            if (XRRCrtcGamma *g = XRRGetCrtcGamma(dpy, res->crtcs[i])) {
                // The entries are copied before XRRFreeGamma releases the buffer they live in.
                ramps.append(std::vector<std::uint16_t>(g->red, g->red + g->size));
                XRRFreeGamma(g);
            }
        }
        XRRFreeScreenResources(res);
    }
    XCloseDisplay(dpy);
    return ramps;
}

} // namespace

class TestGamma : public QObject
{
    Q_OBJECT
private slots:
    void brightnessRampEntries_data();
    void brightnessRampEntries();
    void brightnessRampLevels();
    void resampleKeepsEndsAndShape();
    void setBrightnessAppliesAllChannels();
    void noDisplayDoesNothing();
    void xrandrRampOnVirtualServer();
    void guardRestoresOnDestruction();
    void crashRestoresAndReraises_data();
    void crashRestoresAndReraises();
    void crashChainsToPreviousHandler();
};

void TestGamma::brightnessRampEntries_data()
{
    QTest::addColumn<int>("level");
    QTest::addColumn<int>("entry");
    QTest::addColumn<int>("value");
    // The expected values are entry i times (level + 128), capped at 65535. Level 128 gives i *
    // 256, level 0 gives 255 * 128 = 32640, and level 16 gives 255 * 144 = 36720.
    QTest::newRow("128 is identity, first") << 128 << 0 << 0;
    QTest::newRow("128 is identity, middle") << 128 << 100 << 25600;
    QTest::newRow("128 is identity, last") << 128 << 255 << 65280;
    QTest::newRow("0 halves") << 0 << 255 << 32640;
    QTest::newRow("0 halves, middle") << 0 << 101 << 12928;
    // At level 256 each entry is i * 384: entry 170 gives 65280, while 171 would give 65664, so it
    // is clamped to 65535 from there on.
    QTest::newRow("256 below saturation") << 256 << 170 << 65280;
    QTest::newRow("256 saturates at 171") << 256 << 171 << 65535;
    QTest::newRow("256 stays saturated") << 256 << 255 << 65535;
    QTest::newRow("256 raises by half") << 256 << 100 << 38400;
    QTest::newRow("fade step 16") << 16 << 255 << 36720;
}

void TestGamma::brightnessRampEntries()
{
    QFETCH(int, level);
    QFETCH(int, entry);
    QFETCH(int, value);
    QCOMPARE(int(brightnessRamp(level)[std::size_t(entry)]), value);
}

void TestGamma::brightnessRampLevels()
{
    const GammaRamp normal = brightnessRamp(128);
    for (int i = 0; i < 256; ++i)
        QCOMPARE(int(normal[std::size_t(i)]), i * 256);

    const GammaRamp bright = brightnessRamp(256);
    for (int i = 171; i < 256; ++i)
        QCOMPARE(int(bright[std::size_t(i)]), 65535);
    QVERIFY(bright[170] < 65535);

    // A stray knob value must not wrap the ramp into a negative or
    // overflowing picture.
    QVERIFY(brightnessRamp(-500) == brightnessRamp(0));
    QVERIFY(brightnessRamp(100000) == brightnessRamp(256));
}

void TestGamma::resampleKeepsEndsAndShape()
{
    const GammaRamp normal = brightnessRamp(128);
    // Resampling to the ramp's own size must return its entries unchanged.
    const auto same = resampleRamp(normal, 256);
    QVERIFY(std::equal(same.begin(), same.end(), normal.begin()));

    // The expected values match linear interpolation: new entry j reads old position j * 255 /
    // 1023. For j = 511 that is 127.375, between 32512 and 32768, so 32512 + 0.375 * 256 = 32608.
    const auto wide = resampleRamp(normal, 1024);
    QCOMPARE(int(wide.size()), 1024);
    QCOMPARE(int(wide.front()), 0);
    // The last entry maps to the old last entry, which for level 128 is 65280, not full scale.
    QCOMPARE(int(wide.back()), 65280);
    // 511 / 1023 of the way: entry 127.375 of ours.
    QCOMPARE(int(wide[511]), 32608);
    QVERIFY(std::is_sorted(wide.begin(), wide.end()));

    // With sixteen entries from level 256, entry 1 reads old position 255 / 15 = 17, which gives
    // 17 * 384 = 6528.
    const auto narrow = resampleRamp(brightnessRamp(256), 16);
    QCOMPARE(int(narrow.size()), 16);
    QCOMPARE(int(narrow[0]), 0);
    QCOMPARE(int(narrow[15]), 65535);
    QCOMPARE(int(narrow[1]), 17 * 384);

    // A size of zero gives an empty ramp. identityRamp, unlike brightnessRamp(128), reaches full
    // scale 65535 at its last entry.
    QVERIFY(resampleRamp(normal, 0).empty());
    const auto ident = identityRamp(1024);
    QCOMPARE(int(ident.front()), 0);
    QCOMPARE(int(ident.back()), 65535);
}

void TestGamma::setBrightnessAppliesAllChannels()
{
    // Brightness 256 must reach the display as a single apply call carrying the same ramp in red,
    // green and blue.
    FakeDisplayGamma gamma;
    setBrightness(gamma, 256);
    QCOMPARE(gamma.applied.size(), 1);
    QVERIFY(gamma.applied[0].red == brightnessRamp(256));
    QVERIFY(gamma.applied[0].green == brightnessRamp(256));
    QVERIFY(gamma.applied[0].blue == brightnessRamp(256));

    // A display that reports itself unavailable takes no further apply calls.
    gamma.available = false;
    setBrightness(gamma, 0);
    QCOMPARE(gamma.applied.size(), 1);
}

void TestGamma::noDisplayDoesNothing()
{
    // A display that cannot be opened here: every call after construction must do nothing and
    // report no outputs.
    XRandrGamma gamma(QByteArrayLiteral(":987654"));
    QVERIFY(!gamma.isAvailable());
    setBrightness(gamma, 0);
    gamma.restore();
    gamma.restoreFromSignal();
    QCOMPARE(gamma.outputCount(), 0);
}

void TestGamma::xrandrRampOnVirtualServer()
{
    const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
    if (xvfb.isEmpty())
        QSKIP("Xvfb is not installed");
    QProcess server;
    // -displayfd 1: the server picks a free display and prints its number.
    server.start(xvfb,
                 {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                  QStringLiteral("0"), QStringLiteral("640x480x24"), QStringLiteral("-nolisten"),
                  QStringLiteral("tcp")});
    QVERIFY(server.waitForStarted());
    // Reads until the line with the display number is complete, giving up after 10 s without
    // output.
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    if (!number.contains('\n')) {
        server.kill();
        server.waitForFinished();
        QSKIP("Xvfb did not start");
    }
    // The printed number, trimmed of its newline, becomes the display name.
    const QByteArray display = ":" + number.trimmed();
    {
        XRandrGamma gamma(display);
        // Xvfb may offer no CRTC gamma. The server is killed and reaped before skipping, because
        // QSKIP leaves the function.
        if (!gamma.isAvailable() || gamma.outputCount() == 0) {
            server.kill();
            server.waitForFinished();
            QSKIP("the virtual server has no CRTC gamma");
        }
        setBrightness(gamma, 256);
        const auto ramps = readRedRamps(display);
        QVERIFY(!ramps.isEmpty());
        for (const auto &ramp : ramps) {
            // Each CRTC may have its own ramp size, so the expectation is resampled to that size.
            const auto expected = resampleRamp(brightnessRamp(256), int(ramp.size()));
            QVERIFY(ramp == expected);
        }
        {
            // The guard restores when this inner scope ends; afterwards every CRTC must be back at
            // a full identity ramp of its size.
            GammaRestoreGuard guard(gamma, false);
        }
        for (const auto &ramp : readRedRamps(display))
            QVERIFY(ramp == identityRamp(int(ramp.size())));
    }
    // terminate sends SIGTERM, and the wait confirms that Xvfb exited on it.
    server.terminate();
    QVERIFY(server.waitForFinished(10000));
}

void TestGamma::guardRestoresOnDestruction()
{
    FakeDisplayGamma gamma;
    {
        // Nothing is restored while the guard lives, one restore happens when it ends, and none
        // goes through the signal path.
        GammaRestoreGuard guard(gamma);
        setBrightness(gamma, 0);
        QCOMPARE(gamma.restores, 0);
    }
    QCOMPARE(gamma.restores, 1);
    QCOMPARE(int(gamma.restoredFromSignal), 0);
}

namespace {
// A global, because a signal handler has no captured state. The child sets it to its pipe before
// installing the handler.
int chainPipe = -1;
// Installed before the guard, so the guard finds it as the previous handler. It writes P, returns
// the signal to its default and raises it again, so the child dies of it.
void previousAbortHandler(int sig)
{
    const char byte = 'P';
    // write is async-signal-safe. Its result is ignored, since the test only looks at what arrives
    // on the pipe.
    [[maybe_unused]] const ssize_t n = ::write(chainPipe, &byte, 1);
    signal(sig, SIG_DFL);
    raise(sig);
}

// Runs `child` in a forked process and returns what it wrote to the pipe and
// how it ended.
struct ChildEnd
{
    QByteArray written;
    int status = 0;
};
template <typename F> ChildEnd runChild(F child)
{
    // If the pipe cannot be made, the empty ChildEnd makes the caller's comparisons fail.
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        ::close(fds[0]);
        const rlimit noCore = {0, 0};
        // Children that die on purpose leave no core files.
        setrlimit(RLIMIT_CORE, &noCore);
        // The test framework's own crash reporter would be "the previous
        // handler" here; the child starts from the default dispositions.
        for (int sig : {SIGSEGV, SIGABRT, SIGFPE, SIGBUS})
            signal(sig, SIG_DFL);
        // The child writes to fds[1]. If it returns, _exit ends it without running the atexit work
        // inherited through the fork.
        child(fds[1]);
        _exit(0); // survived: the test sees a normal exit
    }
    ::close(fds[1]);
    // The parent closed its copy of the write end, so read returns 0 once the child is gone and
    // the loop ends.
    ChildEnd end;
    char buf[16];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0)
        end.written.append(buf, n);
    ::close(fds[0]);
    // Reaps the child and keeps its wait status for WIFSIGNALED and WTERMSIG.
    waitpid(pid, &end.status, 0);
    return end;
}
} // namespace

void TestGamma::crashRestoresAndReraises_data()
{
    QTest::addColumn<int>("sig");
    QTest::newRow("SIGSEGV") << int(SIGSEGV);
    QTest::newRow("SIGABRT") << int(SIGABRT);
    QTest::newRow("SIGFPE") << int(SIGFPE);
    QTest::newRow("SIGBUS") << int(SIGBUS);
}

void TestGamma::crashRestoresAndReraises()
{
    QFETCH(int, sig);
    // The fake gets the pipe as signalFd. The test expects exactly R on the pipe, and the child
    // must still die of the same signal it raised.
    const ChildEnd end = runChild([sig](int fd) {
        FakeDisplayGamma gamma;
        gamma.signalFd = fd;
        GammaRestoreGuard guard(gamma);
        raise(sig);
    });
    QCOMPARE(end.written, QByteArray("R"));
    QVERIFY(WIFSIGNALED(end.status));
    QCOMPARE(WTERMSIG(end.status), sig);
}

void TestGamma::crashChainsToPreviousHandler()
{
    // The order RP shows that the guard's handler ran first and then passed the signal on to the
    // handler in place when the guard was built, which ended the child with SIGABRT.
    const ChildEnd end = runChild([](int fd) {
        chainPipe = fd;
        signal(SIGABRT, previousAbortHandler);
        FakeDisplayGamma gamma;
        gamma.signalFd = fd;
        GammaRestoreGuard guard(gamma);
        abort();
    });
    QCOMPARE(end.written, QByteArray("RP"));
    QVERIFY(WIFSIGNALED(end.status));
    QCOMPARE(WTERMSIG(end.status), int(SIGABRT));
}

QTEST_GUILESS_MAIN(TestGamma)
#include "tst_gamma.moc"
