// What a screen reader is told: a name for every control that takes the
// focus, menus whose items are their own, keys that move where users expect.
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/FindDialog.h"
#include "dialogs/FindReplaceDialog.h"
#include "dialogs/SettingsDialog.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"

#include <QAccessible>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

QString accessibleName(QObject *o)
{
    QAccessibleInterface *i = QAccessible::queryAccessibleInterface(o);
    return i ? i->text(QAccessible::Name) : QString();
}

// Every control of top that takes the focus and has no name to be read.
QStringList unnamedControls(QWidget *top)
{
    QStringList unnamed;
    for (QWidget *w : top->findChildren<QWidget *>()) {
        if (w->focusPolicy() == Qt::NoFocus || !w->isVisibleTo(top) || !w->isEnabled())
            continue;
        if (accessibleName(w).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(w->objectName(), QString::fromLatin1(w->metaObject()->className()));
    }
    return unnamed;
}

// The menu as a screen reader reads it: its items' names, each item under this menu.
QStringList readMenu(QMenu *menu, QString *misplaced)
{
    QStringList names;
    QAccessibleInterface *m = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; m && i < m->childCount(); ++i) {
        QAccessibleInterface *item = m->child(i);
        if (!item)
            continue;
        if (item->parent() != m)
            *misplaced += item->text(QAccessible::Name) + QLatin1Char(' ');
        // Hidden items (recent files not yet used) are not read; the menu is closed here.
        auto *action = qobject_cast<QAction *>(item->object());
        if (action && action->isVisible())
            names << (item->role() == QAccessible::Separator ? QStringLiteral("-") : item->text(QAccessible::Name));
    }
    return names;
}

QStringList visibleItems(QMenu *menu)
{
    QStringList names;
    for (QAction *a : menu->actions())
        if (a->isVisible())
            names << (a->isSeparator() ? QStringLiteral("-") : QString(a->text()).remove(QLatin1Char('&')).section(QLatin1Char('\t'), 0, 0));
    return names;
}

} // namespace

class tst_accessibility : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::clearStore(); }

    // A menu read after another menu with the same commands still reads its
    // own items: the main File menu once the documents are closed, and the
    // tray menu beside the menu bar.
    void menusReadTheirOwnItems()
    {
        AppFixture f;
        DocumentWindow *doc = f.doc(1);
        QMenu *docFile = doc->menuBarMenus().first();
        QMenu *docOptions = f.main->actions().documentMenus.first();
        QString misplaced;
        QCOMPARE(readMenu(docFile, &misplaced), visibleItems(docFile));
        QCOMPARE(readMenu(docOptions, &misplaced), visibleItems(docOptions));
        QVERIFY2(misplaced.isEmpty(), qPrintable(misplaced));

        f.discardAll();
        doc->closeDocument();
        QTRY_COMPARE(f.documents()->openCount(), 0);
        for (QMenu *menu : f.main->actions().mainMenus) {
            QCOMPARE(readMenu(menu, &misplaced), visibleItems(menu));
            QVERIFY2(misplaced.isEmpty(), qPrintable(menu->objectName() + QLatin1String(": ") + misplaced));
        }
        QMenu *tray = f.main->actions().trayMenu;
        QCOMPARE(readMenu(tray, &misplaced), visibleItems(tray));
        QVERIFY2(misplaced.isEmpty(), qPrintable(QStringLiteral("tray: ") + misplaced));
    }

    // The items in a second menu still do what the first menu's do.
    void itemsOfTheirOwnStillWork()
    {
        AppFixture f;
        QMenu *docFile = f.doc(1)->menuBarMenus().first();
        QAction *newItem = nullptr;
        for (QAction *a : docFile->actions())
            if (a->objectName() == QLatin1String("mnuFileNew"))
                newItem = a;
        QVERIFY(newItem);
        QVERIFY(newItem != f.main->actions().newFile);
        QCOMPARE(newItem->shortcut(), f.main->actions().newFile->shortcut());
        newItem->trigger();
        QCOMPARE(f.documents()->openCount(), 2);

        // State follows: the recent-file items of every File menu show the same entries.
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath(QStringLiteral("one.txt")), "one\n");
        QVERIFY(f.documents()->openPath(path));
        f.tick();
        QStringList shown;
        for (QAction *a : docFile->actions())
            if (a->objectName() == QLatin1String("mnuRecentFile1"))
                shown << a->text() << a->data().toString() << QString::number(a->isVisible());
        QCOMPARE(shown, (QStringList{path, path, "1"}));
        f.discardAll();
    }

    // Every control that takes the focus has a name to be read.
    void everyControlHasAName()
    {
        AppFixture f;
        f.main->show();
        QVERIFY2(unnamedControls(f.main).isEmpty(), qPrintable(unnamedControls(f.main).join(", ")));
        QCOMPARE(accessibleName(f.doc(1)->editor()), f.doc(1)->caption());

        SettingsDialog settings(f.main);
        auto *tabs = settings.findChild<QTabWidget *>();
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QVERIFY2(unnamedControls(&settings).isEmpty(), qPrintable(unnamedControls(&settings).join(", ")));
        }
        AboutDialog about(f.main);
        QVERIFY2(unnamedControls(&about).isEmpty(), qPrintable(unnamedControls(&about).join(", ")));
        FindDialog find(&f.documents()->search(), [] { return nullptr; }, f.main);
        QVERIFY2(unnamedControls(&find).isEmpty(), qPrintable(unnamedControls(&find).join(", ")));
        FindReplaceDialog replace(&f.documents()->search(), [] { return nullptr; }, f.main);
        QVERIFY2(unnamedControls(&replace).isEmpty(), qPrintable(unnamedControls(&replace).join(", ")));
        f.discardAll();
    }

    // The arrow keys move among the grab modes and choose the one they reach.
    void arrowKeysMoveAmongTheGrabModes()
    {
        AppFixture f;
        SettingsDialog dialog(f.main, 4);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        auto *first = dialog.findChild<QRadioButton *>(QStringLiteral("ClipGrabOption1"));
        auto *second = dialog.findChild<QRadioButton *>(QStringLiteral("ClipGrabOption2"));
        QVERIFY(first && second);
        first->setChecked(true);
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTRY_VERIFY(second->hasFocus());
        QVERIFY(second->isChecked());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTRY_VERIFY(first->hasFocus());
        QVERIFY(first->isChecked());
        dialog.reject();
    }
};

JOTWELL_TEST_MAIN(tst_accessibility)

#include "tst_accessibility.moc"
