/*
 * Lays out the document windows of an MDI area and keeps the list of open documents in a menu.
 * Tiling first lines up the minimized windows along the bottom, then divides the height left above
 * them, or its width, among the other visible windows. The menu list is rebuilt from scratch on
 * each call, with the caller holding the actions in between.
 */
#include "WindowArrangement.h"

#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"

#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QMdiSubWindow>

namespace WindowArrangement {

namespace {

// Visible document windows that are not minimized, the active one first.
QList<QMdiSubWindow *> tiledWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> out;
    const QList<QMdiSubWindow *> list = area->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if ((*it)->isVisible() && !(*it)->isMinimized())
            out.append(*it);
    return out;
}

QList<QMdiSubWindow *> minimizedWindows(QMdiArea *area)
{
    QList<QMdiSubWindow *> out;
    for (QMdiSubWindow *w : area->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && w->isMinimized())
            out.append(w);
    return out;
}

} // namespace

// Fills rows from left to right, starting at the bottom and moving up, and returns the height they
// take, 0 with no minimized windows. In a 500 by 400 viewport, three windows of 200 by 30 give two
// in the bottom row and the third above it at y = 340; the result is 60.
int arrangeIcons(QMdiArea *area)
{
    const QRect r = area->viewport()->rect();
    int x = 0;
    int bottom = r.bottom() + 1;
    int rowHeight = 0;
    for (QMdiSubWindow *w : minimizedWindows(area)) {
        const QSize size = w->size();
        // The test for x > 0 lets a window wider than the viewport stay in a row of its own
        // instead of leaving an empty row below it.
        if (x > 0 && x + size.width() > r.width()) {
            x = 0;
            bottom -= rowHeight;
            rowHeight = 0;
        }
        rowHeight = qMax(rowHeight, size.height());
        w->move(x, bottom - size.height());
        x += size.width();
    }
    return r.bottom() + 1 - bottom + rowHeight;
}

void tile(QMdiArea *area, bool horizontal)
{
    const QList<QMdiSubWindow *> windows = tiledWindows(area);
    for (QMdiSubWindow *w : windows)
        if (w->isMaximized())
            w->showNormal();
    const int icons = arrangeIcons(area);
    QRect r = area->viewport()->rect();
    r.setBottom(r.bottom() - icons);
    const int n = int(windows.size());
    for (int i = 0; i < n; ++i) {
        if (horizontal) {
            // Each edge is computed from the full height, so one window ends exactly where the
            // next begins and rounding leaves no gap: a height of 100 for 3 windows gives 33, 33
            // and 34. The 64-bit product cannot overflow.
            const int top = r.top() + int(qint64(r.height()) * i / n);
            const int next = r.top() + int(qint64(r.height()) * (i + 1) / n);
            windows[i]->setGeometry(r.left(), top, r.width(), next - top);
        } else {
            const int left = r.left() + int(qint64(r.width()) * i / n);
            const int next = r.left() + int(qint64(r.width()) * (i + 1) / n);
            windows[i]->setGeometry(left, r.top(), next - left, r.height());
        }
    }
}

// The items list must hold only what the previous call put there, since each action in it is
// deleted. With no documents the separator goes as well.
void listWindows(QMenu *menu, QList<QAction *> &items, const QList<DocumentWindow *> &docs, DocumentWindow *active)
{
    for (QAction *a : std::as_const(items)) {
        menu->removeAction(a);
        delete a;
    }
    items.clear();
    if (docs.isEmpty())
        return;
    QAction *sep = menu->addSeparator();
    sep->setObjectName(QStringLiteral("mnuWindowListSeparator"));
    items.append(sep);
    for (int i = 0; i < docs.size(); ++i) {
        QString caption = docs[i]->caption();
        // A single ampersand in a caption would be taken as a shortcut mark, so it is doubled to
        // show as itself. Only the first nine entries get a digit shortcut; the tenth reads "10"
        // with none.
        caption.replace(QLatin1Char('&'), QLatin1String("&&"));
        const QString number = QString::number(i + 1);
        QAction *a = menu->addAction(i < 9 ? QLatin1Char('&') + number + QLatin1Char(' ') + caption
                                           : number + QLatin1Char(' ') + caption);
        a->setObjectName(QStringLiteral("mnuWindowList") + number);
        a->setCheckable(true);
        a->setChecked(docs[i] == active);
        // A document can be closed while its entry is still in the menu; the guarded pointer then
        // turns null and the click does nothing.
        QPointer<DocumentWindow> target(docs[i]);
        QObject::connect(a, &QAction::triggered, menu, [target] {
            if (target && target->mdiArea()) {
                target->mdiArea()->setActiveSubWindow(target);
                target->editor()->setFocus();
            }
        });
        items.append(a);
    }
}

} // namespace WindowArrangement
