/*
 * Builds the shared search dialog with no extra fields or buttons.
 */
#include "frmFind.h"

frmFind::frmFind(QWidget *parent)
    : SearchDialog(parent, "frmFind", QStringLiteral("Find Text"), 73)
{
    arrange({}, {});
}

frmFind::~frmFind() = default;
