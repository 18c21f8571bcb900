#pragma once

#include <QString>

// A text document takes U+2029 (paragraph separator), U+FDD0 and U+FDD1
// (frame markers) for its own structure: each becomes a block separator and
// would be saved as a line break. While the text is in a document they are
// held as lone low surrogates, which no file or clipboard text can hold (UTF-8
// and Latin-1 never decode to one), one character for one, so positions stay
// the same. Text goes through toDocument() on its way in and fromDocument() on
// its way out.
namespace DocumentText {

// The text as a document is to hold it.
QString toDocument(QString text);
// A document's raw text as the file holds it: block separators become '\n'
// and the stand-ins their characters again. Callable on any thread.
QString fromDocument(QString raw);
// One character read from a document, with what precedes it; as fromDocument() would give it.
QChar fromDocument(QChar ch, QChar before);

} // namespace DocumentText
