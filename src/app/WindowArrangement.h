#pragma once

#include <QList>

class DocumentWindow;
class QAction;
class QMdiArea;
class QMenu;

// The Window menu's arrangements, which QMdiArea has only in part.
namespace WindowArrangement {

// Lines minimized windows up along the bottom, left to right, row above row;
// returns the height their rows take.
int arrangeIcons(QMdiArea *area);
// Stacks the windows top to bottom (horizontal) or side by side (vertical),
// sharing the room the minimized windows leave.
void tile(QMdiArea *area, bool horizontal);
// The list of open documents below the menu's own items, made afresh: items
// holds what the last listing added and is replaced by this one's.
void listWindows(QMenu *menu, QList<QAction *> &items, const QList<DocumentWindow *> &docs, DocumentWindow *active);

} // namespace WindowArrangement
