// Opening and saving a 50 MB text file, each beside cp of the same file in the
// same run (goal: within 20x of cp), plus the longest time the GUI thread went
// without turning its event loop while a file opened. Nothing here fails on time.
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "SilentPrompter.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr double CpFactorGoal = 20.0;
constexpr qint64 LargeBytes = 50'000'000;
constexpr qint64 MediumBytes = 8'000'000;
constexpr qint64 SmallBytes = 20'000;

enum Kind { LargeLf, LargeCrlf, Small, Medium };

const char *kindName(Kind k)
{
    switch (k) {
    case LargeLf: return "50MB_LF";
    case LargeCrlf: return "50MB_CRLF";
    case Small: return "20kB_LF";
    case Medium: return "8MB_LF";
    }
    return "";
}

QTemporaryDir &workDir()
{
    static QTemporaryDir dir;
    return dir;
}

// Ordinary prose: lines of 40 to 110 characters made of words, some non-ASCII.
QByteArray makeText(qint64 bytes, const char *lineBreak)
{
    static const char *words[] = {"lorem", "ipsum", "dolor", "sit", "amet,", "consectetur", "adipiscing",
                                  "elit", "sed", "do", "eiusmod", "tempor", "incididunt", "ut", "labore",
                                  "et", "dolore", "magna", "aliqua.", "caf\xc3\xa9", "na\xc3\xafve", "12345"};
    const int wordCount = int(sizeof words / sizeof *words);
    QByteArray out;
    out.reserve(bytes + 256);
    quint32 r = 12345;
    auto next = [&r] { r = r * 1103515245u + 12345u; return r >> 16; };
    while (out.size() < bytes) {
        const int length = 40 + int(next() % 71);
        const qsizetype start = out.size();
        while (out.size() - start < length) {
            out += words[next() % wordCount];
            out += ' ';
        }
        out += lineBreak;
    }
    return out;
}

QString pathOf(Kind k)
{
    static QString paths[4];
    QString &p = paths[k];
    if (p.isEmpty()) {
        p = workDir().filePath(QString::fromLatin1(kindName(k)) + QStringLiteral(".txt"));
        QFile f(p);
        const qint64 size = k == Small ? SmallBytes : k == Medium ? MediumBytes : LargeBytes;
        const QByteArray bytes = makeText(size, k == LargeCrlf ? "\r\n" : "\n");
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(p));
    }
    return p;
}

// Best of five runs of /bin/cp on the same file, in milliseconds.
double cpMs(Kind k)
{
    static double cached[4] = {-1, -1, -1, -1};
    if (cached[k] < 0) {
        const QString from = pathOf(k);
        const QString to = workDir().filePath(QStringLiteral("copy.txt"));
        double best = 1e9;
        for (int i = 0; i < 5; ++i) {
            QFile::remove(to);
            QElapsedTimer t;
            t.start();
            if (QProcess::execute(QStringLiteral("/bin/cp"), {from, to}) != 0)
                qFatal("cp failed");
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
        QFile::remove(to);
        cached[k] = best;
    }
    return cached[k];
}

// The longest stretch the GUI thread spent without running its timers.
class StallProbe {
public:
    StallProbe()
    {
        timer.setTimerType(Qt::PreciseTimer);
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] { lap(); });
        clock.start();
        timer.start();
    }
    double finish()
    {
        lap();
        timer.stop();
        return longest / 1e6;
    }

private:
    void lap()
    {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    }
    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
};

MainWindow *theMain = nullptr;

void closeDocument(int slot)
{
    if (DocumentWindow *w = theMain->documents()->window(slot)) {
        w->setModified(false);
        w->close();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Opens path as the Open command does; the time runs until the window has painted.
int openTimed(const QString &path, double *ms, double *stallMs)
{
    StallProbe probe;
    QElapsedTimer t;
    t.start();
    if (!theMain->documents()->openFile(path))
        return 0;
    DocumentWindow *w = theMain->documents()->activeDocument();
    QCoreApplication::processEvents();
    w->editor()->viewport()->repaint();
    *ms = t.nsecsElapsed() / 1e6;
    *stallMs = probe.finish();
    return w->slot();
}

// ms is the best run, first_ms the first: later runs may reuse memory that
// earlier ones freed.
void setCounters(benchmark::State &state, Kind k, const std::vector<double> &runs)
{
    const double best = *std::min_element(runs.begin(), runs.end());
    state.counters["ms"] = best;
    state.counters["first_ms"] = runs.front();
    if (k == LargeLf || k == LargeCrlf) {
        state.counters["cp_ms"] = cpMs(k);
        state.counters["x_cp"] = best / cpMs(k);
        state.counters["goal_x_cp"] = CpFactorGoal;
    }
}

void BM_Cp(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    for (auto _ : state)
        state.SetIterationTime(cpMs(k) / 1000.0);
    state.counters["cp_ms"] = cpMs(k);
    state.SetLabel(kindName(k));
}

void BM_Open(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    std::vector<double> runs;
    double stall = 0;
    for (auto _ : state) {
        double ms = 0;
        double stallMs = 0;
        const int slot = openTimed(path, &ms, &stallMs);
        if (!slot) {
            state.SkipWithError("the file did not open");
            return;
        }
        state.SetIterationTime(ms / 1000.0);
        runs.push_back(ms);
        stall = std::max(stall, stallMs);
        state.PauseTiming();
        closeDocument(slot);
        state.ResumeTiming();
    }
    setCounters(state, k, runs);
    state.counters["longest_stall_ms"] = stall;
    state.SetLabel(kindName(k));
}

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

void BM_Save(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    const QByteArray before = digestOf(path);
    double ms = 0;
    double stall = 0;
    const int slot = openTimed(path, &ms, &stall);
    if (!slot) {
        state.SkipWithError("the file did not open");
        return;
    }
    std::vector<double> runs;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        if (!theMain->documents()->window(slot)->saveTo(path)) {
            state.SkipWithError("the save failed");
            break;
        }
        const double saveMs = t.nsecsElapsed() / 1e6;
        state.SetIterationTime(saveMs / 1000.0);
        runs.push_back(saveMs);
    }
    // Saving an unchanged document writes the file's own bytes back.
    if (digestOf(path) != before)
        state.SkipWithError("the saved file differs from the one opened");
    if (!runs.empty())
        setCounters(state, k, runs);
    state.SetLabel(kindName(k));
    closeDocument(slot);
}

} // namespace

BENCHMARK(BM_Cp)->ArgName("file")->Arg(LargeLf)->Arg(LargeCrlf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->ArgName("file")->Arg(Medium)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Open)->ArgName("file")->Arg(Small)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->ArgName("file")->Arg(LargeLf)->Arg(LargeCrlf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->ArgName("file")->Arg(LargeLf)->Arg(LargeCrlf)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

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
    std::printf("Goal: open and save within %.0fx of cp of the same file; longest_stall_ms is the longest the "
                "window went without painting while a file opened.\n",
                CpFactorGoal);
    theMain = nullptr;
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
    return 0;
}
