#include "frmFindReplace.h"

#include "core/Notepad.h"
#include "core/Search.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

template<typename W>
W *named(W *w, const char *name, const char *tip = nullptr)
{
    w->setObjectName(QLatin1String(name));
    if (tip)
        w->setToolTip(QLatin1String(tip));
    return w;
}

void completed() { Prompt::message(QStringLiteral("Find and Replace Completed")); }

void cannotFind(const QString &text) { Prompt::message(QStringLiteral("Cannot find \"") + text + QStringLiteral("\"")); }

} // namespace

frmFindReplace::frmFindReplace(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmFindReplace"));
    setWindowTitle(QStringLiteral("Find & Replace Text"));

    Label1 = named(new QLabel(QStringLiteral("&Find What:"), this), "Label1");
    Text1 = named(new QLineEdit(this), "Text1", "Text to Find");
    Text1->setMinimumWidth(Text1->fontMetrics().averageCharWidth() * 32);
    Label1->setBuddy(Text1);
    Label2 = named(new QLabel(QStringLiteral("Replace &With:"), this), "Label2");
    Text2 = named(new QLineEdit(this), "Text2", "Text to Find");
    Label2->setBuddy(Text2);

    Frame1 = named(new QGroupBox(QStringLiteral("Direction"), this), "Frame1");
    optDirection[0] = named(new QRadioButton(QStringLiteral("&Up"), Frame1), "optDirection0",
                            "Search to Beginning of Document");
    optDirection[1] = named(new QRadioButton(QStringLiteral("&Down"), Frame1), "optDirection1",
                            "Search to End of Document");
    auto *directions = new QHBoxLayout(Frame1);
    directions->addWidget(optDirection[0]);
    directions->addWidget(optDirection[1]);

    chkCase = named(new QCheckBox(QStringLiteral("Match &Case"), this), "chkCase", "Case Sensitivity");
    chkWord = named(new QCheckBox(QStringLiteral("Whole &Word"), this), "chkWord", "Case Sensitivity");
    auto *checks = new QVBoxLayout;
    checks->addStretch();
    checks->addWidget(chkCase);
    checks->addWidget(chkWord);

    cmdFind = named(new QPushButton(QStringLiteral("Find &Next"), this), "cmdFind", "Start Search");
    cmdcancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdcancel", "Return to Notepad");
    cmdReplace = named(new QPushButton(QStringLiteral("&Replace"), this), "cmdReplace", "Return to Notepad");
    cmdReplaceAll = named(new QPushButton(QStringLiteral("Replace &All"), this), "cmdReplaceAll", "Return to Notepad");
    cmdHelp = named(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp", "Return to Notepad");
    // Enter runs Find Next wherever the focus is.
    for (QPushButton *b : {cmdFind, cmdcancel, cmdReplace, cmdReplaceAll, cmdHelp})
        b->setAutoDefault(false);
    cmdFind->setDefault(true);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, 1, 2);
    fields->addWidget(Label2, 1, 0);
    fields->addWidget(Text2, 1, 1, 1, 2);
    fields->addWidget(Frame1, 2, 0, 1, 2);
    fields->addLayout(checks, 2, 2);
    fields->setRowStretch(3, 1);

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdFind, cmdcancel, cmdReplace, cmdReplaceAll, cmdHelp})
        buttons->addWidget(b);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(fields);
    top->addSpacing(6);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // Load
    Notepad::SearchState &st = Notepad::searchState();
    AnyMatchFound = false;
    LastFound = false;
    st.FindFromStart = true;
    cmdFind->setEnabled(false);
    optDirection[st.FindDirection == 0 ? 0 : 1]->setChecked(true);

    connect(Text1, &QLineEdit::textChanged, this, &frmFindReplace::Text1_Change);
    connect(chkCase, &QCheckBox::toggled, this, &frmFindReplace::chkCase_Click);
    connect(chkWord, &QCheckBox::toggled, this, &frmFindReplace::chkWord_Click);
    for (int i = 0; i < 2; ++i)
        connect(optDirection[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optDirection_Click(i);
        });
    connect(cmdFind, &QPushButton::clicked, this, &frmFindReplace::cmdFind_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &frmFindReplace::cmdcancel_Click);
    connect(cmdReplace, &QPushButton::clicked, this, &frmFindReplace::cmdReplace_Click);
    connect(cmdReplaceAll, &QPushButton::clicked, this, &frmFindReplace::cmdReplaceAll_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &frmFindReplace::cmdHelp_Click);
}

frmFindReplace::~frmFindReplace() = default;

void frmFindReplace::keyPressEvent(QKeyEvent *e)
{
    // Esc is Cancel here (never Replace All); the close box leaves without storing anything.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cmdcancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void frmFindReplace::Text1_Change()
{
    Notepad::searchState().FindFromStart = true;
    AnyMatchFound = false;
    LastFound = false;
    cmdFind->setEnabled(!Text1->text().isEmpty());
}

void frmFindReplace::chkCase_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindMatchCase = chkCase->isChecked() ? 1 : 0;
    st.FindFromStart = true;
}

void frmFindReplace::chkWord_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindWholeWord = chkWord->isChecked() ? 1 : 0;
    st.FindFromStart = true;
}

void frmFindReplace::optDirection_Click(int index)
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindFromStart = true;
    st.FindDirection = qint16(index);
}

void frmFindReplace::cmdFind_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindText = Text1->text();
    LastFound = Notepad::FindNextMatch();
    if (LastFound) {
        AnyMatchFound = true;
    } else if (AnyMatchFound) {
        completed();
        st.FindFromStart = true;
    } else {
        cannotFind(st.FindText);
    }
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
        if (st.FindDirection == 0)
            editor->setSelection(editor->selStart() + editor->selLength(), 0);
        LastFound = Notepad::FindNextMatch();
    }

    if (LastFound) {
        AnyMatchFound = true;
        const int start = st.FindPos;
        editor->setSelText(st.ReplaceText);
        // The next search starts beyond what was just put in.
        Notepad::NoteReplacement(start, editor->textCursor().position() - start);
        editor->setSelection(st.FindPos, int(st.FindText.size()));
        LastFound = Notepad::FindNextMatch();
        if (!LastFound)
            completed();
        return;
    }
    if (AnyMatchFound) {
        completed();
        st.FindFromStart = true;
    } else {
        cannotFind(st.FindText);
    }
}

void frmFindReplace::cmdReplaceAll_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    {
        BusyCursor busy;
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
        LastFound = false;
    }
    if (AnyMatchFound) {
        completed();
        st.FindFromStart = true;
    } else {
        cannotFind(st.FindText);
    }
}

void frmFindReplace::cmdcancel_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindText = Text1->text();
    st.FindMatchCase = chkCase->isChecked() ? 1 : 0;
    st.FindWholeWord = chkWord->isChecked() ? 1 : 0;
    st.FindFromStart = true;
    reject();
}

void frmFindReplace::cmdHelp_Click() { Prompt::current().help(1, 74); }
