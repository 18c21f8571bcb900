#pragma once

#include <QAction>
#include <QKeySequence>
#include <QMenu>

// Menus and items named after their controls, so that code and tests find
// them by name.
namespace MenuItems {

inline QMenu *addMenu(QWidget *owner, const char *name, const QString &caption)
{
    auto *m = new QMenu(caption, owner);
    m->setObjectName(QLatin1String(name));
    m->menuAction()->setObjectName(QLatin1String(name));
    return m;
}

inline QAction *addItem(QMenu *menu, const char *name, const QString &caption,
                        const QKeySequence &shortcut = QKeySequence())
{
    QAction *a = menu->addAction(caption);
    a->setObjectName(QLatin1String(name));
    if (!shortcut.isEmpty())
        a->setShortcut(shortcut);
    return a;
}

inline QAction *addSeparator(QMenu *menu, const char *name)
{
    QAction *a = menu->addSeparator();
    a->setObjectName(QLatin1String(name));
    return a;
}

} // namespace MenuItems
