#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QMenu;
class QSystemTrayIcon;

// The icon in the notification area: its tip, its menu (shown when the right
// button is released, with its default item in bold) and its double-click.
// Without a tray host there is no icon and everything else goes on.
class TrayIcon : public QObject {
    Q_OBJECT
public:
    TrayIcon(const QIcon &icon, QMenu *menu, QObject *parent = nullptr);
    ~TrayIcon() override;

    bool isAvailable() const;
    void setToolTip(const QString &tip);
    void hide();
    QSystemTrayIcon *icon() const { return m_icon; }

signals:
    void doubleClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    void showMenu(const QPoint &at);

    QSystemTrayIcon *m_icon = nullptr;
    QPointer<QMenu> m_menu;
    // The right button went down on the icon; the menu follows its release.
    bool m_menuPending = false;
};
