/*
 * Builds the controls that the search dialogs share and keeps the engine's search state in step
 * with them. The constructor makes the controls, the derived dialog adds its own and calls
 * arrange(), and prepare() puts in the text to start with. Option and direction changes reach the
 * state as they happen, while the search text is stored just before a search or on Cancel. Editing
 * the text or switching an option also sets fromStart, so the next search counts as fresh.
 */
#include "SearchDialog.h"

#include "dialogs/EditorSearch.h"
#include "platform/HelpRequest.h"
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

SearchDialog::SearchDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent,
                           const char *name, const QString &title, int helpContext)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
    , m_engine(engine)
    , m_target(std::move(target))
    , m_helpContext(helpContext)
{
    setObjectName(QLatin1String(name));
    setWindowTitle(title);
    Prompt::setModality(this);

    m_findLabel = named(new QLabel(tr("&Find What:"), this), "Label1");
    m_findEdit = named(new QLineEdit(this), "Text1", QT_TR_NOOP("Text to Find"));
    m_findEdit->setMinimumWidth(m_findEdit->fontMetrics().averageCharWidth() * 32);
    m_findLabel->setBuddy(m_findEdit);

    m_directionBox = named(new QGroupBox(tr("Direction"), this), "Frame1");
    m_directionButtons[0] = named(new QRadioButton(tr("&Up"), m_directionBox), "optDirection0",
                            QT_TR_NOOP("Search to Beginning of Document"));
    m_directionButtons[1] = named(new QRadioButton(tr("&Down"), m_directionBox), "optDirection1",
                            QT_TR_NOOP("Search to End of Document"));
    auto *directions = new QHBoxLayout(m_directionBox);
    directions->addWidget(m_directionButtons[0]);
    directions->addWidget(m_directionButtons[1]);

    m_matchCaseBox = named(new QCheckBox(tr("Match &Case"), this), "chkCase", QT_TR_NOOP("Case Sensitivity"));
    m_wholeWordBox = named(new QCheckBox(tr("Whole &Word"), this), "chkWord", QT_TR_NOOP("Case Sensitivity"));

    m_findNextButton = named(new QPushButton(tr("Find &Next"), this), "cmdFind", QT_TR_NOOP("Start Search"));
    m_cancelButton = named(new QPushButton(tr("Cancel"), this), "cmdcancel", QT_TR_NOOP("Return to Notepad"));
    m_helpButton = named(new QPushButton(tr("&Help"), this), "cmdHelp", QT_TR_NOOP("Return to Notepad"));
    // Enter runs Find Next wherever the focus is.
    for (QPushButton *b : {m_findNextButton, m_cancelButton, m_helpButton})
        b->setAutoDefault(false);
    m_findNextButton->setDefault(true);

    // Every opening starts a fresh search.
    SearchState &st = m_engine->state();
    // Off while Find What is empty; findTextChanged() turns it on with the first text, typed or
    // set by prepare().
    m_findNextButton->setEnabled(false);
    st.fromStart = true;
    // Checked before the signals are connected, so that showing the stored direction does not come
    // back through directionChosen().
    m_directionButtons[st.direction == SearchState::Direction::Up ? 0 : 1]->setChecked(true);

    connect(m_findEdit, &QLineEdit::textChanged, this, &SearchDialog::findTextChanged);
    connect(m_matchCaseBox, &QCheckBox::toggled, this, &SearchDialog::matchCaseToggled);
    connect(m_wholeWordBox, &QCheckBox::toggled, this, &SearchDialog::wholeWordToggled);
    for (int i = 0; i < 2; ++i)
        connect(m_directionButtons[i], &QRadioButton::toggled, this, [this, i](bool on) {
            // A switch toggles both buttons, one off and one on; only the one going on names the
            // new direction.
            if (on)
                directionChosen(i);
        });
    connect(m_findNextButton, &QPushButton::clicked, this, &SearchDialog::findNextClicked);
    connect(m_cancelButton, &QPushButton::clicked, this, &SearchDialog::cancel);
    connect(m_helpButton, &QPushButton::clicked, this, &SearchDialog::showHelp);
}

SearchDialog::~SearchDialog() = default;

void SearchDialog::prepare(const QString &selectedText)
{
    SearchState &st = m_engine->state();
    m_findEdit->setText(selectedText.isEmpty() ? st.findText : selectedText);
    // Set here as well, since putting in the text that is already there sends no textChanged() and
    // findTextChanged() would not run.
    st.fromStart = true;
    if (st.matchCase)
        m_matchCaseBox->setChecked(true);
    if (st.wholeWord)
        m_wholeWordBox->setChecked(true);
}

