// Replace All against sed on the same text, and Find Next in a large document.
// Figures are printed beside their peer or limit; nothing here fails on time.

#include "core/SearchEngine.h"
#include "dialogs/EditorSearch.h"
#include "documents/TextEditor.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <vector>

namespace {

constexpr double FindNextLimitMs = 50.0;
constexpr double SedFactorGoal = 10.0;

// Lines of 100 characters (99 and a line break); marker goes into every
// everyNth line, the rest is filler that never contains it.
QString makeText(qint64 bytes, int everyNth, const QString &marker)
{
    const QString filler = QStringLiteral("lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor ");
    QString plain = filler.repeated(2).left(99) + QLatin1Char('\n');
    QString marked = (filler.left(40) + marker + QLatin1Char(' ') + filler).left(99) + QLatin1Char('\n');
    const qint64 lines = bytes / 100;
    QString text;
    text.reserve(lines * 100);
    for (qint64 i = 0; i < lines; ++i)
        text += (i % everyNth == 0) ? marked : plain;
    return text;
}

// Shown, as the user sees it; it lives in main, inside the application's lifetime.
TextEditor *theEditor = nullptr;
SearchEngine theEngine;

TextEditor &editor() { return *theEditor; }

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// 10 MB, 100,000 lines, "word" once in each.
const QString &replaceText()
{
    static const QString text = makeText(10'000'000, 1, QStringLiteral("word"));
    return text;
}

// Milliseconds sed takes for the same replacement on the same text (median of runs).
double sedMs()
{
    static double ms = [] {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("doc.txt"));
        const QByteArray bytes = replaceText().toUtf8();
        std::vector<double> runs;
        for (int i = 0; i < 7; ++i) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
                return -1.0;
            f.close();
            QElapsedTimer t;
            t.start();
            if (QProcess::execute(QStringLiteral("sed"), {QStringLiteral("-i"), QStringLiteral("s/word/other/g"), path}) != 0)
                return -1.0;
            runs.push_back(t.nsecsElapsed() / 1e6);
        }
        return median(runs);
    }();
    return ms;
}

void BM_SedReplace(benchmark::State &state)
{
    for (auto _ : state)
        state.SetIterationTime(sedMs() / 1000.0);
    state.counters["sed_ms"] = sedMs();
}

void BM_ReplaceAll(benchmark::State &state)
{
    TextEditor &box = editor();
    SearchState &st = theEngine.state();
    std::vector<double> runs;
    int replaced = 0;
    for (auto _ : state) {
        state.PauseTiming();
        box.setPlainText(replaceText());
        box.setSelection(0, 0);
        st = SearchState{};
        st.findText = QStringLiteral("word");
        st.replaceText = QStringLiteral("other");
        st.matchCase = state.range(0) != 0;
        st.direction = SearchState::Direction::Down;
        QCoreApplication::processEvents();
        state.ResumeTiming();

        QElapsedTimer t;
        t.start();
        replaced = EditorSearch::replaceAll(theEngine, &box);
        QCoreApplication::processEvents();
        runs.push_back(t.nsecsElapsed() / 1e6);
    }
    if (replaced != 100'000)
        state.SkipWithError("wrong number of replacements");
    const double ms = median(runs);
    state.counters["replaced"] = replaced;
    state.counters["ms"] = ms;
    state.counters["sed_ms"] = sedMs();
    state.counters["x_sed"] = ms / sedMs();
    state.counters["goal_x_sed"] = SedFactorGoal;
}

// 50 MB, 500,000 lines, "needle" in every 1000th line (every 100 kB).
const QString &findText()
{
    static const QString text = makeText(50'000'000, 1000, QStringLiteral("needle"));
    return text;
}

void loadFindText()
{
    TextEditor &box = editor();
    if (box.length() != findText().size())
        box.setPlainText(findText());
}

// Each call continues from the previous match to the next one, 100 kB on.
void BM_FindNext(benchmark::State &state)
{
    loadFindText();
    TextEditor &box = editor();
    SearchState &st = theEngine.state();
    st = SearchState{};
    st.findText = QStringLiteral("needle");
    st.matchCase = state.range(0) != 0;
    st.fromStart = true;
    box.setSelection(0, 0);
    for (auto _ : state) {
        if (!EditorSearch::findNext(theEngine, &box)) {
            box.setSelection(0, 0);
            st.fromStart = true;
        }
    }
    state.counters["limit_ms"] = FindNextLimitMs;
}

// The worst case: nothing to find, the whole 50 MB read from the start.
void BM_FindNextNoMatch(benchmark::State &state)
{
    loadFindText();
    TextEditor &box = editor();
    SearchState &st = theEngine.state();
    st = SearchState{};
    st.findText = QStringLiteral("absent");
    st.matchCase = state.range(0) != 0;
    for (auto _ : state) {
        box.setSelection(0, 0);
        st.fromStart = true;
        benchmark::DoNotOptimize(EditorSearch::findNext(theEngine, &box));
    }
    state.counters["limit_ms"] = FindNextLimitMs;
}

} // namespace

BENCHMARK(BM_SedReplace)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplaceAll)->ArgName("matchCase")->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNext)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNextNoMatch)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    TextEditor box;
    box.resize(800, 600);
    box.show();
    theEditor = &box;
    benchmark::RunSpecifiedBenchmarks();
    theEditor = nullptr;
    benchmark::Shutdown();
    return 0;
}
