/*
 * Exercises editing, searching and the window commands through the menu items, toolbar actions,
 * keys and mouse events of a running main window. A trigger passes through the main or document
 * window to the editor, the clipboard, the search state or the settings, and the tests compare
 * what arrives there. Tests that depend on focus activate the window and its editor first. A modal
 * dialog blocks the trigger that opens it, so whenShown has to be armed beforehand to look into
 * the dialog and close it from a timer.
 */
#include "AppFixture.h"

#include "core/DocumentText.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/SearchEngine.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FindReplaceDialog.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QClipboard>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QToolBar>
#include <functional>

namespace {

// Runs fn on the modal dialog of type D as soon as it shows, then closes it.
template<typename D>
void whenShown(bool *seen, std::function<void(D *)> fn = {})
{
    *seen = false;
    // The caller arms this before the trigger. The timer then fires inside the dialog's own event
    // loop, while the trigger is still waiting for the dialog to end.
    auto *timer = new QTimer;
    // The counter lives on the heap because the lambda's by-value captures are const. 300 ticks of
    // 10 ms give the dialog about three seconds to appear.
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    // Captured by value, since this function has returned before the first tick. The bool behind
    // seen and whatever fn refers to belong to the caller and must still be alive when the dialog
    // shows.
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        // The count rises only while no matching dialog is up. Ticks 1 to 299 return and wait; the
        // 300th falls through, stops the timer and leaves *seen false.
        if (!d && ++*tries < 300)
            return;
        // Stopped before fn runs, so an event loop started in fn cannot bring on a second round.
        // The timer is deleted later because this code runs inside its own signal.
        timer->stop();
        timer->deleteLater();
        if (!d)
            return;
        *seen = true;
        // fn may be empty, for a test that only asks whether the dialog opened.
        if (fn)
            fn(d);
        // Ends the dialog's event loop; without it the trigger in the test would not return.
        d->reject();
    });
    timer->start();
}

// Gives doc the keyboard, from the outside in: main window, subwindow, editor. The pending
// activation events are processed before returning, so that keys sent next find the focus settled.
// Call it again after a dialog has taken the activation.
void activate(AppFixture &f, DocumentWindow *doc)
{
    f.main->activateWindow();
    QApplication::setActiveWindow(f.main);
    f.main->mdiArea()->setActiveSubWindow(doc);
    doc->editor()->setFocus();
    QCoreApplication::processEvents();
}

// A second document, opened while the clipboard holds text: its Paste item is enabled.
DocumentWindow *docWithPaste(AppFixture &f, const QString &clip)
{
    // The clipboard comes first: a document sets its Paste item at load, so one opened before the
    // text arrived would keep the item disabled.
    f.setClipboard(clip);
    f.documents()->newDocument();
    // A new document becomes the active one, so this is the document just opened.
    DocumentWindow *doc = f.active();
    activate(f, doc);
    return doc;
}

// Looks up a child at any depth by type and object name. The result is null unless both match, and
// callers use it unchecked, so the names here must agree with those set in the dialogs.
template<typename T>
T *control(QWidget *dialog, const char *name)
{
    return dialog->findChild<T *>(QLatin1String(name));
}

// A monospaced font sized in pixels keeps the text layout in the mouse test independent of the
// desktop font and the screen resolution.
QFont testFont()
{
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setPixelSize(14);
    return font;
}

} // namespace

