#pragma once

#include "SearchDialog.h"

// "Find Text": searches the active document with the shared search state.
class FindDialog : public SearchDialog {
    Q_OBJECT
public:
    FindDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent = nullptr);
    ~FindDialog() override;
};
