// A 5 MB file that is one single line, in two kinds: words separated by
// blanks, and letters with no blank at all. Opened through the program's own
// open path, then typed in, repainted, searched, replaced in and saved.
// Goals: shown and painted within 2 s; a key within 50 ms (median of 20);
// a caret blink's repaint within 16 ms (the longest of 20); Find and Replace
// All within 100 ms; the saved bytes exactly what the edits make of the file.
//
// A step that takes far too long is not repeated: its rounds stop after one
// that ran past SlowRoundMs. Each goal prints one GOAL line (see Goal.h);
// nothing here fails on time.
#include "Goal.h"
#include "SilentPrompter.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "dialogs/EditorSearch.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 LineBytes = 5'000'000;
constexpr double OpenLimitMs = 2000;
constexpr double KeyLimitMs = 50;
constexpr double BlinkLimitMs = 16;
constexpr double SearchLimitMs = 100;
constexpr int Keys = 20;
constexpr int Blinks = 20;
constexpr double SlowRoundMs = 20'000;
constexpr double PaintTimeoutMs = 60'000;

// Markers made of letters the filler never uses (w, z, k, q with k; f), so
// that each is found exactly where it was put.
const QByteArray Absent = "wombat";
const QByteArray NearEnd = "quokka";
const QByteArray Common = "zebra";
const QByteArray CommonReplacement = "giraffe";
constexpr int CommonEvery = 1700; // about 2,900 in 5 MB

enum Kind { Words, NoBlanks };

const char *kindName(Kind k) { return k == Words ? "words" : "noblanks"; }

// One line of LineBytes bytes, no line break: filler words with or without
// blanks, Common every CommonEvery bytes or so, NearEnd 1000 bytes before the end.
QByteArray makeLine(Kind k)
{
    static const char *words[] = {"lorem", "ipsum", "dolor", "sit", "amet", "consectetur", "adipiscing", "elit",
                                  "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore", "et", "dolore",
                                  "magna", "aliqua"};
    const int wordCount = int(sizeof words / sizeof *words);
    QByteArray out;
    out.reserve(LineBytes + 64);
    quint32 r = 4242;
    auto next = [&r] { r = r * 1103515245u + 12345u; return r >> 16; };
    qint64 nextCommon = CommonEvery;
    bool nearEndPlaced = false;
    while (out.size() < LineBytes) {
        if (out.size() >= nextCommon) {
            out += Common;
            nextCommon += CommonEvery;
        } else if (!nearEndPlaced && out.size() >= LineBytes - 1000) {
            out += NearEnd;
            nearEndPlaced = true;
        } else {
            out += words[next() % wordCount];
        }
        if (k == Words)
            out += ' ';
    }
    return out;
}

MainWindow *theMain = nullptr;
QTemporaryDir *theDir = nullptr;

