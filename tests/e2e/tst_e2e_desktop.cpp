// Real X: the main window on the screen as a window manager frames it.
#include "AppFixture.h"
#include "XSession.h"

#include "app/MainWindow.h"

#include <QMenuBar>
#include <QScreen>

namespace {
XSession *session = nullptr;
QString noX;
} // namespace

class tst_e2e_desktop : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        TestSupport::clearStore();
    }

    // With a large desktop font the first window still lies wholly on the
    // screen, frame included, and its menus can be reached.
    void firstWindowFitsTheScreen_data()
    {
        QTest::addColumn<int>("points");
        QTest::newRow("9 pt") << 9;
        QTest::newRow("18 pt") << 18;
        QTest::newRow("26 pt") << 26;
    }

    void firstWindowFitsTheScreen()
    {
        QFETCH(int, points);
        const QFont before = QApplication::font();
        QFont large(QStringLiteral("DejaVu Sans"));
        large.setPointSize(points);
        QApplication::setFont(large);
        {
            AppFixture f;
            QVERIFY(QTest::qWaitForWindowExposed(f.main));
            const QRect room = f.main->screen()->availableGeometry();
            // The window manager's frame arrives after the window shows.
            QTRY_VERIFY2_WITH_TIMEOUT(room.contains(f.main->frameGeometry()),
                                      qPrintable(QStringLiteral("frame %1,%2 %3x%4 on a screen of %5x%6")
                                                     .arg(f.main->frameGeometry().x())
                                                     .arg(f.main->frameGeometry().y())
                                                     .arg(f.main->frameGeometry().width())
                                                     .arg(f.main->frameGeometry().height())
                                                     .arg(room.width())
                                                     .arg(room.height())),
                                      5000);
            QVERIFY(f.main->frameGeometry().width() > f.main->frameGeometry().height());
            // The first menus read where the user looks for them.
            QMenuBar *bar = f.main->menuBar();
            for (QAction *menu : bar->actions().mid(0, 2)) {
                const QRect item = bar->actionGeometry(menu);
                QVERIFY(!item.isEmpty());
                QVERIFY(room.contains(QRect(bar->mapToGlobal(item.topLeft()), item.size())));
            }
            f.discardAll();
        }
        QApplication::setFont(before);
    }
};

JOTWELL_E2E_MAIN(tst_e2e_desktop, session, noX)

#include "tst_e2e_desktop.moc"