class tst_editing : public QObject {
    Q_OBJECT
private slots:
    // keyPastePending is the guard that keeps one Ctrl+V from pasting twice. With the Paste item
    // enabled it is down again once the key press has been processed, so each later menu paste
    // counts in full: "clip", "clipclip", "clipclipclip".
    void ctrlVPastesOnceAndMenuPasteAfterItPastesOnce()
    {
        AppFixture f;
        DocumentWindow *doc = docWithPaste(f, QStringLiteral("clip"));
        QVERIFY(doc->item(QStringLiteral("mnuEditPaste"))->isEnabled());
        TextEditor *e = doc->editor();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(!f.documents()->context().keyPastePending);
        doc->item(QStringLiteral("mnuEditPaste"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclip"));
        doc->item(QStringLiteral("mnuPopupPaste"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclipclip"));
        VERIFY_PROMPTS(f);
    }

    void ctrlShiftVLeavesTheGuardAlone()
    {
        AppFixture f;
        DocumentWindow *doc = docWithPaste(f, QStringLiteral("clip"));
        // Only plain Ctrl+V may raise the guard. If Shift or Alt combinations raised it too, the
        // next menu paste would be swallowed.
        QTest::keyClick(doc->editor(), Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(!f.documents()->context().keyPastePending);
        QTest::keyClick(doc->editor(), Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        QVERIFY(!f.documents()->context().keyPastePending);
    }

    // With the Paste item disabled, the guard raised by Ctrl+V stays up until a Paste item is
    // triggered, and that trigger lowers it without pasting. The text therefore goes "clip" after
    // the key, "clip" after the first trigger and "clipclip" after the second.
    void withPasteDisabledTheNextMenuPastePastesNothing()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1); // loaded while the clipboard was empty
        activate(f, doc);
        QVERIFY(!doc->item(QStringLiteral("mnuEditPaste"))->isEnabled());
        f.setClipboard(QStringLiteral("clip"));
        TextEditor *e = doc->editor();
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(f.documents()->context().keyPastePending);
        f.tick(); // the timer cycle enables the context menu's Paste
        QVERIFY(doc->item(QStringLiteral("mnuPopupPaste"))->isEnabled());
        doc->item(QStringLiteral("mnuPopupPaste"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(!f.documents()->context().keyPastePending);
        doc->item(QStringLiteral("mnuPopupPaste"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclip"));
    }

    void del_data()
    {
        // Start and length count UTF-16 units, with a line break as one. In "ab\ncd", start 1 and
        // length 3 cover "b", the break and "c", which leaves "ad".
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        QTest::addColumn<int>("selLength");
        QTest::addColumn<QString>("result");
        QTest::newRow("character after the caret") << "abc" << 1 << 0 << "ac";
        QTest::newRow("line break after the caret") << "ab\ncd" << 2 << 0 << "abcd";
        QTest::newRow("at the end nothing") << "ab\n" << 3 << 0 << "ab\n";
        QTest::newRow("empty document") << "" << 0 << 0 << "";
        QTest::newRow("selection") << "abcdef" << 1 << 3 << "aef";
        QTest::newRow("selection across a line break") << "ab\ncd" << 1 << 3 << "ad";
        // This character takes two units, at offsets 1 and 2. Deleting just one would leave half a
        // surrogate pair in the text.
        QTest::newRow("both halves of a character beyond the basic plane")
            << QStringLiteral("a\U0001F600b") << 1 << 0 << "ab";
    }

    void del()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, selLength);
        QFETCH(QString, result);
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        TextEditor *e = doc->editor();
        // The menu bar and the context menu have separate actions. Text and selection are set
        // again for each, because the first round has changed them.
        for (QAction *item : {doc->item(QStringLiteral("mnuEditDelete")), doc->item(QStringLiteral("mnuPopupDelete"))}) {
            e->setText(text);
            e->setSelection(selStart, selLength);
            item->trigger();
            QCOMPARE(e->text(), result);
            // The caret must end up where the deleted text began; qMin bounds the expected value
            // by the length that is left.
            QCOMPARE(e->selStart(), qMin(selStart, int(result.size())));
        }
    }

    void selectAllUndoCutCopy()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        TextEditor *e = doc->editor();
        e->setText(QStringLiteral("ab\ncd"));
        doc->item(QStringLiteral("mnuEditSelectAll"))->trigger();
        QCOMPARE(e->selStart(), 0);
        // Four letters and one line break.
        QCOMPARE(e->selLength(), 5);
        // Dropped so that the second Select All has something to do.
        e->setSelection(0, 0);
        doc->item(QStringLiteral("mnuPopupSelectAll"))->trigger();
        QCOMPARE(e->selLength(), 5);

        e->setSelection(1, 3);
        doc->item(QStringLiteral("mnuEditCopy"))->trigger();
        // The clipboard gets an ordinary newline, not the paragraph separator that QTextCursor
        // puts into its selected text.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("b\nc"));
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
        e->setSelection(0, 1);
        f.tick(); // the timer cycle enables the context menu's Cut
        doc->item(QStringLiteral("mnuPopupCut"))->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a"));
        QCOMPARE(e->text(), QStringLiteral("b\ncd"));
        doc->item(QStringLiteral("mnuEditCut"))->trigger(); // nothing selected: nothing happens
        QCOMPARE(e->text(), QStringLiteral("b\ncd"));
        // A cut without a selection must not replace what the clipboard already holds.
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a"));

        // A single undo brings back the "a", so the empty cut has left no step of its own on the
        // undo stack.
        doc->item(QStringLiteral("mnuEditUndo"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
        // Inserting at the end gives the context menu's Undo a fresh step to take back.
        e->setSelection(5, 0);
        e->setSelText(QStringLiteral("!"));
        doc->item(QStringLiteral("mnuPopupUndo"))->trigger();
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
    }

    void typingEnablesSaveAtOnce()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        QVERIFY(!f.main->actions().toolSave->isEnabled());
        QTest::keyClick(doc->editor(), Qt::Key_A);
        // No events are processed and no timer cycle runs in between, so the button has to react
        // to the key press itself.
        QVERIFY(f.main->actions().toolSave->isEnabled());
        QVERIFY(f.doc(1)->isModified());
    }

    void selectionButtonsFollowKeysAndMouse()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        TextEditor *e = doc->editor();
        e->setFont(testFont());
        e->setText(QStringLiteral("hello world"));
        e->setSelection(0, 0);
        QAction *cut = f.main->actions().toolCut;
        QAction *copy = f.main->actions().toolCopy;
        // Shift+Right from offset 0 selects "h"; the plain Right after it drops the selection
        // again.
        QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        QTest::keyClick(e, Qt::Key_Right);
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());

        // The points come from the caret rectangles at offsets 0 and 5, so the drag covers "hello"
        // whatever the glyph widths. cursorRect works in viewport coordinates, the same ones the
        // mouse events take.
        const QPoint from = e->cursorRect(e->content().cursor(0, 0)).center();
        const QPoint to = e->cursorRect(e->content().cursor(5, 5)).center();
        QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(e->viewport(), to);
        // The buttons wait for the end of the drag; they change on release, not while the mouse
        // moves.
        QVERIFY(!cut->isEnabled());
        QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(e->selLength(), 5);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        // A click without movement collapses the selection, and the buttons must follow that as
        // well.
        QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(e->selLength(), 0);
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());
    }

    void contextMenuOnTheRightButtonOnly()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        TextEditor *e = doc->editor();
        const QPoint at(20, 15);
        QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(!doc->popupMenu()->isVisible());
        // Only a press is sent, so the menu opens without waiting for the release. It must also
        // open without a blocking loop, or the checks below would not be reached.
        QTest::mousePress(e->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QVERIFY(doc->popupMenu()->isVisible());
        // The click position is relative to the viewport, the menu's position to the screen.
        QCOMPARE(doc->popupMenu()->pos(), e->viewport()->mapToGlobal(at));
        doc->popupMenu()->close();
    }

    void findPutsSelectionOrLastTextIntoTheDialog_data()
    {
        QTest::addColumn<int>("selLength");
        QTest::addColumn<bool>("viaToolbar");
        QTest::addColumn<QString>("expected");
        QTest::newRow("selection") << 3 << false << "cat";
        QTest::newRow("no selection: last search text") << 0 << false << "dog";
        QTest::newRow("toolbar Find button") << 3 << true << "cat";
    }

    void findPutsSelectionOrLastTextIntoTheDialog()
    {
        QFETCH(int, selLength);
        QFETCH(bool, viaToolbar);
        QFETCH(QString, expected);
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        doc->editor()->setText(QStringLiteral("cat"));
        doc->editor()->setSelection(0, selLength);
        SearchState &st = f.documents()->search().state();
        // "dog" differs from the "cat" in the document, so the dialog's text tells which source
        // was used. fromStart is set to false so that finding it true shows that opening the
        // dialog has reset it.
        st.findText = QStringLiteral("dog");
        st.matchCase = true;
        st.wholeWord = false;
        st.fromStart = false;
        bool seen = false;
        QString text;
        // Each flag starts at the opposite of the value expected below, so none of the checks can
        // pass unless the callback has filled it in.
        bool caseBox = false, wordBox = true, findEnabled = false, fresh = false;
        whenShown<FindDialog>(&seen, [&](FindDialog *d) {
            text = control<QLineEdit>(d, "Text1")->text();
            caseBox = control<QCheckBox>(d, "chkCase")->isChecked();
            wordBox = control<QCheckBox>(d, "chkWord")->isChecked();
            findEnabled = control<QPushButton>(d, "cmdFind")->isEnabled();
            // st refers to the live search state, read here while the dialog is still open.
            fresh = st.fromStart;
        });
        if (viaToolbar)
            f.main->actions().toolFind->trigger();
        else
            doc->item(QStringLiteral("mnuSearchFind"))->trigger();
        // Either trigger returns only after the timer has rejected the dialog, so the captured
        // values are complete by now.
        QVERIFY(seen);
        QCOMPARE(text, expected);
        QVERIFY(caseBox);
        QVERIFY(!wordBox);
        QVERIFY(findEnabled);
        QVERIFY(fresh);
        VERIFY_PROMPTS(f);
    }

    void replacePutsBothTexts()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        SearchState &st = f.documents()->search().state();
        st.findText = QStringLiteral("dog");
        st.replaceText = QStringLiteral("cow");
        st.wholeWord = true;
        bool seen = false;
        QString find, replacement;
        bool wordBox = false;
        // The document is empty and has no selection, so the find box falls back to the last
        // search text.
        whenShown<FindReplaceDialog>(&seen, [&](FindReplaceDialog *d) {
            find = control<QLineEdit>(d, "Text1")->text();
            replacement = control<QLineEdit>(d, "Text2")->text();
            wordBox = control<QCheckBox>(d, "chkWord")->isChecked();
        });
        doc->item(QStringLiteral("mnuSearchReplace"))->trigger();
        QVERIFY(seen);
        QCOMPARE(find, QStringLiteral("dog"));
        QCOMPARE(replacement, QStringLiteral("cow"));
        QVERIFY(wordBox);
    }

    void findNext()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        activate(f, doc);
        TextEditor *e = doc->editor();
        e->setText(QStringLiteral("cat cat"));
        e->setSelection(0, 0);
        SearchState &st = f.documents()->search().state();

        // Nothing to look for: the Find dialog opens instead.
        bool seen = false;
        whenShown<FindDialog>(&seen);
        doc->item(QStringLiteral("mnuSearchFindNext"))->trigger();
        QVERIFY(seen);

        // The caret sits at FindPos, yet with nothing selected the search starts afresh.
        st.findText = QStringLiteral("cat");
        // Going on from a hit at 0 would lead to the second "cat" at offset 4. The search has to
        // select the one at 0 instead, although fromStart is false.
        st.findPos = 0;
        st.fromStart = false;
        activate(f, doc); // the dialog took the activation away
        QTest::keyClick(e, Qt::Key_F3);
        QCOMPARE(e->selStart(), 0);
        QCOMPARE(e->selLength(), 3);
        // Now the hit at 0 is selected, so the search moves past it to offset 4.
        doc->item(QStringLiteral("mnuSearchFindNext"))->trigger();
        QCOMPARE(e->selStart(), 4);
        // There is no third match and the search does not wrap round to 0: the message comes up
        // and the selection start stays at 4.
        f.script.expectMessage(QStringLiteral("Cannot find \"cat\""));
        doc->item(QStringLiteral("mnuSearchFindNext"))->trigger();
        QCOMPARE(e->selStart(), 4);
        // The editor has the focus again after the message, so the user can go on typing.
        QVERIFY(e->hasFocus());
        VERIFY_PROMPTS(f);
    }

    void optionsMenuShowsAndTogglesTheRealState()
    {
        AppFixture f;
        // Changed through the settings, not the menu, to show that the main window follows the
        // store.
        settings().update([](Settings &s) { s.statusBarVisible = false; });
        QVERIFY(!f.main->statusBar()->isVisible());
        // The items take their check marks and captions when the menu is about to show. Emitting
        // the signal does that without opening a popup.
        emit f.main->actions().documentMenus.at(0)->aboutToShow();
        QVERIFY(!f.main->actions().statusBar->isChecked());
        QVERIFY(f.main->actions().toolbar->isChecked());
        QCOMPARE(f.main->actions().clipGrab->text(), QStringLiteral("Clip Grab &Disabled"));
        QVERIFY(!f.main->actions().clipGrab->isChecked());

        // Each trigger has to change both the visible bar and the stored value, so the two are
        // checked together.
        f.main->actions().statusBar->trigger();
        QVERIFY(f.main->statusBar()->isVisible());
        QVERIFY(settings().values().statusBarVisible);
        f.main->actions().toolbar->trigger();
        QVERIFY(!f.main->toolBar()->isVisible());
        QVERIFY(!settings().values().toolBarVisible);
        f.main->actions().clipGrab->trigger();
        QCOMPARE(settings().values().grabMode, GrabMode::PasteNew);
        // The caption is read after another aboutToShow, since that is when it is brought up to
        // date.
        emit f.main->actions().documentMenus.at(0)->aboutToShow();
        QCOMPARE(f.main->actions().clipGrab->text(), QStringLiteral("Clip Grab &Enabled"));
        QVERIFY(f.main->actions().clipGrab->isChecked());
    }

    void clearClipboardAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes empties it") << true;
        QTest::newRow("No keeps it") << false;
    }

