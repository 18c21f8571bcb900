#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {
const QString kSave = QStringLiteral("Save Text File");
const QString kOpen = QStringLiteral("Open Text File");
} // namespace

class tst_filecommands : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void newAndOpenRefuseAtTheLimit()
    {
        AppFixture f;
        AppSettings().MaxOpenFiles = 1;
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.doc(1)->mnuFileNew->trigger();
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.doc(1)->mnuFileOpen->trigger();
        // The toolbar says it without the exclamation mark.
        f.script.expectMessage(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
        f.main->toolbarButton(frmMain::BtnNew)->trigger();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 1"));
        VERIFY_PROMPTS(f);
    }

    void openCommand()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, kOpen, QString()); // cancelled
        f.doc(1)->mnuFileOpen->trigger();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QVERIFY(RecentFiles::list().isEmpty());

        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.doc(1)->mnuFileOpen->trigger();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(2));
        QCOMPARE(f.active()->caption(), path);
        QCOMPARE(f.active()->RichTextBox1->text(), QStringLiteral("alpha"));
        QVERIFY(!Notepad::docState(2).Modified);
        QVERIFY(!f.main->toolbarButton(frmMain::BtnSave)->isEnabled());
        QCOMPARE(RecentFiles::list(), QStringList{path});
        QCOMPARE(f.script.fileRequests.value(1).helpContext, 70);

        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.script.expectMessage(path + " is already open!", Prompt::Icon::Warning);
        f.doc(1)->mnuFileOpen->trigger();
        QCOMPARE(Notepad::state().OpenDocCount, qint16(2));
        VERIFY_PROMPTS(f);
    }

    void openAfterTheLastWindowClosedShowsTheDocumentButtons()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        f.doc(1)->close();
        QVERIFY(!f.main->documentButtonsVisible());
        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.main->mnuFileOpen->trigger();
        QVERIFY(f.main->documentButtonsVisible());
        QVERIFY(!Notepad::state().NoDocumentOpen);
        VERIFY_PROMPTS(f);
    }

    void saveOfAnUntitledDocumentAsksForAName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->RichTextBox1->setPlainText(QStringLiteral("text"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, QString());
        d->mnuFileSave_Click(); // cancelled: nothing changes
        QVERIFY(Notepad::docState(1).Modified);
        QVERIFY(RecentFiles::list().isEmpty());
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        d->mnuFileSave_Click();
        QCOMPARE(f.script.fileRequests.value(1).fileName, QStringLiteral("Untitled.txt"));
        QCOMPARE(f.script.fileRequests.value(1).helpContext, 72);
        QCOMPARE(d->caption(), path);
        QVERIFY(!Notepad::docState(1).Modified);
        QCOMPARE(TestSupport::readFile(path), QByteArray("text"));
        QCOMPARE(RecentFiles::list(), QStringList{path});
        // With a name, Save writes at once without a dialog.
        d->RichTextBox1->setPlainText(QStringLiteral("more"));
        d->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("more"));
        VERIFY_PROMPTS(f);
    }

    void overwriteQuestion()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("there.txt"), "old");
        AppFixture f;
        frmNotePad *d = f.doc(1);
        d->RichTextBox1->setPlainText(QStringLiteral("new"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        f.script.expectMessage(path + " already exists.\rOverwrite file?", Prompt::Icon::Warning, Prompt::Buttons::YesNo, Prompt::Answer::No);
        d->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("old"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        f.script.expectMessage(path + " already exists.\rOverwrite file?", Prompt::Icon::Warning, Prompt::Buttons::YesNo, Prompt::Answer::Yes);
        d->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        VERIFY_PROMPTS(f);
    }

    void saveAsSuggestsTheNameAndRefusesAnOpenPath()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        FileOpen::OpenFileCommand();
        frmNotePad *d = f.active();
        QDir::setCurrent(QDir::tempPath());
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        f.script.expectMessage(path + " is already open.", Prompt::Icon::Warning);
        d->mnuFileSaveAs->trigger();
        QCOMPARE(f.script.fileRequests.last().fileName, QStringLiteral("a.txt"));
        QCOMPARE(QDir::currentPath(), dir.path());
        QCOMPARE(d->caption(), path);

        const QString copy = dir.filePath("b.txt");
        f.script.expectFile(Prompt::FileKind::Save, kSave, copy);
        d->mnuFileSaveAs->trigger();
        QCOMPARE(d->caption(), copy);
        QCOMPARE(TestSupport::readFile(copy), QByteArray("alpha"));
        QCOMPARE(RecentFiles::list().first(), copy);
        VERIFY_PROMPTS(f);
    }

    void autoCloseClosesAfterASuccessfulSave_data()
    {
        QTest::addColumn<bool>("autoClose");
        QTest::newRow("on") << true;
        QTest::newRow("off") << false;
    }

    void autoCloseClosesAfterASuccessfulSave()
    {
        QFETCH(bool, autoClose);
        QTemporaryDir dir;
        AppFixture f;
        AppSettings().AutoClose = autoClose;
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("x"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, dir.filePath("x.txt"));
        f.doc(1)->mnuFileSave_Click();
        QCOMPARE(Notepad::isInUse(1), !autoClose);
        VERIFY_PROMPTS(f);
    }

    void closeAllAndSaveAllWaitForTheTick()
    {
        QTemporaryDir dir;
        AppFixture f;
        Notepad::NewDocument();
        f.doc(2)->setCaption(dir.filePath("two.txt"));
        f.doc(2)->RichTextBox1->setPlainText(QStringLiteral("two"));
        f.doc(1)->mnuFileSaveAll->trigger();
        f.doc(1)->mnuFileCloseAll->trigger();
        QVERIFY(!QFile::exists(dir.filePath("two.txt")));
        QCOMPARE(Notepad::state().OpenDocCount, qint16(2));
        // Close All runs first; the modified window asks and is saved on Yes.
        f.script.expectMessage("Save the changes to " + dir.filePath("two.txt") + " ?", Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        f.tick();
        QCOMPARE(TestSupport::readFile(dir.filePath("two.txt")), QByteArray("two"));
        QCOMPARE(Notepad::state().OpenDocCount, qint16(0));
        QVERIFY(!f.main->CloseAllPending && !f.main->SaveAllPending);
        VERIFY_PROMPTS(f);
    }

    void recentFileFromADocumentWindow()
    {
        QTemporaryDir dir;
        const QString a = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        const QString b = TestSupport::writeFile(dir.filePath("b.txt"), "beta");
        AppFixture f;
        RecentFiles::AddRecentFile(a);
        RecentFiles::AddRecentFile(b);
        RecentFiles::RefreshRecentMenus();
        QDir::setCurrent(QDir::tempPath());
        f.doc(1)->mnuRecentFile[2]->trigger(); // a.txt
        QCOMPARE(f.active()->caption(), a);
        QCOMPARE(QDir::currentPath(), dir.path());
        QCOMPARE(RecentFiles::list(), (QStringList{a, b}));
        // Already open: said so, the order stays.
        f.script.expectMessage(a + " is already open.", Prompt::Icon::Warning);
        f.doc(1)->mnuRecentFile[1]->trigger();
        QCOMPARE(RecentFiles::list(), (QStringList{a, b}));
        // At the limit the entry stays where it is.
        AppSettings().MaxOpenFiles = 2;
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.doc(1)->mnuRecentFile[2]->trigger();
        QCOMPARE(RecentFiles::list(), (QStringList{a, b}));
        VERIFY_PROMPTS(f);
    }

    void recentFileFromTheMainWindow()
    {
        QTemporaryDir dir;
        const QString a = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        RecentFiles::AddRecentFile(dir.filePath("gone.txt"));
        RecentFiles::AddRecentFile(a);
        f.doc(1)->close();
        QCOMPARE(RecentFiles::pathOf(f.main->mnuRecentFile[1]), a);
        f.main->mnuRecentFile[1]->trigger();
        QVERIFY(f.main->documentButtonsVisible());
        QVERIFY(!Notepad::state().NoDocumentOpen);
        QCOMPARE(f.active()->caption(), a);
        QCOMPARE(QDir::currentPath(), dir.path());
        f.active()->close();
        f.script.expectMessage(dir.filePath("gone.txt") + " not found!", Prompt::Icon::Warning);
        f.main->mnuRecentFile[2]->trigger();
        QCOMPARE(RecentFiles::list(), QStringList{a});
        VERIFY_PROMPTS(f);
    }

    void insertFile()
    {
        QTemporaryDir dir;
        const QString three = TestSupport::writeFile(dir.filePath("three.txt"), "one\r\ntwo\r\nthree");
        AppFixture f;
        RichTextBox *e = f.doc(1)->RichTextBox1;
        e->setPlainText(QStringLiteral("[here]"));
        Notepad::docState(1).Modified = false;
        e->setSelection(1, 4);
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), QString());
        f.doc(1)->mnuInsertFile->trigger();
        QCOMPARE(e->text(), QStringLiteral("[here]"));
        QVERIFY(!Notepad::docState(1).Modified);
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), three);
        f.doc(1)->mnuInsertFile->trigger();
        QCOMPARE(e->text(), QStringLiteral("[one\ntwo\nthree]"));
        QVERIFY(Notepad::docState(1).Modified);
        QCOMPARE(f.script.fileRequests.last().helpContext, 71);
        // A file that cannot be read inserts nothing and says nothing.
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), dir.path());
        f.doc(1)->mnuInsertFile->trigger();
        QCOMPARE(e->text(), QStringLiteral("[one\ntwo\nthree]"));
        VERIFY_PROMPTS(f);
    }

    void insertDateTimeReplacesTheSelection()
    {
        AppFixture f;
        RichTextBox *e = f.doc(1)->RichTextBox1;
        e->setPlainText(QStringLiteral("at: X."));
        e->setSelection(4, 1);
        f.doc(1)->mnuInsertDateTime->trigger();
        const QString text = e->text();
        QVERIFY(text.startsWith("at: ") && text.endsWith("."));
        const QString inserted = text.mid(4, text.size() - 5);
        QVERIFY2(inserted.contains(QString::number(QDate::currentDate().year() % 100)), qPrintable(inserted));
        QVERIFY2(inserted.contains(':'), qPrintable(inserted));
        QVERIFY(Notepad::docState(1).Modified);
    }
};

JOTWELL_TEST_MAIN(tst_filecommands)
#include "tst_filecommands.moc"
