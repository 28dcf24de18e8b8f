// Frames per second over SocketCAN: the real socket class adopts one end of
// a socketpair carrying can_frame records and hands its chunks to the link's
// receive path, through the interpreter. The same frames as the adapter's
// text over a pseudo-terminal and the real serial class are the reference:
// SocketCAN may cost at most 1.2 times as much. The same again with "record
// bus" on: at most 20 % more. Each is run with the frames written 256 at a
// time (flat out: one event drains them) and one at a time (the bus at its
// pace: an event per frame). Then candump lines per second through the
// replay's parser, and how late replayed frames enter the link at 1x.
//
// Wall time alone flatters the pseudo-terminal: its line discipline takes
// the written text in a kernel worker thread, outside this process, while a
// socket's kernel work runs in the receiving calls. So each receive
// benchmark also counts processor time per frame: the receiving side (the
// receiving thread up to the interpreter's return, the kernel's work in its
// calls included, plus every kernel worker thread's time over the run) and
// the sending side (the rest of this process: the test's stand-in for the
// car and its driver, not the shell's work). The ratios of one run are
// printed at the end.
#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/candump.h"
#include "input/canrecording.h"
#include "input/canreplay.h"
#include "platform/cansocket.h"
#include "platform/serialport.h"
#include "support/fakeplatform.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include <cstring>
#include <linux/can.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmo;

namespace {

// Frames written at a time: what the socket drains in one event at most
// (flat out), or one (the bus at its pace, a frame per event).
constexpr int MaxBurst = LinuxCanSocket::MaxFramesPerEvent;

struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

double clockSeconds(clockid_t clock)
{
    timespec t{};
    ::clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// User and system time of every kernel worker thread ("kworker/..."), in
// seconds. Other work of the machine lands there too: the figures of a
// quiet moment compare best, and several repetitions show the spread.
double kernelWorkersSeconds()
{
    const double tick = double(::sysconf(_SC_CLK_TCK));
    double total = 0.0;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs);
    for (const QString &pid : pids) {
        if (!pid.at(0).isDigit())
            continue;
        QFile stat(QStringLiteral("/proc/") + pid + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        const qsizetype open = line.indexOf('(');
        const qsizetype close = line.lastIndexOf(')');
        if (open < 0 || close < open || !line.mid(open + 1, close - open - 1).startsWith("kworker"))
            continue;
        // After the name: state (3), ... utime (14), stime (15).
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 12)
            total += (fields[11].toDouble() + fields[12].toDouble()) / tick;
    }
    return total;
}

// The processor time of one receive benchmark: the receiving thread, the
// kernel's workers and the whole process.
class PathCpu
{
public:
    void start()
    {
        m_workers = kernelWorkersSeconds();
        m_process = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
    }
    void stop()
    {
        m_process = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - m_process;
        m_workers = kernelWorkersSeconds() - m_workers;
    }
    void receiveFrom() { m_since = clockSeconds(CLOCK_THREAD_CPUTIME_ID); }
    void receiveTo() { m_receiving += clockSeconds(CLOCK_THREAD_CPUTIME_ID) - m_since; }

