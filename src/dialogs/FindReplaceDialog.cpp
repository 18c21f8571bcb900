/*
 * Adds a replacement field and two buttons to the shared search dialog and keeps two flags between
 * clicks: whether the last search left a match selected, and whether a match has turned up since
 * Find What changed. Replace works on the selected match and at once looks for the next one.
 * Replace All starts a job, with the dialog disabled, that reports back through
 * replaceAllFinished().
 */
#include "FindReplaceDialog.h"

#include "dialogs/EditorSearch.h"
#include "platform/BusyCursor.h"
#include "platform/Prompt.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

void completed() { Prompt::message(FindReplaceDialog::tr("Find and Replace Completed")); }

} // namespace

FindReplaceDialog::FindReplaceDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent)
    : SearchDialog(engine, std::move(target), parent, "frmFindReplace", tr("Find & Replace Text"), 74)
{
    m_replaceLabel = named(new QLabel(tr("Replace &With:"), this), "Label2");
    m_replaceEdit = named(new QLineEdit(this), "Text2", QT_TRANSLATE_NOOP("SearchDialog", "Text to Find"));
    m_replaceLabel->setBuddy(m_replaceEdit);
    m_replaceButton = named(new QPushButton(tr("&Replace"), this), "cmdReplace",
                            QT_TRANSLATE_NOOP("SearchDialog", "Return to Notepad"));
    m_replaceAllButton = named(new QPushButton(tr("Replace &All"), this), "cmdReplaceAll",
                               QT_TRANSLATE_NOOP("SearchDialog", "Return to Notepad"));
    arrange({{m_replaceLabel, m_replaceEdit}}, {m_replaceButton, m_replaceAllButton});

    // Runs after the shared handler of the same change.
    connect(m_findEdit, &QLineEdit::textChanged, this, &FindReplaceDialog::findTextChanged);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceOne);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindReplaceDialog::replaceAll);
}

FindReplaceDialog::~FindReplaceDialog() = default;

void FindReplaceDialog::reject()
{
    // Escape and the title bar's close button both reach a QDialog's reject(), so this one test
    // holds off either of them.
    if (!m_job)
        SearchDialog::reject();
}

void FindReplaceDialog::setReplaceText(const QString &text) { m_replaceEdit->setText(text); }

void FindReplaceDialog::findTextChanged()
{
    // The selected match belongs to the old text, so the next Replace has to search first.
    m_anyMatchFound = false;
    m_lastFound = false;
}

void FindReplaceDialog::reportNoMoreMatches()
{
    if (m_anyMatchFound) {
        completed();
        m_engine->state().fromStart = true;
    } else {
        reportNotFound();
    }
}

void FindReplaceDialog::findNextClicked()
{
    m_lastFound = findNext();
    if (m_lastFound)
        m_anyMatchFound = true;
    else
        reportNoMoreMatches();
}

void FindReplaceDialog::replaceOne()
{
    SearchState &st = m_engine->state();
    EditableText *editor = m_target();
    st.findText = m_findEdit->text();
    st.replaceText = m_replaceEdit->text();
    // With a match already selected no search runs below, so the place to replace has to come from
    // the selection here.
    if (editor)
        st.findPos = editor->selection().start;

    // An empty Find What replaces nothing and leaves the editor alone.
    if (st.findText.isEmpty() || !editor) {
        m_lastFound = false;
    } else if (!m_lastFound) {
        if (st.direction == SearchState::Direction::Up) {
            // Searching up, the selection is collapsed to its end so that the selected text itself
            // can still match: start 10 with length 3 becomes a caret at 13.
            const TextSelection sel = editor->selection();
            editor->select(TextSelection{sel.start + sel.length, 0});
        }
        m_lastFound = EditorSearch::findNext(*m_engine, editor);
    }

    if (m_lastFound) {
        m_anyMatchFound = true;
        // Taken before noteReplacement(), since st.findPos is read again after that call as the
        // new position.
        const int start = st.findPos;
        editor->replaceSelection(st.replaceText);
        // The next search starts beyond what was just put in.
        m_engine->noteReplacement(start, int(st.replaceText.size()));
        // EditorSearch::findNext() starts from the editor's selection, so the new position has to
        // be put there first.
        editor->select(TextSelection{st.findPos, int(st.findText.size())});
        // Looking ahead leaves the next match selected, and the next click can replace it without
        // a search.
        m_lastFound = EditorSearch::findNext(*m_engine, editor);
        if (!m_lastFound)
            completed();
        return;
    }
    reportNoMoreMatches();
}

void FindReplaceDialog::replaceAll()
{
    if (m_job)
        return;
    SearchState &st = m_engine->state();
    st.findText = m_findEdit->text();
    st.replaceText = m_replaceEdit->text();
    EditableText *editor = m_target();
    m_lastFound = false;
    // An empty Find What replaces nothing and leaves the editor alone.
    if (st.findText.isEmpty() || !editor) {
        if (editor)
            st.findPos = editor->selection().start;
        reportNoMoreMatches();
        return;
    }
    m_busy = std::make_unique<BusyCursor>();
    // The dialog waits, closed to input, until the job is over.
    setEnabled(false);
    m_job = new ReplaceAllJob(*m_engine, editor, m_jobLimits, this);
    // Connected before start(), so that a job ending at once is still heard.
    connect(m_job, &ReplaceAllJob::finished, this, &FindReplaceDialog::replaceAllFinished);
    m_job->start();
}

void FindReplaceDialog::replaceAllFinished(int replaced, bool completed)
{
    // The job is still emitting the signal that led here, so it must not be deleted directly.
    m_job->deleteLater();
    m_job = nullptr;
    m_busy.reset();
    setEnabled(true);
    if (replaced > 0)
        m_anyMatchFound = true;
    // The next Replace searches afresh. A job that did not complete ends without a message.
    m_lastFound = false;
    if (completed)
        reportNoMoreMatches();
}
