#pragma once

#include "core/TextFile.h"

#include <QList>
#include <QString>
#include <optional>

// A copy of a document's unsaved text in the state folder, so that a copy of
// the program that is killed or crashes loses nothing: the next start offers
// it back. Only one copy runs at once, so every journal found at start-up was
// left by one that died.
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

// Replaces entry.file atomically with the entry, on disk when this returns.
bool write(const JournalEntry &entry, QString *error = nullptr);
// The journals in the state folder, oldest first.
QStringList list();
// False when the file cannot be read or is not a whole journal.
bool read(const QString &file, JournalEntry *entry);
void remove(const QString &file);

} // namespace Journal
