#pragma once

#include "core/TextFile.h"

#include <QFont>
#include <QString>
#include <QTextOption>
#include <atomic>
#include <memory>

class QTextDocument;

// Reads a text file into a document ready for an editor, on any thread: a
// large file takes seconds to become a document, so the caller may run this
// on a worker while its own thread keeps painting.
namespace DocumentReader {

// Lines wrap at the editor's width, between words where they can.
inline constexpr QTextOption::WrapMode WrapMode = QTextOption::WrapAtWordBoundaryOrAnywhere;

struct Loaded {
    enum Outcome { Done, Failed, Cancelled };
    Outcome outcome = Failed;
    // Owned by the thread that asked for it, ready for an editor to adopt.
    std::unique_ptr<QTextDocument> document;
    // Instead of a document, for a small file: the text, for setPlainText.
    QString text;
    TextFormat format;
    // Why the file could not be read (Failed).
    QString error;
};

// The whole load on the calling thread. progress receives how far it got in
// thousandths; cancel is looked at between parts of the work.
Loaded read(const QString &path, const QFont &font, std::atomic<int> *progress = nullptr,
            const std::atomic<bool> *cancel = nullptr);

// A document holding copied text (CR LF and CR break lines too), built as
// read() builds one; format is left as it is.
Loaded fromText(const QString &text, const QFont &font, std::atomic<int> *progress = nullptr,
                const std::atomic<bool> *cancel = nullptr);

// Gives a document the font and wrapping an editor gives its own. Callable on
// any thread, for a document that thread owns.
void prepareDocument(QTextDocument *doc, const QFont &font);

} // namespace DocumentReader
