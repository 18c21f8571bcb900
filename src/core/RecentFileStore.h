#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

// The four most recent files, newest first, kept in the store file
// "Jotwell.ini" (section "Recent Files", keys RecentFile1 to RecentFile4).
// The file is read afresh for every question, so that it is the one truth.
class RecentFileStore : public QObject {
    Q_OBJECT
public:
    static constexpr int MaxEntries = 4;

    explicit RecentFileStore(QObject *parent = nullptr);

    // The entries in key order, as long as they run unbroken.
    QStringList list() const;
    // Entry n (1-based) of path, or 0 when it is not listed.
    int indexOf(const QString &path) const;

    // Puts path first; the others move down, the fifth drops off.
    void add(const QString &path);
    void moveToTop(int n);
    void remove(int n);
    // Moves path to the top when listed, otherwise adds it.
    void remember(const QString &path);

signals:
    void changed();
};
