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

// An item in menu that shows and does what source does. Each menu gets items
// of its own: a screen reader keeps an item under the first menu that showed
// it, so one item in two menus reads wrong in the second.
inline QAction *addMirror(QMenu *menu, QAction *source)
{
    auto *a = new QAction(menu);
    a->setObjectName(source->objectName());
    a->setSeparator(source->isSeparator());
    a->setCheckable(source->isCheckable());
    a->setMenuRole(source->menuRole());
    const auto follow = [a, source] {
        a->setText(source->text());
        a->setIcon(source->icon());
        a->setShortcuts(source->shortcuts());
        a->setFont(source->font());
        a->setData(source->data());
        a->setToolTip(source->toolTip());
        a->setChecked(source->isChecked());
        a->setEnabled(source->isEnabled());
        a->setVisible(source->isVisible());
    };
    follow();
    // changed() also comes with every check and uncheck.
    QObject::connect(source, &QAction::changed, a, follow);
    QObject::connect(a, &QAction::triggered, source, [source] { source->trigger(); });
    menu->addAction(a);
    return a;
}

} // namespace MenuItems
