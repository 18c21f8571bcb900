#include "DocumentLoader.h"

#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTextDocument>
#include <QThread>
#include <QTimer>

namespace DocumentLoader {

namespace {

// Smaller files take a tenth of a second at most, which the GUI thread would
// wait quietly for anyway: they are read on it and given to the editor as
// text, which costs less than a worker and handing over a finished document.
constexpr qint64 WorkerFromBytes = 2 * 1024 * 1024;
// The GUI thread simply waits this long: a file of a few megabytes is done by then.
constexpr int QuietWaitMs = 100;
// Then it keeps painting; a load still running after this shows the dialog.
constexpr int DialogDelayMs = 500;
constexpr int PollMs = 15;

struct Job {
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{false};
    Loaded result;
};

// Waits for the worker while the GUI thread keeps painting. Until the dialog
// shows, user input waits for later, as it would for a busy window; once it
// shows, the modal dialog keeps input away from everything else.
void waitPainting(QThread &worker, Job &job, const QString &path, QWidget *dialogParent)
{
    QElapsedTimer since;
    since.start();
    while (!worker.isFinished() && since.elapsed() < DialogDelayMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        worker.wait(QDeadlineTimer(PollMs));
    }
    if (worker.isFinished())
        return;

    QProgressDialog dialog(QStringLiteral("Opening ") + path, QStringLiteral("Cancel"), 0, 1000, dialogParent);
    dialog.setObjectName(QStringLiteral("openProgress"));
    dialog.setWindowTitle(AppInfo::title());
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoReset(false);
    dialog.setAutoClose(false);
    dialog.setMinimumDuration(0);
    QObject::connect(&dialog, &QProgressDialog::canceled, [&job] { job.cancel = true; });
    QTimer poll;
    poll.setInterval(50);
    QObject::connect(&poll, &QTimer::timeout, &dialog, [&] { dialog.setValue(job.progress); });
    QEventLoop loop;
    QObject::connect(&worker, &QThread::finished, &loop, &QEventLoop::quit);
    dialog.setValue(job.progress);
    dialog.show();
    poll.start();
    // Connected first: a worker that ends from here on quits the loop.
    if (!worker.isFinished())
        loop.exec();
}

} // namespace

Loaded load(const QString &path, const QFont &font, QWidget *dialogParent)
{
    if (QFileInfo(path).size() < WorkerFromBytes) {
        Loaded r;
        if (TextFile::read(path, &r.text, &r.format, &r.error))
            r.outcome = Loaded::Done;
        return r;
    }
    auto job = std::make_shared<Job>();
    QThread *gui = QThread::currentThread();
    std::unique_ptr<QThread> worker(QThread::create([job, path, font, gui] {
        job->result = DocumentReader::read(path, font, &job->progress, &job->cancel);
        // Handed over before the thread ends; nothing here touches it afterwards.
        if (job->result.document)
            job->result.document->moveToThread(gui);
    }));
    worker->start();
    if (!worker->wait(QDeadlineTimer(QuietWaitMs)))
        waitPainting(*worker, *job, path, dialogParent);
    worker->wait();
    return std::move(job->result);
}

} // namespace DocumentLoader