    void clearClipboardAsksFirst()
    {
        QFETCH(bool, yes);
        AppFixture f;
        f.setClipboard(QStringLiteral("keep"));
        f.script.expectMessage(QStringLiteral("Are you sure?"), Prompt::Icon::None, Prompt::Buttons::YesNo,
                               yes ? Prompt::Answer::Yes : Prompt::Answer::No);
        f.main->actions().clearClipboard->trigger();
        // Qt compares a null and an empty QString as equal, so QString() matches the text of a
        // cleared clipboard.
        QCOMPARE(QGuiApplication::clipboard()->text(), yes ? QString() : QStringLiteral("keep"));
        VERIFY_PROMPTS(f);
    }

    void tiling_data()
    {
        QTest::addColumn<bool>("horizontal");
        QTest::newRow("horizontal: stacked, full width") << true;
        QTest::newRow("vertical: side by side, full height") << false;
    }

    void tiling()
    {
        QFETCH(bool, horizontal);
        AppFixture f;
        f.documents()->newDocument();
        f.documents()->newDocument();
        DocumentWindow *a = f.doc(1), *b = f.doc(2), *c = f.doc(3);
        QVERIFY(a && b && c);
        // One window is minimized and one maximized. Tiling must leave c minimized and take b out
        // of the maximized state before it can share the space.
        c->showMinimized();
        b->showMaximized();
        (horizontal ? f.main->actions().tileHorizontal : f.main->actions().tileVertical)->trigger();
        const QRect area = f.main->mdiArea()->viewport()->rect();
        QVERIFY(!b->isMaximized());
        QVERIFY(c->isMinimized());
        // The minimized window sits at the bottom, the others share the rest.
        QCOMPARE(c->geometry().bottom(), area.bottom());
        QCOMPARE(c->geometry().left(), 0);
        const QRect ga = a->geometry(), gb = b->geometry();
        if (horizontal) {
            QCOMPARE(ga.width(), area.width());
            QCOMPARE(gb.width(), area.width());
            QCOMPARE(qMin(ga.top(), gb.top()), 0);
            // The height of the minimized window is kept free: in an area 400 high with a 30 high
            // title bar at the bottom, the two windows share 370. Comparing the sum lets an odd
            // pixel go to either of them.
            QCOMPARE(ga.height() + gb.height(), area.height() - c->height());
            QVERIFY(!ga.intersects(gb));
        } else {
            QCOMPARE(ga.height(), area.height() - c->height());
            QCOMPARE(gb.height(), ga.height());
            QCOMPARE(qMin(ga.left(), gb.left()), 0);
            // Side by side the widths are shared instead, and both windows stop above the
            // minimized one.
            QCOMPARE(ga.width() + gb.width(), area.width());
            QVERIFY(!ga.intersects(gb));
        }
        // The active window comes first.
        DocumentWindow *first = horizontal ? (ga.top() == 0 ? a : b) : (ga.left() == 0 ? a : b);
        QCOMPARE(first, f.active());
    }

