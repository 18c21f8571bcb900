// Opening and saving a 50 MB text file, each beside cp of the same file timed
// in the same run (goal: within 20x of cp), the save also beside the floor of
// any save of that text timed in the same rounds (the text in one string,
// encoded and written through QSaveFile: goal within 2x), the backup step of a
// save, and the longest time the GUI thread went without turning its event
// loop while a file opened.
//
// Peer and Jotwell are timed interleaved, round by round in alternating order
// (JOTWELL_BENCH_ROUNDS rounds, 5 by default), after one warm-up round of each
// that is not counted. The page cache is not dropped (that needs root): both
// read a file that is already cached, so the comparison stays fair.
// Nothing here fails on time; each goal prints one GOAL line (see Goal.h).
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "core/FileSaver.h"
#include "documents/TextEditor.h"
#include "Goal.h"
#include "SilentPrompter.h"
#include "StallProbe.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QMdiArea>
#include <QProcess>
#include <QSaveFile>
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

// One run of /bin/cp of the file at path to a fresh name, in milliseconds;
// -1 when cp failed.
double cpOnce(const QString &from)
{
    const QString to = workDir().filePath(QStringLiteral("copy.txt"));
    QFile::remove(to);
    QElapsedTimer t;
    t.start();
    const int rc = QProcess::execute(QStringLiteral("/bin/cp"), {from, to});
    const double ms = t.nsecsElapsed() / 1e6;
    QFile::remove(to);
    return rc == 0 ? ms : -1;
}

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

constexpr double SaveFloorGoal = 2.0;

// The floor of a save: text already in one string, encoded and written
// through QSaveFile as a save writes; -1 when it failed.
double floorSaveOnce(const QString &text, const QString &to)
{
    QElapsedTimer t;
    t.start();
    QSaveFile f(to);
    const QByteArray bytes = text.toUtf8();
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
        return -1;
    return t.nsecsElapsed() / 1e6;
}

void setCounters(benchmark::State &state, const Goal::Stats &mine, const Goal::Stats &cp)
{
    state.counters["ms"] = mine.median;
    state.counters["cp_ms"] = cp.median;
    state.counters["x_cp"] = cp.median > 0 ? mine.median / cp.median : 0;
    state.counters["goal_x_cp"] = CpFactorGoal;
}

// Smaller files, for information: best and first of the runs (later runs may
// reuse memory that earlier ones freed).
void BM_OpenSmall(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    std::vector<double> runs;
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
        state.PauseTiming();
        closeDocument(slot);
        state.ResumeTiming();
    }
    state.counters["ms"] = *std::min_element(runs.begin(), runs.end());
    state.counters["first_ms"] = runs.front();
    state.SetLabel(kindName(k));
}

// Round k: cp then open, or open then cp, alternating.
void BM_Open(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    const std::string name = std::string("open_") + kindName(k);
    std::vector<double> mine;
    std::vector<double> cp;
    double stall = 0;
    bool failed = false;
    auto openOnce = [&](bool counted) {
        double ms = 0;
        double stallMs = 0;
        const int slot = openTimed(path, &ms, &stallMs);
        if (!slot) {
            failed = true;
            return;
        }
        closeDocument(slot);
        if (counted) {
            mine.push_back(ms);
            stall = std::max(stall, stallMs);
        }
    };
    auto cpOnceCounted = [&](bool counted) {
        const double ms = cpOnce(path);
        if (ms < 0)
            failed = true;
        else if (counted)
            cp.push_back(ms);
    };
    for (auto _ : state) {
        Goal::interleave(cpOnceCounted, [&](bool counted, bool) { openOnce(counted); }, failed);
        if (failed)
            break;
        state.SetIterationTime(Goal::statsOf(mine).median / 1000.0);
    }
    state.SetLabel(kindName(k));
    if (failed) {
        state.SkipWithError("the file did not open, or cp failed");
        Goal::failed(name, "the file did not open, or cp failed", "goal <= 20x cp");
        return;
    }
    const Goal::Stats m = Goal::statsOf(mine);
    const Goal::Stats c = Goal::statsOf(cp);
    setCounters(state, m, c);
    state.counters["longest_stall_ms"] = stall;
    Goal::vsPeer(name, m, "cp", c, CpFactorGoal);
    Goal::info(name + "_longest_gui_stall", Goal::fmt(stall) + " ms (the longest the window went without turning "
                                                                "its event loop while the file opened)");
}

QByteArray digestOf(const QString &path)
{
    QFile f(path);
    QCryptographicHash hash(QCryptographicHash::Sha1);
    return f.open(QIODevice::ReadOnly) && hash.addData(&f) ? hash.result() : QByteArray();
}

