#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

class tst_backup : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::clearStore(); }

    void backupName_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("backupDir");
        QTest::addColumn<QString>("expected");
        QTest::newRow("mode 2 replaces a three-letter extension") << "/docs/notes.txt" << 2 << "" << "/docs/notes.bak";
        QTest::newRow("mode 2 cuts four characters of a longer one") << "/docs/page.html" << 2 << "" << "/docs/page..bak";
        QTest::newRow("mode 2 cuts four characters of no extension") << "/docs/README" << 2 << "" << "/docs/RE.bak";
        QTest::newRow("mode 2 into the backup folder") << "/docs/notes.txt" << 2 << "/backup/" << "/backup/notes.bak";
        QTest::newRow("mode 2, folder, no extension") << "/docs/README" << 2 << "/backup/" << "/backup/RE.bak";
        QTest::newRow("mode 3 appends") << "/docs/notes.txt" << 3 << "" << "/docs/notes.txt.bak";
        QTest::newRow("mode 3 ignores the backup folder") << "/docs/notes.txt" << 3 << "/backup/" << "/docs/notes.txt.bak";
        QTest::newRow("mode 1 makes none") << "/docs/notes.txt" << 1 << "" << "";
        QTest::newRow("unknown mode makes none") << "/docs/notes.txt" << 7 << "" << "";
    }

    void backupName()
    {
        QFETCH(QString, path);
        QFETCH(int, mode);
        QFETCH(QString, backupDir);
        QFETCH(QString, expected);
        QCOMPARE(FileOpen::BackupNameOf(path, mode, backupDir), expected);
    }

    void saveKeepsOneBackupGeneration_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("useBackupDir");
        QTest::addColumn<QString>("backupName");
        QTest::newRow("no backup") << 1 << false << "";
        QTest::newRow("replace extension") << 2 << false << "notes.bak";
        QTest::newRow("replace extension, backup folder") << 2 << true << "saved/notes.bak";
        QTest::newRow("append") << 3 << false << "notes.txt.bak";
        QTest::newRow("append, backup folder unused") << 3 << true << "notes.txt.bak";
    }

    void saveKeepsOneBackupGeneration()
    {
        QFETCH(int, mode);
        QFETCH(bool, useBackupDir);
        QFETCH(QString, backupName);
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkdir("saved"));
        const QString path = dir.filePath("notes.txt");
        AppFixture f;
        AppSettings().BackupMode = quint8(mode);
        AppSettings().DefaultBackupDir = useBackupDir ? dir.filePath("saved") + "/" : QString();
        frmNotePad *w = f.doc(1);

        // First save of a new file: nothing to back up.
        w->RichTextBox1->setPlainText(QStringLiteral("first"));
        QVERIFY(FileOpen::BackupFile(path, 1));
        QCOMPARE(TestSupport::readFile(path), QByteArray("first"));
        QCOMPARE(w->caption(), path);
        QVERIFY(!Notepad::docState(1).Modified);
        QStringList all = QDir(dir.path()).entryList(QDir::Files) + QDir(dir.filePath("saved")).entryList(QDir::Files);
        QCOMPARE(all, QStringList{"notes.txt"});

        w->RichTextBox1->setPlainText(QStringLiteral("second"));
        QVERIFY(FileOpen::BackupFile(path, 1));
        w->RichTextBox1->setPlainText(QStringLiteral("third"));
        QVERIFY(FileOpen::BackupFile(path, 1));
        QCOMPARE(TestSupport::readFile(path), QByteArray("third"));
        all = QDir(dir.path()).entryList(QDir::Files) + QDir(dir.filePath("saved")).entryList(QDir::Files);
        if (backupName.isEmpty()) {
            QCOMPARE(all, QStringList{"notes.txt"});
        } else {
            QCOMPARE(all.size(), 2);
            QCOMPARE(TestSupport::readFile(dir.filePath(backupName)), QByteArray("second"));
        }
        VERIFY_PROMPTS(f);
    }

    void backupThatCannotBeMadeStillSaves()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "old");
        AppFixture f;
        AppSettings().BackupMode = 2;
        AppSettings().DefaultBackupDir = dir.filePath("missing") + "/";
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("new"));
        QVERIFY(FileOpen::BackupFile(path, 1));
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"notes.txt"});
        VERIFY_PROMPTS(f);
    }

    void failedWriteAfterTheBackupPutsTheOldFileBack()
    {
        QTemporaryDir dir;
        // A small file system of its own that the new text does not fit into.
        if (geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
            QSKIP("cannot mount a small file system here");
        auto unmount = qScopeGuard([&] { QProcess::execute("umount", {dir.path()}); });
        const QString path = dir.filePath("notes.txt");
        TestSupport::writeFile(path, "original");
        AppFixture f;
        AppSettings().BackupMode = 2;
        f.doc(1)->setCaption(path);
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("nnnnnnnnnnnnnnnnnnn\n").repeated(10000));
        f.script.expectMessage(QString(), Prompt::Icon::Warning);
        QVERIFY(!FileOpen::BackupFile(path, 1));
        QVERIFY(f.script.messages.value(0).text.contains("No space left on device"));
        QCOMPARE(TestSupport::readFile(path), QByteArray("original"));
        QVERIFY(Notepad::docState(1).Modified);
        f.script.clear();
    }
};

JOTWELL_TEST_MAIN(tst_backup)
#include "tst_backup.moc"
