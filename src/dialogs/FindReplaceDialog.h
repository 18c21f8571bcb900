#pragma once

#include "SearchDialog.h"
#include "dialogs/ReplaceAllJob.h"
#include "platform/BusyCursor.h"

#include <memory>

// "Find & Replace Text": Find Next, Replace and Replace All on the active
// document with the shared search state.
class FindReplaceDialog : public SearchDialog {
    Q_OBJECT
public:
    FindReplaceDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent = nullptr);
    ~FindReplaceDialog() override;

    // Replace With as the dialog opens.
    void setReplaceText(const QString &text);
    // The last search selected a match that Replace will replace as it is.
    bool lastFound() const { return m_lastFound; }
    // How Replace All splits its work on a large text.
    void setReplaceAllLimits(const ReplaceAllJob::Limits &limits) { m_jobLimits = limits; }
    // A Replace All is going on.
    bool isReplacing() const { return m_job != nullptr; }
    // Not closed while a Replace All is going on.
    void reject() override;

private:
    void findTextChanged();
    void findNextClicked() override;
    void replaceOne();
    void replaceAll();
    void replaceAllFinished(int replaced, bool completed);
    // Nothing more was found: "Completed" after an earlier success, else "Cannot find".
    void reportNoMoreMatches();

    QLabel *m_replaceLabel = nullptr;
    QLineEdit *m_replaceEdit = nullptr;
    QPushButton *m_replaceButton = nullptr;
    QPushButton *m_replaceAllButton = nullptr;
    // The last search of this dialog selected a match not yet replaced.
    bool m_lastFound = false;
    // Since opening or the last change of Find What a match was found or replaced.
    bool m_anyMatchFound = false;
    ReplaceAllJob::Limits m_jobLimits;
    ReplaceAllJob *m_job = nullptr;
    std::unique_ptr<BusyCursor> m_busy;
};
