// Large copies grabbed by the real program: a 5 MB single line and 50 MB of
// ordinary lines, copied by another process (xclip) on a private Xvfb, taken
// in by MainWindow's own 100 ms cycle, in both grab modes (new document,
// current document). Measured: the time from the copy until the text is in a
// document, and the longest the GUI thread went without turning its event
// loop meanwhile (a 5 ms timer notes the largest gap between its timeouts).
// Goals: the 5 MB line in within 2 s (median of the rounds); during a 50 MB
// grab no gap of 100 ms or more (the longest gap of all rounds: a single
// freeze is what the user notices).
//
// Every round copies a text no earlier round copied: the program rightly
// skips a copy of the text it grabbed last. The 50 MB rows run 3 rounds
// unless JOTWELL_BENCH_ROUNDS says otherwise, as each takes seconds.
// Each goal prints one GOAL line (see Goal.h); nothing here fails on time.
#include "Goal.h"
#include "SilentPrompter.h"
#include "StallProbe.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr qint64 LineBytes = 5'000'000;
constexpr qint64 LargeBytes = 50'000'000;
constexpr double LineTotalLimitMs = 2000;
constexpr double StallLimitMs = 100;
constexpr int GrabTimeoutMs = 60'000;

MainWindow *theMain = nullptr;
QTemporaryDir *theDir = nullptr;

// ASCII, so that bytes and characters count alike. One line of words, or
// lines of 40 to 110 characters.
QByteArray makeText(qint64 bytes, bool lines)
{
    static const char *words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing",
                                  "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore",
                                  "et", "dolore", "magna", "aliqua.", "12345"};
    const int wordCount = int(sizeof words / sizeof *words);
    QByteArray out;
    out.reserve(bytes + 256);
    quint32 r = 777;
    auto next = [&r] { r = r * 1103515245u + 12345u; return r >> 16; };
    qsizetype lineStart = 0;
    int lineLength = 40 + int(next() % 71);
    while (out.size() < bytes) {
        out += words[next() % wordCount];
        if (lines && out.size() - lineStart >= lineLength) {
            out += '\n';
            lineStart = out.size();
            lineLength = 40 + int(next() % 71);
        } else {
            out += ' ';
        }
    }
    return out;
}

void closeAll()
{
    for (DocumentWindow *w : theMain->documents()->documents()) {
        w->setModified(false);
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

qint64 totalLength()
{
    qint64 sum = 0;
    for (DocumentWindow *w : theMain->documents()->documents())
        sum += w->editor()->length();
    return sum;
}

struct Round {
    bool done = false;
    bool exact = false;
    double totalMs = 0;
    double stallMs = 0;
};

// Copies content with xclip and lets the program's cycle grab it. The user's
// current document holds a line of notes before.
Round grabOnce(const QByteArray &content, GrabMode mode)
{
    closeAll();
    theMain->documents()->newDocument();
    DocumentWindow *notes = theMain->documents()->activeDocument();
    notes->editor()->setText(QStringLiteral("notes\n"));
    notes->editor()->moveCursor(QTextCursor::End);
    notes->setModified(false);
    settings().update([mode](Settings &s) { s.grabMode = mode; });

    const QString path = theDir->filePath(QStringLiteral("copy.txt"));
    {
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    const qint64 before = totalLength();
    const qint64 wanted = before + content.size();

    Round round;
    QEventLoop loop;
    QElapsedTimer clock;
    StallProbe probe;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (round.done || totalLength() < wanted)
            return;
        round.done = true;
        round.totalMs = clock.nsecsElapsed() / 1e6;
        round.stallMs = probe.finish();
        loop.quit();
    });
    QTimer::singleShot(GrabTimeoutMs, &loop, &QEventLoop::quit);

    // In the foreground (-quiet), xclip serves the copy until it is killed.
    QProcess xclip;
    xclip.setStandardOutputFile(QProcess::nullDevice());
    xclip.setStandardErrorFile(QProcess::nullDevice());
    clock.start();
    xclip.start(QStringLiteral("xclip"), {QStringLiteral("-quiet"), QStringLiteral("-selection"),
                                          QStringLiteral("clipboard"), QStringLiteral("-i"), path});
    poll.start();
    loop.exec();
    poll.stop();
    if (!round.done)
        probe.finish();
    xclip.kill();
    xclip.waitForFinished(5000);

    if (round.done) {
        DocumentWindow *doc = theMain->documents()->activeDocument();
        // The grab ends with a full stop (new document) or a blank (current
        // one), unless the text itself ends with it.
        const char sep = mode == GrabMode::PasteNew ? '.' : ' ';
        const QByteArray tail = content.endsWith(sep) ? content : content + sep;
        round.exact = doc && doc->editor()->text().endsWith(QString::fromLatin1(tail));
    }
    return round;
}

// A text no earlier round copied: a different first word each time.
QByteArray unique(const QByteArray &base)
{
    static int serial = 0;
    return "copy" + QByteArray::number(++serial) + ' ' + base;
}

void runRows(benchmark::State &state, bool large, GrabMode mode)
{
    const std::string name = std::string(large ? "grab_50MB_lines" : "grab_5MB_line")
        + (mode == GrabMode::PasteNew ? "_new" : "_current");
    const QByteArray base = makeText(large ? LargeBytes : LineBytes, large);
    const int n = large ? Goal::rounds(3) : Goal::rounds();
    std::vector<double> totals;
    std::vector<double> stalls;
    bool exact = true;
    bool timedOut = false;
    for (auto _ : state) {
        for (int r = 0; r < n; ++r) {
            const Round round = grabOnce(unique(base), mode);
            if (!round.done) {
                timedOut = true;
                break;
            }
            totals.push_back(round.totalMs);
            stalls.push_back(round.stallMs);
            exact = exact && round.exact;
        }
        state.SetIterationTime(totals.empty() ? 0 : Goal::statsOf(totals).median / 1000.0);
    }
    closeAll();
    const Goal::Stats total = Goal::statsOf(totals);
    const Goal::Stats stall = Goal::statsOf(stalls);
    state.counters["total_ms"] = total.median;
    state.counters["longest_stall_ms"] = stall.max;
    if (timedOut) {
        state.SkipWithError("the copy was not grabbed in time");
        Goal::timedOut(name + (large ? "_longest_gui_stall" : "_total"), GrabTimeoutMs / 1000.0,
                       large ? "limit: 100 ms" : "limit: 2000 ms");
        return;
    }
    if (large) {
        Goal::vsLimit(name + "_longest_gui_stall", stall, StallLimitMs, true, "max");
        Goal::info(name + "_total", Goal::fmt(total.median) + " ms " + Goal::spread(total, "ms"));
    } else {
        Goal::vsLimit(name + "_total", total, LineTotalLimitMs);
        Goal::info(name + "_longest_gui_stall", Goal::fmt(stall.max) + " ms " + Goal::spread(stall, "ms"));
    }
    Goal::info(name + "_text", std::string("grabbed text exact: ") + (exact ? "yes" : "no"));
    if (!exact)
        state.SkipWithError("the grabbed text differs from the copy");
}

void BM_GrabLine(benchmark::State &state) { runRows(state, false, GrabMode(state.range(0))); }
void BM_GrabLarge(benchmark::State &state) { runRows(state, true, GrabMode(state.range(0))); }

// Peak resident memory of this process, from the kernel.
std::string peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return "unknown";
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified().toStdString();
    return "unknown";
}

