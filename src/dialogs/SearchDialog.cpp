#include "SearchDialog.h"

#include "core/Search.h"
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

SearchDialog::SearchDialog(QWidget *parent, const char *name, const QString &title, int helpContext)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , helpContext(helpContext)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);

    Label1 = named(new QLabel(QStringLiteral("&Find What:"), this), "Label1");
    Text1 = named(new QLineEdit(this), "Text1", "Text to Find");
    Text1->setMinimumWidth(Text1->fontMetrics().averageCharWidth() * 32);
    Label1->setBuddy(Text1);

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

    cmdFind = named(new QPushButton(QStringLiteral("Find &Next"), this), "cmdFind", "Start Search");
    cmdcancel = named(new QPushButton(QStringLiteral("Cancel"), this), "cmdcancel", "Return to Notepad");
    cmdHelp = named(new QPushButton(QStringLiteral("&Help"), this), "cmdHelp", "Return to Notepad");
    // Enter runs Find Next wherever the focus is.
    for (QPushButton *b : {cmdFind, cmdcancel, cmdHelp})
        b->setAutoDefault(false);
    cmdFind->setDefault(true);

    // Load
    Notepad::SearchState &st = Notepad::searchState();
    cmdFind->setEnabled(false);
    st.FindFromStart = true;
    optDirection[st.FindDirection == 0 ? 0 : 1]->setChecked(true);

    connect(Text1, &QLineEdit::textChanged, this, &SearchDialog::Text1_Change);
    connect(chkCase, &QCheckBox::toggled, this, &SearchDialog::chkCase_Click);
    connect(chkWord, &QCheckBox::toggled, this, &SearchDialog::chkWord_Click);
    for (int i = 0; i < 2; ++i)
        connect(optDirection[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                optDirection_Click(i);
        });
    connect(cmdFind, &QPushButton::clicked, this, &SearchDialog::cmdFind_Click);
    connect(cmdcancel, &QPushButton::clicked, this, &SearchDialog::cmdcancel_Click);
    connect(cmdHelp, &QPushButton::clicked, this, &SearchDialog::cmdHelp_Click);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::prepare(const QString &selectedText)
{
    Notepad::SearchState &st = Notepad::searchState();
    Text1->setText(selectedText.isEmpty() ? st.FindText : selectedText);
    st.FindFromStart = true;
    if (st.FindMatchCase != 0)
        chkCase->setChecked(true);
    if (st.FindWholeWord != 0)
        chkWord->setChecked(true);
}

void SearchDialog::arrange(const QList<QPair<QLabel *, QLineEdit *>> &moreFields,
                           const QList<QPushButton *> &moreButtons)
{
    auto *checks = new QVBoxLayout;
    checks->addStretch();
    checks->addWidget(chkCase);
    checks->addWidget(chkWord);

    auto *fields = new QGridLayout;
    fields->addWidget(Label1, 0, 0);
    fields->addWidget(Text1, 0, 1, 1, 2);
    int row = 1;
    for (const auto &[label, field] : moreFields) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1, 1, 2);
        ++row;
    }
    fields->addWidget(Frame1, row, 0, 1, 2);
    fields->addLayout(checks, row, 2);
    fields->setRowStretch(row + 1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdFind);
    buttons->addWidget(cmdcancel);
    for (QPushButton *b : moreButtons) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(cmdHelp);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(fields);
    top->addSpacing(6);
    top->addLayout(buttons);
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The derived controls were made last; Tab still goes down the screen.
    QWidget *before = Text1;
    for (const auto &[label, field] : moreFields) {
        setTabOrder(before, field);
        before = field;
    }
    before = cmdcancel;
    for (QPushButton *b : moreButtons) {
        setTabOrder(before, b);
        before = b;
    }
}

void SearchDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc is Cancel here; the close box leaves without storing anything.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        cmdcancel_Click();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SearchDialog::Text1_Change()
{
    Notepad::searchState().FindFromStart = true;
    cmdFind->setEnabled(!Text1->text().isEmpty());
}

void SearchDialog::chkCase_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindMatchCase = chkCase->isChecked() ? 1 : 0;
    st.FindFromStart = true;
}

void SearchDialog::chkWord_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindWholeWord = chkWord->isChecked() ? 1 : 0;
    st.FindFromStart = true;
}

void SearchDialog::optDirection_Click(int index)
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindFromStart = true;
    st.FindDirection = qint16(index);
}

bool SearchDialog::findNext()
{
    Notepad::searchState().FindText = Text1->text();
    return Notepad::FindNextMatch();
}

void SearchDialog::reportNotFound()
{
    Prompt::message(QStringLiteral("Cannot find \"") + Notepad::searchState().FindText + QStringLiteral("\""));
}

void SearchDialog::cmdFind_Click()
{
    if (!findNext())
        reportNotFound();
}

void SearchDialog::cmdcancel_Click()
{
    Notepad::SearchState &st = Notepad::searchState();
    st.FindText = Text1->text();
    st.FindMatchCase = chkCase->isChecked() ? 1 : 0;
    st.FindWholeWord = chkWord->isChecked() ? 1 : 0;
    st.FindFromStart = true;
    reject();
}

void SearchDialog::cmdHelp_Click() { Prompt::current().help(1, helpContext); }