// Counts the paint events of the widget it watches.
class PaintWatch : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void closeDocument(DocumentWindow *w)
{
    w->setModified(false);
    w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opens path as File > Open does and waits until its editor has painted once.
// Returns the window, or null (with *why set) when it did not open or paint.
DocumentWindow *openPainted(const QString &path, double *ms, std::string *why)
{
    PaintWatch watch;
    const QMetaObject::Connection c =
        QObject::connect(theMain->documents(), &DocumentManager::documentCreated, &watch,
                         [&watch](DocumentWindow *doc) { doc->editor()->viewport()->installEventFilter(&watch); });
    QElapsedTimer t;
    t.start();
    const bool opened = theMain->documents()->openFile(path);
    while (opened && watch.paints == 0 && t.elapsed() < PaintTimeoutMs) {
        QCoreApplication::processEvents();
        if (watch.paints == 0)
            QThread::usleep(200);
    }
    *ms = t.nsecsElapsed() / 1e6;
    QObject::disconnect(c);
    DocumentWindow *w = opened ? theMain->documents()->activeDocument() : nullptr;
    if (w)
        w->editor()->viewport()->removeEventFilter(&watch);
    if (!opened)
        *why = "the file did not open";
    else if (watch.paints == 0)
        *why = "timed out";
    if (w && watch.paints == 0) {
        closeDocument(w);
        return nullptr;
    }
    return w;
}

// The text position of the selection's start.
int selectionStart(TextEditor *ed) { return ed->selStart(); }

void runKind(benchmark::State &state, Kind k)
{
    const std::string name = std::string("longline_") + kindName(k);
    const QByteArray original = makeLine(k);
    const QString path = theDir->filePath(QString::fromLatin1(kindName(k)) + QStringLiteral(".txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(original) != original.size())
            qFatal("cannot write %s", qPrintable(path));
    }

    // Open, painted: every round counts, the first (coldest) one too.
    std::vector<double> opens;
    DocumentWindow *doc = nullptr;
    std::string why;
    const int openRounds = Goal::rounds();
    for (int r = 0; r < openRounds; ++r) {
        if (doc)
            closeDocument(doc);
        double ms = 0;
        doc = openPainted(path, &ms, &why);
        if (!doc)
            break;
        opens.push_back(ms);
        if (ms > SlowRoundMs)
            break;
    }
    if (!doc) {
        state.SkipWithError("the file did not open and paint");
        if (why == "timed out")
            Goal::timedOut(name + "_open_painted", PaintTimeoutMs / 1000, "limit: 2000 ms");
        else
            Goal::failed(name + "_open_painted", why, "limit: 2000 ms");
        return;
    }
    Goal::vsLimit(name + "_open_painted", Goal::statsOf(opens), OpenLimitMs);

    TextEditor *ed = doc->editor();
    if (ed->length() != original.size())
        Goal::info(name + "_length", "the editor holds " + std::to_string(ed->length()) + " characters, the file "
                                         + std::to_string(original.size()));

    // Keys typed at the middle of the line, each repainted at once.
    const int mid = int(original.size() / 2);
    ed->setSelection(mid, 0);
    ed->ensureCursorVisible();
    QCoreApplication::processEvents();
    std::vector<double> keys;
    for (int i = 0; i < Keys; ++i) {
        QElapsedTimer t;
        t.start();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(ed, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_X, Qt::NoModifier, QStringLiteral("x"));
        QCoreApplication::sendEvent(ed, &release);
        ed->viewport()->repaint();
        QCoreApplication::processEvents();
        keys.push_back(t.nsecsElapsed() / 1e6);
        if (keys.back() > SlowRoundMs)
            break;
    }
    // What the keys must have made of the file; the edits below follow it.
    QByteArray expected = original;
    expected.insert(mid, QByteArray(int(keys.size()), 'x'));
    Goal::vsLimit(name + "_keystroke", Goal::statsOf(keys), KeyLimitMs);

    // A caret blink repaints the viewport with the caret in the middle.
    std::vector<double> blinks;
    for (int i = 0; i < Blinks; ++i) {
        QElapsedTimer t;
        t.start();
        ed->viewport()->repaint();
        blinks.push_back(t.nsecsElapsed() / 1e6);
    }
    Goal::vsLimit(name + "_caret_blink_repaint", Goal::statsOf(blinks), BlinkLimitMs, true, "max");

    SearchEngine &engine = theMain->documents()->search();
    SearchState &st = engine.state();
    const int searchRounds = Goal::rounds();

    // Find from the start of the line, each round the same search.
    auto timeFind = [&](const QByteArray &what, int expectedAt, const std::string &goalName) {
        std::vector<double> runs;
        bool right = true;
        for (int r = 0; r < searchRounds; ++r) {
            st = SearchState{};
            st.findText = QString::fromLatin1(what);
            st.fromStart = true;
            st.direction = SearchState::Direction::Down;
            ed->setSelection(0, 0);
            QElapsedTimer t;
            t.start();
            const bool found = EditorSearch::findNext(engine, ed);
            runs.push_back(t.nsecsElapsed() / 1e6);
            right = right && found == (expectedAt >= 0) && (!found || selectionStart(ed) == expectedAt);
            if (runs.back() > SlowRoundMs)
                break;
        }
        Goal::vsLimit(goalName, Goal::statsOf(runs), SearchLimitMs);
        if (!right)
            Goal::info(goalName + "_result", "WRONG: the match found is not the one in the text");
    };
    timeFind(Absent, -1, name + "_find_no_match");
    timeFind(NearEnd, int(expected.indexOf(NearEnd)), name + "_find_near_end");

    // Replace All of a word found a few thousand times, back and forth.
    const int occurrences = int(expected.count(Common));
    std::vector<double> replaces;
    bool countsRight = true;
    int doneRounds = 0;
    std::string counts;
    for (int r = 0; r < searchRounds; ++r) {
        const bool forth = r % 2 == 0;
        st = SearchState{};
        st.findText = QString::fromLatin1(forth ? Common : CommonReplacement);
        st.replaceText = QString::fromLatin1(forth ? CommonReplacement : Common);
        st.direction = SearchState::Direction::Down;
        ed->setSelection(0, 0);
        QCoreApplication::processEvents();
        QElapsedTimer t;
        t.start();
        const int replaced = EditorSearch::replaceAll(engine, ed);
        QCoreApplication::processEvents();
        replaces.push_back(t.nsecsElapsed() / 1e6);
        ++doneRounds;
        countsRight = countsRight && replaced == occurrences;
        counts += (counts.empty() ? "" : ", ") + std::to_string(replaced);
        if (replaces.back() > SlowRoundMs)
            break;
    }
    if (doneRounds % 2)
        expected.replace(Common, CommonReplacement);
    Goal::vsLimit(name + "_replace_all", Goal::statsOf(replaces), SearchLimitMs);
    Goal::info(name + "_replace_all_result", std::to_string(occurrences) + " occurrences, every round replaced "
                                                 + (countsRight ? "all of them" : "a WRONG number: " + counts));

    // Saved as the document's Save does; the bytes must be exactly the edits.
    const QString savedPath = theDir->filePath(QString::fromLatin1(kindName(k)) + QStringLiteral("-saved.txt"));
    QElapsedTimer t;
    t.start();
    const bool saved = doc->saveTo(savedPath);
    const double saveMs = t.nsecsElapsed() / 1e6;
    QFile f(savedPath);
    const QByteArray bytes = saved && f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    const bool exact = saved && bytes == expected;
    Goal::info(name + "_save", Goal::fmt(saveMs) + " ms, bytes exact: " + (exact ? "yes" : "no"));
    if (saved && !exact) {
        qsizetype at = 0;
        while (at < bytes.size() && at < expected.size() && bytes[at] == expected[at])
            ++at;
        Goal::info(name + "_save_difference",
                   std::to_string(bytes.size()) + " bytes saved, " + std::to_string(expected.size())
                       + " expected; first difference at " + std::to_string(at) + ": saved \""
                       + bytes.mid(std::max<qsizetype>(0, at - 20), 40).toStdString() + "\", expected \""
                       + expected.mid(std::max<qsizetype>(0, at - 20), 40).toStdString() + "\"");
    }
    closeDocument(doc);

    for (auto _ : state)
        state.SetIterationTime(Goal::statsOf(opens).median / 1000.0);
    state.counters["open_ms"] = Goal::statsOf(opens).median;
    state.counters["key_ms"] = Goal::statsOf(keys).median;
    state.counters["key_max_ms"] = Goal::statsOf(keys).max;
    state.counters["blink_max_ms"] = Goal::statsOf(blinks).max;
    state.counters["replace_all_ms"] = Goal::statsOf(replaces).median;
    if (!exact)
        state.SkipWithError("the saved bytes differ from the edits");
}

void BM_LongLine(benchmark::State &state) { runKind(state, Kind(state.range(0))); }

} // namespace

BENCHMARK(BM_LongLine)->ArgName("noblanks")->Arg(Words)->Arg(NoBlanks)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SilentPrompter prompts;
    Prompt::install(&prompts);
    SettingsStore store;
    QTemporaryDir work;
    theDir = &work;
    auto main = std::make_unique<MainWindow>();
    main->start();
    main->cycleTimer().stop();
    main->resize(1000, 700);
    settings().update([](Settings &s) {
        s.maxOpenFiles = 16;
        s.backupMode = BackupMode::None;
    });
    theMain = main.get();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theMain = nullptr;
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
    return 0;
}
