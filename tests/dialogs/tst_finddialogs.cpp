/*
 * Drives the Find and the Find & Replace dialogs through their controls, found by object name, and
 * checks the editor, the shared search state and the messages shown. Each test builds its own
 * AppFixture, opens a dialog on that fixture's engine and active editor, then clicks or types. A
 * message is announced to the fixture's script before the click that raises it, and VERIFY_PROMPTS
 * closes most of the tests that can raise one. Replace All is tested both at once and split over
 * turns of the event loop, including interruptions halfway.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/DocumentText.h"
#include "core/SearchEngine.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FindReplaceDialog.h"
#include "dialogs/ReplaceAllJob.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <memory>

namespace {

// The dialog works on the document manager's own engine, so a test that reads
// f.documents()->search().state() sees what the dialog stored.
SearchEngine *engineOf(AppFixture &f) { return &f.documents()->search(); }
// The dialogs take a function that yields the active editor, not an editor, so they are not tied
// to one document when they are built.
std::function<EditableText *()> targetOf(AppFixture &f) { return f.documents()->context().activeEditor; }

// Any kind other than "frmFind" gives the replace dialog, so a misspelt row would test that one.
std::unique_ptr<QDialog> makeDialog(const QString &kind, AppFixture &f)
{
    if (kind == QLatin1String("frmFind"))
        return std::make_unique<FindDialog>(engineOf(f), targetOf(f), f.main);
    return std::make_unique<FindReplaceDialog>(engineOf(f), targetOf(f), f.main);
}

// Looks for a child with both this object name and the type T. If there is none it logs the name
// and returns null, so the log tells which control was missing.
template<typename T>
T *child(QDialog *d, const char *name)
{
    T *w = d->findChild<T *>(QLatin1String(name));
    if (!w)
        qWarning("no control %s", name);
    return w;
}

// A widget's own geometry is relative to its parent. Mapping to the dialog makes controls
// comparable even when they are nested at different depths, such as a radio button inside a frame.
QRect placeOf(QDialog *d, const char *name)
{
    QWidget *w = child<QWidget>(d, name);
    return QRect(w->mapTo(d, QPoint(0, 0)), w->size());
}

QString cannotFind(const QString &text) { return QStringLiteral("Cannot find \"") + text + QStringLiteral("\""); }
const QString Completed = QStringLiteral("Find and Replace Completed");

// Replace All in parts whatever the size: one step a turn, each reading a few
// characters or replacing one match.
ReplaceAllJob::Limits smallParts()
{
    ReplaceAllJob::Limits limits;
    // A threshold of 0 sends even a text of three characters, or an empty search, down the path
    // meant for large texts.
    limits.inPartsFrom = 0;
    limits.parts = ReplaceAllRun::Limits{3, 1};
    limits.turnMs = 0;
    return limits;
}

} // namespace

class tst_finddialogs : public QObject {
    Q_OBJECT

    TextEditor *editorWith(AppFixture &f, const QString &text, int selStart = 0, int selLength = 0)
    {
        TextEditor *e = f.doc(1)->editor();
        // The text goes in first, because the selection is given in positions of the new text.
        e->setText(text);
        e->setSelection(selStart, selLength);
        return e;
    }

private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        // These controls are expected in both dialogs. The dialog's name is part of the row name,
        // which keeps the rows of the two apart.
        for (const char *d : {"frmFind", "frmFindReplace"}) {
            auto row = [d](const char *name, const char *caption, const char *tip) {
                QTest::addRow("%s %s", d, name) << QString::fromLatin1(d) << QString::fromLatin1(name)
                                                << QString::fromLatin1(caption) << QString::fromLatin1(tip);
            };
            row("Label1", "&Find What:", "");
            row("Text1", "", "Text to Find");
            row("Frame1", "Direction", "");
            row("optDirection0", "&Up", "Search to Beginning of Document");
            row("optDirection1", "&Down", "Search to End of Document");
            row("chkCase", "Match &Case", "Case Sensitivity");
            row("chkWord", "Whole &Word", "Case Sensitivity");
            row("cmdFind", "Find &Next", "Start Search");
            row("cmdcancel", "Cancel", "Return to Notepad");
            row("cmdHelp", "&Help", "Return to Notepad");
        }
        // The rows from here on run against the replace dialog alone.
        auto row = [](const char *name, const char *caption, const char *tip) {
            QTest::addRow("frmFindReplace %s", name) << QStringLiteral("frmFindReplace") << QString::fromLatin1(name)
                                                     << QString::fromLatin1(caption) << QString::fromLatin1(tip);
        };
        row("Label2", "Replace &With:", "");
        row("Text2", "", "Text to Find");
        row("cmdReplace", "&Replace", "Return to Notepad");
        row("cmdReplaceAll", "Replace &All", "Return to Notepad");
    }

    void controls()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        AppFixture f;
        auto d = makeDialog(dialog, f);
        QWidget *w = d->findChild<QWidget *>(name);
        QVERIFY(w);
        QString text;
        // A group box keeps its caption in title(), the other captioned controls in a "text"
        // property. A line edit has that property too, but there it is the typed content, so it is
        // left out and the caption compared is empty.
        if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        else if (w->metaObject()->indexOfProperty("text") >= 0 && !qobject_cast<QLineEdit *>(w))
            text = w->property("text").toString();
        QCOMPARE(text, caption);
        QCOMPARE(w->toolTip(), tip);
    }

    void windowAndLayout_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("buttonColumn");
        // The button names are listed from top to bottom; the layout test relies on that order.
        QTest::newRow("frmFind") << "frmFind" << "Find Text" << QStringList{"cmdFind", "cmdcancel", "cmdHelp"};
        QTest::newRow("frmFindReplace") << "frmFindReplace" << "Find & Replace Text"
                                        << QStringList{"cmdFind", "cmdcancel", "cmdReplace", "cmdReplaceAll", "cmdHelp"};
    }

    // Compares the controls with each other instead of with fixed coordinates, so a different font
    // or style may change the sizes without failing the test.
    void windowAndLayout()
    {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QStringList, buttonColumn);
        AppFixture f;
        auto d = makeDialog(dialog, f);
        d->show();
        // The layout gives the controls their final places when the dialog is shown, so nothing is
        // measured before this.
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        QCOMPARE(d->windowTitle(), title);
        // Equal minimum and maximum sizes mean that the user cannot resize the dialog.
        QCOMPARE(d->minimumSize(), d->maximumSize());
        QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(child<QPushButton>(d.get(), "cmdFind")->isDefault());

        const QRect label1 = placeOf(d.get(), "Label1");
        const QRect text1 = placeOf(d.get(), "Text1");
        QVERIFY(text1.left() > label1.right());
        // A label and its field may differ in height, so their centres are compared, with 4 pixels
        // of tolerance, and not their top edges.
        QVERIFY(qAbs(text1.center().y() - label1.center().y()) <= 4);
        // The lowest input row, which the direction frame must lie below: Text1 in the Find
        // dialog, Text2 in the replace dialog.
        QRect lastField = text1;
        if (dialog == QLatin1String("frmFindReplace")) {
            const QRect label2 = placeOf(d.get(), "Label2");
            const QRect text2 = placeOf(d.get(), "Text2");
            QVERIFY(label2.top() > label1.bottom());
            QVERIFY(text2.top() > text1.bottom());
            QCOMPARE(text2.left(), text1.left());
            QVERIFY(qAbs(text2.center().y() - label2.center().y()) <= 4);
            lastField = text2;
        }
        const QRect frame = placeOf(d.get(), "Frame1");
        const QRect up = placeOf(d.get(), "optDirection0");
        const QRect down = placeOf(d.get(), "optDirection1");
        QVERIFY(frame.top() > lastField.bottom());
        QVERIFY(frame.left() <= label1.left());
        QVERIFY(frame.contains(up) && frame.contains(down));
        QVERIFY(down.left() > up.right());
        const QRect matchCase = placeOf(d.get(), "chkCase");
        const QRect word = placeOf(d.get(), "chkWord");
        QVERIFY(matchCase.left() > frame.right());
        QVERIFY(word.top() > matchCase.bottom());
        QCOMPARE(word.left(), matchCase.left());
        // With the check above that the boxes are right of the frame, this puts them beside it:
        // the upper box ends below the frame's top edge and the lower one starts above its bottom
        // edge.
        QVERIFY(matchCase.bottom() > frame.top() && word.top() < frame.bottom());

        // Stays null until the first button has been placed, since that one has nothing above it
        // to be compared with.
        QRect above;
        for (const QString &name : buttonColumn) {
            const QRect b = placeOf(d.get(), name.toLatin1().constData());
            QVERIFY2(b.left() > text1.right(), qPrintable(name));
            if (!above.isNull()) {
                QVERIFY2(b.top() > above.bottom(), qPrintable(name));
                QCOMPARE(b.left(), above.left());
            }
            above = b;
        }
        QVERIFY(placeOf(d.get(), "cmdFind").top() <= text1.top());
        // Each visible direct child must lie wholly inside the dialog, as a window of fixed size
        // gives no way to uncover a clipped control.
        for (QWidget *w : d->findChildren<QWidget *>())
            if (w->isVisible() && w->parentWidget() == d.get())
                QVERIFY2(d->rect().contains(placeOf(d.get(), w->objectName().toLatin1().constData())),
                         qPrintable(w->objectName()));
    }

    void findNextEnabledOnlyWithText_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("frmFind") << "frmFind";
        QTest::newRow("frmFindReplace") << "frmFindReplace";
    }

    void findNextEnabledOnlyWithText()
    {
        QFETCH(QString, dialog);
        AppFixture f;
        auto d = makeDialog(dialog, f);
        auto *text1 = child<QLineEdit>(d.get(), "Text1");
        auto *find = child<QPushButton>(d.get(), "cmdFind");
        QVERIFY(!find->isEnabled());
        // Real key presses take the button through both changes: one character enables it, and
        // deleting that character leaves the field empty and disables it again.
        QTest::keyClick(text1, Qt::Key_X);
        QVERIFY(find->isEnabled());
        QTest::keyClick(text1, Qt::Key_Backspace);
        QVERIFY(!find->isEnabled());
    }

    // Qt Test pairs a test with the function of the same name plus _data, so this forwards to
    // share the two dialog rows.
    void enterRunsFindNext_data() { findNextEnabledOnlyWithText_data(); }

    void enterRunsFindNext()
    {
        QFETCH(QString, dialog);
        AppFixture f;
        TextEditor *e = editorWith(f, QStringLiteral("xx cat"));
        auto d = makeDialog(dialog, f);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        auto *text1 = child<QLineEdit>(d.get(), "Text1");
        text1->setText(QStringLiteral("cat"));
        // The check box has the focus: Enter still means Find Next.
        child<QCheckBox>(d.get(), "chkWord")->setFocus();
        // The key goes to whatever has the focus, which is why the dialog had to be shown first.
        // The check box does not act on Return, so it reaches the dialog and its default button.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(e->selStart(), 3);
        QCOMPARE(e->selLength(), 3);
        // Find Next leaves the dialog open, so Enter must not close it.
        QVERIFY(d->isVisible());
        VERIFY_PROMPTS(f);
    }

    // Each dialog is destroyed before the next is built, so the direction can only be carried over
    // by the search state. A dialog ticks the radio button that matches that state when it is
    // constructed.
    void directionFollowsTheLastChoiceInEitherDialog()
    {
        AppFixture f;
        SearchState &st = f.documents()->search().state();
        QCOMPARE(st.direction, SearchState::Direction::Down);
        {
            FindDialog d(engineOf(f), targetOf(f), f.main);
            QVERIFY(child<QRadioButton>(&d, "optDirection1")->isChecked());
            // Cleared by hand, so that the check after the click shows that choosing a direction
            // sets it.
            st.fromStart = false;
            child<QRadioButton>(&d, "optDirection0")->click();
            QCOMPARE(st.direction, SearchState::Direction::Up);
            QVERIFY(st.fromStart);
        }
        {
            FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
            QVERIFY(child<QRadioButton>(&d, "optDirection0")->isChecked());
            child<QRadioButton>(&d, "optDirection1")->click();
            QCOMPARE(st.direction, SearchState::Direction::Down);
        }
        FindDialog d(engineOf(f), targetOf(f), f.main);
        QVERIFY(child<QRadioButton>(&d, "optDirection1")->isChecked());
    }

    void checkBoxesSetOptionsAndStartAfresh()
    {
        AppFixture f;
        SearchState &st = f.documents()->search().state();
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        // The flag is cleared before each of the first two clicks, so each box has to set it by
        // itself.
        st.fromStart = false;
        child<QCheckBox>(&d, "chkCase")->click();
        QVERIFY(st.matchCase);
        QVERIFY(st.fromStart);
        st.fromStart = false;
        child<QCheckBox>(&d, "chkWord")->click();
        QVERIFY(st.wholeWord);
        QVERIFY(st.fromStart);
        // A second click unticks the box, and the option must follow it back.
        child<QCheckBox>(&d, "chkCase")->click();
        QVERIFY(!st.matchCase);
    }

    void findDialogFindsInTurnThenReports()
    {
        AppFixture f;
        TextEditor *e = editorWith(f, QStringLiteral("cat Cat"));
        FindDialog d(engineOf(f), targetOf(f), f.main);
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("cat"));
        // The first search starts at the caret and takes a match that begins right there, at 0.
        // Case is not matched yet, so the next click finds "Cat" at 4.
        child<QPushButton>(&d, "cmdFind")->click();
        QCOMPARE(e->selStart(), 0);
        child<QPushButton>(&d, "cmdFind")->click();
        QCOMPARE(e->selStart(), 4);
        // Announced before the click, because the message appears while the click is being
        // handled. The failed search leaves the last match selected.
        f.script.expectMessage(cannotFind(QStringLiteral("cat")));
        child<QPushButton>(&d, "cmdFind")->click();
        QCOMPARE(e->selStart(), 4);
        QCOMPARE(e->selLength(), 3);
        QCOMPARE(f.documents()->search().state().findText, QStringLiteral("cat"));
        VERIFY_PROMPTS(f);
    }

    // The message for a failed search depends on what came before: after a success it is
    // "completed", otherwise "cannot find". Reporting completion clears that memory and makes the
    // next search start afresh.
    void replaceDialogFindNextReportsCompletedAfterASuccess()
    {
        AppFixture f;
        TextEditor *e = editorWith(f, QStringLiteral("cat"));
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("cat"));
        child<QPushButton>(&d, "cmdFind")->click();
        QVERIFY(d.lastFound());
        f.script.expectMessage(Completed);
        child<QPushButton>(&d, "cmdFind")->click();
        QVERIFY(!d.lastFound());
        QVERIFY(f.documents()->search().state().fromStart);
        // Starts afresh from the caret, which is the match itself.
        child<QPushButton>(&d, "cmdFind")->click();
        QCOMPARE(e->selStart(), 0);
        // A new Find What forgets the earlier success.
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("dog"));
        // If changing the search text had kept the success of "cat", this would report completion
        // instead.
        f.script.expectMessage(cannotFind(QStringLiteral("dog")));
        child<QPushButton>(&d, "cmdFind")->click();
        VERIFY_PROMPTS(f);
    }

    void replace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selStart");
        // The number is cast to SearchState::Direction: 0 is up, 1 is down.
        QTest::addColumn<int>("direction");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("findFirst");  // Find Next before Replace
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("selected");    // start of the selection afterwards
        QTest::addColumn<QString>("message"); // empty: none

        // Find Next selects the match at 0, so Replace changes that one without searching first,
        // and then selects the next "cat" at 4.
        QTest::newRow("match selected by Find Next is replaced, the next selected")
            << "cat cat cat" << 0 << 1 << "cat" << "dog" << true << "dog cat cat" << 4 << "";
        QTest::newRow("nothing selected: searches, replaces, selects the next")
            << "x cat cat" << 0 << 1 << "cat" << "dog" << false << "x dog cat" << 6 << "";
        // With no further match the caret stays where the replacement was put in, at 2, and the
        // message tells that the work is done.
        QTest::newRow("last match: replaced and completed")
            << "x cat" << 0 << 1 << "cat" << "dog" << false << "x dog" << 2 << Completed;
        QTest::newRow("no match at all")
            << "x cat" << 0 << 1 << "cow" << "dog" << false << "x cat" << 0 << cannotFind("cow");
        // From 9 the nearest match upwards is the one at 4. It is replaced, and the search goes on
        // towards the beginning and selects 0.
        QTest::newRow("up: from the caret towards the beginning")
            << "cat cat x" << 9 << 0 << "cat" << "dog" << false << "cat dog x" << 0 << "";
        // The search goes on behind the inserted text. Starting again at 0 it would find the "a"
        // of "aa" and select it instead of completing.
        QTest::newRow("replacement containing the search text is not searched again")
            << "a b" << 0 << 1 << "a" << "aa" << false << "aa b" << 0 << Completed;
        // Upwards the search goes on before position 2, where "xa" went in, so the "a" now at 3 is
        // not met.
        QTest::newRow("up: replacement containing the search text is not searched again")
            << "b a" << 3 << 0 << "a" << "xa" << false << "b xa" << 2 << Completed;
        // Deleting the first "ab" moves the second to 0, so the search must go on at exactly that
        // position; one character further and it would miss it.
        QTest::newRow("deleting a match finds the one right after it")
            << "abab" << 0 << 1 << "ab" << "" << false << "ab" << 0 << "";
        QTest::newRow("empty Find What changes nothing")
            << "abc" << 1 << 0 << "" << "x" << false << "abc" << 1 << cannotFind("");
    }

    void replace()
    {
        QFETCH(QString, text);
        QFETCH(int, selStart);
        QFETCH(int, direction);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, findFirst);
        QFETCH(QString, result);
        QFETCH(int, selected);
        QFETCH(QString, message);
        AppFixture f;
        // Set before the dialog is built, since its radio buttons take their state from here.
        f.documents()->search().state().direction = SearchState::Direction(direction);
        TextEditor *e = editorWith(f, text, selStart);
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        child<QLineEdit>(&d, "Text1")->setText(find);
        child<QLineEdit>(&d, "Text2")->setText(replacement);
        if (findFirst) {
            child<QPushButton>(&d, "cmdFind")->click();
            QVERIFY(d.lastFound());
        }
        if (!message.isEmpty())
            f.script.expectMessage(message);
        child<QPushButton>(&d, "cmdReplace")->click();
        QCOMPARE(e->text(), result);
        QCOMPARE(e->selStart(), selected);
        // Pressing Replace stores the replacement text even when nothing was found.
        QCOMPARE(f.documents()->search().state().replaceText, replacement);
        VERIFY_PROMPTS(f);
    }

    // After "completed", pressing Replace again must not eat into what it put in.
    void replaceAgainAfterCompletedLeavesTheInsertedText()
    {
        AppFixture f;
        TextEditor *e = editorWith(f, QStringLiteral("a"));
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("a"));
        child<QLineEdit>(&d, "Text2")->setText(QStringLiteral("aa"));
        f.script.expectMessage(Completed).expectMessage(Completed);
        child<QPushButton>(&d, "cmdReplace")->click();
        // If this press took the inserted text for a match, "aa" would grow to "aaa".
        child<QPushButton>(&d, "cmdReplace")->click();
        QCOMPARE(e->text(), QStringLiteral("aa"));
        VERIFY_PROMPTS(f);
    }

    void optionChangeKeepsTheFoundMatchForReplace()
    {
        AppFixture f;
        TextEditor *e = editorWith(f, QStringLiteral("Cat cat"));
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("cat"));
        child<QLineEdit>(&d, "Text2")->setText(QStringLiteral("dog"));
        child<QPushButton>(&d, "cmdFind")->click();
        QCOMPARE(e->selStart(), 0);
        child<QCheckBox>(&d, "chkCase")->click(); // "Cat" no longer matches, yet it is the found match
        // Replace does not test the selected match against the new option, so "Cat" becomes "dog".
        // The search that follows does match case, and finds "cat" at 4.
        child<QPushButton>(&d, "cmdReplace")->click();
        QCOMPARE(e->text(), QStringLiteral("dog cat"));
        QCOMPARE(e->selStart(), 4);
        VERIFY_PROMPTS(f);
    }

    // At once, and in parts as a large text is done: one step a turn of the
    // event loop, a few characters read or one replaced at a time.
    void replaceAll_data()
    {
        QTest::addColumn<bool>("inParts");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("find");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("findFirst");
        // -1 leaves the selection as Find Next made it.
        QTest::addColumn<int>("caret"); // where the caret is put before Replace All
        QTest::addColumn<QString>("result");
        QTest::addColumn<QString>("message");
        // Each case runs both ways with the same expected result. The suffix keeps the row names
        // distinct.
        for (const bool inParts : {false, true}) {
            const QByteArray how = inParts ? " (in parts)" : "";
            QTest::newRow(QByteArray("replaces and completes") + how) << inParts << "a b a" << "a" << "x" << false << 0 << "x b x" << Completed;
            QTest::newRow(QByteArray("nothing to replace") + how) << inParts << "a b a" << "c" << "x" << false << 0 << "a b a" << cannotFind("c");
            // The selected match at 0 must be included; starting behind the selection would leave
            // "a b" unchanged.
            QTest::newRow(QByteArray("the match Find Next selected is replaced too") + how)
                << inParts << "a b" << "a" << "x" << true << -1 << "x b" << Completed;
            // The caret at 3 is the end of the text, so nothing is replaced. The earlier success
            // still makes the message "completed" and not "cannot find".
            QTest::newRow(QByteArray("nothing past the caret after an earlier find") + how)
                << inParts << "a b" << "a" << "x" << true << 3 << "a b" << Completed;
            QTest::newRow(QByteArray("empty Find What") + how) << inParts << "a b" << "" << "x" << false << 0 << "a b" << cannotFind("");
            // Each of the three matches is replaced once. The "a" in each inserted "ba" is not
            // searched, or the work would have no end.
            QTest::newRow(QByteArray("replacement containing the search text") + how)
                << inParts << "aaa" << "a" << "ba" << false << 0 << "bababa" << Completed;
        }
    }

    void replaceAll()
    {
        QFETCH(bool, inParts);
        QFETCH(QString, text);
        QFETCH(QString, find);
        QFETCH(QString, replacement);
        QFETCH(bool, findFirst);
        QFETCH(int, caret);
        QFETCH(QString, result);
        QFETCH(QString, message);
        AppFixture f;
        TextEditor *e = editorWith(f, text);
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        if (inParts)
            d.setReplaceAllLimits(smallParts());
        child<QLineEdit>(&d, "Text1")->setText(find);
        child<QLineEdit>(&d, "Text2")->setText(replacement);
        if (findFirst)
            child<QPushButton>(&d, "cmdFind")->click();
        if (caret >= 0)
            e->setSelection(caret, 0);
        f.script.expectMessage(message);
        child<QPushButton>(&d, "cmdReplaceAll")->click();
        // In parts the click can return before the work is done, so this lets the event loop run
        // until it is. Done at once, it passes straight away.
        QTRY_VERIFY(!d.isReplacing());
        QCOMPARE(e->text(), result);
        QVERIFY(!d.lastFound());
        // Whatever the outcome, the dialog takes input again, the text is no longer busy and the
        // wait cursor is gone.
        QVERIFY(d.isEnabled() && !e->content().isBusy());
        QVERIFY(!QGuiApplication::overrideCursor());
        if (message == Completed)
            QVERIFY(f.documents()->search().state().fromStart);
        QCOMPARE(f.documents()->search().state().replaceText, replacement);
        VERIFY_PROMPTS(f);
    }

    // While Replace All goes on in parts the dialog takes no input and stays
    // open, the text is marked busy, and the result is one undo step. If the
    // document closes, or its text is edited from elsewhere, the job stops
    // where it is: what was replaced so far is consistent, nothing more is
    // touched, no result is reported.
    void replaceAllInParts_data()
    {
        QTest::addColumn<QString>("interruption");
        QTest::newRow("runs to the end") << "";
        QTest::newRow("document closed") << "close";
        QTest::newRow("text edited elsewhere") << "edit";
    }

    void replaceAllInParts()
    {
        QFETCH(QString, interruption);
        AppFixture f;
        QString text;
        // With one replacement a step, sixty matches leave the job plenty to do when the test
        // interrupts it after ten.
        for (int i = 0; i < 60; ++i)
            text += QStringLiteral("cat dog\n");
        QString result = text;
        result.replace(QStringLiteral("cat"), QStringLiteral("lion"));
        // A QPointer turns null when the editor is destroyed, which is how the "close" case sees
        // that the document has gone.
        QPointer<TextEditor> e = editorWith(f, text);
        FindReplaceDialog d(engineOf(f), targetOf(f), f.main);
        d.setReplaceAllLimits(smallParts());
        d.show();
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("cat"));
        child<QLineEdit>(&d, "Text2")->setText(QStringLiteral("lion"));
        // Only the full run announces a message, as an interrupted job reports nothing.
        if (interruption.isEmpty())
            f.script.expectMessage(Completed);
        child<QPushButton>(&d, "cmdReplaceAll")->click();
        QVERIFY(d.isReplacing());
        QVERIFY(!d.isEnabled() && e->content().isBusy() && QGuiApplication::overrideCursor());
        // QDialog calls reject() for Esc. While the job runs it must have no effect, so the dialog
        // stays visible.
        d.reject();
        QVERIFY(d.isVisible());
        // Well into the replacing, one turn at a time.
        while (d.isReplacing() && e->text().count(QStringLiteral("lion")) < 10)
            QCoreApplication::processEvents();
        // The loop above also ends if the job stops early, so this makes sure that the
        // interruption meets a running job.
        QVERIFY(d.isReplacing());
        if (interruption == QLatin1String("close")) {
            // With the modified flag cleared, closing finds no unsaved changes to ask about.
            f.doc(1)->setModified(false);
            f.doc(1)->close();
            QTRY_VERIFY(!e);
        } else if (interruption == QLatin1String("edit")) {
            // The key is typed at the very start, so it can be taken off again before the rest of
            // the text is compared.
            e->setSelection(0, 0);
            QTest::keyClicks(e, QStringLiteral("Z"));
            // Checked without waiting: the edit itself must have stopped the job, not a later turn
            // of the event loop.
            QVERIFY(!d.isReplacing());
        }
        QTRY_VERIFY(!d.isReplacing());
        QVERIFY(d.isEnabled() && !QGuiApplication::overrideCursor());
        VERIFY_PROMPTS(f);
        // The editor no longer exists in this case, so nothing below may use it.
        if (interruption == QLatin1String("close"))
            return;
        QVERIFY(!e->content().isBusy());
        if (interruption == QLatin1String("edit")) {
            // The first n matches replaced, nothing else changed but the key.
            QString now = e->text();
            QVERIFY(now.startsWith(QLatin1Char('Z')));
            now.remove(0, 1);
            const int n = int(now.count(QStringLiteral("lion")));
            QVERIFY(n < 60);
            // Builds the text that n replacements from the start must give. A replaced "cat" is
            // now "lion", so each search for the first "cat" finds the next one in line. Equality
            // shows that no match was skipped or left half replaced.
            QString expected = text;
            for (int k = 0; k < n; ++k)
                expected.replace(expected.indexOf(QStringLiteral("cat")), 3, QStringLiteral("lion"));
            QCOMPARE(now, expected);
            // Gives a step that was still queued the chance to run and be noticed.
            QTest::qWait(20); // nothing goes on afterwards
            QCOMPARE(e->text().mid(1), expected);
            return;
        }
        QCOMPARE(e->text(), result);
        // Each line of the result has 9 characters, so the last of the sixty matches starts at 59
        // * 9 = 531. The selection is 3 long, the length of "cat", although "lion" has 4
        // characters.
        const int last = int(result.lastIndexOf(QStringLiteral("lion")));
        QCOMPARE(e->selection().start, last);
        QCOMPARE(e->selection().length, 3);
        QVERIFY(f.documents()->search().state().fromStart);
        // A single undo must bring back all sixty matches, and a single redo must replace them all
        // again.
        e->content().undo();
        QCOMPARE(e->text(), text);
        e->content().redo();
        QCOMPARE(e->text(), result);
    }

    void cancelKeepsFindWhatAndBoxesNotReplaceWith_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<bool>("escape");
        QTest::newRow("frmFind Cancel") << "frmFind" << false;
        QTest::newRow("frmFind Esc") << "frmFind" << true;
        QTest::newRow("frmFindReplace Cancel") << "frmFindReplace" << false;
        QTest::newRow("frmFindReplace Esc") << "frmFindReplace" << true;
    }

    void cancelKeepsFindWhatAndBoxesNotReplaceWith()
    {
        QFETCH(QString, dialog);
        QFETCH(bool, escape);
        AppFixture f;
        SearchState &st = f.documents()->search().state();
        // A value that differs from the "new" typed below, so the check at the end can tell
        // whether Cancel stored the field.
        st.replaceText = QStringLiteral("old");
        auto d = makeDialog(dialog, f);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        child<QLineEdit>(d.get(), "Text1")->setText(QStringLiteral("needle"));
        // The Find dialog has no such field to fill, so this looks it up directly and avoids the
        // warning that child() would log.
        if (auto *text2 = d->findChild<QLineEdit *>(QStringLiteral("Text2")))
            text2->setText(QStringLiteral("new"));
        // Set the boxes without their own handlers, so only Cancel can store them.
        for (const char *name : {"chkCase", "chkWord"}) {
            QCheckBox *box = child<QCheckBox>(d.get(), name);
            QSignalBlocker block(box);
            box->setChecked(true);
        }
        // Cancel and Esc must set this again along with storing the search text and the boxes.
        st.fromStart = false;
        if (escape)
            QTest::keyClick(child<QLineEdit>(d.get(), "Text1"), Qt::Key_Escape);
        else
            child<QPushButton>(d.get(), "cmdcancel")->click();
        QVERIFY(!d->isVisible());
        QCOMPARE(st.findText, QStringLiteral("needle"));
        QVERIFY(st.matchCase);
        QVERIFY(st.wholeWord);
        QVERIFY(st.fromStart);
        QCOMPARE(st.replaceText, QStringLiteral("old"));
        VERIFY_PROMPTS(f);
    }

    // Unlike Cancel, closing the window discards what was typed, so the search text stays empty.
    void closeBoxStoresNothing()
    {
        AppFixture f;
        SearchState &st = f.documents()->search().state();
        FindDialog d(engineOf(f), targetOf(f), f.main);
        d.show();
        child<QLineEdit>(&d, "Text1")->setText(QStringLiteral("needle"));
        d.close();
        QVERIFY(!d.isVisible());
        QVERIFY(st.findText.isEmpty());
    }

    void helpShowsTheDialogsTopic()
    {
        AppFixture f;
        FindDialog find(engineOf(f), targetOf(f), f.main);
        child<QPushButton>(&find, "cmdHelp")->click();
        FindReplaceDialog replace(engineOf(f), targetOf(f), f.main);
        child<QPushButton>(&replace, "cmdHelp")->click();
        // The requests are compared in the order of the clicks, and their second numbers differ,
        // so each dialog must ask for a topic of its own.
        QCOMPARE(f.script.helpRequests, (QList<QPair<int, int>>{{1, 73}, {1, 74}}));
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so the .moc file has to be included after it
// for its slots to be known to Qt.
JOTWELL_TEST_MAIN(tst_finddialogs)
#include "tst_finddialogs.moc"