    void cascadeAndArrangeIcons()
    {
        AppFixture f;
        f.documents()->newDocument();
        f.documents()->newDocument();
        DocumentWindow *a = f.doc(1), *b = f.doc(2), *c = f.doc(3);
        // Tiling first sets the windows side by side, so the overlap found afterwards has to come
        // from the cascade.
        f.main->actions().tileVertical->trigger();
        f.main->actions().cascade->trigger();
        QVERIFY(a->geometry().topLeft() != b->geometry().topLeft());
        QVERIFY(a->geometry().intersects(b->geometry()));

        b->showMinimized();
        c->showMinimized();
        // Both are moved off the bottom edge, and b is put to the right of c. Since b still ends
        // up leftmost, the arranged order does not come from these positions.
        b->move(100, 20);
        c->move(30, 50);
        f.main->actions().arrangeIcons->trigger();
        const QRect area = f.main->mdiArea()->viewport()->rect();
        const QRect gb = b->geometry(), gc = c->geometry();
        QCOMPARE(gb.bottom(), area.bottom());
        QCOMPARE(gc.bottom(), area.bottom());
        QCOMPARE(gb.left(), 0);
        // QRect::right() is left + width - 1, hence the + 1: an icon 160 wide at 0 ends at 159 and
        // its neighbour starts at 160, with no gap.
        QCOMPARE(gc.left(), gb.right() + 1);
    }

