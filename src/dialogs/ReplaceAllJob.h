#pragma once

#include "core/EditableText.h"
#include "core/ReplaceAllRun.h"

#include <QObject>
#include <QPointer>
#include <memory>

class DocumentText;

// Replace All on an editor without holding the window: a large text is worked
// on in parts, each in its own turn of the event loop, all of it one undo
// step. While it runs the text is marked busy so that nothing else edits it;
// an edit from elsewhere, or the editor or its text going away, stops it
// where it is.
class ReplaceAllJob : public QObject {
    Q_OBJECT
public:
    struct Limits {
        // A text shorter than this is done at once, within start().
        int inPartsFrom = 1 << 20;
        ReplaceAllRun::Limits parts;
        // Parts are done in one turn until this much time has gone.
        int turnMs = 20;
    };

    ReplaceAllJob(SearchEngine &engine, EditableText *editor, Limits limits, QObject *parent = nullptr);
    ~ReplaceAllJob() override;

    // Starts from the editor's selection; finished() may come before this returns.
    void start();
    bool isRunning() const { return m_run != nullptr; }

signals:
    // The job is over. completed: every match was replaced and the editor's
    // selection and the search state moved as Replace All moves them; else it
    // stopped part way, the replacements made so far one undo step.
    void finished(int replaced, bool completed);

private:
    void turn();
    void end(bool completed);

    SearchEngine &m_engine;
    EditableText *m_editor;
    QPointer<QObject> m_editorAlive;
    QPointer<DocumentText> m_text;
    const Limits m_limits;
    std::unique_ptr<ReplaceAllRun> m_run;
    bool m_inStep = false;
};
