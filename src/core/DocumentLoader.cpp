#include "DocumentLoader.h"

#include "documents/RichTextBox.h"
#include "platform/AppInfo.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QThread>
#include <QTimer>
#include <new>

namespace DocumentLoader {

namespace {

constexpr qint64 PartSize = 1024 * 1024;
// Thousandths of the work: reading and building the text, then the line layouts.
constexpr int TextShare = 700;
constexpr int LayoutShare = 1000 - TextShare;
// Smaller files take a tenth of a second at most, which the GUI thread would
// wait quietly for anyway: they are read on it and given to the editor as
// text, which costs less than a worker and handing over a finished document.
constexpr qint64 WorkerFromBytes = 2 * 1024 * 1024;
// The GUI thread simply waits this long: a file of a few megabytes is done by then.
constexpr int QuietWaitMs = 100;
// Then it keeps painting; a load still running after this shows the dialog.
constexpr int DialogDelayMs = 500;
constexpr int PollMs = 15;

bool stopped(const std::atomic<bool> *cancel) { return cancel && cancel->load(std::memory_order_relaxed); }

void report(std::atomic<int> *progress, int value)
{
    if (progress)
        progress->store(value, std::memory_order_relaxed);
}

Loaded failed(const QString &error)
{
    Loaded r;
    r.error = error;
    return r;
}

Loaded cancelled()
{
    Loaded r;
    r.outcome = Loaded::Cancelled;
    return r;
}

// The text of the file, part by part, into doc. False when cancelled, when the
// file turns out not to be UTF-8 (decoder.failed()) or on a read error (error set).
bool fill(QFile &file, QTextDocument *doc, TextFile::Decoder &decoder, std::atomic<int> *progress,
          const std::atomic<bool> *cancel, QString *error)
{
    const qint64 total = qMax<qint64>(1, file.size());
    QTextCursor cursor(doc);
    QByteArray buffer(PartSize, Qt::Uninitialized);
    qint64 done = 0;
    for (;;) {
        if (stopped(cancel))
            return false;
        const qint64 n = file.read(buffer.data(), PartSize);
        if (n < 0) {
            *error = file.errorString();
            return false;
        }
        const QString text = decoder.decode(QByteArrayView(buffer.constData(), n), n == 0);
        if (decoder.failed())
            return false;
        if (!text.isEmpty())
            cursor.insertText(text);
        if (n == 0)
            return true;
        done += n;
        report(progress, int(qMin<qint64>(total, done) * TextShare / total));
    }
}

} // namespace

// Sound on any thread: QTextDocument, QTextCursor, QTextBlock and QTextLayout
// are reentrant, and this document is used by no other thread until it is
// handed over. Its plain-text layout, a widgets class, is made by the editor.
Loaded read(const QString &path, const QFont &font, std::atomic<int> *progress, const std::atomic<bool> *cancel)
{
    if (QFileInfo(path).isDir())
        return failed(QStringLiteral("It is a folder, not a file."));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(file.errorString());
    try {
        // UTF-8 first; bytes that are not UTF-8 mean the whole file is Latin-1.
        for (const bool latin1 : {false, true}) {
            if (!file.seek(0))
                return failed(file.errorString());
            auto doc = std::make_unique<QTextDocument>();
            doc->setUndoRedoEnabled(false);
            RichTextBox::prepareDocument(doc.get(), font);
            TextFile::Decoder decoder(latin1);
            QString error;
            if (!fill(file, doc.get(), decoder, progress, cancel, &error)) {
                if (!error.isEmpty())
                    return failed(error);
                if (stopped(cancel))
                    return cancelled();
                continue;
            }
            // An editor makes a layout object for every line when it first shows
            // a document; making them here takes that time off the GUI thread.
            const int blocks = doc->blockCount();
            int i = 0;
            for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next(), ++i) {
                b.layout();
                if ((i & 0x1FFF) == 0) {
                    if (stopped(cancel))
                        return cancelled();
                    report(progress, TextShare + int(qint64(i) * LayoutShare / blocks));
                }
            }
            doc->setUndoRedoEnabled(true);
            doc->setModified(false);
            report(progress, 1000);
            Loaded r;
            r.outcome = Loaded::Done;
            r.document = std::move(doc);
            r.format = decoder.format();
            return r;
        }
    } catch (const std::bad_alloc &) {
        return failed(QStringLiteral("The file is too large to open."));
    }
    return failed(QStringLiteral("The file cannot be read."));
}

namespace {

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
        job->result = read(path, font, &job->progress, &job->cancel);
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
