/*
 * Finds and replaces text in the active editor, one match at a time or all at once. The two
 * replace handlers copy both text fields into the shared search state and search through Notepad.
 * Two flags carry over between clicks: LastFound tells Replace whether it can act at once or must
 * search first, and AnyMatchFound picks the closing message. Editing the search text clears both.
 */
#include "frmFindReplace.h"

#include "core/Notepad.h"
#include "core/Search.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void completed() { Prompt::message(QStringLiteral("Find and Replace Completed")); }

} // namespace

frmFindReplace::frmFindReplace(QWidget *parent)
    : SearchDialog(parent, "frmFindReplace", QStringLiteral("Find & Replace Text"), 74)
{
    Label2 = named(new QLabel(QStringLiteral("Replace &With:"), this), "Label2");
    Text2 = named(new QLineEdit(this), "Text2", "Text to Find");
    Label2->setBuddy(Text2);
    cmdReplace = named(new QPushButton(QStringLiteral("&Replace"), this), "cmdReplace", "Return to Notepad");
    cmdReplaceAll = named(new QPushButton(QStringLiteral("Replace &All"), this), "cmdReplaceAll", "Return to Notepad");
    arrange({{Label2, Text2}}, {cmdReplace, cmdReplaceAll});

    // Runs after the shared handler of the same change.
    connect(Text1, &QLineEdit::textChanged, this, &frmFindReplace::Text1_Change);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFindReplace::cmdReplace_Click);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmFindReplace::cmdReplaceAll_Click);
}

frmFindReplace::~frmFindReplace() = default;

void frmFindReplace::Text1_Change()
{
    // Both flags describe the old search text: a stale LastFound would make Replace overwrite the
    // selection without searching first.
    AnyMatchFound = false;
    LastFound = false;
}

void frmFindReplace::reportNoMoreMatches()
{
    if (AnyMatchFound) {
        completed();
        Notepad::searchState().FindFromStart = true;
    } else {
        reportNotFound();
    }
}

void frmFindReplace::cmdFind_Click()
{
    LastFound = findNext();
    if (LastFound)
        AnyMatchFound = true;
    else
        reportNoMoreMatches();
}

void frmFindReplace::cmdReplace_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    RichTextBox *editor = Notepad::activeEditor();
    st.FindText = Text1->text();
    st.ReplaceText = Text2->text();
    if (editor)
        st.FindPos = editor->selStart();

    // An empty Find What replaces nothing and leaves the editor alone.
    if (st.FindText.isEmpty() || !editor) {
        LastFound = false;
    } else if (!LastFound) {
        // In direction 0 the search starts behind the selection: with 3 characters selected at 10,
        // the caret goes to 13.
        if (st.FindDirection == 0)
            editor->setSelection(editor->selStart() + editor->selLength(), 0);
        LastFound = Notepad::FindNextMatch();
    }

    if (LastFound) {
        AnyMatchFound = true;
        // Kept because the inserted length is measured from here: with "horse" put in at 10 the
        // caret stands at 15, giving 5.
        const int start = st.FindPos;
        editor->setSelText(st.ReplaceText);
        // The next search starts beyond what was just put in.
        Notepad::NoteReplacement(start, editor->textCursor().position() - start);
        editor->setSelection(st.FindPos, int(st.FindText.size()));
        LastFound = Notepad::FindNextMatch();
        // A match was just replaced, so this is a success: the closing message comes directly and
        // FindFromStart stays as it is.
        if (!LastFound)
            completed();
        return;
    }
    reportNoMoreMatches();
}

void frmFindReplace::cmdReplaceAll_Click()
{
    {
        // Lives in its own block so that the busy cursor ends before reportNoMoreMatches() shows a
        // message.
        BusyCursor busy;
        Notepad::SearchState &st = Notepad::searchState();
        st.FindText = Text1->text();
        st.ReplaceText = Text2->text();
        RichTextBox *editor = Notepad::activeEditor();
        // An empty Find What replaces nothing and leaves the editor alone.
        if (!st.FindText.isEmpty() && editor) {
            if (Notepad::ReplaceAllMatches(editor) > 0)
                AnyMatchFound = true;
        } else if (editor) {
            st.FindPos = editor->selStart();
        }
        // Makes the next Replace click search before it replaces anything.
        LastFound = false;
    }
    reportNoMoreMatches();
}
