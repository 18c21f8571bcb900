#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "core/Search.h"
#include "dialogs/frmFind.h"
#include "dialogs/frmFindReplace.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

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

using Notepad::SearchState;

namespace {

// Runs fn on the modal dialog of type D as soon as it shows, then closes it.
template<typename D>
void whenShown(bool *seen, std::function<void(D *)> fn = {})
{
    *seen = false;
    auto *timer = new QTimer;
    auto tries = std::make_shared<int>(0);
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [=] {
        auto *d = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!d && ++*tries < 300)
            return;
        timer->stop();
        timer->deleteLater();
        if (!d)
            return;
        *seen = true;
        if (fn)
            fn(d);
        d->reject();
    });
    timer->start();
}

void activate(AppFixture &f, frmNotePad *doc)
{
    f.main->activateWindow();
    QApplication::setActiveWindow(f.main);
    f.main->mdiArea->setActiveSubWindow(doc);
    doc->RichTextBox1->setFocus();
    QCoreApplication::processEvents();
}

// A second document, opened while the clipboard holds text: its Paste item is enabled.
frmNotePad *docWithPaste(AppFixture &f, const QString &clip)
{
    f.setClipboard(clip);
    Notepad::NewDocument();
    frmNotePad *doc = f.active();
    activate(f, doc);
    return doc;
}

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
    void ctrlVPastesOnceAndMenuPasteAfterItPastesOnce()
    {
        AppFixture f;
        frmNotePad *doc = docWithPaste(f, QStringLiteral("clip"));
        QVERIFY(doc->mnuEditPaste->isEnabled());
        RichTextBox *e = doc->RichTextBox1;
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(!Notepad::state().KeyPastePending);
        doc->mnuEditPaste->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclip"));
        doc->mnuPopupPaste->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclipclip"));
        VERIFY_PROMPTS(f);
    }

    void ctrlShiftVLeavesTheGuardAlone()
    {
        AppFixture f;
        frmNotePad *doc = docWithPaste(f, QStringLiteral("clip"));
        QTest::keyClick(doc->RichTextBox1, Qt::Key_V, Qt::ControlModifier | Qt::ShiftModifier);
        QCoreApplication::processEvents();
        QVERIFY(!Notepad::state().KeyPastePending);
        QTest::keyClick(doc->RichTextBox1, Qt::Key_V, Qt::ControlModifier | Qt::AltModifier);
        QCoreApplication::processEvents();
        QVERIFY(!Notepad::state().KeyPastePending);
    }

    void withPasteDisabledTheNextMenuPastePastesNothing()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1); // loaded while the clipboard was empty
        activate(f, doc);
        QVERIFY(!doc->mnuEditPaste->isEnabled());
        f.setClipboard(QStringLiteral("clip"));
        RichTextBox *e = doc->RichTextBox1;
        QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
        QCoreApplication::processEvents();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(Notepad::state().KeyPastePending);
        f.tick(); // the timer cycle enables the context menu's Paste
        QVERIFY(doc->mnuPopupPaste->isEnabled());
        doc->mnuPopupPaste->trigger();
        QCOMPARE(e->text(), QStringLiteral("clip"));
        QVERIFY(!Notepad::state().KeyPastePending);
        doc->mnuPopupPaste->trigger();
        QCOMPARE(e->text(), QStringLiteral("clipclip"));
    }

    void del_data()
    {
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
        frmNotePad *doc = f.doc(1);
        RichTextBox *e = doc->RichTextBox1;
        for (QAction *item : {doc->mnuEditDelete, doc->mnuPopupDelete}) {
            e->setPlainText(text);
            e->setSelection(selStart, selLength);
            item->trigger();
            QCOMPARE(e->text(), result);
            QCOMPARE(e->selStart(), qMin(selStart, int(result.size())));
        }
    }

    void selectAllUndoCutCopy()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        RichTextBox *e = doc->RichTextBox1;
        e->setPlainText(QStringLiteral("ab\ncd"));
        doc->mnuEditSelectAll->trigger();
        QCOMPARE(e->selStart(), 0);
        QCOMPARE(e->selLength(), 5);
        e->setSelection(0, 0);
        doc->mnuPopupSelectAll->trigger();
        QCOMPARE(e->selLength(), 5);

        e->setSelection(1, 3);
        doc->mnuEditCopy->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("b\nc"));
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
        e->setSelection(0, 1);
        f.tick(); // the timer cycle enables the context menu's Cut
        doc->mnuPopupCut->trigger();
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a"));
        QCOMPARE(e->text(), QStringLiteral("b\ncd"));
        doc->mnuEditCut->trigger(); // nothing selected: nothing happens
        QCOMPARE(e->text(), QStringLiteral("b\ncd"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("a"));

        doc->mnuEditUndo->trigger();
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
        e->setSelection(5, 0);
        e->setSelText(QStringLiteral("!"));
        doc->mnuPopupUndo->trigger();
        QCOMPARE(e->text(), QStringLiteral("ab\ncd"));
    }

    void typingEnablesSaveAtOnce()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        QVERIFY(!f.main->toolbarButton(frmMain::BtnSave)->isEnabled());
        QTest::keyClick(doc->RichTextBox1, Qt::Key_A);
        QVERIFY(f.main->toolbarButton(frmMain::BtnSave)->isEnabled());
        QVERIFY(Notepad::docState(1).Modified);
    }

    void selectionButtonsFollowKeysAndMouse()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        RichTextBox *e = doc->RichTextBox1;
        e->setFont(testFont());
        e->setPlainText(QStringLiteral("hello world"));
        e->setSelection(0, 0);
        QAction *cut = f.main->toolbarButton(frmMain::BtnCut);
        QAction *copy = f.main->toolbarButton(frmMain::BtnCopy);
        QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        QTest::keyClick(e, Qt::Key_Right);
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());

        QTextCursor c = e->textCursor();
        c.setPosition(0);
        const QPoint from = e->cursorRect(c).center();
        c.setPosition(5);
        const QPoint to = e->cursorRect(c).center();
        QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, from);
        QTest::mouseMove(e->viewport(), to);
        QVERIFY(!cut->isEnabled());
        QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(e->selLength(), 5);
        QVERIFY(cut->isEnabled() && copy->isEnabled());
        QTest::mouseClick(e->viewport(), Qt::LeftButton, Qt::NoModifier, to);
        QCOMPARE(e->selLength(), 0);
        QVERIFY(!cut->isEnabled() && !copy->isEnabled());
    }

    void contextMenuOnTheRightButtonOnly()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        RichTextBox *e = doc->RichTextBox1;
        const QPoint at(20, 15);
        QTest::mousePress(e->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(e->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QVERIFY(!doc->mnuPopup->isVisible());
        QTest::mousePress(e->viewport(), Qt::RightButton, Qt::NoModifier, at);
        QVERIFY(doc->mnuPopup->isVisible());
        QCOMPARE(doc->mnuPopup->pos(), e->viewport()->mapToGlobal(at));
        doc->mnuPopup->close();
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
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        doc->RichTextBox1->setPlainText(QStringLiteral("cat"));
        doc->RichTextBox1->setSelection(0, selLength);
        SearchState &st = Notepad::searchState();
        st.FindText = QStringLiteral("dog");
        st.FindMatchCase = 1;
        st.FindWholeWord = 0;
        st.FindFromStart = false;
        bool seen = false;
        QString text;
        bool caseBox = false, wordBox = true, findEnabled = false, fresh = false;
        whenShown<frmFind>(&seen, [&](frmFind *d) {
            text = d->Text1->text();
            caseBox = d->chkCase->isChecked();
            wordBox = d->chkWord->isChecked();
            findEnabled = d->cmdFind->isEnabled();
            fresh = st.FindFromStart;
        });
        if (viaToolbar)
            f.main->toolbarButton(frmMain::BtnFind)->trigger();
        else
            doc->mnuSearchFind->trigger();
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
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        SearchState &st = Notepad::searchState();
        st.FindText = QStringLiteral("dog");
        st.ReplaceText = QStringLiteral("cow");
        st.FindWholeWord = 1;
        bool seen = false;
        QString find, replacement;
        bool wordBox = false;
        whenShown<frmFindReplace>(&seen, [&](frmFindReplace *d) {
            find = d->Text1->text();
            replacement = d->Text2->text();
            wordBox = d->chkWord->isChecked();
        });
        doc->mnuSearchReplace->trigger();
        QVERIFY(seen);
        QCOMPARE(find, QStringLiteral("dog"));
        QCOMPARE(replacement, QStringLiteral("cow"));
        QVERIFY(wordBox);
    }

    void findNext()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        activate(f, doc);
        RichTextBox *e = doc->RichTextBox1;
        e->setPlainText(QStringLiteral("cat cat"));
        e->setSelection(0, 0);
        SearchState &st = Notepad::searchState();

        // Nothing to look for: the Find dialog opens instead.
        bool seen = false;
        whenShown<frmFind>(&seen);
        doc->mnuSearchFindNext->trigger();
        QVERIFY(seen);

        // The caret sits at FindPos, yet with nothing selected the search starts afresh.
        st.FindText = QStringLiteral("cat");
        st.FindPos = 0;
        st.FindFromStart = false;
        activate(f, doc); // the dialog took the activation away
        QTest::keyClick(e, Qt::Key_F3);
        QCOMPARE(e->selStart(), 0);
        QCOMPARE(e->selLength(), 3);
        doc->mnuSearchFindNext->trigger();
        QCOMPARE(e->selStart(), 4);
        f.script.expectMessage(QStringLiteral("Cannot find \"cat\""));
        doc->mnuSearchFindNext->trigger();
        QCOMPARE(e->selStart(), 4);
        QVERIFY(e->hasFocus());
        VERIFY_PROMPTS(f);
    }

    void optionsMenuShowsAndTogglesTheRealState()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        f.main->StatusBar1->hide();
        emit doc->mnuOptions->aboutToShow();
        QVERIFY(!doc->mnuOptionsStatusBar->isChecked());
        QVERIFY(doc->mnuOptionsToolbar->isChecked());
        QCOMPARE(doc->mnuOptionsClipGrab->text(), QStringLiteral("Clip Grab &Disabled"));
        QVERIFY(!doc->mnuOptionsClipGrab->isChecked());

        doc->mnuOptionsStatusBar->trigger();
        QVERIFY(f.main->StatusBar1->isVisible());
        QVERIFY(AppSettings().StatusBarVisible);
        doc->mnuOptionsToolbar->trigger();
        QVERIFY(!f.main->Toolbar1->isVisible());
        QVERIFY(!AppSettings().ToolBarVisible);
        doc->mnuOptionsClipGrab->trigger();
        QCOMPARE(AppSettings().ClipGrabMode, quint8(3));
        emit doc->mnuOptions->aboutToShow();
        QCOMPARE(doc->mnuOptionsClipGrab->text(), QStringLiteral("Clip Grab &Enabled"));
        QVERIFY(doc->mnuOptionsClipGrab->isChecked());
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
        frmNotePad *doc = f.doc(1);
        f.setClipboard(QStringLiteral("keep"));
        f.script.expectMessage(QStringLiteral("Are you sure?"), Prompt::Icon::None, Prompt::Buttons::YesNo,
                               yes ? Prompt::Answer::Yes : Prompt::Answer::No);
        doc->mnuOptionsClearClipboard->trigger();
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
        Notepad::NewDocument();
        Notepad::NewDocument();
        frmNotePad *a = f.doc(1), *b = f.doc(2), *c = f.doc(3);
        QVERIFY(a && b && c);
        c->showMinimized();
        b->showMaximized();
        (horizontal ? a->mnuWindowTileHorizontal : a->mnuWindowTileVertical)->trigger();
        const QRect area = f.main->mdiArea->viewport()->rect();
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
            QCOMPARE(ga.height() + gb.height(), area.height() - c->height());
            QVERIFY(!ga.intersects(gb));
        } else {
            QCOMPARE(ga.height(), area.height() - c->height());
            QCOMPARE(gb.height(), ga.height());
            QCOMPARE(qMin(ga.left(), gb.left()), 0);
            QCOMPARE(ga.width() + gb.width(), area.width());
            QVERIFY(!ga.intersects(gb));
        }
        // The active window comes first.
        frmNotePad *first = horizontal ? (ga.top() == 0 ? a : b) : (ga.left() == 0 ? a : b);
        QCOMPARE(first, f.active());
    }

    void cascadeAndArrangeIcons()
    {
        AppFixture f;
        Notepad::NewDocument();
        Notepad::NewDocument();
        frmNotePad *a = f.doc(1), *b = f.doc(2), *c = f.doc(3);
        a->mnuWindowTileVertical->trigger();
        a->mnuWindowCascade->trigger();
        QVERIFY(a->geometry().topLeft() != b->geometry().topLeft());
        QVERIFY(a->geometry().intersects(b->geometry()));

        b->showMinimized();
        c->showMinimized();
        b->move(100, 20);
        c->move(30, 50);
        a->mnuWindowArrange->trigger();
        const QRect area = f.main->mdiArea->viewport()->rect();
        const QRect gb = b->geometry(), gc = c->geometry();
        QCOMPARE(gb.bottom(), area.bottom());
        QCOMPARE(gc.bottom(), area.bottom());
        QCOMPARE(gb.left(), 0);
        QCOMPARE(gc.left(), gb.right() + 1);
    }

    void windowMenuListsOpenDocuments()
    {
        AppFixture f;
        Notepad::NewDocument();
        frmNotePad *a = f.doc(1), *b = f.doc(2);
        QCOMPARE(f.active(), b);
        for (int round = 0; round < 2; ++round) {
            emit b->mnuWindow->aboutToShow(); // built afresh each time
            QStringList texts;
            QList<bool> checks;
            const QList<QAction *> items = b->mnuWindow->actions();
            for (QAction *item : items.mid(4)) {
                if (item->isSeparator())
                    continue;
                texts << item->text();
                checks << item->isChecked();
            }
            QCOMPARE(texts, (QStringList{"&1 Untitled:1", "&2 Untitled:2"}));
            QCOMPARE(checks, (QList<bool>{false, true}));
        }
        b->mnuWindow->actions().last()->trigger(); // the active one: nothing changes
        QCOMPARE(f.active(), b);
        b->mnuWindow->actions().at(b->mnuWindow->actions().size() - 2)->trigger();
        QCOMPARE(f.active(), a);
    }

    void helpContentsAndIndex()
    {
        AppFixture f;
        frmNotePad *doc = f.doc(1);
        doc->mnuHelpContents->trigger();
        doc->mnuHelpIndex->trigger();
        QCOMPARE(f.script.helpRequests, (QList<QPair<int, int>>{{15, 0}, {257, 0}}));
    }
};

JOTWELL_TEST_MAIN(tst_editing)
#include "tst_editing.moc"
