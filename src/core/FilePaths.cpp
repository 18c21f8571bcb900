/*
 * Answers questions about paths and builds the names shown for documents, without keeping any
 * state. The path functions split at the last slash and look at the text alone, while fileExists
 * and setCurrentDirToFolderOf go to the file system.
 */
#include "FilePaths.h"

#include <QCoreApplication>
#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace FilePaths {

bool fileExists(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    // Without waiting: opening a pipe for reading would wait for a writer.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // Any failure counts as no file, a missing read permission included.
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

QString fileNameOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    // "/a/b.txt" gives "/a/" and a bare "b.txt" gives nothing, in which case
    // setCurrentDirToFolderOf leaves the current directory alone.
    return i < 0 ? QString() : path.left(i + 1);
}

bool setCurrentDirToFolderOf(const QString &path)
{
    const QString folder = folderOf(path);
    return !folder.isEmpty() && QDir::setCurrent(folder);
}

QString untitledCaption(int slot) { return QCoreApplication::translate("FilePaths", "Untitled:%1").arg(slot); }

QString dateTimeText(const QDateTime &when)
{
    const QLocale locale;
    // The long time format without the time zone name.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(when.time(), timeFormat);
}

} // namespace FilePaths
