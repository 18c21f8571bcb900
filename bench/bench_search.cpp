// Replace All against sed on the same text, both cases against plain sed:
// GNU sed's I flag is itself several times slower, and the goal is the faster
// tool (the text has no upper-case form of the word, so the results are the
// same). Find Next in a large
// document. Sed and Jotwell are timed interleaved, round by round in
// alternating order (JOTWELL_BENCH_ROUNDS rounds, 5 by default), after one
// warm-up round of each that is not counted; the page cache is not dropped.
// Each goal prints one GOAL line (see Goal.h); nothing here fails on time.

#include "Goal.h"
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

// 10 MB, 100,000 lines, "word" once in each.
const QString &replaceText()
{
    static const QString text = makeText(10'000'000, 1, QStringLiteral("word"));
    return text;
}

// Writes the text to path (not timed), then times sed's replacement on it; -1
// when sed failed.
double sedOnce(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        return -1;
    f.close();
    const QString script = QStringLiteral("s/word/other/g");
    QElapsedTimer t;
    t.start();
    if (QProcess::execute(QStringLiteral("sed"), {QStringLiteral("-i"), script, path}) != 0)
        return -1;
    return t.nsecsElapsed() / 1e6;
}

// Fills the editor (not timed), then times Replace All; the number replaced
// goes to *replaced.
double replaceOnce(bool matchCase, int *replaced)
{
    TextEditor &box = editor();
    SearchState &st = theEngine.state();
    box.setText(replaceText());
    box.setSelection(0, 0);
    st = SearchState{};
    st.findText = QStringLiteral("word");
    st.replaceText = QStringLiteral("other");
    st.matchCase = matchCase;
    st.direction = SearchState::Direction::Down;
    QCoreApplication::processEvents();
    QElapsedTimer t;
    t.start();
    *replaced = EditorSearch::replaceAll(theEngine, &box);
    QCoreApplication::processEvents();
    return t.nsecsElapsed() / 1e6;
}

void BM_ReplaceAll(benchmark::State &state)
{
    const bool matchCase = state.range(0) != 0;
    const std::string name = matchCase ? "replace_all_10MB_match_case" : "replace_all_10MB_ignore_case";
    const char *peer = "sed s///g";
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("doc.txt"));
    const QByteArray bytes = replaceText().toUtf8();
    std::vector<double> mine;
    std::vector<double> sed;
    int replaced = 0;
    bool sedFailed = false;
    for (auto _ : state) {
        sedFailed = sedOnce(path, bytes) < 0;
        replaceOnce(matchCase, &replaced);
        const int n = Goal::rounds();
        for (int r = 0; r < n && !sedFailed; ++r) {
            const bool sedFirst = r % 2 == 0;
            double sedMs = sedFirst ? sedOnce(path, bytes) : 0;
            mine.push_back(replaceOnce(matchCase, &replaced));
            if (!sedFirst)
                sedMs = sedOnce(path, bytes);
            sedFailed = sedMs < 0;
            sed.push_back(sedMs);
        }
        state.SetIterationTime(Goal::statsOf(mine).median / 1000.0);
    }
    if (sedFailed) {
        state.SkipWithError("sed failed");
        Goal::failed(name, "sed failed", "goal <= 10x sed");
        return;
    }
    // The editor's text must be what sed made of the same text.
    QFile out(path);
    const bool same = out.open(QIODevice::ReadOnly) && out.readAll() == editor().text().toUtf8();
    if (replaced != 100'000 || !same)
        state.SkipWithError("Replace All did not do what sed did");
    const Goal::Stats m = Goal::statsOf(mine);
    const Goal::Stats s = Goal::statsOf(sed);
    state.counters["replaced"] = replaced;
    state.counters["ms"] = m.median;
    state.counters["sed_ms"] = s.median;
    state.counters["x_sed"] = m.median / s.median;
    state.counters["goal_x_sed"] = SedFactorGoal;
    Goal::vsPeer(name, m, peer, s, SedFactorGoal);
    Goal::info(name + "_result", std::to_string(replaced) + " replaced (100000 expected), text same as sed's: "
                                     + (same ? "yes" : "no"));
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
        box.setText(findText());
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
    std::vector<double> runs;
    bool found = false;
    for (auto _ : state) {
        box.setSelection(0, 0);
        st.fromStart = true;
        QElapsedTimer t;
        t.start();
        found = EditorSearch::findNext(theEngine, &box) || found;
        const double ms = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
    }
    // The first run is the warm-up.
    runs.erase(runs.begin());
    if (found)
        state.SkipWithError("found what is not there");
    const Goal::Stats m = Goal::statsOf(runs);
    state.counters["limit_ms"] = FindNextLimitMs;
    Goal::vsLimit(st.matchCase ? "find_next_no_match_50MB_match_case" : "find_next_no_match_50MB_ignore_case", m,
                  FindNextLimitMs, false);
}

} // namespace

BENCHMARK(BM_ReplaceAll)->ArgName("matchCase")->Arg(0)->Arg(1)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindNext)->ArgName("matchCase")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Eleven runs each, the first a warm-up.
BENCHMARK(BM_FindNextNoMatch)->ArgName("matchCase")->Arg(0)->Arg(1)->UseManualTime()->Iterations(11)->Unit(benchmark::kMillisecond);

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
