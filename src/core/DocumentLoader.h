#pragma once

#include "core/TextFile.h"

#include <QFont>
#include <QString>
#include <atomic>
#include <memory>

class QTextDocument;
class QWidget;

// Reads a text file into a document ready for an editor. A large file takes
// seconds to become a document, so the work runs on a worker thread while the
// GUI thread keeps painting; a slow load shows its progress and can be cancelled.
namespace DocumentLoader {

struct Loaded {
    enum Outcome { Done, Failed, Cancelled };
    Outcome outcome = Failed;
    // Owned by the thread that asked for it, ready for RichTextBox::adoptDocument.
    std::unique_ptr<QTextDocument> document;
    // Instead of a document, for a small file: the text, for setPlainText.
    QString text;
    TextFormat format;
    // Why the file could not be read (Failed).
    QString error;
};

// The whole load on the calling thread, any thread. progress receives how far
// it got in thousandths; cancel is looked at between parts of the work.
Loaded read(const QString &path, const QFont &font, std::atomic<int> *progress = nullptr,
            const std::atomic<bool> *cancel = nullptr);

// On the GUI thread. A small file is read on this thread and comes back as
// text. Otherwise read() runs on a worker thread: a quick load is simply
// waited for, a longer one keeps the GUI painting, and a slow one shows a
// modal progress dialog over dialogParent with a Cancel button.
Loaded load(const QString &path, const QFont &font, QWidget *dialogParent);

} // namespace DocumentLoader
