// Cost of one clip-grab tick with 16 empty documents and with 16 documents
// of 1 and 10 MB each: the tick must not grow with the size of the documents
// (the 10 MB row at most 20% above the empty row), and must stay short: a
// tick looks at the clipboard's stamp and at most a pointer's worth of each
// document, about a microsecond in all, so the 10 MB row is held to 10 us.
// That leaves room for a busy machine's noise in a median of 300 ticks, yet
// any work that walks a document's text (160 MB here: milliseconds) or even
// a few microseconds more per document fails it.
// Each goal prints one GOAL line (see Goal.h); nothing here fails on time.
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/TextEditor.h"
#include "Goal.h"
#include "SilentPrompter.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <map>
#include <memory>
#include <vector>

namespace {

constexpr int Ticks = 300;
constexpr double TickLimitUs = 10.0;
constexpr double GrowthGoal = 1.2;
// Per-tick microseconds of each row, by bytes per document.
std::map<qint64, Goal::Stats> tickStats;

std::unique_ptr<MainWindow> openDocuments(qint64 bytesEach)
{
    auto main = std::make_unique<MainWindow>();
    main->start();
    main->cycleTimer().stop();
    settings().update([](Settings &s) {
        s.maxOpenFiles = 16;
        s.grabMode = GrabMode::PasteCurrent; // grabbing on: the tick looks at the clipboard
    });
    DocumentManager *docs = main->documents();
    const QString line = QString(79, QLatin1Char('x')) + QLatin1Char('\n');
    const QString text = bytesEach ? line.repeated(int(bytesEach / line.size())) : QString();
    for (int i = 2; i <= 16; ++i)
        docs->newDocument();
    for (DocumentWindow *w : docs->documents()) {
        w->editor()->setText(text);
        // Same state in both rows: only the size differs.
        w->setModified(false);
    }
    QGuiApplication::clipboard()->setText(QStringLiteral("already grabbed"));
    main->runCycle(); // grabs it once; later ticks find nothing new
    main->cycleTimer().stop();
    return main;
}

void tick(benchmark::State &state)
{
    auto main = openDocuments(state.range(0));
    std::vector<double> ticks;
    ticks.reserve(Ticks);
    QElapsedTimer t;
    for (auto _ : state) {
        t.start();
        main->runCycle();
        ticks.push_back(t.nsecsElapsed() / 1e3);
    }
    tickStats[state.range(0)] = Goal::statsOf(ticks);
    main->cycleTimer().stop();
    state.counters["documents"] = 16;
    state.counters["MB_each"] = double(state.range(0)) / (1024 * 1024);
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
}

} // namespace

// A fixed count of ticks, so that each row builds its documents once.
BENCHMARK(tick)->Arg(0)->Arg(1024 * 1024)->Arg(10 * 1024 * 1024)->Iterations(Ticks)->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    SettingsStore store;
    SilentPrompter prompts;
    Prompt::install(&prompts);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    const auto empty = tickStats.find(0);
    const auto large = tickStats.find(10 * 1024 * 1024);
    if (large != tickStats.end()) {
        Goal::vsLimit("tick_16x10MB", large->second, TickLimitUs, false, "median", "us");
        if (empty != tickStats.end())
            Goal::vsPeer("tick_16x10MB_vs_16_empty", large->second, "16 empty", empty->second, GrowthGoal, "us");
    }
    return 0;
}
