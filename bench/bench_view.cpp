// A 50 MB document of ordinary lines (100 bytes each, "word" in every fifth
// line: 100,000 of them), opened through the program's own open path in the
// shown window, then:
//  - the longest time the GUI thread went without turning its event loop
//    while the file opened, while it was saved after one change and while
//    Replace All (in parts, as the Replace dialog runs it) changed the
//    100,000 words: at most 100 ms each;
//  - paging through it: PageDown from the top, the scroll bar dragged through
//    the whole length in 200 steps, PageUp from the end, each frame repainted
//    at once; frames slower than 16 ms counted, at most 1% of them; then the
//    same in a window narrow enough to wrap every line;
//  - typing at its end: a key and its repaint, median at most 2 ms, and at
//    most 1.5x the same keys typed into a 20 kB document in the same rounds
//    (the machine's speed cancels out of the ratio);
//  - resident memory and its peak after open, one edit and Replace All, for information
//    (the goals on memory are held against the peers: bench/peers.py).
// Each goal prints one GOAL line (see Goal.h); nothing here fails on time.
#include "Goal.h"
#include "SilentPrompter.h"
#include "StallProbe.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "dialogs/EditorSearch.h"
#include "dialogs/ReplaceAllJob.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr qint64 LargeBytes = 50'000'000;
constexpr double StallLimitMs = 100;
constexpr double FrameMs = 16;
constexpr double SlowFramePercentLimit = 1.0;
constexpr double KeyLimitMs = 2.0;
constexpr double KeyGrowthGoal = 1.5;
constexpr int PageKeys = 300;
constexpr int DragSteps = 200;
constexpr int TypedKeys = 60;

MainWindow *theMain = nullptr;

QByteArray makeText(qint64 bytes)
{
    const QByteArray filler = "lorem ipsum dolor sit amet consectetur adipiscing elit sed do eiusmod tempor "
                              "incididunt ut labore et dolore ";
    const QByteArray plain = (filler + filler).left(99) + '\n';
    const QByteArray marked = (filler.left(41) + "word " + filler).left(99) + '\n';
    QByteArray block;
    for (int i = 0; i < 5; ++i)
        block += i == 0 ? marked : plain;
    return block.repeated(int(bytes / block.size()));
}

// A figure of /proc/self/status in MB: VmRSS (resident) or VmHWM (its peak).
double statusMb(const QByteArray &field = "VmRSS:")
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(field.size()).trimmed().split(' ').first().toDouble() / 1024;
    return 0;
}

double residentMb() { return statusMb(); }

std::string memoryText(double baseMb)
{
    return "resident +" + Goal::fmt(residentMb() - baseMb) + " MB (" + Goal::fmt(residentMb()) + " MB, peak "
        + Goal::fmt(statusMb("VmHWM:")) + " MB)";
}

// Turns the event loop for ms milliseconds, as an idle GUI would.
void spin(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::usleep(500);
    }
}

void sendKey(QWidget *to, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QCoreApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QCoreApplication::sendEvent(to, &release);
}

// One frame: what changed it, then the repaint the screen would get.
double frame(TextEditor *ed, const std::function<void()> &change)
{
    QElapsedTimer t;
    t.start();
    change();
    ed->viewport()->repaint();
    return t.nsecsElapsed() / 1e6;
}

void slowFrames(const std::string &name, const std::vector<double> &frames)
{
    int slow = 0;
    for (double ms : frames)
        slow += ms > FrameMs;
    const Goal::Stats s = Goal::statsOf(frames);
    const double percent = frames.empty() ? 100 : 100.0 * slow / double(frames.size());
    const bool met = !frames.empty() && percent <= SlowFramePercentLimit;
    Goal::printLine("GOAL", name + ": " + std::to_string(slow) + " of " + std::to_string(frames.size())
                                + " frames over 16 ms (" + Goal::fmt(percent) + " %) " + Goal::spread(s, "ms")
                                + " | limit: " + Goal::fmt(SlowFramePercentLimit) + " % | ratio "
                                + Goal::fmt(percent / SlowFramePercentLimit) + "x (goal <= 1.0x) | "
                                + (met ? "met" : "short"));
}

