#pragma once

#include <QString>

class QDateTime;

// File dialogs, file existence and names, and saving with a backup.
namespace FileOpen {

// The Open command: dialog, already-open check, new window, recent list.
void OpenFileCommand();
// Asks for a name to save under; empty means: do not save.
QString AskSaveFileName(const QString &suggestion);
bool FileExists(const QString &path);
// The part after the last '/'.
QString FileNameOf(const QString &path);
// The folder part of a path, ending with '/'.
QString FolderOf(const QString &path);
// Makes the folder of path the current directory; false when it cannot.
bool setCurrentDirToFolderOf(const QString &path);

// The ".bak" name of path for a backup mode (2 or 3); empty for other modes.
QString BackupNameOf(const QString &path, int backupMode, const QString &backupDir);
// Keeps the old file as its ".bak" and writes the document of slot to path.
// On success the window takes path as caption and is no longer modified.
// A failed write is reported and leaves the file on disk as it was.
bool BackupFile(const QString &path, int slot);

// The Open dialog of Insert File; empty when cancelled.
QString AskInsertFileName();
// Date and time as Insert Date/Time writes them: the locale's short date and long time.
QString dateTimeText(const QDateTime &when);

// The common dialog's fixed settings.
QString fileFilter();

} // namespace FileOpen
