// Frames per second over SocketCAN: the real socket class adopts one end of
// a socketpair carrying can_frame records and hands its chunks to the link's
// receive path, through the interpreter. And candump lines per second
// through the replay's parser.
#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/candump.h"
#include "platform/cansocket.h"
#include "support/fakeplatform.h"

#include <QCoreApplication>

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
    can_frame f{};
    f.can_id = 0x0C4;
    f.len = 2;
    for (auto _ : state) {
        const qint64 target = lines + Burst;
        for (int i = 0; i < Burst; ++i) {
            f.data[0] = quint8(i);
            f.data[1] = quint8(i >> 2);
            if (::write(peer, &f, sizeof f) != ssize_t(sizeof f)) {
                state.SkipWithError("the peer refused a frame");
                break;
            }
        }
        while (lines < target)
            QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
    state.SetItemsProcessed(state.iterations() * Burst);
    ::close(peer);
}
BENCHMARK(BM_SocketCanReceive)->Name("SocketCanReceive")->Unit(benchmark::kMicrosecond);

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

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
