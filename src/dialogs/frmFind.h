#pragma once

#include "SearchDialog.h"

// "Find Text": searches the active document with the shared search state.
// Constructing it is its Load.
class frmFind : public SearchDialog {
    Q_OBJECT
public:
    explicit frmFind(QWidget *parent = nullptr);
    ~frmFind() override;
};
