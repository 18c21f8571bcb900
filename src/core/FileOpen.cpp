/*
 * Runs the dialogs for opening, saving and inserting text files, takes their paths apart, and
 * writes a document to disk with a backup of the older file. The dialogs go through askFile and
 * share one remembered start folder; a cancelled one ends the command or comes back as an empty
 * name. Saving has two halves: AskSaveFileName settles the name and asks about overwriting, while
 * BackupFile takes path and slot as given and does the moving, writing and restoring.
 */
#include "FileOpen.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "core/TextFile.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"
#include "settings/ClipboardModule.h"

#include <QDateTime>
#include <QDir>
#include <QLocale>
#include <QFile>
#include <QFileInfo>

namespace FileOpen {

namespace {

// The folder the file dialogs were last told to start in.
QString &lastInitialDir()
{
    // Lives as long as the program, so the folder set for one dialog is still there for the next.
    static QString dir;
    return dir;
}

// A symlink is saved through: the file it points to is replaced.
QString resolveLink(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    // Empty when the link points to nothing. symLinkTarget then still names the place, so the
    // write makes the file there and the link stays a link.
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

// The common dialog as every file question configures it.
std::optional<QString> askFile(Prompt::FileKind kind, const QString &title, int helpContext,
                               const QString &initialDir, const QString &fileName = QString())
{
    Prompt::FileRequest r;
    r.kind = kind;
    r.title = title;
    r.fileName = fileName;
    r.initialDir = initialDir;
    r.filter = fileFilter();
    r.defaultSuffix = QStringLiteral("txt");
    r.helpContext = helpContext;
    std::optional<QString> chosen = Prompt::current().file(r);
    // An empty name counts as a cancel, so callers have one case to test.
    if (chosen && chosen->isEmpty())
        chosen.reset();
    return chosen;
}

} // namespace

QString fileFilter() { return QStringLiteral("Text Files (*.txt)"); }

void OpenFileCommand()
{
    lastInitialDir() = AppSettings().DefaultSaveDir;
    const std::optional<QString> chosen =
        askFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), 70, lastInitialDir());
    if (!chosen)
        return;
    const QString name = *chosen;
    if (Notepad::IsFileOpen(name)) {
        Prompt::message(name + QStringLiteral(" is already open!"), Prompt::Icon::Warning);
        return;
    }
    // A failed open ends here, before the recent list or the main window is touched.
    if (!Notepad::OpenFileInNewWindow(name))
        return;
    RecentFiles::RememberRecentFile(name);
    Notepad::State &s = Notepad::state();
    // The first document brings the buttons back. The flag is cleared even when there is no main
    // form to show them on.
    if (s.NoDocumentOpen) {
        if (frmMain *m = MainForm())
            m->setDocumentButtonsVisible(true);
        s.NoDocumentOpen = false;
    }
}

QString AskSaveFileName(const QString &suggestion)
{
    // Unlike the other two dialogs, this one keeps the last start folder when the setting is
    // empty.
    const QString dir = AppSettings().DefaultSaveDir;
    if (!dir.isEmpty())
        lastInitialDir() = dir;
    const std::optional<QString> chosen =
        askFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), 72, lastInitialDir(), suggestion);
    if (!chosen)
        return QString();
    const QString name = *chosen;
    if (Notepad::IsFileOpen(name)) {
        Prompt::message(name + QStringLiteral(" is already open."), Prompt::Icon::Warning);
        return QString();
    }
    if (FileExists(name)) {
        const Prompt::Answer a = Prompt::message(name + QStringLiteral(" already exists.\rOverwrite file?"),
                                                 Prompt::Icon::Warning, Prompt::Buttons::YesNo);
        // Anything but a clear Yes means: do not save.
        if (a != Prompt::Answer::Yes)
            return QString();
    }
    return name;
}

QString AskInsertFileName()
{
    lastInitialDir() = AppSettings().DefaultSaveDir;
    return askFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), 71, lastInitialDir()).value_or(QString());
}

QString dateTimeText(const QDateTime &when)
{
    const QLocale locale;
    // The long time format without the time zone name.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // A format such as "HH:mm:ss t" becomes "HH:mm:ss "; the trim below takes off the space left
    // behind.
    timeFormat.remove(QLatin1Char('t'));
    timeFormat = timeFormat.trimmed();
    return locale.toString(when.date(), QLocale::ShortFormat) + QLatin1Char(' ') + locale.toString(when.time(), timeFormat);
}

bool FileExists(const QString &path)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QFile f(path);
    return f.open(QIODevice::ReadOnly);
}

QString FileNameOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    return i < 0 ? path : path.mid(i + 1);
}

QString FolderOf(const QString &path)
{
    const qsizetype i = path.lastIndexOf(QLatin1Char('/'));
    // The slash stays, so folder and name joined give the path again: "/a/b.txt" is "/a/" and
    // "b.txt".
    return i < 0 ? QString() : path.left(i + 1);
}

bool setCurrentDirToFolderOf(const QString &path)
{
    const QString folder = FolderOf(path);
    return !folder.isEmpty() && QDir::setCurrent(folder);
}

QString BackupNameOf(const QString &path, int backupMode, const QString &backupDir)
{
    if (backupMode == 2) {
        // The last four characters are taken as the extension: "/d/notes.txt" gives
        // "/d/notes.bak", or "/b/notes.bak" with backupDir "/b/". The folder is joined as it is,
        // so it must end with a slash.
        const QString name = path.left(qMax<qsizetype>(0, path.size() - 4)) + QStringLiteral(".bak");
        return backupDir.isEmpty() ? name : backupDir + FileNameOf(name);
    }
    if (backupMode == 3)
        return path + QStringLiteral(".bak");
    return QString();
}

bool BackupFile(const QString &path, int slot)
{
    frmNotePad *w = Notepad::window(slot);
    if (!w || !w->RichTextBox1)
        return false;
    QString error;
    bool ok = false;
    {
        // The inner block ends the life of busy before a failure message can come up.
        BusyCursor busy;
        const QString target = resolveLink(path);
        const SettingsRecord &settings = AppSettings();
        // Stays empty unless the old file really was moved; the steps after the write go by it.
        QString movedTo;
        QFileDevice::Permissions permissions;
        if ((settings.BackupMode == 2 || settings.BackupMode == 3) && FileExists(target)) {
            const QString backup = BackupNameOf(target, settings.BackupMode, settings.DefaultBackupDir);
            if (FileExists(backup))
                QFile::remove(backup);
            // Read before the rename, since afterwards target names no file. The write then makes
            // a new one, which is given these permissions again.
            permissions = QFile::permissions(target);
            if (QFile::rename(target, backup))
                movedTo = backup;
        }
        ok = TextFile::write(target, w->RichTextBox1->text(), w->fileFormat, &error);
        if (!movedTo.isEmpty()) {
            if (ok) {
                QFile::setPermissions(target, permissions);
            } else {
                // The write failed: the previous file goes back where it was.
                QFile::remove(target);
                QFile::rename(movedTo, target);
            }
        }
    }
    if (!ok) {
        Prompt::message(path + QStringLiteral("\r") + error, Prompt::Icon::Warning);
        return false;
    }
    // Caption and Modified change after a successful write and not before, so a failed save leaves
    // the document marked as it was.
    w->setCaption(path);
    Notepad::docState(slot).Modified = false;
    return true;
}

} // namespace FileOpen
