#pragma once

#include "core/TextFile.h"

#include <QList>
#include <QString>
#include <optional>

// A copy of a document's unsaved text in the state folder, so that a copy of
// the program that is killed or crashes loses nothing: the next start offers
// it back. Only one copy runs at once, so every journal found at start-up was
// left by one that died.
//
// A journal is a log, written by appending: a header (caption and format),
// then records. The text is first appended in parts (changes to the part
// already written come between them); a "done" record says it is whole;
// after it each change of the document is one record (replace
// [from, from + removed) with a text, positions in UTF-16 units of the file
// text), and caption or format records when those change. Texts are UTF-16
// little-endian, so every character comes back exactly. A record cut short by
// a kill is left out; a journal without its "done" is no journal.
struct JournalEntry {
    QString file;                     // the journal in the state folder
    QString caption;                  // a full path, or "Untitled:N"
    std::optional<TextFormat> format; // how its file was stored, when it came from one
    QString text;                     // '\n' line breaks
};

namespace Journal {

// The journal file of a document: new for each document of a run, never one
// a copy that died left behind.
QString newFileName();
// Whether file is a journal's name (in the state folder or not).
bool isJournalName(const QString &file);

// The journal's bytes, and back; false when the bytes are not a whole journal.
QByteArray encode(const JournalEntry &entry);
bool decode(const QByteArray &bytes, JournalEntry *entry);

// The parts of a journal, for appending.
QByteArray header(const QString &caption, const std::optional<TextFormat> &format);
QByteArray appendRecord(QStringView text);
QByteArray doneRecord();
QByteArray replaceRecord(qsizetype from, qsizetype removed, QStringView text);
QByteArray captionRecord(const QString &caption);
QByteArray formatRecord(const std::optional<TextFormat> &format);

// Replaces entry.file atomically with the entry, on disk when this returns;
// only its owner may read it.
bool write(const JournalEntry &entry, QString *error = nullptr);
// The journals in the state folder, oldest first.
QStringList list();
// False when the file cannot be read or is not a whole journal.
bool read(const QString &file, JournalEntry *entry);
void remove(const QString &file);

} // namespace Journal