    // Microseconds per frame, as counters and for the closing ratios.
    void report(benchmark::State &state, const std::string &name, qint64 frames);

private:
    double m_workers = 0.0;
    double m_process = 0.0;
    double m_since = 0.0;
    double m_receiving = 0.0;
};

struct PathFigures
{
    double receivingUs = 0.0; // the receiving thread and the kernel's workers
    double threadUs = 0.0;    // the receiving thread alone
};
std::map<std::string, PathFigures> g_paths;

void PathCpu::report(benchmark::State &state, const std::string &name, qint64 frames)
{
    if (frames <= 0)
        return;
    const double n = double(frames);
    const PathFigures f{(m_receiving + m_workers) * 1e6 / n, m_receiving * 1e6 / n};
    state.counters["receive_cpu_us"] = f.receivingUs;
    state.counters["recv_thread_us"] = f.threadUs;
    state.counters["workers_us"] = m_workers * 1e6 / n;
    state.counters["sender_us"] = (m_process - m_receiving) * 1e6 / n;
    g_paths[name] = f;
}

void printRatio(const char *what, const std::string &subject, const std::string &reference,
                double goal)
{
    const auto s = g_paths.find(subject);
    const auto r = g_paths.find(reference);
    if (s == g_paths.end() || r == g_paths.end() || r->second.receivingUs <= 0.0 ||
        r->second.threadUs <= 0.0)
        return;
    std::printf("%s: receiving side %.2f / %.2f us per frame = %.2fx (goal <= %.2fx); the "
                "receiving thread alone %.2f / %.2f us = %.2fx\n",
                what, s->second.receivingUs, r->second.receivingUs,
                s->second.receivingUs / r->second.receivingUs, goal, s->second.threadUs,
                r->second.threadUs, s->second.threadUs / r->second.threadUs);
}

void socketCanReceive(benchmark::State &state, bool record)
{
    Quiet diagnostics;
    CanBus bus(std::make_unique<FakeSerialPort>(), diagnostics);
    bus.settings.CAN_dupe_interval = QStringLiteral("0");
    int peer = -1;
    auto socket = std::make_unique<LinuxCanSocket>();
    socket->setOpener([&peer](const QString &, CanSocket::OpenResult *result, int *) {
        int sv[2];
        if (::socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, sv) != 0)
            return -1;
        peer = sv[1];
        *result = CanSocket::OpenResult::Open;
        return sv[0];
    });
    bus.useCanSocket(std::move(socket));
    CanUsbLink &link = bus.link();
    link.setDeviceResolver([](int) { return QStringLiteral("vcan0"); });
    link.setEnabled(true);
    link.BitBtn12Click();
    if (peer < 0) {
        state.SkipWithError("the socket did not open");
        return;
    }
    qint64 lines = 0;
    QObject::connect(&link, &CanUsbLink::frameLine, &link, [&lines](const QString &) { ++lines; });
    // "record bus" as the CAN module wires it.
    QTemporaryDir folder;
    CanRecording recording;
    recording.setFolder(folder.path());
    if (record) {
        QObject::connect(
            &link, &CanUsbLink::frameLine, &recording, [&recording, &link](const QString &line) {
                recording.addReceived(line, link.receiveTimeUs(), link.transport().interfaceName());
            });
        if (!recording.start()) {
            state.SkipWithError("the recording did not start");
            return;
        }
    }

