// Frames per second over SocketCAN: the real socket class adopts one end of
// a socketpair carrying can_frame records and hands its chunks to the link's
// receive path, through the interpreter. The same frames as the adapter's
// text over a pseudo-terminal and the real serial class are the reference:
// SocketCAN may cost at most 1.2 times as much. Then candump lines per
// second through the replay's parser, and how late replayed frames enter
// the link at 1x.
#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/candump.h"
#include "input/canreplay.h"
#include "platform/cansocket.h"
#include "platform/serialport.h"
#include "support/fakeplatform.h"
#include "support/pty.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <vector>

#include <benchmark/benchmark.h>

#include <cstring>
#include <linux/can.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace velmo;

namespace {

// One burst: what the socket drains in one event at most.
constexpr int Burst = LinuxCanSocket::MaxFramesPerEvent;

struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

void BM_SocketCanReceive(benchmark::State &state)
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

    // Steering-angle frames: each one runs the interpreter's sums.
    // The car's side writes a burst in one call, outside the timing, as the
    // reference does: only the receiving side is compared.
    std::vector<can_frame> burst(Burst);
    std::vector<iovec> iov(Burst);
    std::vector<mmsghdr> msgs(Burst);
    for (int i = 0; i < Burst; ++i) {
        burst[i].can_id = 0x0C4;
        burst[i].len = 2;
        burst[i].data[0] = quint8(i);
        burst[i].data[1] = quint8(i >> 2);
        iov[i] = {&burst[i], sizeof(can_frame)};
        msgs[i] = {};
        msgs[i].msg_hdr.msg_iov = &iov[i];
        msgs[i].msg_hdr.msg_iovlen = 1;
    }
    for (auto _ : state) {
        const qint64 target = lines + Burst;
        state.PauseTiming();
        const bool sent = ::sendmmsg(peer, msgs.data(), Burst, 0) == Burst;
        state.ResumeTiming();
        if (!sent) {
            state.SkipWithError("the peer refused a frame");
            break;
        }
        while (lines < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
    ::close(peer);
}
BENCHMARK(BM_SocketCanReceive)->Name("SocketCanReceive")->Unit(benchmark::kMicrosecond);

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
    QByteArray burst;
    for (int i = 0; i < Burst; ++i) {
        const auto hex = [](int v) {
            return QByteArray::number(v & 0xFF, 16).toUpper().rightJustified(2, '0');
        };
        burst += "t0C42" + hex(i) + hex(i >> 2) + "\r";
    }
    for (auto _ : state) {
        const qint64 target = lines + Burst;
        state.PauseTiming();
        adapter.write(burst);
        state.ResumeTiming();
        while (lines < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
}
BENCHMARK(BM_SerialReceive)->Name("SerialReceiveReference")->Unit(benchmark::kMicrosecond);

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
    return 0;
}