// Median key (press, release, repaint) of TypedKeys typed at the end of ed.
std::vector<double> typeAtEnd(TextEditor *ed, int keys)
{
    ed->setSelection(ed->length(), 0);
    ed->ensureCursorVisible();
    ed->viewport()->repaint();
    QCoreApplication::processEvents();
    std::vector<double> out;
    for (int i = 0; i < keys; ++i)
        out.push_back(frame(ed, [ed] { sendKey(ed, Qt::Key_X, Qt::NoModifier, QStringLiteral("x")); }));
    return out;
}

int run(const QString &dir)
{
    const QString path = dir + QStringLiteral("/50MB.txt");
    const QString small = dir + QStringLiteral("/20kB.txt");
    {
        QFile f(path);
        const QByteArray bytes = makeText(LargeBytes);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        QFile g(small);
        const QByteArray few = makeText(20'000);
        if (!g.open(QIODevice::WriteOnly) || g.write(few) != few.size())
            qFatal("cannot write %s", qPrintable(small));
    }
    DocumentManager *docs = theMain->documents();
    const double baseMb = residentMb();

    // Open, until the window has painted and the loop has turned a while.
    StallProbe openProbe;
    QElapsedTimer t;
    t.start();
    if (!docs->openFile(path)) {
        Goal::failed("open_50MB_longest_gui_stall", "the file did not open", "limit: 100 ms");
        return 1;
    }
    DocumentWindow *doc = docs->activeDocument();
    TextEditor *ed = doc->editor();
    ed->viewport()->repaint();
    // A loader that works on after openFile returns is waited for too.
    while (ed->length() < LargeBytes && t.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double openMs = t.nsecsElapsed() / 1e6;
    spin(550);
    const double openStall = openProbe.finish();
    Goal::vsLimit("open_50MB_longest_gui_stall", Goal::statsOf({openStall}), StallLimitMs, false, "max");
    Goal::info("open_50MB_in_process", Goal::fmt(openMs) + " ms until painted; " + memoryText(baseMb));

    // Paging through it.
    std::vector<double> frames;
    ed->setSelection(0, 0);
    ed->ensureCursorVisible();
    ed->viewport()->repaint();
    for (int i = 0; i < PageKeys; ++i)
        frames.push_back(frame(ed, [ed] { sendKey(ed, Qt::Key_PageDown); }));
    QScrollBar *bar = ed->verticalScrollBar();
    for (int i = 0; i <= DragSteps; ++i)
        frames.push_back(frame(ed, [bar, i] { bar->setValue(int(qint64(bar->maximum()) * i / DragSteps)); }));
    ed->setSelection(ed->length(), 0);
    ed->ensureCursorVisible();
    ed->viewport()->repaint();
    for (int i = 0; i < PageKeys; ++i)
        frames.push_back(frame(ed, [ed] { sendKey(ed, Qt::Key_PageUp); }));
    slowFrames("scroll_50MB_slow_frames", frames);

    // Again with every line wrapped in two: a narrower window.
    theMain->resize(560, 700);
    QCoreApplication::processEvents();
    spin(400);
    frames.clear();
    ed->setSelection(0, 0);
    ed->ensureCursorVisible();
    ed->viewport()->repaint();
    for (int i = 0; i < PageKeys; ++i)
        frames.push_back(frame(ed, [ed] { sendKey(ed, Qt::Key_PageDown); }));
    for (int i = 0; i <= DragSteps; ++i)
        frames.push_back(frame(ed, [bar, i] { bar->setValue(int(qint64(bar->maximum()) * i / DragSteps)); }));
    for (int i = 0; i < PageKeys; ++i)
        frames.push_back(frame(ed, [ed] { sendKey(ed, Qt::Key_PageUp); }));
    slowFrames("scroll_50MB_wrapped_slow_frames", frames);
    theMain->resize(1000, 700);
    QCoreApplication::processEvents();
    spin(400);

    // Typing at the end, beside a 20 kB document in the same rounds.
    if (!docs->openFile(small)) {
        Goal::failed("typing_end_50MB", "the 20 kB file did not open", "limit: 2 ms");
        return 1;
    }
    DocumentWindow *smallDoc = docs->activeDocument();
    std::vector<double> large;
    std::vector<double> little;
    const int rounds = Goal::rounds();
    for (int r = 0; r < rounds; ++r) {
        auto big = [&] { const auto v = typeAtEnd(ed, TypedKeys / rounds + 1); large.insert(large.end(), v.begin(), v.end()); };
        auto few = [&] { const auto v = typeAtEnd(smallDoc->editor(), TypedKeys / rounds + 1); little.insert(little.end(), v.begin(), v.end()); };
        if (r % 2) { big(); few(); } else { few(); big(); }
    }
    const Goal::Stats keys = Goal::statsOf(large);
    Goal::vsLimit("typing_end_50MB_key", keys, KeyLimitMs, false);
    Goal::vsPeer("typing_end_50MB_key_vs_20kB", keys, "the same keys at the end of 20 kB", Goal::statsOf(little),
                 KeyGrowthGoal);
    smallDoc->setModified(false);
    smallDoc->close();
    spin(600);
    Goal::info("memory_50MB_after_edit_in_process", memoryText(baseMb));

    // Save after the change: the file is written when its size is the text's.
    const qint64 expected = LargeBytes / 500 * 500 + qint64(large.size());
    StallProbe saveProbe;
    t.start();
    const bool saved = doc->saveTo(path);
    while (saved && QFileInfo(path).size() != expected && t.elapsed() < 60'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double saveMs = t.nsecsElapsed() / 1e6;
    spin(200);
    const double saveStall = saveProbe.finish();
    if (!saved || QFileInfo(path).size() != expected)
        Goal::failed("save_50MB_longest_gui_stall", "the file was not saved whole", "limit: 100 ms");
    else
        Goal::vsLimit("save_50MB_longest_gui_stall", Goal::statsOf({saveStall}), StallLimitMs, false, "max");
    Goal::info("save_50MB_in_process", Goal::fmt(saveMs) + " ms until the file had all its bytes");

    // Replace All of the 100,000 words.
    SearchEngine &engine = docs->search();
    SearchState &st = engine.state();
    st = SearchState{};
    st.findText = QStringLiteral("word");
    st.replaceText = QStringLiteral("other");
    st.direction = SearchState::Direction::Down;
    ed->setSelection(0, 0);
    StallProbe replaceProbe;
    t.start();
    // As the Replace dialog runs it: in parts, the events turning between them.
    int replaced = -1;
    ReplaceAllJob job(engine, ed, ReplaceAllJob::Limits{});
    QObject::connect(&job, &ReplaceAllJob::finished, [&replaced](int n, bool) { replaced = n; });
    job.start();
    while (replaced < 0 && t.elapsed() < 120'000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const double replaceMs = t.nsecsElapsed() / 1e6;
    spin(200);
    const double replaceStall = replaceProbe.finish();
    if (replaced != 100'000)
        Goal::failed("replace_all_50MB_longest_gui_stall", std::to_string(replaced) + " replaced, not 100000 (WRONG)",
                     "limit: 100 ms");
    else
        Goal::vsLimit("replace_all_50MB_longest_gui_stall", Goal::statsOf({replaceStall}), StallLimitMs, false, "max");
    Goal::info("replace_all_50MB_in_process", Goal::fmt(replaceMs) + " ms; after it " + memoryText(baseMb));
    doc->setModified(false);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    SilentPrompter prompts;
    Prompt::install(&prompts);
    SettingsStore store;
    QTemporaryDir work;
    auto main = std::make_unique<MainWindow>();
    main->start();
    main->cycleTimer().stop();
    main->resize(1000, 700);
    settings().update([](Settings &s) {
        s.maxOpenFiles = 16;
        s.backupMode = BackupMode::None;
    });
    theMain = main.get();
    const int rc = run(work.path());
    theMain = nullptr;
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
    return rc;
}