    // Steering-angle frames: each one runs the interpreter's sums.
    // The car's side writes a burst in one call, outside the timing, as the
    // reference does: only the receiving side is compared.
    const int perWrite = int(state.range(0));
    std::vector<can_frame> burst(perWrite);
    std::vector<iovec> iov(perWrite);
    std::vector<mmsghdr> msgs(perWrite);
    for (int i = 0; i < perWrite; ++i) {
        burst[i].can_id = 0x0C4;
        burst[i].len = 2;
        burst[i].data[0] = quint8(i);
        burst[i].data[1] = quint8(i >> 2);
        iov[i] = {&burst[i], sizeof(can_frame)};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    PathCpu cpu;
    cpu.start();
    for (auto _ : state) {
        const qint64 target = lines + perWrite;
        state.PauseTiming();
        const bool sent = ::sendmmsg(peer, msgs.data(), perWrite, 0) == perWrite;
        state.ResumeTiming();
        if (!sent) {
            state.SkipWithError("the peer refused a frame");
            break;
        }
        cpu.receiveFrom();
        while (lines < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cpu.receiveTo();
    }
    // The recording's writes belong to its cost.
    if (record)
        recording.stop();
    cpu.stop();
    cpu.report(state, (record ? "recording/" : "socketcan/") + std::to_string(perWrite),
               state.iterations() * perWrite);
    state.SetItemsProcessed(state.iterations() * perWrite);
    ::close(peer);
}

void BM_SocketCanReceive(benchmark::State &state)
{
    socketCanReceive(state, false);
}
BENCHMARK(BM_SocketCanReceive)
    ->Name("SocketCanReceive")
    ->Arg(MaxBurst)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The same with "record bus" on: every frame also becomes a log line,
// written once a second (strace -c -e trace=write shows the writes).
void BM_SocketCanReceiveRecording(benchmark::State &state)
{
    socketCanReceive(state, true);
}
BENCHMARK(BM_SocketCanReceiveRecording)
    ->Name("SocketCanReceiveRecording")
    ->Arg(MaxBurst)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

// The reference: the same steering-angle frames as adapter text, written to
// a pseudo-terminal's master and read by the real serial class.
void BM_SerialReceive(benchmark::State &state)
{
    PseudoTerminal adapter;
    Quiet diagnostics;
    CanBus bus(std::make_unique<QtSerialPort>(), diagnostics);
    bus.settings.CAN_dupe_interval = QStringLiteral("0");
    CanUsbLink &link = bus.link();
    const QString device = adapter.slavePath();
    link.setDeviceResolver([device](int) { return device; });
    link.setEnabled(true);
    link.BitBtn12Click();
    if (!link.isOpen() || !adapter.waitFor("\rO\r")) {
        state.SkipWithError("the pseudo-terminal did not open");
        return;
    }
    qint64 lines = 0;
    QObject::connect(&link, &CanUsbLink::frameLine, &link, [&lines](const QString &) { ++lines; });
    const int perWrite = int(state.range(0));
    QByteArray burst;
    for (int i = 0; i < perWrite; ++i) {
        const auto hex = [](int v) {
            return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
        };
        burst += "t0C42" + hex(i) + hex(i >> 2) + "\r";
    }
    PathCpu cpu;
    cpu.start();
    for (auto _ : state) {
        const qint64 target = lines + perWrite;
        state.PauseTiming();
        adapter.write(burst);
        state.ResumeTiming();
        cpu.receiveFrom();
        while (lines < target)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        cpu.receiveTo();
    }
    cpu.stop();
    cpu.report(state, "serial/" + std::to_string(perWrite), state.iterations() * perWrite);
    state.SetItemsProcessed(state.iterations() * perWrite);
}
BENCHMARK(BM_SerialReceive)
    ->Name("SerialReceiveReference")
    ->Arg(MaxBurst)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

void BM_ReplayParse(benchmark::State &state)
{
    QList<QByteArray> lines;
    for (int i = 0; i < 1000; ++i) {
        lines << "(1700000000." + QByteArray::number(i * 1000).rightJustified(6, '0') +
                     ") can0 1B8#00" + QByteArray::number(i % 256, 16).rightJustified(2, '0') +
                     "F4010000";
        lines << "(1700000000.500000) can0 1234ABCD#0102030405060708 T";
    }
    for (auto _ : state) {
        for (const QByteArray &l : lines)
            benchmark::DoNotOptimize(candump::parseLine(l));
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}
BENCHMARK(BM_ReplayParse)->Name("ReplayParse")->Unit(benchmark::kMicrosecond);

// A 1x replay of frames 5 ms apart into the link: how long after its due
// time each frame's line reaches the link (median and 99th percentile, ms).
void BM_ReplayLateness(benchmark::State &state)
{
    constexpr int Frames = 600;
    constexpr qint64 StepUs = 5000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("timing.log"));
    {
        QFile log(path);
        if (!log.open(QIODevice::WriteOnly)) {
            state.SkipWithError("no log file");
            return;
        }
        for (int i = 0; i < Frames; ++i) {
            const qint64 us = i * StepUs;
            log.write("(" + QByteArray::number(1700000000 + us / 1000000) + "." +
                      QByteArray::number(us % 1000000).rightJustified(6, '0') + ") can0 0C4#" +
                      QByteArray::number(i % 256, 16).rightJustified(2, '0') + "00\n");
        }
    }
    std::vector<double> lateMs;
    for (auto _ : state) {
        Quiet diagnostics;
        CanBus bus(std::make_unique<FakeSerialPort>(), diagnostics);
        bus.useReplay(std::make_unique<CanReplayTransport>(path, 1.0));
        CanUsbLink &link = bus.link();
        QElapsedTimer clock;
        qint64 start = -1;
        int seen = 0;
        QObject::connect(&link, &CanUsbLink::frameLine, &link, [&](const QString &) {
            const qint64 now = clock.nsecsElapsed() / 1000;
            if (start < 0)
                start = now;
            lateMs.push_back(double(now - start - seen * StepUs) / 1000.0);
            ++seen;
        });
        link.setDeviceResolver([](int) { return QStringLiteral("replay"); });
        link.setEnabled(true);
        clock.start();
        link.BitBtn12Click();
        while (seen < Frames)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    std::sort(lateMs.begin(), lateMs.end());
    if (!lateMs.empty()) {
        state.counters["late_median_ms"] = lateMs[lateMs.size() / 2];
        state.counters["late_p99_ms"] = lateMs[lateMs.size() * 99 / 100];
    }
}
BENCHMARK(BM_ReplayLateness)
    ->Name("ReplayLatenessAt1x")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    for (const int burst : {MaxBurst, 1}) {
        const std::string n = "/" + std::to_string(burst);
        std::printf("%d frame(s) at a time\n", burst);
        printRatio("  SocketCAN against the adapter's text", "socketcan" + n, "serial" + n, 1.2);
        printRatio("  recording on against off", "recording" + n, "socketcan" + n, 1.2);
    }
    return 0;
}
