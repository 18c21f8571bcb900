/*
 * Keeps the recent paths in an INI file and mirrors them in the File menus of the main window and
 * of the document windows in use. Changes go to the file first; RefreshRecentMenus() then reads
 * the list back and fills the menu items. Lookup by path asks the main window's menu instead of
 * the file, so that menu must be up to date for its numbers to fit the stored entries.
 */
#include "RecentFiles.h"

#include "app/frmMain.h"
#include "core/Notepad.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QAction>
#include <QMenu>
#include <QSettings>

namespace RecentFiles {

namespace {

const int kMax = 4;

QString key(int i) { return QStringLiteral("RecentFile") + QString::number(i); }

// The list lives under the fixed application name, whatever the executable is called.
struct Store {
    QSettings s{ClipboardModule::storeFile(QStringLiteral("Jotwell")), QSettings::IniFormat};
    Store() { s.beginGroup(QStringLiteral("Recent Files")); }
    ~Store()
    {
        s.endGroup();
        s.sync();
    }
    QString read(int i) { return s.value(key(i), QString()).toString(); }
    void write(int i, const QString &v) { s.setValue(key(i), v); }
    void remove(int i) { s.remove(key(i)); }
};

// The entries in key order: RecentFile1, RecentFile2, ... as long as they run unbroken.
QStringList readAll(Store &st)
{
    QStringList entries;
    for (int i = 1; i <= kMax; ++i) {
        const QString v = st.read(i);
        if (v.isEmpty())
            break;
        entries << v;
    }
    return entries;
}

// oldCount is the size before the change; keys beyond the new size are removed up to it, or
// readAll() would still find the old tail.
void writeAll(Store &st, const QStringList &entries, int oldCount)
{
    for (int i = entries.size(); i >= 1; --i)
        st.write(i, entries.at(i - 1));
    for (int i = entries.size() + 1; i <= oldCount; ++i)
        st.remove(i);
}

// Item 1 is reset to a disabled placeholder first and overwritten if there is an entry, so an
// empty list still shows one grey line. Needs the pointers set by createMenuItems().
void fillItems(std::array<QAction *, 5> &items, const QStringList &entries, bool inUse)
{
    items[1]->setText(QStringLiteral("Recent File"));
    items[1]->setData(QString());
    items[1]->setVisible(inUse);
    items[1]->setEnabled(false);
    for (int i = 2; i <= kMax; ++i)
        items[i]->setVisible(false);
    for (int k = 1; k <= entries.size() && k <= kMax; ++k) {
        // A path is shown as it is: '&' in a folder name is no access key.
        items[k]->setText(QString(entries.at(k - 1)).replace(QLatin1Char('&'), QLatin1String("&&")));
        // The data keeps the path unescaped for lookup and opening: /R&D/a.txt has the item text
        // /R&&D/a.txt.
        items[k]->setData(entries.at(k - 1));
        items[k]->setVisible(true);
        items[k]->setEnabled(true);
    }
}

} // namespace

void createMenuItems(QMenu *menu, std::array<QAction *, 5> &items)
{
    items[0] = menu->addSeparator();
    items[0]->setObjectName(QStringLiteral("mnuRecentFile0"));
    for (int i = 1; i <= kMax; ++i) {
        items[i] = menu->addAction(i == 1 ? QStringLiteral("Recent File") : QStringLiteral("RecentFile") + QString::number(i));
        items[i]->setObjectName(QStringLiteral("mnuRecentFile") + QString::number(i));
    }
    items[1]->setEnabled(false);
    for (int i = 2; i <= kMax; ++i)
        items[i]->setVisible(false);
}

QStringList list()
{
    Store st;
    return readAll(st);
}

void AddRecentFile(const QString &path)
{
    Store st;
    for (int i = kMax - 1; i >= 1; --i) {
        const QString v = st.read(i);
        if (!v.isEmpty())
            st.write(i + 1, v);
    }
    st.write(1, path);
}

void MoveRecentFileToTop(int n)
{
    Store st;
    QStringList entries = readAll(st);
    if (n < 1 || n > entries.size())
        return;
    // With n = 3, a, b, c becomes c, a, b; the size stays the same, so writeAll() removes no key.
    entries.move(n - 1, 0);
    writeAll(st, entries, entries.size());
}

// Changes the file only; the menus show the old list until RefreshRecentMenus() runs.
void RemoveRecentFile(int n)
{
    Store st;
    QStringList entries = readAll(st);
    const int count = entries.size();
    if (n < 1 || n > count)
        return;
    entries.removeAt(n - 1);
    writeAll(st, entries, count);
}

int RecentMenuIndexOf(const QString &path)
{
    frmMain *m = MainForm();
    if (!m)
        return 0;
    for (int i = 1; i <= kMax; ++i) {
        QAction *a = m->mnuRecentFile[i];
        // Hidden items may still carry the path of an earlier, longer list, and the placeholder is
        // disabled; neither counts as a match.
        if (a->isVisible() && a->isEnabled() && a->data().toString() == path)
            return i;
    }
    return 0;
}

void RememberRecentFile(const QString &path)
{
    const int n = RecentMenuIndexOf(path);
    if (n != 0)
        MoveRecentFileToTop(n);
    else
        AddRecentFile(path);
    // Comes last because it reads the list just stored.
    RefreshRecentMenus();
}

void RefreshRecentMenus()
{
    const QStringList entries = list();
    if (frmMain *m = MainForm())
        fillItems(m->mnuRecentFile, entries, true);
    for (int slot = 1; slot <= Notepad::slotCount(); ++slot)
        if (Notepad::isInUse(slot))
            if (frmNotePad *w = Notepad::window(slot))
                fillItems(w->mnuRecentFile, entries, true);
}

QString pathOf(const QAction *item) { return item ? item->data().toString() : QString(); }

} // namespace RecentFiles
