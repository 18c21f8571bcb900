// Real X: the tray icon's menu, as a user reaches it with the mouse.
#include "AppFixture.h"
#include "XSession.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QDialog>
#include <QPointer>
#include <QTimer>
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

QList<QDialog *> shownDialogs()
{
    QList<QDialog *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible())
            shown << d;
    return shown;
}

void clickIcon(int button, int times = 1)
{
    const QPoint at = iconCentre();
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(times), QStringLiteral("--delay"),
             QStringLiteral("60"), QString::number(button)});
}

// Opens the tray menu and chooses the item reached with so many Down keys.
bool chooseFromTray(int downs, QString *why)
{
    clickIcon(3);
    if (!QTest::qWaitFor([] { return openPopup() != nullptr; }, 5000)) {
        *why = QStringLiteral("no tray menu opened");
        return false;
    }
    QStringList keys{QStringLiteral("key")};
    for (int i = 0; i < downs; ++i)
        keys << QStringLiteral("Down");
    keys << QStringLiteral("Return");
    xdotool(keys);
    if (!QTest::qWaitFor([] { return openPopup() == nullptr; }, 5000)) {
        *why = QStringLiteral("the tray menu stayed open");
        return false;
    }
    return true;
}

bool isUp(QWidget *w) { return w->isVisible() && !w->isMinimized(); }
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

    // While a dialog is open, the tray's menu opens and its items neither
    // end the program nor open a second dialog; a dialog minimised with its
    // window comes back by a double-click on the icon and from the task bar.
    void trayStaysUsableUnderDialogs_data()
    {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("Settings") << QStringLiteral("Settings");
        QTest::newRow("About") << QStringLiteral("About");
        QTest::newRow("Find") << QStringLiteral("Find");
        QTest::newRow("message box") << QStringLiteral("message");
    }

    void trayStaysUsableUnderDialogs()
    {
        QFETCH(QString, dialog);
        AppFixture f;
        QSystemTrayIcon *tray = f.main->trayIcon();
        QVERIFY(tray);
        QTRY_VERIFY_WITH_TIMEOUT(tray->isVisible() && !tray->geometry().isEmpty(), 10000);
        QVERIFY(QTest::qWaitForWindowActive(f.main));

        QString failure;
        QDialog *seen = nullptr;
        const auto fail = [&failure](const QString &why) {
            if (failure.isEmpty())
                failure = why;
        };
        // Runs inside the dialog's own event loop.
        QTimer::singleShot(0, f.main, [&] {
            if (!QTest::qWaitFor([&] { return shownDialogs().size() == 1 && shownDialogs().first()->isActiveWindow(); },
                                 5000)) {
                fail(QStringLiteral("the dialog did not come up"));
                return;
            }
            seen = shownDialogs().first();
            QPointer<QDialog> d = seen;
            QString why;
            // Exit (last item) and Settings (third) are both refused with the dialog open.
            for (int downs : {5, 3}) {
                if (!chooseFromTray(downs, &why))
                    fail(why);
                QTest::qWait(300);
                if (!d || shownDialogs() != QList<QDialog *>{d} || !f.main->isVisible())
                    fail(QStringLiteral("a tray item ended the program or opened a second dialog"));
            }

            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(d->winId())});
            if (!QTest::qWaitFor([&] { return d && d->isMinimized(); }, 5000))
                fail(QStringLiteral("the dialog was not minimised"));
            // The main window went down with it and waits in the task bar, not in the tray.
            QTest::qWait(300);
            if (!f.main->isVisible())
                fail(QStringLiteral("the main window left the task bar"));
            clickIcon(1, 2);
            if (!QTest::qWaitFor([&] { return d && isUp(d) && isUp(f.main); }, 5000))
                fail(QStringLiteral("a double-click on the icon did not bring the dialog back"));

            // The task bar activates the main window.
            QTest::qWait(500);
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QString::number(d->winId())});
            if (!QTest::qWaitFor([&] { return d && d->isMinimized(); }, 5000))
                fail(QStringLiteral("the dialog was not minimised again"));
            XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(f.main->winId())});
            if (!QTest::qWaitFor([&] { return d && isUp(d) && isUp(f.main); }, 5000))
                fail(QStringLiteral("activating the main window did not bring the dialog back"));
            if (d)
                d->reject();
        });

        if (dialog == QLatin1String("Settings")) {
            f.main->actions().settings->trigger();
        } else if (dialog == QLatin1String("About")) {
            f.main->actions().about->trigger();
        } else if (dialog == QLatin1String("Find")) {
            f.active()->find();
        } else {
            Prompt::install(nullptr);
            Prompt::message(QStringLiteral("A question of the program."));
            Prompt::install(&f.script);
        }
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(seen);
        QVERIFY(f.main->isVisible());
        f.discardAll();
    }
};

JOTWELL_E2E_MAIN(tst_e2e_tray, session, noX)

#include "tst_e2e_tray.moc"
