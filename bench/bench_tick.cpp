// Cost of one clip-grab tick with 16 empty documents and with 16 documents
// of 10 MB each: the tick must not grow with the size of the documents.
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/TextEditor.h"
#include "SilentPrompter.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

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
        w->editor()->setPlainText(text);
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
    for (auto _ : state) {
        main->runCycle();
    }
    main->cycleTimer().stop();
    state.counters["documents"] = 16;
    state.counters["MB_each"] = double(state.range(0)) / (1024 * 1024);
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
}

} // namespace

BENCHMARK(tick)->Arg(0)->Arg(1024 * 1024)->Arg(10 * 1024 * 1024)->Unit(benchmark::kMicrosecond);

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
    std::puts("Limit: the 10 MB row may cost at most 20% more than the empty row.");
    return 0;
}
