#pragma once

#include "SearchDialog.h"

// "Find & Replace Text": Find Next, Replace and Replace All on the active
// document with the shared search state. Constructing it is its Load.
class frmFindReplace : public SearchDialog {
    Q_OBJECT
public:
    explicit frmFindReplace(QWidget *parent = nullptr);
    ~frmFindReplace() override;

    QLabel *Label2 = nullptr;
    QLineEdit *Text2 = nullptr;
    QPushButton *cmdReplace = nullptr;
    QPushButton *cmdReplaceAll = nullptr;

    // The last search of this dialog selected a match not yet replaced.
    bool LastFound = false;
    // Since loading or the last change of Find What a match was found or replaced.
    bool AnyMatchFound = false;

private:
    void Text1_Change();
    void cmdFind_Click() override;
    void cmdReplace_Click();
    void cmdReplaceAll_Click();
    // Nothing more was found: "Completed" after an earlier success, else "Cannot find".
    void reportNoMoreMatches();
};
