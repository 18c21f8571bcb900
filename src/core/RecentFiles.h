#pragma once

#include <QString>
#include <QStringList>
#include <array>

class QAction;
class QMenu;

// The four most recent files, newest first, kept in the store and shown in
// the File menu of every window.
namespace RecentFiles {

// Adds items 0 (separator) to 4 of the recent-file menu to a File menu.
void createMenuItems(QMenu *menu, std::array<QAction *, 5> &items);

QStringList list();
void AddRecentFile(const QString &path);
void MoveRecentFileToTop(int n);
void RemoveRecentFile(int n);
void RememberRecentFile(const QString &path);
int RecentMenuIndexOf(const QString &path);
void RefreshRecentMenus();
// The path a recent-file item shows.
QString pathOf(const QAction *item);

} // namespace RecentFiles
