/*
 * Adds no rows or buttons of its own to the shared dialog.
 */
#include "FindDialog.h"

FindDialog::FindDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent)
    : SearchDialog(engine, std::move(target), parent, "frmFind", tr("Find Text"), 73)
{
    arrange({}, {});
}

FindDialog::~FindDialog() = default;
