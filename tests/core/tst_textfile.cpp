#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/TextFile.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <unistd.h>

namespace {
// Opens path in a new window as the Open command would and returns its slot.
int openInWindow(AppFixture &f, const QString &path)
{
    f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
    FileOpen::OpenFileCommand();
    return Notepad::IsFileOpen(path) ? f.active()->slot() : 0;
}
} // namespace

class tst_textfile : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    // Open then Save of an unchanged file gives back the same bytes.
    void openSaveRoundTrip_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expectedText");
        const QString dir = QStringLiteral(JOTWELL_FIXTURES "/roundtrip/");
        QTest::newRow("utf-8, LF") << dir + "utf8-lf.txt" << "first line\nsecond line\n";
        QTest::newRow("utf-8, CRLF") << dir + "utf8-crlf.txt" << "first line\nsecond line\n";
        QTest::newRow("utf-8, CR") << dir + "utf8-cr.txt" << "old mac\nline two\n";
        QTest::newRow("utf-8 with BOM, CRLF") << dir + "utf8-bom-crlf.txt" << QString::fromUtf8("with bom \xc3\xa9\nzwei\n");
        QTest::newRow("no final line break") << dir + "no-final-newline.txt" << "no final line break";
        QTest::newRow("empty") << dir + "empty.txt" << "";
        QTest::newRow("only a line break") << dir + "only-newline.txt" << "\n";
        QTest::newRow("only a BOM") << dir + "bom-only.txt" << "";
        QTest::newRow("not utf-8 (latin-1)") << dir + "latin1-crlf.txt" << QString::fromLatin1("caf\xe9 na\xefve\nend");
        QTest::newRow("tabs, emoji, no-break space") << dir + "utf8-symbols.txt"
                                                     << QString::fromUtf8("tabs\there\nunicode \xe2\x82\xac \xf0\x9f\x98\x80\nnbsp\xc2\xa0here\n\n\nblank lines above");
    }

    void openSaveRoundTrip()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expectedText);
        QTemporaryDir dir;
        const QString path = dir.filePath(QFileInfo(fixture).fileName());
        QVERIFY(QFile::copy(fixture, path));
        const QByteArray original = TestSupport::readFile(path);
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        frmNotePad *w = f.doc(slot);
        QCOMPARE(w->RichTextBox1->text(), expectedText);
        QVERIFY(!Notepad::docState(slot).Modified);
        w->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), original);
        VERIFY_PROMPTS(f);
    }

    void mixedLineEndingsTakeTheFirstOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mixed.txt");
        QVERIFY(QFile::copy(QStringLiteral(JOTWELL_FIXTURES "/roundtrip/mixed-endings.txt"), path));
        AppFixture f;
        const int slot = openInWindow(f, path);
        QCOMPARE(f.doc(slot)->RichTextBox1->text(), QStringLiteral("a\nb\nc\nd"));
        f.doc(slot)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\nc\r\nd"));
    }

    void newTextInALatin1FileIsNotLost()
    {
        TextFormat latin1{TextFormat::Latin1, TextFormat::LF};
        QCOMPARE(TextFile::encode(QString::fromLatin1("caf\xe9"), latin1), QByteArray("caf\xe9"));
        // A character Latin-1 cannot hold: the file becomes UTF-8 rather than losing it.
        QCOMPARE(TextFile::encode(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), latin1), QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    }

    void newDocumentsUseLf()
    {
        QTemporaryDir dir;
        AppFixture f;
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("one\ntwo"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("new.txt"));
        f.doc(1)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(dir.filePath("new.txt")), QByteArray("one\ntwo"));
        VERIFY_PROMPTS(f);
    }

    // A failed save leaves the old file whole, says why, and keeps the document unsaved.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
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
            QVERIFY(QDir().mkpath(target + "/inside"));
            error = "directory";
        }
        AppFixture f;
        AppSettings().BackupMode = quint8(backupMode);
        frmNotePad *w = f.doc(1);
        auto unmount = qScopeGuard([&] {
            if (kind == "full")
                QProcess::execute("umount", {dir.path()});
        });
        w->setCaption(target);
        // Larger than the small file system when the disk is to fill up.
        const QString work = kind == "full" ? QStringLiteral("wwwwwwwwwwwwwwwwwww\n").repeated(10000) : QStringLiteral("unsaved work");
        w->RichTextBox1->setPlainText(work);
        f.script.expectMessage(QString(), Prompt::Icon::Warning); // text checked below
        w->mnuFileSave_Click();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.messages.first().text.startsWith(target + "\r"), qPrintable(f.script.messages.first().text));
        QVERIFY2(f.script.messages.first().text.contains(error), qPrintable(f.script.messages.first().text));
        QCOMPARE(w->caption(), target);
        QVERIFY(Notepad::docState(1).Modified);
        QCOMPARE(w->RichTextBox1->text(), work);
        if (kind == "full")
            QCOMPARE(TestSupport::readFile(target), QByteArray("old"));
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
        for (int mode : {1, 2, 3}) {
            AppFixture f;
            AppSettings().BackupMode = quint8(mode);
            const int slot = openInWindow(f, link);
            QVERIFY(slot > 0);
            f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("new %1").arg(mode));
            f.doc(slot)->mnuFileSave_Click();
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(TestSupport::readFile(real), QStringLiteral("new %1").arg(mode).toUtf8());
            QCOMPARE(QFile::permissions(real) & 0x7777,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser | QFileDevice::WriteUser);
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
            locked = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            // Root ignores permissions; an immutable folder refuses new entries all the same.
            locked = QProcess::execute("chattr", {"+i", folder}) == 0;
        }
        if (!locked)
            QSKIP("cannot make a folder that refuses new files here");
        auto unlock = qScopeGuard([&] {
            if (geteuid() == 0)
                QProcess::execute("chattr", {"-i", folder});
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("the folder still takes new files");
        AppFixture f;
        const int slot = openInWindow(f, path);
        f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("written in place"));
        f.doc(slot)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("written in place"));
        QVERIFY(!Notepad::docState(slot).Modified);
        VERIFY_PROMPTS(f);
    }

    // A file that cannot be read opens nothing and says why.
    void unreadableFileOpensNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("no permission") << "denied";
        QTest::newRow("gone, dangling link") << "dangling";
    }

    void unreadableFileOpensNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("target.txt");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind == "denied") {
            if (geteuid() == 0)
                QSKIP("root reads every file");
            TestSupport::writeFile(path, "secret");
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else {
            QVERIFY(QFile::link(dir.filePath("vanished.txt"), path));
        }
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        f.script.expectMessage(QString(), Prompt::Icon::Warning);
        FileOpen::OpenFileCommand();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.messages.first().text.startsWith("Cannot open " + path + "\r"), qPrintable(f.script.messages.first().text));
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QVERIFY(!Notepad::IsFileOpen(path));
        int windows = 0;
        for (int i = 1; i <= Notepad::slotCount(); ++i)
            windows += Notepad::isInUse(i) ? 1 : 0;
        QCOMPARE(windows, 1);
        f.script.clear();
    }

    void newNameInTheOpenDialogStartsAnEmptyDocumentOfThatName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("future.txt");
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        QCOMPARE(f.doc(slot)->caption(), path);
        QVERIFY(!QFile::exists(path));
        f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("first words"));
        f.doc(slot)->mnuFileSave_Click(); // no dialog: it has its name
        QCOMPARE(TestSupport::readFile(path), QByteArray("first words"));
        VERIFY_PROMPTS(f);
    }
};

JOTWELL_TEST_MAIN(tst_textfile)
#include "tst_textfile.moc"
