#pragma once

#include "core/TextFile.h"
#include "settings/Settings.h"

#include <QString>

// Where the previous content of a file goes when it is saved over.
struct BackupPolicy {
    BackupMode mode = BackupMode::None;
    // Empty: beside the file.
    QString folder;
};

struct SaveResult {
    bool ok = false;
    // The system's reason when the save failed.
    QString error;
};

// Saving a document's text with its backup.
namespace FileSaver {

// The ".bak" name of path under policy; empty when the policy keeps no backup.
QString backupNameOf(const QString &path, const BackupPolicy &policy);

// Keeps the old file as its ".bak" (as the policy says) and writes text to
// path in format. A link is saved through: the file it points to is replaced.
// At every moment path holds the old or the new content, whole. A backup that
// cannot be written (a full disk) stops the save before the file is touched; a
// missing backup folder, or one that takes no new file, means no backup. A
// failed write leaves the file and its older backup as they were.
SaveResult save(const QString &path, const QString &text, const TextFormat &format, const BackupPolicy &policy);
// The same for a text handed out in parts (a document's, read as it is written).
SaveResult save(const QString &path, TextSource &text, const TextFormat &format, const BackupPolicy &policy);

} // namespace FileSaver
