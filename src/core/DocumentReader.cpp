#include "DocumentReader.h"

#include "core/DocumentText.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <new>

namespace DocumentReader {

namespace {

constexpr qint64 PartSize = 1024 * 1024;
// Thousandths of the work. Line layouts are not made here: the editor
// makes them for the lines it shows, and only those.
constexpr int TextShare = 1000;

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
    DocumentText door(doc, DocumentText::Use::Building);
    DocumentText::Inserter inserter(door, QTextCursor(doc), DocumentText::Origin::File);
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
        inserter.add(text, n == 0);
        if (n == 0)
            return true;
        done += n;
        report(progress, int(qMin<qint64>(total, done) * TextShare / total));
    }
}

Loaded finished(std::unique_ptr<QTextDocument> doc, const TextFormat &format, std::atomic<int> *progress)
{
    doc->setUndoRedoEnabled(true);
    doc->setModified(false);
    report(progress, 1000);
    Loaded r;
    r.outcome = Loaded::Done;
    r.document = std::move(doc);
    r.format = format;
    return r;
}

} // namespace

// Sound on any thread: QTextDocument, QTextCursor, QTextBlock and QTextLayout
// are reentrant, and this document is used by no other thread until it is
// handed over. Its plain-text layout, a widgets class, is set by the caller.
Loaded read(const QString &path, const QFont &font, std::atomic<int> *progress, const std::atomic<bool> *cancel)
{
    QString openError;
    const std::unique_ptr<QFile> opened = TextFile::openForReading(path, &openError);
    if (!opened)
        return failed(openError);
    QFile &file = *opened;
    try {
        // UTF-8 first; bytes that are not UTF-8 mean the whole file is Latin-1.
        for (const bool latin1 : {false, true}) {
            if (!file.seek(0))
                return failed(file.errorString());
            auto doc = std::make_unique<QTextDocument>();
            doc->setUndoRedoEnabled(false);
            prepareDocument(doc.get(), font);
            TextFile::Decoder decoder(latin1);
            QString error;
            if (!fill(file, doc.get(), decoder, progress, cancel, &error)) {
                if (!error.isEmpty())
                    return failed(error);
                if (stopped(cancel))
                    return cancelled();
                continue;
            }
            return finished(std::move(doc), decoder.format(), progress);
        }
    } catch (const std::bad_alloc &) {
        return failed(QCoreApplication::translate("DocumentReader", "The file is too large to open."));
    }
    return failed(QCoreApplication::translate("DocumentReader", "The file cannot be read."));
}

Loaded fromText(const QString &text, const QFont &font, std::atomic<int> *progress, const std::atomic<bool> *cancel)
{
    try {
        auto doc = std::make_unique<QTextDocument>();
        doc->setUndoRedoEnabled(false);
        prepareDocument(doc.get(), font);
        DocumentText door(doc.get(), DocumentText::Use::Building);
        // Lines, CR LF pairs and surrogate pairs cut between parts join again.
        DocumentText::Inserter inserter(door, QTextCursor(doc.get()), DocumentText::Origin::Foreign);
        const qsizetype total = qMax<qsizetype>(1, text.size());
        for (qsizetype done = 0; done < text.size(); done += PartSize) {
            if (stopped(cancel))
                return cancelled();
            inserter.add(QStringView(text).sliced(done, qMin<qsizetype>(PartSize, text.size() - done)),
                         done + PartSize >= text.size());
            report(progress, int(qMin(total, done + PartSize) * TextShare / total));
        }
        return finished(std::move(doc), TextFormat(), progress);
    } catch (const std::bad_alloc &) {
        return failed(QCoreApplication::translate("DocumentReader", "The text is too large."));
    }
}

void prepareDocument(QTextDocument *doc, const QFont &font)
{
    // Set while the document is empty, so that nothing has to be laid out again.
    doc->setDefaultFont(font);
    QTextOption option = doc->defaultTextOption();
    option.setWrapMode(WrapMode);
    doc->setDefaultTextOption(option);
}

} // namespace DocumentReader
