/*
 * Drives document windows through real saves in temporary folders and compares the bytes on disk,
 * the caption, the modified state and the messages shown. The tests build their own AppFixture,
 * whose script must hold the expected dialogs and warnings before the call that raises them.
 * Backup modes are set through the shared settings(), so init() clears the store before a test
 * starts. Tests that need a full disk or a locked folder make one themselves, skip where the
 * system refuses, and undo it in a scope guard that runs before the temporary folder is removed.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <unistd.h>

// Saving a document window: the file written, the caption and modified state,
// and what the user is told when it fails. The file-level rules are in
// tst_backup and tst_textfile.
namespace {
// Opens path in a new window as the Open command would and returns its slot.
int openInWindow(AppFixture &f, const QString &path)
{
    // The answer has to be scripted first, because the command on the next line asks for the file
    // while it runs.
    f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
    f.documents()->openFileCommand();
    // Slot 0 stands for "not opened": callers that check the result require slot > 0 before they
    // use f.doc(slot).
    return f.documents()->isFileOpen(path) ? f.active()->slot() : 0;
}
} // namespace

class tst_saving : public QObject {
    Q_OBJECT
private slots:
    // QTest calls this before each test function and again before each data row, so rows that set
    // different backup modes start alike.
    void init() { TestSupport::clearStore(); }

    // Saved under a path, the window takes that name and is no longer
    // modified; the backup follows the settings.
    void saveToNamesTheDocumentAndKeepsTheBackup()
    {
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("saved"));
        const QString path = dir.filePath("notes.txt");
        AppFixture f;
        settings().update([&dir](Settings &s) {
            s.backupMode = BackupMode::ReplaceExtension;
            s.defaultBackupDir = dir.filePath("saved") + "/";
        });
        DocumentWindow *w = f.doc(1);

        w->editor()->setText(QStringLiteral("first"));
        QVERIFY(w->isModified());
        // Nothing exists at path yet, so this first save has no old file to back up. Only the
        // second save below has one, holding "first".
        QVERIFY(w->saveTo(path));
        QCOMPARE(TestSupport::readFile(path), QByteArray("first"));
        QCOMPARE(w->caption(), path);
        QVERIFY(!w->isModified());

        w->editor()->setText(QStringLiteral("second"));
        QVERIFY(w->saveTo(path));
        QCOMPARE(TestSupport::readFile(path), QByteArray("second"));
        // ReplaceExtension turns notes.txt into notes.bak, and defaultBackupDir puts it in "saved"
        // instead of next to the document. The backup holds the text before the last save, not the
        // new one.
        QCOMPARE(TestSupport::readFile(dir.filePath("saved/notes.bak")), QByteArray("first"));
        QVERIFY(!w->isModified());
        VERIFY_PROMPTS(f);
    }

    // The text is written on another thread and the window keeps working: an
    // edit made meanwhile is in the file or not, never half, and the document
    // stays modified either way.
    void editedWhileSavingStaysModified()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("big.txt");
        AppFixture f;
        DocumentWindow *w = f.doc(1);
        // 3 << 20 is 3,145,728 characters, enough to give the write some length while the edit
        // below comes in.
        const QString text(3 << 20, QLatin1Char('a'));
        w->editor()->setText(text);
        // A zero timer fires only once an event loop runs. Nothing here runs one except saveTo()
        // itself, so the edit happens while the save is under way.
        QTimer::singleShot(0, w, [w] {
            w->editor()->setSelection(0, 0);
            w->editor()->setSelText(QStringLiteral("x"));
        });
        QVERIFY(w->saveTo(path));
        // One character more proves that the timer's edit ran before saveTo() returned. Had the
        // save blocked the event loop, the length would still be text.size().
        QCOMPARE(w->editor()->length(), text.size() + 1);
        const QByteArray bytes = TestSupport::readFile(path);
        QVERIFY(bytes == text.toLatin1() || bytes == "x" + text.toLatin1());
        QCOMPARE(w->caption(), path);
        QVERIFY(w->isModified());
        VERIFY_PROMPTS(f);
    }

    // The file is set up so that the old content fits the disk and the new content does not: 64k
    // is 65,536 bytes, and the text is 20 characters times 10,000, or 200,000 bytes.
    void failedWriteAfterTheBackupPutsTheOldFileBack()
    {
        QTemporaryDir dir;
        // A small file system of its own that the new text does not fit into.
        if (geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
            QSKIP("cannot mount a small file system here");
        // Declared after dir, so it is destroyed first and the file system is unmounted before
        // QTemporaryDir removes its folder. It also runs when a failed check returns early.
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {dir.path()}); });
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "original");
        AppFixture f;
        settings().update([](Settings &s) { s.backupMode = BackupMode::ReplaceExtension; });
        // Only gives the window its path; the text comes from setText() below, so "original" is
        // never loaded into the editor.
        f.doc(1)->setFilePath(path);
        f.doc(1)->editor()->setText(QStringLiteral("nnnnnnnnnnnnnnnnnnn\n").repeated(10000));
        f.script.expectMessage(QString(), Prompt::Icon::Warning);
        QVERIFY(!f.doc(1)->saveTo(path));
        // value(0) gives a default message when the list is empty, so a save that stays silent
        // fails this check instead of reading past the end.
        QVERIFY(f.script.messages.value(0).text.contains("No space left on device"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("original"));
        QVERIFY(f.doc(1)->isModified());
        f.script.clear();
    }

    void newDocumentsUseLf()
    {
        QTemporaryDir dir;
        AppFixture f;
        f.doc(1)->editor()->setText(QStringLiteral("one\ntwo"));
        // The document has no path yet, so save() has to ask for one, and the answer is scripted
        // beforehand.
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("new.txt"));
        f.doc(1)->save();
        QCOMPARE(TestSupport::readFile(dir.filePath("new.txt")), QByteArray("one\ntwo"));
        VERIFY_PROMPTS(f);
    }

    // A failed save leaves the old file whole, says why, and keeps the document unsaved.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        // Kept as a plain number and cast to BackupMode in the test.
        QTest::addColumn<int>("backupMode");
        QTest::newRow("missing folder") << "missing" << 1;
        QTest::newRow("disk full") << "full" << 1;
        QTest::newRow("folder in place of the file") << "folder" << 1;
        QTest::newRow("folder in place of the file, backup on") << "folder" << 3;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, backupMode);
        QTemporaryDir dir;
        QString target;
        QString error;
        if (kind == "missing") {
            // The folder "gone" is never made, so the file cannot be created there.
            target = dir.filePath("gone/x.txt");
            error = "No such file or directory";
        } else if (kind == "full") {
            // A small file system of its own, filled by the save.
            if (geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
                QSKIP("cannot mount a small file system here");
            target = dir.filePath("notes.txt");
            TestSupport::writeFile(target, "old");
            error = "No space left on device";
        } else {
            target = dir.filePath("folder.txt");
            // The folder gets a subfolder so that it is not empty: a plain rename or rmdir cannot
            // replace it, and its content can be checked after the save.
            QVERIFY(QDir().mkpath(target + "/inside"));
            error = "directory";
        }
        AppFixture f;
        settings().update([&](Settings &s) { s.backupMode = BackupMode(backupMode); });
        DocumentWindow *w = f.doc(1);
        // Mounting happens only for "full", so the guard must test kind as well. It is declared
        // after dir and therefore unmounts before the folder is removed, also when a check fails
        // half way.
        auto unmount = qScopeGuard([&] {
            if (kind == "full")
                QProcess::execute("umount", {dir.path()});
        });
        // With a path set, save() goes straight to target and asks for no file name.
        w->setFilePath(target);
        // Larger than the small file system when the disk is to fill up.
        const QString work = kind == "full" ? QStringLiteral("wwwwwwwwwwwwwwwwwww\n").repeated(10000) : QStringLiteral("unsaved work");
        w->editor()->setText(work);
        f.script.expectMessage(QString(), Prompt::Icon::Warning); // text checked below
        w->save();
        QCOMPARE(f.script.messages.size(), 1);
        // The message begins with the full path and a carriage return, and the reason follows, so
        // both parts are checked separately.
        QVERIFY2(f.script.messages.first().text.startsWith(target + "\r"), qPrintable(f.script.messages.first().text));
        QVERIFY2(f.script.messages.first().text.contains(error), qPrintable(f.script.messages.first().text));
        QCOMPARE(w->caption(), target);
        QVERIFY(f.doc(1)->isModified());
        QCOMPARE(w->editor()->text(), work);
        if (kind == "full")
            QCOMPARE(TestSupport::readFile(target), QByteArray("old"));
        // A save that fails must not have moved or emptied the folder that was in its way.
        if (kind == "folder") {
            QVERIFY(QFileInfo(target).isDir());
            QVERIFY(QFileInfo(target + "/inside").isDir());
        }
        f.script.clear();
    }

    void saveFollowsSymlinksAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath("real.txt");
        const QString link = dir.filePath("link.txt");
        TestSupport::writeFile(real, "old");
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(real, link));
        // Each mode opens the file as the previous pass left it, so link and permissions have to
        // survive three saves in a row.
        for (int mode : {1, 2, 3}) {
            AppFixture f;
            settings().update([&](Settings &s) { s.backupMode = BackupMode(mode); });
            const int slot = openInWindow(f, link);
            QVERIFY(slot > 0);
            f.doc(slot)->editor()->setText(QStringLiteral("new %1").arg(mode));
            f.doc(slot)->save();
            // Writing a new file and renaming it over the link would leave an ordinary file here
            // and the old text in real.txt.
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(TestSupport::readFile(real), QStringLiteral("new %1").arg(mode).toUtf8());
            // Qt reports the owner's rights a second time as the current user's, hence the two
            // User flags. The mask 0x7777 keeps the owner, user, group and other digits, and the
            // expected value is 0x6640.
            QCOMPARE(QFile::permissions(real) & 0x7777,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser | QFileDevice::WriteUser);
            // The window keeps the name it was opened by, not the one the link leads to.
            QCOMPARE(f.doc(slot)->caption(), link);
            VERIFY_PROMPTS(f);
        }
    }

    void savesWhereNoTemporaryFileCanBeMade()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/notes.txt";
        TestSupport::writeFile(path, "old");
        bool locked = false;
        if (geteuid() != 0) {
            // Read and execute still let the folder be listed and its files opened, but no entry
            // can be added, renamed or removed. The file itself stays writable.
            locked = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            // Root ignores permissions; an immutable folder refuses new entries all the same.
            locked = QProcess::execute("chattr", {"+i", folder}) == 0;
        }
        if (!locked)
            QSKIP("cannot make a folder that refuses new files here");
        // The immutable flag has to go first, since a folder that has it refuses the change of
        // permissions too. Without this guard QTemporaryDir could not delete the folder.
        auto unlock = qScopeGuard([&] {
            if (geteuid() == 0)
                QProcess::execute("chattr", {"-i", folder});
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        // A successful lock call does not prove that it works on this file system, so creating a
        // file is tried once before the test relies on it.
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("the folder still takes new files");
        AppFixture f;
        const int slot = openInWindow(f, path);
        f.doc(slot)->editor()->setText(QStringLiteral("written in place"));
        f.doc(slot)->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("written in place"));
        QVERIFY(!f.doc(slot)->isModified());
        VERIFY_PROMPTS(f);
    }
};

JOTWELL_TEST_MAIN(tst_saving)
#include "tst_saving.moc"