// The document's own Save (DocumentWindow::saveTo, no backup), round by round
// beside cp of the same file.
void BM_Save(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    const std::string name = std::string("save_") + kindName(k);
    const QByteArray before = digestOf(path);
    double openMs = 0;
    double stall = 0;
    const int slot = openTimed(path, &openMs, &stall);
    if (!slot) {
        state.SkipWithError("the file did not open");
        Goal::failed(name, "the file did not open", "goal <= 20x cp");
        return;
    }
    DocumentWindow *doc = theMain->documents()->window(slot);
    std::vector<double> mine;
    std::vector<double> cp;
    std::vector<double> floor;
    QString text;
    {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly))
            text = QString::fromUtf8(f.readAll());
    }
    const QString floorPath = workDir().filePath(QStringLiteral("floor.txt"));
    bool failed = false;
    auto saveOnce = [&](bool counted) {
        QElapsedTimer t;
        t.start();
        if (!doc->saveTo(path))
            failed = true;
        else if (counted)
            mine.push_back(t.nsecsElapsed() / 1e6);
    };
    // cp and the floor save take the peer's place together.
    auto cpOnceCounted = [&](bool counted) {
        const double ms = cpOnce(path);
        const double floorMs = floorSaveOnce(text, floorPath);
        if (ms < 0 || floorMs < 0) {
            failed = true;
        } else if (counted) {
            cp.push_back(ms);
            floor.push_back(floorMs);
        }
    };
    for (auto _ : state) {
        Goal::interleave(cpOnceCounted, [&](bool counted, bool) { saveOnce(counted); }, failed);
        if (failed)
            break;
        state.SetIterationTime(Goal::statsOf(mine).median / 1000.0);
    }
    state.SetLabel(kindName(k));
    closeDocument(slot);
    if (failed) {
        state.SkipWithError("the save or cp failed");
        Goal::failed(name, "the save or cp failed", "goal <= 20x cp");
        return;
    }
    // Saving an unchanged document writes the file's own bytes back.
    const bool exact = digestOf(path) == before;
    if (!exact)
        state.SkipWithError("the saved file differs from the one opened");
    const Goal::Stats m = Goal::statsOf(mine);
    const Goal::Stats c = Goal::statsOf(cp);
    setCounters(state, m, c);
    Goal::vsPeer(name, m, "cp", c, CpFactorGoal);
    QFile::remove(floorPath);
    Goal::vsPeer(name + "_vs_floor", m, "encode + QSaveFile of the same text", Goal::statsOf(floor), SaveFloorGoal);
    Goal::info(name + "_bytes", std::string("bytes exact: ") + (exact ? "yes" : "no"));
}

// The backup step of a save: the document's Save (saveTo, which hands the
// settings' backup policy to FileSaver::save) with a policy that keeps a
// ".bak" against the same save without one, on the same file, beside cp of
// it. The ".bak" of the round before stays, as when a user saves again and again.
void BM_SaveBackup(benchmark::State &state)
{
    const Kind k = Kind(state.range(0));
    const QString path = pathOf(k);
    const std::string name = std::string("save_") + kindName(k) + "_with_bak";
    const QByteArray before = digestOf(path);
    double openMs = 0;
    double stall = 0;
    const int slot = openTimed(path, &openMs, &stall);
    if (!slot) {
        state.SkipWithError("the file did not open");
        Goal::failed(name, "the file did not open", "goal <= 20x cp");
        return;
    }
    DocumentWindow *doc = theMain->documents()->window(slot);
    BackupPolicy withBak;
    withBak.mode = BackupMode::AppendExtension;
    const QString bak = FileSaver::backupNameOf(path, withBak);

    std::vector<double> plain;
    std::vector<double> backed;
    std::vector<double> cp;
    bool failed = false;
    auto saveOnce = [&](BackupMode mode, std::vector<double> *into) {
        settings().update([mode](Settings &s) { s.backupMode = mode; });
        QElapsedTimer t;
        t.start();
        if (!doc->saveTo(path))
            failed = true;
        else if (into)
            into->push_back(t.nsecsElapsed() / 1e6);
    };
    auto cpOnceCounted = [&](bool counted) {
        const double ms = cpOnce(path);
        if (ms < 0)
            failed = true;
        else if (counted)
            cp.push_back(ms);
    };
    for (auto _ : state) {
        // The two saves change order with the peer's place.
        Goal::interleave(cpOnceCounted, [&](bool counted, bool peerFirst) {
            if (peerFirst) {
                saveOnce(BackupMode::None, counted ? &plain : nullptr);
                saveOnce(BackupMode::AppendExtension, counted ? &backed : nullptr);
            } else {
                saveOnce(BackupMode::AppendExtension, counted ? &backed : nullptr);
                saveOnce(BackupMode::None, counted ? &plain : nullptr);
            }
        }, failed);
        if (failed)
            break;
        state.SetIterationTime(Goal::statsOf(backed).median / 1000.0);
    }
    settings().update([](Settings &s) { s.backupMode = BackupMode::None; });
    state.SetLabel(kindName(k));
    closeDocument(slot);
    const bool exact = digestOf(path) == before && digestOf(bak) == before;
    QFile::remove(bak);
    if (failed) {
        state.SkipWithError("a save or cp failed");
        Goal::failed(name, "a save or cp failed", "goal <= 20x cp");
        return;
    }
    const Goal::Stats b = Goal::statsOf(backed);
    const Goal::Stats p = Goal::statsOf(plain);
    const Goal::Stats c = Goal::statsOf(cp);
    setCounters(state, b, c);
    state.counters["without_bak_ms"] = p.median;
    Goal::vsPeer(name, b, "cp", c, CpFactorGoal);
    // Below the noise when the backup is a second name for the old file.
    Goal::info(name + "_backup_step",
               Goal::fmt(b.median - p.median) + " ms (median with .bak " + Goal::fmt(b.median)
                   + " ms minus without " + Goal::fmt(p.median) + " ms " + Goal::spread(p, "ms") + ") | cp: "
                   + Goal::fmt(c.median) + " ms | ratio " + Goal::fmt((b.median - p.median) / c.median) + "x");
    Goal::info(name + "_bytes", std::string("bytes exact (file and .bak): ") + (exact ? "yes" : "no"));
}

} // namespace

BENCHMARK(BM_OpenSmall)->ArgName("file")->Arg(Medium)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSmall)->ArgName("file")->Arg(Small)->UseManualTime()->Iterations(50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Open)->ArgName("file")->Arg(LargeLf)->Arg(LargeCrlf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Save)->ArgName("file")->Arg(LargeLf)->Arg(LargeCrlf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveBackup)->ArgName("file")->Arg(LargeLf)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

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
    theMain = nullptr;
    for (DocumentWindow *w : main->documents()->documents())
        w->setModified(false);
    main->close();
    return 0;
}
