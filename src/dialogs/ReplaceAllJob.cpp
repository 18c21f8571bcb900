/*
 * Runs Replace All either in one go or as a chain of event loop turns. start() picks the way,
 * turn() steps the run until its time is spent and then queues itself, and end() closes a run in
 * parts, freeing the text before it reports.
 */
#include "ReplaceAllJob.h"

#include "core/DocumentText.h"
#include "dialogs/EditorSearch.h"

#include <QElapsedTimer>
#include <QTimer>

ReplaceAllJob::ReplaceAllJob(SearchEngine &engine, EditableText *editor, Limits limits, QObject *parent)
    : QObject(parent)
    , m_engine(engine)
    , m_editor(editor)
    , m_editorAlive(dynamic_cast<QObject *>(editor))
    , m_text(editor ? &editor->content() : nullptr)
    , m_limits(limits)
{
}

ReplaceAllJob::~ReplaceAllJob()
{
    if (m_run && m_text)
        m_text->setBusy(false);
}

void ReplaceAllJob::start()
{
    if (!m_editor || !m_text) {
        emit finished(0, true);
        return;
    }
    // An editor that is no QObject cannot be watched for its deletion, so its text is done here
    // whatever the length.
    if (m_text->length() < m_limits.inPartsFrom || !m_editorAlive) {
        const int count = EditorSearch::replaceAll(m_engine, m_editor);
        emit finished(count, true);
        return;
    }
    m_run = std::make_unique<ReplaceAllRun>(m_engine, *m_text, m_editor->selection(), m_limits.parts);
    m_text->setBusy(true);
    // Positions found earlier hold only while nothing else edits the text.
    connect(m_text, &DocumentText::changed, this, [this] {
        if (!m_inStep && m_run)
            end(false);
    });
    turn();
}

void ReplaceAllJob::turn()
{
    if (!m_run)
        return;
    if (!m_text || !m_editorAlive) {
        end(false);
        return;
    }
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    do {
        m_inStep = true;
        done = m_run->step();
        m_inStep = false;
    } while (!done && clock.elapsed() < m_limits.turnMs);
    if (done)
        end(true);
    else
        QTimer::singleShot(0, this, &ReplaceAllJob::turn);
}

void ReplaceAllJob::end(bool completed)
{
    // Taking the run out of m_run first makes isRunning() false for whoever hears finished(), and
    // a turn still queued finds nothing to do.
    const std::unique_ptr<ReplaceAllRun> run = std::move(m_run);
    const int count = run->replaced();
    if (m_text) {
        disconnect(m_text, nullptr, this, nullptr);
        m_text->setBusy(false);
    }
    if (completed && m_editorAlive)
        m_editor->select(run->selection());
    emit finished(count, completed);
}
