/*
 * Drives document windows through a complete application fixture and checks what closing,
 * resizing, loading and swapping the editor's document do to the window, the settings store and
 * the files on disk. The tests share a pattern: build an AppFixture, which already holds document
 * 1, queue the expected prompts on its script, act, then compare state. Prompts have to be queued
 * before the action, because they are asked while it runs. The store and the clipboard outlive a
 * fixture, so both are cleared before each test.
 */
#include "AppFixture.h"

#include "core/DocumentText.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/DocumentReader.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QClipboard>
#include <QFile>
#include <QDir>
#include <QMdiArea>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>
#include <memory>

namespace {
// %1 takes the window's caption: "Untitled:3" for a document without a file, the full path for one
// that has a file.
const QString kAsk = QStringLiteral("Save the changes to %1 ?");
} // namespace

class tst_docwindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before every test function and again for every data row, so no row sees
    // what the previous one stored or copied.
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void unchangedWindowClosesWithoutAQuestion()
    {
        AppFixture f;
        QVERIFY(f.doc(1)->close());
        QCOMPARE(f.documents()->openCount(), 0);
        QVERIFY(!f.documents()->anyOpen());
        // With no document left the Save button is hidden, not merely disabled.
        QVERIFY(!f.main->actions().toolSave->isVisible());
        VERIFY_PROMPTS(f);
    }

    void closePrompt_data()
    {
        // The enum travels as an int, so the column needs no metatype declaration; closePrompt
        // casts it back.
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancel keeps it") << int(Prompt::Answer::Cancel) << false;
        QTest::newRow("no drops the changes") << int(Prompt::Answer::No) << true;
    }

    void closePrompt()
    {
        QFETCH(int, answer);
        QFETCH(bool, closes);
        AppFixture f;
        f.documents()->newDocument();
        f.documents()->newDocument();
        // The fixture starts with one document, so two more make this number 3, the number the
        // prompt shows.
        DocumentWindow *d = f.doc(3);
        d->editor()->setText(QStringLiteral("work"));
        f.script.expectMessage(kAsk.arg("Untitled:3"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer(answer));
        QCOMPARE(d->close(), closes);
        // A number stays in use as long as its window is open: Cancel leaves 3 taken, No frees it.
        QCOMPARE(f.documents()->isInUse(3), !closes);
        if (!closes) {
            QCOMPARE(d->editor()->text(), QStringLiteral("work"));
            QVERIFY(f.doc(3)->isModified());
        }
        VERIFY_PROMPTS(f);
    }

    void yesOnAFileWritesItWithoutADialog()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("kept.txt"));
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        // The path is what lets Yes write without asking for a name; the file itself need not
        // exist yet.
        d->setFilePath(path);
        d->editor()->setText(QStringLiteral("saved on close"));
        f.script.expectMessage(kAsk.arg(path), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        QVERIFY(d->close());
        QCOMPARE(TestSupport::readFile(path), QByteArray("saved on close"));
        // A separate store object finds the path in first place, so the save has recorded it
        // beyond the window itself.
        QCOMPARE(RecentFileStore().list().value(0), path);
        VERIFY_PROMPTS(f);
    }

    // The caption's file name starts with Untitled and yet belongs to a real path, with its
    // extension in capitals. No file dialog is scripted, so Yes has to write to that path instead
    // of asking for a name as it does for "Untitled:1".
    void yesOnATxtCaptionIsNotUntitled()
    {
        QTemporaryDir dir;
        QVERIFY(QDir::setCurrent(dir.path()));
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        const QString caption = dir.filePath(QStringLiteral("Untitled.TXT"));
        d->setFilePath(caption);
        d->editor()->setText(QStringLiteral("x"));
        f.script.expectMessage(kAsk.arg(caption), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        QVERIFY(d->close());
        QCOMPARE(TestSupport::readFile(caption), QByteArray("x"));
        VERIFY_PROMPTS(f);
    }

    // Yes followed by a cancelled dialog, a refused overwrite or a failed write
    // keeps the window, its text and its unsaved mark.
    void yesThatSavesNothingKeepsTheWindow_data()
    {
        // The string picks the branch in the test; anything other than "cancel" or "refuse" runs
        // the failing write.
        QTest::addColumn<QString>("how");
        QTest::newRow("dialog cancelled") << "cancel";
        QTest::newRow("overwrite refused") << "refuse";
        QTest::newRow("write fails") << "fail";
    }

    void yesThatSavesNothingKeepsTheWindow()
    {
        QFETCH(QString, how);
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("there.txt"));
        QFile e(existing);
        // Known content on disk makes picking this name raise the overwrite question, and lets
        // every row check at the end that the file was left alone.
        QVERIFY(e.open(QIODevice::WriteOnly));
        e.write("old");
        e.close();
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("precious"));
        // The script follows the order of asking: this question, then the file dialog, then
        // whatever the chosen name provokes.
        f.script.expectMessage(kAsk.arg("Untitled:1"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Yes);
        if (how == "cancel") {
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), QString());
        } else if (how == "refuse") {
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), existing);
            f.script.expectMessage(existing + QStringLiteral(" already exists.\rOverwrite file?"), Prompt::Icon::Warning,
                                   Prompt::Buttons::YesNo, Prompt::Answer::No);
        } else {
            // Neither "missing" nor "folder" exists in the temporary directory, so opening the
            // file fails and the message carries the system's error text.
            const QString bad = dir.filePath(QStringLiteral("missing/folder/x.txt"));
            f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), bad);
            f.script.expectMessage(bad + QStringLiteral("\rNo such file or directory"), Prompt::Icon::Warning);
        }
        QVERIFY(!d->close());
        QVERIFY(d->isOpen());
        QCOMPARE(d->editor()->text(), QStringLiteral("precious"));
        QCOMPARE(d->caption(), QStringLiteral("Untitled:1"));
        QVERIFY(f.doc(1)->isModified());
        QCOMPARE(TestSupport::readFile(existing), QByteArray("old"));
        // The dialog is offered a plain file name, not the caption "Untitled:1". value(0) yields a
        // default entry if no dialog was requested, so the check fails instead of reading out of
        // range.
        QVERIFY(f.script.fileRequests.value(0).fileName == QStringLiteral("untitled.txt"));
        VERIFY_PROMPTS(f);
    }

    void subWindowStateIsRecordedOnlyWhenUnlocked()
    {
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        // Minimizing is not recorded. New documents open in the recorded state, so otherwise the
        // next one would start as an icon.
        d->showMinimized();
        QCOMPARE(settings().values().subWindowState, WindowState::Normal);
        d->showMaximized();
        QCOMPARE(settings().values().subWindowState, WindowState::Maximized);
        // The stored text is compared as well as the live value; Maximized is written as "2".
        QCOMPARE(TestSupport::storedSettings().value("Sub WindowState"), QStringLiteral("2"));
        // A close request, even a cancelled one, locks recording until the next load.
        d->editor()->setText(QStringLiteral("x"));
        f.script.expectMessage(kAsk.arg("Untitled:1"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        QVERIFY(!d->close());
        // Recording is locked by the cancelled close, so this change leaves Maximized in the
        // settings.
        d->showNormal();
        QCOMPARE(settings().values().subWindowState, WindowState::Maximized);
        f.documents()->newDocument(); // opens maximized, as recorded
        QVERIFY(f.doc(2)->isMaximized());
        // Loading document 2 has lifted the lock, so the same call is recorded this time.
        f.doc(2)->showNormal();
        QCOMPARE(settings().values().subWindowState, WindowState::Normal);
        VERIFY_PROMPTS(f);
    }

    void pasteItemDependsOnTheClipboardAtLoad()
    {
        AppFixture f;
        QVERIFY(!f.doc(1)->item(QStringLiteral("mnuEditPaste"))->isEnabled());
        f.setClipboard(QStringLiteral("now"));
        // The timer cycle refreshes the context menu's Paste, but must leave this item alone.
        f.tick();
        QVERIFY(!f.doc(1)->item(QStringLiteral("mnuEditPaste"))->isEnabled()); // for its whole life
        f.documents()->newDocument();
        QVERIFY(f.doc(2)->item(QStringLiteral("mnuEditPaste"))->isEnabled());
    }

    void everyEditorSharesTheDocumentFont()
    {
        // The first editor fixes the font; later ones take it, not the application's.
        const QFont appFont = QApplication::font();
        QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
        // Has to happen before the fixture is built, since the fixture's first editor fixes the
        // shared font.
        QApplication::setFont(font);
        AppFixture f;
        // Restored before document 2 opens: an editor that took the application's font would now
        // come out different. It also keeps the font from leaking into later tests.
        QApplication::setFont(appFont);
        f.documents()->newDocument();
        QCOMPARE(f.doc(2)->editor()->font().family(), font.family());
        QCOMPARE(f.doc(2)->editor()->font().pointSize(), 13);
    }

    // A document built elsewhere takes the editor's font and wrapping; the
    // editor owns it, and the document it replaces is deleted.
    void adoptedDocumentBecomesTheEditorsOwn()
    {
        AppFixture f;
        TextEditor *e = f.doc(1)->editor();
        e->setFont(QFont(QStringLiteral("DejaVu Sans Mono"), 13));
        // A QPointer turns null when its object is deleted, so the test can see the end of a
        // document it does not own.
        QPointer<QTextDocument> first = e->content().document();
        auto makeDocument = [](const QString &text) {
            auto doc = std::make_unique<QTextDocument>();
            // Prepared with a different font on purpose, so the comparison with the editor's font
            // holds only if adoption replaces it.
            DocumentReader::prepareDocument(doc.get(), QFont(QStringLiteral("DejaVu Serif"), 7));
            doc->setPlainText(text);
            return doc;
        };
        auto doc = makeDocument(QStringLiteral("one\ntwo"));
        // The raw pointer is taken before the move, which leaves doc null.
        QPointer<QTextDocument> adopted = doc.get();
        e->adoptDocument(std::move(doc));
        QCOMPARE(e->content().document(), adopted.data());
        QVERIFY(first.isNull());
        QCOMPARE(e->text(), QStringLiteral("one\ntwo"));
        QVERIFY(e->content().document()->defaultFont() == e->font());
        // A fresh editor supplies the expected wrap mode, so the test follows the default instead
        // of repeating it.
        QCOMPARE(e->content().document()->defaultTextOption().wrapMode(), TextEditor().content().document()->defaultTextOption().wrapMode());
        QCOMPARE(e->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
        // Offset 3 is the end of "one". Typing there and undoing it shows that the adopted
        // document takes edits and keeps its own undo history.
        e->setSelection(3, 0);
        QTest::keyClicks(e, QStringLiteral("!"));
        QCOMPARE(e->text(), QStringLiteral("one!\ntwo"));
        e->undo();
        QCOMPARE(e->text(), QStringLiteral("one\ntwo"));

        // The second adoption shows that an adopted document is deleted in its turn when it is
        // replaced.
        e->adoptDocument(makeDocument(QStringLiteral("three")));
        QVERIFY(adopted.isNull());
        QCOMPARE(e->text(), QStringLiteral("three"));
    }

    void lastCloseRebuildsTheRecentMenus()
    {
        AppFixture f;
        RecentFileStore().add(QStringLiteral("/tmp/one.txt")); // behind the main window's back
        // Document 1 is the only one open, so this is the last close, and it has to pick up the
        // path added directly to the store.
        QVERIFY(f.doc(1)->close());
        QCOMPARE(f.main->actions().recentFiles[1]->text(), QStringLiteral("/tmp/one.txt"));
        QVERIFY(f.main->actions().recentFiles[1]->isEnabled());
    }
};

JOTWELL_TEST_MAIN(tst_docwindow)
#include "tst_docwindow.moc"
