#include "FindDialog.h"

FindDialog::FindDialog(SearchEngine *engine, std::function<EditableText *()> target, QWidget *parent)
    : SearchDialog(engine, std::move(target), parent, "frmFind", QStringLiteral("Find Text"), 73)
{
    arrange({}, {});
}

FindDialog::~FindDialog() = default;
