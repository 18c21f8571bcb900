#pragma once

#include <QString>

class QDateTime;

// Names of documents and files as the program shows and compares them.
namespace FilePaths {

// True when path names a file that can be opened for reading.
bool fileExists(const QString &path);
// The part after the last '/'.
QString fileNameOf(const QString &path);
// The folder part of a path, ending with '/'; empty when there is none.
QString folderOf(const QString &path);
// Makes the folder of path the current directory; false when it cannot.
bool setCurrentDirToFolderOf(const QString &path);

// "Untitled:" + slot: the caption of a document without a file.
QString untitledCaption(int slot);

// Date and time as Insert Date/Time writes them: the locale's short date and long time.
QString dateTimeText(const QDateTime &when);

} // namespace FilePaths
