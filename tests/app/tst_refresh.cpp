/*
 * Checks that status panels, tray, toolbar buttons and document menu items follow the settings,
 * the documents and the clipboard. Each test builds its own AppFixture, changes state through an
 * editor, the settings or the clipboard, and reads the widgets back. Tests that call f.tick()
 * first accept an update at the next tick, while checks without one demand that the change shows
 * at once. The settings store and the clipboard outlive a fixture, so init() resets both.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QClipboard>
#include <QLabel>
#include <QMdiArea>
#include <QTemporaryDir>

class tst_refresh : public QObject {
    Q_OBJECT

    static bool enabled(AppFixture &f, QAction *AppActions::*tool) { return (f.main->actions().*tool)->isEnabled(); }

private slots:
    // Qt Test runs this before every test and every data row, so a grab mode stored by one row
    // cannot become the starting state of the next.
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    void grabModeIsShownEverywhere_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("trayItem");
        // The tray item offers the opposite of the present state: mode 1 reads Enable, while modes
        // 2 and 3 both read Disable.
        QTest::newRow("off") << 1 << "Off" << "&Enable Clip Grab";
        QTest::newRow("current") << 2 << "Paste Current Document" << "&Disable Clip Grab";
        QTest::newRow("new") << 3 << "Paste New Document" << "&Disable Clip Grab";
    }

    void grabModeIsShownEverywhere()
    {
        QFETCH(int, mode);
        QFETCH(QString, name);
        QFETCH(QString, trayItem);
        AppFixture f;
        // The cleared store starts as Off. For modes 2 and 3 the later checks therefore prove a
        // change, and for mode 1 that nothing moved.
        QCOMPARE(f.main->trayToolTip(), QStringLiteral("Jotwell - Off"));
        settings().update([mode](Settings &s) { s.grabMode = GrabMode(mode); });
        f.tick();
        QCOMPARE(f.main->trayToolTip(), QStringLiteral("Jotwell - ") + name);
        QCOMPARE(f.main->actions().trayClipGrab->text(), trayItem);
        QCOMPARE(f.main->panel(1)->text(), QStringLiteral("Clipboard Grab Mode: ") + name);
    }

    void typingAndSavingFlipTheSavedState()
    {
        QTemporaryDir dir;
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        // Real key events take the same way into the editor as a user's typing, which setText()
        // would bypass.
        QTest::keyClicks(d->editor(), QStringLiteral("hi"));
        QVERIFY(enabled(f, &AppActions::toolSave)); // at once, before any tick
        f.tick();
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Unsaved"));
        QVERIFY(d->item("mnuFileSave")->isEnabled());
        // Must be queued before save(): the untitled document has no path yet, so saving it opens
        // the file dialog.
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("hi.txt"));
        d->save();
        // No tick lies between save() and these checks, so saving itself has to refresh the panel,
        // the menu item and the button.
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        QVERIFY(!d->item("mnuFileSave")->isEnabled());
        QVERIFY(!enabled(f, &AppActions::toolSave));
        VERIFY_PROMPTS(f);
    }

    void onlyTheActiveDocumentDrivesPanelsAndButtons()
    {
        AppFixture f;
        DocumentWindow *first = f.doc(1);
        // Setting the text is enough to make the document unsaved, as the Save item shows further
        // down.
        first->editor()->setText(QStringLiteral("a\nb"));
        f.documents()->newDocument();
        DocumentWindow *second = f.doc(2);
        f.main->mdiArea()->setActiveSubWindow(second);
        QCOMPARE(f.active(), second);
        f.tick();
        // The second document is empty and unchanged, so 0 and Saved can only come from it and not
        // from the first, which is unsaved by now.
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("0"));
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Saved"));
        // Each window's own Save item keeps to its own document, even while that window is behind
        // another.
        QVERIFY(first->item("mnuFileSave")->isEnabled());
        QVERIFY(!second->item("mnuFileSave")->isEnabled());
        f.main->mdiArea()->setActiveSubWindow(first);
        f.tick();
        // A line break counts as two characters.
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("4"));
        QCOMPARE(f.main->panel(3)->text(), QStringLiteral("Unsaved"));
        // The file count takes in both documents, whichever is active.
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 2"));
    }

    // With no tick in between: switching shows the other document's state,
    // and a change behind the active document leaves the buttons alone.
    void buttonsFollowTheActiveDocumentAtOnce()
    {
        AppFixture f;
        DocumentWindow *first = f.doc(1);
        first->editor()->setText(QStringLiteral("some text"));
        first->editor()->setSelection(0, 4);
        first->setModified(true);
        f.documents()->newDocument();
        DocumentWindow *second = f.doc(2);
        QCOMPARE(f.active(), second);
        // Reads the three actions anew on each call, so the same lambda serves before and after
        // every switch.
        const auto buttons = [&f] {
            return QList<bool>{enabled(f, &AppActions::toolSave), enabled(f, &AppActions::toolCut),
                               enabled(f, &AppActions::toolCopy)};
        };
        const QList<bool> none{false, false, false};
        QCOMPARE(buttons(), none);
        f.main->mdiArea()->setActiveSubWindow(first);
        QCOMPARE(buttons(), (QList<bool>{true, true, true}));
        f.main->mdiArea()->setActiveSubWindow(second);
        QCOMPARE(buttons(), none);

        // The flag is cleared first, so that isModified() below proves that setSelText() set it
        // again.
        first->setModified(false);
        first->editor()->setSelText(QStringLiteral("more"));
        QVERIFY(first->isModified());
        // The first document has just become unsaved, but the second is active, so its state must
        // stay on the buttons.
        QCOMPARE(buttons(), none);
    }

    // Save from the toolbar leaves the button as the document is: off once
    // saved, still on when the file dialog was cancelled.
    void toolbarSaveShowsWhatTheSaveLeft_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("saved") << true;
        QTest::newRow("dialog cancelled") << false;
    }

    void toolbarSaveShowsWhatTheSaveLeft()
    {
        QFETCH(bool, saved);
        QTemporaryDir dir;
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        QTest::keyClicks(d->editor(), QStringLiteral("hi"));
        QVERIFY(enabled(f, &AppActions::toolSave));
        // An empty path plays the cancelled dialog. The document then stays modified and the
        // button stays on.
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"),
                            saved ? dir.filePath(QStringLiteral("hi.txt")) : QString());
        f.main->actions().toolSave->trigger();
        QCOMPARE(d->isModified(), !saved);
        QCOMPARE(enabled(f, &AppActions::toolSave), !saved);
        VERIFY_PROMPTS(f);
    }

    void selectionAndClipboardDriveCutCopyPaste()
    {
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("select me"));
        d->editor()->setSelection(0, 6);
        f.setClipboard(QStringLiteral("clip"));
        f.tick();
        QVERIFY(enabled(f, &AppActions::toolCut) && enabled(f, &AppActions::toolCopy) && enabled(f, &AppActions::toolPaste));
        QVERIFY(d->item("mnuPopupCut")->isEnabled() && d->item("mnuPopupCopy")->isEnabled() && d->item("mnuPopupPaste")->isEnabled());
        // The second argument is a length: (0, 6) selected "select", while (3, 0) only places the
        // cursor and leaves nothing to cut or copy.
        d->editor()->setSelection(3, 0);
        QGuiApplication::clipboard()->clear();
        f.tick();
        QVERIFY(!enabled(f, &AppActions::toolCut) && !enabled(f, &AppActions::toolCopy) && !enabled(f, &AppActions::toolPaste));
        QVERIFY(!d->item("mnuPopupCut")->isEnabled() && !d->item("mnuPopupCopy")->isEnabled() && !d->item("mnuPopupPaste")->isEnabled());
    }

    void noDocumentOpen()
    {
        AppFixture f;
        // The untouched document closes without asking, so no prompt is queued for it.
        f.doc(1)->close();
        QGuiApplication::clipboard()->clear();
        f.tick();
        QCOMPARE(f.main->panel(2)->text(), QStringLiteral("Number Open Files: 0"));
        QCOMPARE(f.main->panel(7)->text(), QStringLiteral("0"));
        // With no document the state panel is blank, neither Saved nor Unsaved, while the size
        // panel falls back to 0.
        QCOMPARE(f.main->panel(3)->text(), QString());
    }

    void sizePanelCountsLargeDocumentsWithoutLosingTrack()
    {
        AppFixture f;
        TextEditor *e = f.doc(1)->editor();
        const QString line = QStringLiteral("0123456789\n");
        // The string holds 11 characters a line, 1100000 in all, but the panel has to show 1200000
        // because it counts each break twice.
        e->setText(line.repeated(100000));
        f.tick();
        // 100000 lines of 10 characters and CR LF, plus the empty last line.
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12));
        // Every change of the text shows at the next tick.
        e->setSelection(5, 0);
        // Return inside the first line adds one break and no other character, so the count grows
        // by exactly 2.
        QTest::keyClick(e, Qt::Key_Return);
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12 + 2));
        e->undo();
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(100000 * 12));
        // Takes the ten digits and the one-character break of the first line. The panel drops by
        // 12, from 1200000 to 1199988.
        e->setSelection(0, 11);
        e->setSelText(QString());
        f.tick();
        QCOMPARE(f.main->panel(7)->text(), QString::number(99999 * 12));
    }
};

JOTWELL_TEST_MAIN(tst_refresh)
#include "tst_refresh.moc"
