// Real X: the tray icon's menu, as a user reaches it with the mouse.
#include "AppFixture.h"
#include "XSession.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QMenu>
#include <QRegularExpression>
#include <QSystemTrayIcon>

namespace {
XSession *session = nullptr;
QString noX;

QString xdotool(const QStringList &args) { return QString::fromUtf8(XSession::run(QStringLiteral("xdotool"), args)); }

// Where the tray host shows the icon. The icon's own window is embedded in
// the host's, so only the X server knows its place on the screen.
QPoint iconCentre()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (!w->inherits("QSystemTrayIconSys"))
            continue;
        const QString geometry = xdotool({QStringLiteral("getwindowgeometry"), QString::number(w->winId())});
        const QRegularExpression position(QStringLiteral("Position: (\\d+),(\\d+)"));
        const QRegularExpressionMatch m = position.match(geometry);
        if (m.hasMatch())
            return QPoint(m.captured(1).toInt() + w->width() / 2, m.captured(2).toInt() + w->height() / 2);
    }
    return QPoint();
}

QMenu *openPopup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *m = qobject_cast<QMenu *>(w); m && m->isVisible())
            return m;
    return nullptr;
}
} // namespace

class tst_e2e_tray : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        TestSupport::clearStore();
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    // The menu opens when the right button is released, not when it goes
    // down; its items and bold default are those of the tray. Enable Clip
    // Grab from it turns grabbing on (a new document for every copy), and the
    // next copy from another program is grabbed.
    void menuOpensOnReleaseAndEnablesGrabbing()
    {
        AppFixture f;
        QSystemTrayIcon *tray = f.main->trayIcon();
        QVERIFY(tray);
        QTRY_VERIFY_WITH_TIMEOUT(tray->isVisible() && !tray->geometry().isEmpty(), 10000);
        f.main->cycleTimer().start(100);
        QCOMPARE(settings().values().grabMode, GrabMode::Off);

        const QPoint at = iconCentre();
        QVERIFY2(!at.isNull(), "the icon's window is not on the screen");
        xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
        xdotool({QStringLiteral("mousedown"), QStringLiteral("3")});
        // Pressed: no menu yet.
        QTest::qWait(400);
        QVERIFY(!openPopup());
        xdotool({QStringLiteral("mouseup"), QStringLiteral("3")});
        QTRY_VERIFY_WITH_TIMEOUT(openPopup(), 5000);
        QMenu *menu = openPopup();
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"&Show Jotwell", "-", "&Enable Clip Grab", "&Settings", "-", "&About", "-", "E&xit"}));
        QVERIFY(menu->defaultAction() && menu->defaultAction()->text() == QStringLiteral("&Show Jotwell"));
        QVERIFY(menu->defaultAction()->font().bold());

        // Down to "Enable Clip Grab" (past the separator) and chosen with the keyboard.
        xdotool({QStringLiteral("key"), QStringLiteral("Down"), QStringLiteral("Down"), QStringLiteral("Return")});
        QTRY_COMPARE_WITH_TIMEOUT(settings().values().grabMode, GrabMode::PasteNew, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!openPopup(), 5000);
        QCOMPARE(f.main->actions().trayClipGrab->text(), QStringLiteral("&Disable Clip Grab"));

        XSession::copy(QStringLiteral("from the tray"));
        QTRY_COMPARE_WITH_TIMEOUT(f.documents()->openCount(), 2, 5000);
        QCOMPARE(f.active()->editor()->text(), QStringLiteral("from the tray."));
        f.main->cycleTimer().stop();
    }
};

JOTWELL_E2E_MAIN(tst_e2e_tray, session, noX)

#include "tst_e2e_tray.moc"
