#include "TrayIcon.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <QTimer>

TrayIcon::TrayIcon(const QIcon &icon, QMenu *menu, QObject *parent)
    : QObject(parent)
    , m_menu(menu)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    m_icon = new QSystemTrayIcon(icon, this);
    m_icon->setObjectName(QStringLiteral("TrayIcon"));
    // No context menu of Qt's: under X11 it would open on the press.
    connect(m_icon, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
        if (reason == QSystemTrayIcon::DoubleClick) {
            emit doubleClicked();
        } else if (reason == QSystemTrayIcon::Context) {
            m_menuPending = true;
            // A host that reports the click after the release gets the menu at once.
            QTimer::singleShot(0, this, [this] {
                if (m_menuPending && !(QGuiApplication::mouseButtons() & Qt::RightButton))
                    showMenu(QCursor::pos());
            });
        }
    });
    // The release reaches the icon's own X11 window; it is seen on its way there.
    qApp->installEventFilter(this);
    m_icon->show();
}

TrayIcon::~TrayIcon()
{
    if (m_icon)
        qApp->removeEventFilter(this);
}

bool TrayIcon::isAvailable() const { return m_icon && m_icon->isVisible(); }

void TrayIcon::setToolTip(const QString &tip)
{
    if (m_icon)
        m_icon->setToolTip(tip);
}

void TrayIcon::hide()
{
    if (m_icon)
        m_icon->hide();
}

bool TrayIcon::eventFilter(QObject *watched, QEvent *e)
{
    if (m_menuPending && e->type() == QEvent::MouseButtonRelease && watched->inherits("QSystemTrayIconSys")) {
        auto *me = static_cast<QMouseEvent *>(e);
        if (me->button() == Qt::RightButton)
            showMenu(me->globalPosition().toPoint());
    }
    return QObject::eventFilter(watched, e);
}

void TrayIcon::showMenu(const QPoint &at)
{
    m_menuPending = false;
    if (!m_menu)
        return;
    m_menu->popup(at);
}
