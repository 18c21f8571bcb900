#include "DocumentLoader.h"

#include "core/DocumentText.h"
#include "documents/TextEditor.h"
#include "platform/AppInfo.h"

#include "platform/Prompt.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QPlainTextDocumentLayout>
#include <QPointer>
#include <QProgressDialog>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <functional>
#include <memory>

namespace DocumentLoader {

namespace {

// Smaller files take a tenth of a second at most, which the GUI thread would
// wait quietly for anyway: they are read on it and given to the editor as
// text, which costs less than a worker and handing over a finished document.
constexpr qint64 WorkerFromBytes = 2 * 1024 * 1024;
// The GUI thread simply waits this long: a file of a few megabytes is done by
// then. It is half of what a window may stand still for, so that handing over
// a large document afterwards does not add up to more.
constexpr int QuietWaitMs = 50;
// Then it keeps painting; a load still running after this shows the dialog.
constexpr int DialogDelayMs = 500;
constexpr int PollMs = 15;
// Inserted on the GUI thread in parts this large (some 15 ms each), with the
// events turned whenever this much time went by: the document's own buffer
// grows by copying itself now and then, which a part must leave room for.
constexpr qsizetype InsertPart = 64 * 1024;
constexpr int TurnMs = 25;

struct Job {
    std::atomic<int> progress{0};
    std::atomic<bool> cancel{false};
    Loaded result;
};

// Waits for the worker while the GUI thread keeps painting. Until the dialog
// shows, user input waits for later, as it would for a busy window; once it
// shows, the modal dialog keeps input away from everything else.
void waitPainting(QThread &worker, Job &job, const QString &label, QWidget *dialogParent)
{
    QElapsedTimer since;
    since.start();
    while (!worker.isFinished() && since.elapsed() < DialogDelayMs) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        worker.wait(QDeadlineTimer(PollMs));
    }
    if (worker.isFinished())
        return;

    QProgressDialog dialog(label, QCoreApplication::translate("DocumentLoader", "Cancel"), 0, 1000, dialogParent);
    dialog.setObjectName(QStringLiteral("openProgress"));
    dialog.setWindowTitle(AppInfo::title());
    Prompt::setModality(&dialog);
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

QString pastingLabel(const QString &text)
{
    return QCoreApplication::translate("DocumentLoader", "Pasting %L1 characters").arg(text.size());
}

// Runs work on a worker thread, waiting as described for load().
Loaded runWorker(std::function<Loaded(Job &)> work, const QString &label, QWidget *dialogParent)
{
    auto job = std::make_shared<Job>();
    QThread *gui = QThread::currentThread();
    std::unique_ptr<QThread> worker(QThread::create([job, work, gui] {
        job->result = work(*job);
        if (QTextDocument *doc = job->result.document.get()) {
            // The editor's layout goes over every line once when it is set:
            // here, rather than on the thread that paints. It measures
            // nothing until the editor gives it its paint device.
            doc->setDocumentLayout(new QPlainTextDocumentLayout(doc));
            // Handed over before the thread ends; nothing here touches it afterwards.
            doc->moveToThread(gui);
        }
    }));
    worker->start();
    if (!worker->wait(QDeadlineTimer(QuietWaitMs)))
        waitPainting(*worker, *job, label, dialogParent);
    worker->wait();
    return std::move(job->result);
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
    return runWorker([path, font](Job &job) { return DocumentReader::read(path, font, &job.progress, &job.cancel); },
                     QCoreApplication::translate("DocumentLoader", "Opening %1").arg(path), dialogParent);
}

Loaded build(const QString &text, const QFont &font, QWidget *dialogParent)
{
    return runWorker([text, font](Job &job) { return DocumentReader::fromText(text, font, &job.progress, &job.cancel); },
                     pastingLabel(text), dialogParent);
}

void insert(TextEditor *editor, const QString &text, QWidget *dialogParent)
{
    if (text.size() < LargeText) {
        editor->pasteText(text);
        return;
    }
    // The editor's document belongs to this thread: the text goes in part by
    // part, and the window paints between the parts. The parts are one step
    // to undo. Until the dialog shows, user input waits, as for a busy window.
    QPointer<TextEditor> target = editor;
    DocumentText &content = editor->content();
    const DocumentText::Range selected{editor->selStart(), editor->selStart() + editor->selLength()};
    DocumentText::Inserter inserter(content, content.cursor(selected.start, selected.end), DocumentText::Origin::Foreign);
    std::unique_ptr<QProgressDialog> dialog;
    QElapsedTimer since;
    since.start();
    QElapsedTimer sinceTurn;
    sinceTurn.start();
    qsizetype done = 0;
    while (done < text.size()) {
        const qsizetype part = qMin<qsizetype>(InsertPart, text.size() - done);
        {
            DocumentText::EditGroup group(content, done > 0);
            inserter.add(QStringView(text).sliced(done, part), done + part == text.size());
        }
        done += part;
        if (!dialog && since.elapsed() >= DialogDelayMs) {
            dialog = std::make_unique<QProgressDialog>(pastingLabel(text), QString(), 0, 1000, dialogParent);
            dialog->setObjectName(QStringLiteral("pasteProgress"));
            dialog->setWindowTitle(AppInfo::title());
            Prompt::setModality(dialog.get());
            dialog->setMinimumDuration(0);
            dialog->setCancelButton(nullptr);
            dialog->show();
        }
        if (sinceTurn.elapsed() < TurnMs)
            continue;
        if (dialog)
            dialog->setValue(int(qint64(done) * 1000 / text.size()));
        QCoreApplication::processEvents(dialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
        sinceTurn.restart();
        if (!target)
            return;
    }
    const int end = content.range(inserter.cursor()).end;
    editor->setSelection(end, 0);
}

} // namespace DocumentLoader