// A private X server, so that the copy's owner is another process on a
// display nobody else uses. Returns its pid, or -1.
pid_t startXvfb(QByteArray *display)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        // Goes with the benchmark, also when it is killed.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        const int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x800x24", "-nolisten", "tcp",
               static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    QByteArray number;
    pollfd p{fds[0], POLLIN, 0};
    while (pid > 0 && poll(&p, 1, 15000) > 0) {
        char c;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.isEmpty()) {
        if (pid > 0)
            kill(pid, SIGTERM);
        return -1;
    }
    *display = ':' + number;
    return pid;
}

} // namespace

BENCHMARK(BM_GrabLine)->ArgName("mode")->Arg(int(GrabMode::PasteNew))->Arg(int(GrabMode::PasteCurrent))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GrabLarge)->ArgName("mode")->Arg(int(GrabMode::PasteNew))->Arg(int(GrabMode::PasteCurrent))->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    QByteArray display;
    const pid_t xvfb = startXvfb(&display);
    if (xvfb < 0) {
        Goal::failed("grab_5MB_line_new_total", "no Xvfb", "limit: 2000 ms");
        Goal::failed("grab_5MB_line_current_total", "no Xvfb", "limit: 2000 ms");
        Goal::failed("grab_50MB_lines_new_longest_gui_stall", "no Xvfb", "limit: 100 ms");
        Goal::failed("grab_50MB_lines_current_longest_gui_stall", "no Xvfb", "limit: 100 ms");
        return 1;
    }
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8());
    qputenv("XDG_RUNTIME_DIR", home.path().toUtf8());
    int rc = 0;
    {
        QApplication app(argc, argv);
        QApplication::setQuitOnLastWindowClosed(false);
        benchmark::Initialize(&argc, argv);
        if (!benchmark::ReportUnrecognizedArguments(argc, argv)) {
            SilentPrompter prompts;
            Prompt::install(&prompts);
            SettingsStore store;
            QTemporaryDir work;
            theDir = &work;
            auto main = std::make_unique<MainWindow>();
            main->start(); // the 100 ms cycle runs from here on, as in the program
            settings().update([](Settings &s) {
                s.maxOpenFiles = 16;
                s.backupMode = BackupMode::None;
                s.autoSave = false;
            });
            theMain = main.get();
            benchmark::RunSpecifiedBenchmarks();
            benchmark::Shutdown();
            Goal::info("grab_peak_memory", "VmHWM " + peakMemory() + " (the whole run)");
            closeAll();
            theMain = nullptr;
            main->close();
        } else {
            rc = 1;
        }
    }
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
    return rc;
}
