// The CAN trace while its settings page is not shown: the adapter's line
// brings at most about a thousand lines a second, and the shell must take
// them at a small share of one core. The reference lays the view out per
// line, as the page once did.
#include "core/diagnostics.h"
#include "input/canbus.h"
#include "input/canusbpage.h"
#include "ratioreport.h"
#include "support/fakeplatform.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace velmo;

namespace {

constexpr int Lines = 10000;

struct Quiet : Diagnostics
{
    bool debugMode() const override { return false; }
    void debugOutput(const QString &) override {}
};

void appendWhileHidden(benchmark::State &state, bool perLineView)
{
    Quiet diagnostics;
    CanBus bus(std::make_unique<FakeSerialPort>(), diagnostics);
    CanUsbPage page(bus);
    QPlainTextEdit oldView;
    oldView.setReadOnly(true);
    oldView.setLineWrapMode(QPlainTextEdit::NoWrap);
    oldView.setMaximumBlockCount(BoundedLineList::DefaultCapacity);
    if (perLineView) {
        QObject::connect(&bus.link(), &CanUsbLink::traceAppended, &oldView,
                         [&oldView](const QString &line) {
                             oldView.appendPlainText(line);
                             QScrollBar *bar = oldView.verticalScrollBar();
                             bar->setValue(bar->maximum());
                         });
    }
    const QString frame = QStringLiteral("t1D62E000 steering key, wheel");
    for (auto _ : state) {
        state.PauseTiming();
        bus.link().BitBtn15Click();
        oldView.clear();
        state.ResumeTiming();
        for (int i = 0; i < Lines; ++i)
            bus.CANTrace(frame);
        // Whatever the page put off until later runs here.
        QCoreApplication::processEvents();
    }
    state.SetItemsProcessed(state.iterations() * Lines);
}

void BM_TraceWhileHidden(benchmark::State &state)
{
    appendWhileHidden(state, false);
}
BENCHMARK(BM_TraceWhileHidden)->Name("TraceWhileHidden")->Unit(benchmark::kMillisecond);

void BM_TraceWhileHiddenReference(benchmark::State &state)
{
    appendWhileHidden(state, true);
}
BENCHMARK(BM_TraceWhileHiddenReference)
    ->Name("TraceWhileHidden/reference")
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return velmo::bench::runWithRatios(argc, argv);
}
