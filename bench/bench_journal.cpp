// Journalling a large document: the first journal of a 50 MB text is read
// from the document a part at a time between event turns, so the window
// never stops for it (goal: no GUI stall over 50 ms), and each change after
// it costs a record, not a copy of the text. Also the time until the journal
// holds the whole text, and whether what it holds is the text.
// Each goal prints one GOAL line (see Goal.h); nothing here fails on time.
#include "core/DocumentJournal.h"
#include "core/DocumentReader.h"
#include "core/DocumentText.h"
#include "core/Journal.h"
#include "core/JournalWriter.h"
#include "documents/TextEditor.h"
#include "Goal.h"
#include "StallProbe.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <vector>

namespace {

constexpr double StallLimitMs = 50.0;

QString lines(qint64 bytes)
{
    const QString line = QString(79, QLatin1Char('j')) + QLatin1Char('\n');
    return line.repeated(int(bytes / line.size()));
}

void BM_JournalLarge(benchmark::State &state)
{
    const qint64 bytes = state.range(0) << 20;
    const QString text = lines(bytes);
    std::vector<double> startStalls, wholeMs, typingStalls;
    bool exact = true;
    for (auto _ : state) {
        TextEditor editor;
        editor.resize(800, 600);
        editor.show();
        editor.adoptDocument(DocumentReader::fromText(text, editor.font()).document);
        JournalWriter writer;
        DocumentJournal journal(&writer);
        journal.follow(&editor.content());
        journal.setCaption(QStringLiteral("Untitled:1"));
        QCoreApplication::processEvents();

        QElapsedTimer whole;
        {
            StallProbe probe;
            whole.start();
            // The first change of an unmodified document starts its journal.
            editor.setSelection(0, 0);
            editor.setSelText(QStringLiteral("first "));
            journal.setModified(true);
            while (journal.file().isEmpty() && whole.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            wholeMs.push_back(double(whole.elapsed()));
            startStalls.push_back(probe.finish());
        }
        {
            StallProbe probe;
            for (int k = 0; k < 200; ++k) {
                editor.setSelection(int((qint64(k) * 7919 * 80) % editor.length()), 0);
                editor.setSelText(QStringLiteral("k"));
                QCoreApplication::processEvents();
            }
            QElapsedTimer settle;
            settle.start();
            while (settle.elapsed() < 3 * DocumentJournal::FlushMs)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            typingStalls.push_back(probe.finish());
        }
        journal.flush();
        writer.flush();
        JournalEntry entry;
        exact = exact && Journal::read(journal.file(), &entry) && entry.text == editor.text();
        state.SetIterationTime(wholeMs.back() / 1000.0);
        journal.setModified(false);
        writer.flush();
    }
    const std::string size = std::to_string(state.range(0)) + "MB";
    Goal::vsLimit("journal_start_" + size + "_longest_gui_stall", Goal::statsOf(startStalls), StallLimitMs, true, "max");
    Goal::vsLimit("journal_typing_" + size + "_longest_gui_stall", Goal::statsOf(typingStalls), StallLimitMs, true, "max");
    Goal::info("journal_start_" + size + "_until_whole",
               Goal::fmt(Goal::statsOf(wholeMs).median) + " ms " + Goal::spread(Goal::statsOf(wholeMs), "ms"));
    Goal::info("journal_" + size + "_text_exact", exact ? "text exact: yes" : "text exact: no");
}

} // namespace

BENCHMARK(BM_JournalLarge)->ArgName("MB")->Arg(10)->Arg(50)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toUtf8());
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
    }
    return 0;
}
