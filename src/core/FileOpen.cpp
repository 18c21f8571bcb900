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

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FileOpen {

namespace {

// The folder the file dialogs were last told to start in.
QString &lastInitialDir()
{
    static QString dir;
    return dir;
}

// A symlink is saved through: the file it points to is replaced.
QString resolveLink(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return path;
    const QString target = info.canonicalFilePath();
    return target.isEmpty() ? info.symLinkTarget() : target;
}

} // namespace

QString fileFilter() { return QStringLiteral("Text Files (*.txt)"); }

void OpenFileCommand()
{
    const QString dir = AppSettings().DefaultSaveDir;
    lastInitialDir() = dir;
    Prompt::FileRequest r;
    r.kind = Prompt::FileKind::Open;
    r.title = QStringLiteral("Open Text File");
    r.initialDir = dir;
    r.filter = fileFilter();
    r.defaultSuffix = QStringLiteral("txt");
    r.helpContext = 70;
    const std::optional<QString> chosen = Prompt::current().file(r);
    if (!chosen || chosen->isEmpty())
        return;
    const QString name = *chosen;
    if (Notepad::IsFileOpen(name)) {
        Prompt::message(name + QStringLiteral(" is already open!"), Prompt::Icon::Warning);
        return;
    }
    if (!Notepad::OpenFileInNewWindow(name))
        return;
    RecentFiles::RememberRecentFile(name);
    Notepad::State &s = Notepad::state();
    if (s.NoDocumentOpen) {
        if (frmMain *m = MainForm())
            m->setDocumentButtonsVisible(true);
        s.NoDocumentOpen = false;
    }
}

QString AskSaveFileName(const QString &suggestion)
{
    const QString dir = AppSettings().DefaultSaveDir;
    if (!dir.isEmpty())
        lastInitialDir() = dir;
    Prompt::FileRequest r;
    r.kind = Prompt::FileKind::Save;
    r.title = QStringLiteral("Save Text File");
    r.fileName = suggestion;
    r.initialDir = lastInitialDir();
    r.filter = fileFilter();
    r.defaultSuffix = QStringLiteral("txt");
    r.helpContext = 72;
    const std::optional<QString> chosen = Prompt::current().file(r);
    if (!chosen || chosen->isEmpty())
        return QString();
    const QString name = *chosen;
    if (Notepad::IsFileOpen(name)) {
        Prompt::message(name + QStringLiteral(" is already open."), Prompt::Icon::Warning);
        return QString();
    }
    if (FileExists(name)) {
        const Prompt::Answer a = Prompt::message(name + QStringLiteral(" already exists.\rOverwrite file?"),
                                                 Prompt::Icon::Warning, Prompt::Buttons::YesNo);
        if (a != Prompt::Answer::Yes)
            return QString();
    }
    return name;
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
        BusyCursor busy;
        const QString target = resolveLink(path);
        const SettingsRecord &settings = AppSettings();
        QString movedTo;
        QFileDevice::Permissions permissions;
        if ((settings.BackupMode == 2 || settings.BackupMode == 3) && FileExists(target)) {
            const QString backup = BackupNameOf(target, settings.BackupMode, settings.DefaultBackupDir);
            if (FileExists(backup))
                QFile::remove(backup);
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
    w->setCaption(path);
    Notepad::docState(slot).Modified = false;
    return true;
}

} // namespace FileOpen
