#include "FilePaths.h"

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
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

QString fileNameOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString folderOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? QString() : path.left(i + 1);
}

bool setCurrentDirToFolderOf(const QString &path)
{
    const QString folder = folderOf(path);
    return !folder.isEmpty() && QDir::setCurrent(folder);
}

QString untitledCaption(int slot) { return QStringLiteral("Untitled:") + QString::number(slot); }

bool isUntitled(const QString &caption)
{
    return caption.left(8) == QLatin1String("Untitled") && caption.right(4).toUpper() != QLatin1String(".TXT");
}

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