// Call it once, as a dialog takes a single top layout. The extra fields fill the grid from row 1
// and the direction box and checks share the row after them: with one extra field they are in row
// 2, and row 3 takes the spare height.
void SearchDialog::arrange(const QList<QPair<QLabel *, QLineEdit *>> &moreFields,
                           const QList<QPushButton *> &moreButtons)
{
    auto *checks = new QVBoxLayout;
    checks->addStretch();
    checks->addWidget(m_matchCaseBox);
    checks->addWidget(m_wholeWordBox);

    auto *fields = new QGridLayout;
    fields->addWidget(m_findLabel, 0, 0);
    fields->addWidget(m_findEdit, 0, 1, 1, 2);
    int row = 1;
    for (const auto &[label, field] : moreFields) {
        fields->addWidget(label, row, 0);
        fields->addWidget(field, row, 1, 1, 2);
        ++row;
    }
    fields->addWidget(m_directionBox, row, 0, 1, 2);
    fields->addLayout(checks, row, 2);
    fields->setRowStretch(row + 1, 1);

    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_findNextButton);
    buttons->addWidget(m_cancelButton);
    for (QPushButton *b : moreButtons) {
        // Push buttons in a dialog are auto-default from the start and would take Enter from Find
        // Next while they have the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addWidget(m_helpButton);
    buttons->addStretch();

    auto *top = new QHBoxLayout(this);
    top->addLayout(fields);
    top->addSpacing(6);
    top->addLayout(buttons);
    // Ties the window to the layout's size hint, so longer translated captions widen it and the
    // user cannot resize it.
    top->setSizeConstraint(QLayout::SetFixedSize);

    // The derived controls were made last; Tab still goes down the screen.
    QWidget *before = m_findEdit;
    for (const auto &[label, field] : moreFields) {
        setTabOrder(before, field);
        before = field;
    }
    // Each button is put right behind the one before it, starting at Cancel, which leaves Help
    // after the last of them.
    before = m_cancelButton;
    for (QPushButton *b : moreButtons) {
        setTabOrder(before, b);
        before = b;
    }
}

void SearchDialog::keyPressEvent(QKeyEvent *e)
{
    // Esc is Cancel here; the close box leaves without storing anything.
    if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
        // QDialog answers Esc with a plain reject(), which would skip the storing that cancel()
        // does first.
        cancel();
        return;
    }
    QDialog::keyPressEvent(e);
}

void SearchDialog::findTextChanged()
{
    m_engine->state().fromStart = true;
    m_findNextButton->setEnabled(!m_findEdit->text().isEmpty());
}

void SearchDialog::matchCaseToggled()
{
    SearchState &st = m_engine->state();
    st.matchCase = m_matchCaseBox->isChecked();
    st.fromStart = true;
}

void SearchDialog::wholeWordToggled()
{
    SearchState &st = m_engine->state();
    st.wholeWord = m_wholeWordBox->isChecked();
    st.fromStart = true;
}

void SearchDialog::directionChosen(int index)
{
    SearchState &st = m_engine->state();
    st.fromStart = true;
    // Index 0 is Up, as in m_directionButtons; the constructor relies on the same order when it
    // checks the stored direction.
    st.direction = index == 0 ? SearchState::Direction::Up : SearchState::Direction::Down;
}

bool SearchDialog::findNext()
{
    m_engine->state().findText = m_findEdit->text();
    // The target is asked for at each search and not kept, so the search goes to the document that
    // is active then. The caller decides what to do with false.
    return EditorSearch::findNext(*m_engine, m_target());
}

void SearchDialog::reportNotFound()
{
    // Quotes the stored text and not the field, so findNext() must have stored it first.
    Prompt::message(tr("Cannot find \"%1\"").arg(m_engine->state().findText));
}

void SearchDialog::findNextClicked()
{
    if (!findNext())
        reportNotFound();
}

// Leaves the dialog without searching but keeps its values: the text stored here is what prepare()
// offers next time when nothing is selected.
void SearchDialog::cancel()
{
    SearchState &st = m_engine->state();
    st.findText = m_findEdit->text();
    st.matchCase = m_matchCaseBox->isChecked();
    st.wholeWord = m_wholeWordBox->isChecked();
    st.fromStart = true;
    reject();
}

void SearchDialog::showHelp() { Prompt::current().help(HelpRequest::ShowContext, m_helpContext); }
