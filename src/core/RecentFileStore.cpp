/*
 * Keeps a short list of recent paths in an INI file and holds no copy of it in memory. Each
 * operation that touches the file opens a Store, which enters the settings group when built and
 * syncs the file when destroyed. Operations that change the list let their Store go out of scope
 * before they emit changed(), so a listener calling list() reads the new state.
 */
#include "RecentFileStore.h"

#include "settings/SettingsStore.h"

#include <QSettings>

namespace {

QString key(int i) { return QStringLiteral("RecentFile") + QString::number(i); }

// The list lives under the fixed application name, whatever the executable is called.
struct Store {
    QSettings s{SettingsStore::storeFile(QStringLiteral("Jotwell")), QSettings::IniFormat};
    Store() { s.beginGroup(QStringLiteral("Recent Files")); }
    ~Store()
    {
        s.endGroup();
        s.sync();
    }
    QString read(int i) { return s.value(key(i), QString()).toString(); }
    void write(int i, const QString &v) { s.setValue(key(i), v); }
    void remove(int i) { s.remove(key(i)); }

    QStringList readAll()
    {
        QStringList entries;
        for (int i = 1; i <= RecentFileStore::MaxEntries; ++i) {
            const QString v = read(i);
            // The first empty key ends the list, so an entry behind a gap is not seen.
            if (v.isEmpty())
                break;
            entries << v;
        }
        return entries;
    }

    void writeAll(const QStringList &entries, int oldCount)
    {
        for (int i = int(entries.size()); i >= 1; --i)
            write(i, entries.at(i - 1));
        // Clears the tail of a list that shrank: going from 3 entries to 2 removes RecentFile3.
        for (int i = int(entries.size()) + 1; i <= oldCount; ++i)
            remove(i);
    }
};

} // namespace

RecentFileStore::RecentFileStore(QObject *parent)
    : QObject(parent)
{
}

QStringList RecentFileStore::list() const
{
    Store st;
    return st.readAll();
}

int RecentFileStore::indexOf(const QString &path) const
{
    return int(list().indexOf(path)) + 1;
}

void RecentFileStore::add(const QString &path)
{
    {
        Store st;
        // Runs from the highest key down so that each entry is read before it is overwritten:
        // adding x turns a, b, c, d into x, a, b, c.
        for (int i = MaxEntries - 1; i >= 1; --i) {
            const QString v = st.read(i);
            if (!v.isEmpty())
                st.write(i + 1, v);
        }
        st.write(1, path);
    }
    emit changed();
}

void RecentFileStore::moveToTop(int n)
{
    {
        Store st;
        QStringList entries = st.readAll();
        // Out of range returns before the emit: nothing changed, so nothing is announced.
        if (n < 1 || n > entries.size())
            return;
        entries.move(n - 1, 0);
        st.writeAll(entries, int(entries.size()));
    }
    emit changed();
}

void RecentFileStore::remove(int n)
{
    {
        Store st;
        QStringList entries = st.readAll();
        const int count = int(entries.size());
        if (n < 1 || n > count)
            return;
        entries.removeAt(n - 1);
        st.writeAll(entries, count);
    }
    emit changed();
}

void RecentFileStore::remember(const QString &path)
{
    const int n = indexOf(path);
    if (n != 0)
        moveToTop(n);
    else
        add(path);
}