    void windowMenuListsOpenDocuments()
    {
        AppFixture f;
        f.documents()->newDocument();
        DocumentWindow *a = f.doc(1), *b = f.doc(2);
        QCOMPARE(f.active(), b);
        // The second round would find four entries instead of two if the list were appended to
        // rather than rebuilt.
        for (int round = 0; round < 2; ++round) {
            emit f.main->actions().windowMenu->aboutToShow(); // built afresh each time
            QStringList texts;
            QList<bool> checks;
            const QList<QAction *> items = f.main->actions().windowMenu->actions();
            // Skipping the first four actions and any separator leaves the entries for the
            // documents.
            for (QAction *item : items.mid(4)) {
                if (item->isSeparator())
                    continue;
                texts << item->text();
                checks << item->isChecked();
            }
            QCOMPARE(texts, (QStringList{"&1 Untitled:1", "&2 Untitled:2"}));
            // The check mark belongs to the active window, which is document 2 here.
            QCOMPARE(checks, (QList<bool>{false, true}));
        }
        QMenu *windowMenu = f.main->actions().windowMenu;
        windowMenu->actions().last()->trigger(); // the active one: nothing changes
        QCOMPARE(f.active(), b);
        // The document entries stand at the end in order of number, so the last but one is
        // document 1.
        windowMenu->actions().at(windowMenu->actions().size() - 2)->trigger();
        QCOMPARE(f.active(), a);
    }

    void helpContentsAndIndex()
    {
        AppFixture f;
        f.main->actions().helpContents->trigger();
        f.main->actions().helpIndex->trigger();
        // The script keeps the help requests in the order they were made, so Contents has to come
        // before Index.
        QCOMPARE(f.script.helpRequests, (QList<QPair<int, int>>{{15, 0}, {257, 0}}));
    }
};

JOTWELL_TEST_MAIN(tst_editing)
#include "tst_editing.moc"
