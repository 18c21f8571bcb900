/*
 * Drives the file commands through the real main window while a script answers the dialogs. A test
 * builds an AppFixture, which starts with one untitled document as number 1, queues the expected
 * dialogs and their answers on f.script, and only then triggers the command, because the dialog
 * runs inside the trigger. The results are read from the document windows, the files on disk and
 * the stored recent list. VERIFY_PROMPTS closes each test that scripts a dialog. Close All and
 * Save All differ: they take effect in f.tick().
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

namespace {
// Titles the scripted file dialogs are expected to carry. Save and Save As share kSave, while
// Insert File has a title of its own, written out in its test.
const QString kSave = QStringLiteral("Save Text File");
const QString kOpen = QStringLiteral("Open Text File");
} // namespace

class tst_filecommands : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // Several tests compare the whole recent list with an exact value, so entries left behind
        // by an earlier test would make them fail.
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void newAndOpenRefuseAtTheLimit()
    {
        AppFixture f;
        // The fixture's own untitled document already fills a limit of 1, so the very next request
        // for a document must be refused.
        settings().update([](Settings &s) { s.maxOpenFiles = 1; });
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.main->actions().newFile->trigger();
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.main->actions().open->trigger();
        // The toolbar says it without the exclamation mark.
        f.script.expectMessage(QStringLiteral("Maximum number of files open"), Prompt::Icon::Warning);
        f.main->actions().toolNew->trigger();
        // After three refusals the count is still the 1 the fixture began with, and the panel text
        // has to agree with it.
        QCOMPARE(f.documents()->openCount(), 1);
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 1"));
        VERIFY_PROMPTS(f);
    }

    void openCommand()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        // An empty path is how the script plays a cancelled file dialog. Neither the count nor the
        // recent list may change.
        f.script.expectFile(Prompt::FileKind::Open, kOpen, QString()); // cancelled
        f.main->actions().open->trigger();
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(RecentFileStore().list().isEmpty());

        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.main->actions().open->trigger();
        // The opened file gets a window of its own, number 2; the untouched untitled document is
        // not reused for it.
        QCOMPARE(f.documents()->openCount(), 2);
        QCOMPARE(f.active()->caption(), path);
        QCOMPARE(f.active()->editor()->text(), QStringLiteral("alpha"));
        // Loading puts text into the editor, but that must not count as an edit, and the Save
        // button follows the same state.
        QVERIFY(!f.doc(2)->isModified());
        QVERIFY(!f.main->actions().toolSave->isEnabled());
        QCOMPARE(RecentFileStore().list(), QStringList{path});
        // Cancelled dialogs are recorded as well: index 0 is the cancelled request above, so index
        // 1 is the one that opened the file.
        QCOMPARE(f.script.fileRequests.value(1).helpContext, 70);

        // Two prompts for one trigger, queued in the order they appear: first the path is chosen,
        // then it is turned down because window 2 already shows it.
        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.script.expectMessage(path + " is already open!", Prompt::Icon::Warning);
        f.main->actions().open->trigger();
        QCOMPARE(f.documents()->openCount(), 2);
        VERIFY_PROMPTS(f);
    }

    void openAfterTheLastWindowClosedShowsTheDocumentButtons()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        // The document was never edited, so it closes without a question and leaves no window
        // open, which hides the document buttons.
        f.doc(1)->close();
        QVERIFY(!f.main->actions().toolSave->isVisible());
        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.main->actions().open->trigger();
        QVERIFY(f.main->actions().toolSave->isVisible());
        QVERIFY(f.documents()->anyOpen());
        VERIFY_PROMPTS(f);
    }

    void saveOfAnUntitledDocumentAsksForAName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("a.txt");
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("text"));
        // An untitled document has no path to write to, so Save goes through the file dialog.
        // Cancelling has to leave the text modified and the recent list empty.
        f.script.expectFile(Prompt::FileKind::Save, kSave, QString());
        d->save(); // cancelled: nothing changes
        QVERIFY(f.doc(1)->isModified());
        QVERIFY(RecentFileStore().list().isEmpty());
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        d->save();
        QCOMPARE(f.script.fileRequests.value(1).fileName, QStringLiteral("Untitled.txt"));
        QCOMPARE(f.script.fileRequests.value(1).helpContext, 72);
        QCOMPARE(d->caption(), path);
        QVERIFY(!f.doc(1)->isModified());
        QCOMPARE(TestSupport::readFile(path), QByteArray("text"));
        QCOMPARE(RecentFileStore().list(), QStringList{path});
        // With a name, Save writes at once without a dialog.
        d->editor()->setText(QStringLiteral("more"));
        // No dialog is scripted for this save: the path taken from the first successful one is
        // used again, and the file is replaced without an overwrite question.
        d->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("more"));
        VERIFY_PROMPTS(f);
    }

    void overwriteQuestion()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("there.txt"), "old");
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("new"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        // The file dialog comes first and the question second. The message breaks its line with a
        // bare carriage return, and the comparison includes it.
        f.script.expectMessage(path + " already exists.\rOverwrite file?", Prompt::Icon::Warning, Prompt::Buttons::YesNo, Prompt::Answer::No);
        d->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("old"));
        // The file dialog is expected again because answering No gave up the whole save: the
        // document did not take the path and is still untitled.
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        f.script.expectMessage(path + " already exists.\rOverwrite file?", Prompt::Icon::Warning, Prompt::Buttons::YesNo, Prompt::Answer::Yes);
        d->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("new"));
        VERIFY_PROMPTS(f);
    }

    void saveAsSuggestsTheNameAndRefusesAnOpenPath()
    {
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, kOpen, path);
        f.documents()->openFileCommand();
        DocumentWindow *d = f.active();
        // Moved away after the open, so that the check of the current directory below can only
        // pass if Save As itself moves it back.
        QDir::setCurrent(QDir::tempPath());
        // The document chooses its own path, and even that counts as already open. This message
        // ends in a full stop, where the Open command's ends in an exclamation mark.
        f.script.expectFile(Prompt::FileKind::Save, kSave, path);
        f.script.expectMessage(path + " is already open.", Prompt::Icon::Warning);
        d->item(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(f.script.fileRequests.last().fileName, QStringLiteral("a.txt"));
        // The directory follows the chosen file although the save was refused.
        QCOMPARE(QDir::currentPath(), dir.path());
        QCOMPARE(d->caption(), path);

        // b.txt does not exist yet, so no overwrite question is scripted. The window moves on to
        // the copy, which also goes to the head of the recent list, before a.txt.
        const QString copy = dir.filePath("b.txt");
        f.script.expectFile(Prompt::FileKind::Save, kSave, copy);
        d->item(QStringLiteral("mnuFileSaveAs"))->trigger();
        QCOMPARE(d->caption(), copy);
        QCOMPARE(TestSupport::readFile(copy), QByteArray("alpha"));
        QCOMPARE(RecentFileStore().list().first(), copy);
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
        settings().update([autoClose](Settings &s) { s.autoClose = autoClose; });
        f.doc(1)->editor()->setText(QStringLiteral("x"));
        f.script.expectFile(Prompt::FileKind::Save, kSave, dir.filePath("x.txt"));
        f.doc(1)->save();
        // Asked by window number and not through a DocumentWindow pointer, because with autoClose
        // on the window has been closed by then.
        QCOMPARE(f.documents()->isInUse(1), !autoClose);
        VERIFY_PROMPTS(f);
    }

    void closeAllAndSaveAllWaitForTheTick()
    {
        QTemporaryDir dir;
        AppFixture f;
        f.documents()->newDocument();
        // Gives the second document a name without writing anything, so that it can be saved
        // without a file dialog and the file's absence can be checked below.
        f.doc(2)->setFilePath(dir.filePath("two.txt"));
        f.doc(2)->editor()->setText(QStringLiteral("two"));
        // Both triggers only leave a request behind. Save All is triggered first on purpose, to
        // show that the order of the triggers does not decide the order of the work.
        f.main->actions().saveAll->trigger();
        f.main->actions().closeAll->trigger();
        QVERIFY(!QFile::exists(dir.filePath("two.txt")));
        QCOMPARE(f.documents()->openCount(), 2);
        // Close All runs first; the modified window asks and is saved on Yes.
        f.script.expectMessage("Save the changes to " + dir.filePath("two.txt") + " ?", Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        // Window 1 is unmodified and closes silently; window 2 asks, is saved on Yes and closes.
        // Had Save All gone first, two.txt would no longer be modified and the question would not
        // come.
        f.tick();
        QCOMPARE(TestSupport::readFile(dir.filePath("two.txt")), QByteArray("two"));
        QCOMPARE(f.documents()->openCount(), 0);
        // Both requests are used up: the next cycle closes and saves nothing.
        f.documents()->newDocument();
        // With every window closed the new document is number 1 again. It is modified and
        // untitled, so a leftover request would either ask about it or close it; staying open and
        // modified shows that none is left.
        f.doc(1)->editor()->setText(QStringLiteral("one"));
        f.tick();
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(f.doc(1)->isModified());
        VERIFY_PROMPTS(f);
    }

    void recentFileFromADocumentWindow()
    {
        QTemporaryDir dir;
        const QString a = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        const QString b = TestSupport::writeFile(dir.filePath("b.txt"), "beta");
        AppFixture f;
        // The newest entry goes to the front, so after both calls the list is b, a. The menu
        // actions count from 1, which makes a.txt entry 2.
        f.main->recentFiles()->add(a);
        f.main->recentFiles()->add(b);
        QDir::setCurrent(QDir::tempPath());
        f.main->actions().recentFiles[2]->trigger(); // a.txt
        QCOMPARE(f.active()->caption(), a);
        QCOMPARE(QDir::currentPath(), dir.path());
        // Opening an entry moves it to the front: b, a has become a, b. From here on a.txt is
        // entry 1 and b.txt entry 2.
        QCOMPARE(RecentFileStore().list(), (QStringList{a, b}));
        // Already open: said so, the order stays.
        f.script.expectMessage(a + " is already open.", Prompt::Icon::Warning);
        f.main->actions().recentFiles[1]->trigger();
        QCOMPARE(RecentFileStore().list(), (QStringList{a, b}));
        // At the limit the entry stays where it is.
        settings().update([](Settings &s) { s.maxOpenFiles = 2; });
        // The untitled document and a.txt make two open windows, so the limit of 2 is reached.
        // Entry 2 is b.txt; had it been opened, the list would now read b, a.
        f.script.expectMessage(QStringLiteral("Maximum number of files open!"), Prompt::Icon::Warning);
        f.main->actions().recentFiles[2]->trigger();
        QCOMPARE(RecentFileStore().list(), (QStringList{a, b}));
        VERIFY_PROMPTS(f);
    }

    void recentFileFromTheMainWindow()
    {
        QTemporaryDir dir;
        const QString a = TestSupport::writeFile(dir.filePath("a.txt"), "alpha");
        AppFixture f;
        // This path is never written to disk. Adding a.txt after it leaves the missing file as
        // entry 2.
        f.main->recentFiles()->add(dir.filePath("gone.txt"));
        f.main->recentFiles()->add(a);
        // Closes the only document, so the entry has to work from the main window alone and bring
        // the document buttons back.
        f.doc(1)->close();
        QCOMPARE(f.main->actions().recentFiles[1]->data().toString(), a);
        f.main->actions().recentFiles[1]->trigger();
        QVERIFY(f.main->actions().toolSave->isVisible());
        QVERIFY(f.documents()->anyOpen());
        QCOMPARE(f.active()->caption(), a);
        QCOMPARE(QDir::currentPath(), dir.path());
        f.active()->close();
        f.script.expectMessage(dir.filePath("gone.txt") + " not found!", Prompt::Icon::Warning);
        // A file that is gone is reported and its entry dropped, which leaves a.txt alone in the
        // list.
        f.main->actions().recentFiles[2]->trigger();
        QCOMPARE(RecentFileStore().list(), QStringList{a});
        VERIFY_PROMPTS(f);
    }

    void insertFile()
    {
        QTemporaryDir dir;
        const QString three = TestSupport::writeFile(dir.filePath("three.txt"), "one\r\ntwo\r\nthree");
        AppFixture f;
        TextEditor *e = f.doc(1)->editor();
        e->setText(QStringLiteral("[here]"));
        // Setting the text marked the document as modified; that is cleared so the check after the
        // cancelled dialog means something.
        f.doc(1)->setModified(false);
        // Selects "here", the four characters from position 1, so both brackets must survive the
        // insertion.
        e->setSelection(1, 4);
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), QString());
        f.doc(1)->item(QStringLiteral("mnuInsertFile"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("[here]"));
        QVERIFY(!f.doc(1)->isModified());
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), three);
        f.doc(1)->item(QStringLiteral("mnuInsertFile"))->trigger();
        // The selection is replaced, and each CRLF of the file arrives as a single line feed in
        // the editor's text.
        QCOMPARE(e->text(), QStringLiteral("[one\ntwo\nthree]"));
        QVERIFY(f.doc(1)->isModified());
        QCOMPARE(f.script.fileRequests.last().helpContext, 71);
        // A file that cannot be read inserts nothing and says nothing.
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Insert Text File"), dir.path());
        f.doc(1)->item(QStringLiteral("mnuInsertFile"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("[one\ntwo\nthree]"));
        VERIFY_PROMPTS(f);
    }

    void insertDateTimeReplacesTheSelection()
    {
        AppFixture f;
        TextEditor *e = f.doc(1)->editor();
        e->setText(QStringLiteral("at: X."));
        // Position 4 is the X. The text around it shows that only the selection is replaced.
        e->setSelection(4, 1);
        f.doc(1)->item(QStringLiteral("mnuInsertDateTime"))->trigger();
        const QString text = e->text();
        QVERIFY(text.startsWith("at: ") && text.endsWith("."));
        // Cuts off the four characters of "at: " and the final full stop, five in all, which
        // leaves just the inserted date and time.
        const QString inserted = text.mid(4, text.size() - 5);
        // The date's format is not fixed here, so only the year's last digits are looked for: 2031
        // gives 31, found in both a two-digit and a four-digit year.
        QVERIFY2(inserted.contains(QString::number(QDate::currentDate().year() % 100)), qPrintable(inserted));
        QVERIFY2(inserted.contains(':'), qPrintable(inserted));
        QVERIFY(f.doc(1)->isModified());
    }
};

JOTWELL_TEST_MAIN(tst_filecommands)
#include "tst_filecommands.moc"
