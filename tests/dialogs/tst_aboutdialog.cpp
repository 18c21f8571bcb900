/*
 * Opens a real AboutDialog on the fixture's main window and checks its texts, its layout and how
 * it holds back input. Its widgets are found by object name, so those names must stay as they are.
 * In the modal test exec() blocks the test function in an event loop of its own. The steps for the
 * open box are therefore queued beforehand, and they leave their findings in local variables that
 * are checked after exec() returns.
 */
#include "AppFixture.h"

#include "app/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "platform/AppInfo.h"

#include <QLabel>
#include <QPushButton>
#include <QTimer>

namespace {

QLabel *label(QWidget *d, const char *name) { return d->findChild<QLabel *>(QLatin1String(name)); }
// mapTo() gives the place in the dialog's coordinates however deeply the widget is nested;
// geometry() would be relative to its direct parent.
QRect placeOf(QWidget *d, QWidget *w) { return QRect(w->mapTo(d, QPoint(0, 0)), w->size()); }

// Counts the key presses a window is given.
class KeyCounter : public QObject {
public:
    int presses = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::KeyPress)
            ++presses;
        // False lets the event go on to the window, so counting does not alter what is tested.
        return false;
    }
};

} // namespace

class tst_aboutdialog : public QObject {
    Q_OBJECT

private slots:
    void texts()
    {
        AppFixture f;
        // Declared after the fixture and so destroyed before it. A parent that went first would
        // try to delete this child, which lives on the stack.
        AboutDialog d(f.main);
        QCOMPARE(d.objectName(), QStringLiteral("frmAbout"));
        QCOMPARE(d.windowTitle(), QStringLiteral("About Jotwell"));
        QCOMPARE(label(&d, "Title")->text(), QStringLiteral("Jotwell"));
        QCOMPARE(label(&d, "Version")->text(), QStringLiteral("Version 1.0.0"));
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("Ok"));
        QVERIFY(ok);
        QCOMPARE(ok->text(), QStringLiteral("OK"));

        // The configured texts reach the screen unchanged, the copyright sign included.
        const QString company = QString::fromUtf8(JOTWELL_EXPECTED_COMPANY);
        const QString copyright = QString::fromUtf8(JOTWELL_EXPECTED_COPYRIGHT);
        QCOMPARE(AppInfo::company(), company);
        QCOMPARE(AppInfo::copyright(), copyright);
        QCOMPARE(label(&d, "Info")->text(),
                 QStringLiteral("By\n\n") + company + QStringLiteral("\n\n") + copyright
                     + QStringLiteral("\n\nMultiple document notepad that includes clipboard grabbing.\n\n"));
    }

    void infoKeepsItsShape_data()
    {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("copyright");
        QTest::addColumn<QString>("description");
        QTest::addColumn<QString>("info");
        QTest::newRow("all given") << "Maker" << QString::fromUtf8("Copyright \u00a9 2026") << "Notes"
                                   << QString::fromUtf8("By\n\nMaker\n\nCopyright \u00a9 2026\n\nNotes\n\n");
        // An empty field keeps the blank lines around it. With all three empty, the four pairs of
        // line breaks remain, eight after "By".
        QTest::newRow("no maker") << "" << "(c)" << "Notes" << "By\n\n\n\n(c)\n\nNotes\n\n";
        QTest::newRow("no copyright") << "Maker" << "" << "Notes" << "By\n\nMaker\n\n\n\nNotes\n\n";
        QTest::newRow("no description") << "Maker" << "(c)" << "" << "By\n\nMaker\n\n(c)\n\n\n\n";
        QTest::newRow("nothing") << "" << "" << "" << "By\n\n\n\n\n\n\n\n";
    }

    void infoKeepsItsShape()
    {
        QFETCH(QString, company);
        QFETCH(QString, copyright);
        QFETCH(QString, description);
        QFETCH(QString, info);
        QCOMPARE(AboutDialog::infoText(company, copyright, description), info);
    }

    void layout()
    {
        AppFixture f;
        AboutDialog d(f.main);
        d.show();
        // The layout gives widgets their final places when the window is shown, so nothing is
        // measured before.
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QCOMPARE(d.parentWidget(), f.main);

        // A default QRect is null, which lets the first label pass without a neighbour to compare
        // with. The names below must stay in order from top to bottom.
        QRect above;
        for (const char *name : {"Title", "Version", "Info"}) {
            QLabel *l = label(&d, name);
            QVERIFY2(l->alignment() & Qt::AlignHCenter, name);
            const QRect r = placeOf(&d, l);
            QVERIFY2(d.rect().contains(r), name);
            QVERIFY2(l->width() >= l->sizeHint().width(), name);
            if (!above.isNull()) {
                // bottom() is the last pixel row inside the rectangle, so a greater top means that
                // the two share no row.
                QVERIFY2(r.top() > above.bottom(), name);
                QCOMPARE(r.width(), above.width());
            }
            above = r;
        }
        // The four texts and the blank lines between them make seven lines, against one in the
        // version label.
        QVERIFY(label(&d, "Info")->height() >= 7 * label(&d, "Version")->height());
        auto *ok = d.findChild<QPushButton *>(QStringLiteral("Ok"));
        const QRect okRect = placeOf(&d, ok);
        QVERIFY(okRect.top() > above.bottom());
        // Centres are whole pixels, so rounding can put them slightly apart.
        QVERIFY(qAbs(okRect.center().x() - d.rect().center().x()) <= 2);
        QVERIFY(d.rect().contains(okRect));
        QVERIFY(ok->isDefault());
    }

    // While the box shows nothing else takes input; OK and the close box both end that.
    void modalUntilClosed_data()
    {
        QTest::addColumn<bool>("byOk");
        QTest::newRow("OK") << true;
        QTest::newRow("close box") << false;
    }

    void modalUntilClosed()
    {
        QFETCH(bool, byOk);
        AppFixture f;
        f.main->show();
        QVERIFY(QTest::qWaitForWindowExposed(f.main));
        // The window handle exists once the native window has been created, hence after show().
        QWindow *mainWindow = f.main->windowHandle();
        KeyCounter keys;
        mainWindow->installEventFilter(&keys);
        AboutDialog d(f.main);
        QWidget *modalWhileShown = nullptr;
        // -1 marks a callback that did not run, which would then fail the comparison with 0.
        int pressesWhileShown = -1;
        bool closed = false;
        // Due at once, but it runs only when exec() below starts its event loop, with the box
        // already open.
        QTimer::singleShot(0, &d, [&] {
            modalWhileShown = QApplication::activeModalWidget();
            // Typed at the main window as the window system would deliver it.
            QTest::keyClick(mainWindow, Qt::Key_A);
            pressesWhileShown = keys.presses;
            if (byOk)
                d.findChild<QPushButton *>(QStringLiteral("Ok"))->click();
            else
                closed = d.close();
        });
        // Safety net: never hang the suite on a box left open.
        QTimer::singleShot(5000, &d, [&d] { d.done(-1); });
        // The -1 from the safety net is neither Accepted nor Rejected, so a box that had to be
        // closed by it fails the check of the result.
        const int result = d.exec();
        QCOMPARE(modalWhileShown, &d);
        // Modal to the main window, which takes no keys meanwhile; the tray icon stays usable.
        QCOMPARE(d.windowModality(), Qt::WindowModal);
        QCOMPARE(result, int(byOk ? QDialog::Accepted : QDialog::Rejected));
        QVERIFY(byOk || closed);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!d.isVisible());
        QCOMPARE(pressesWhileShown, 0);
        // The same key now arrives, which shows that the 0 before came from the open box and not
        // from a key that reaches nothing.
        QTest::keyClick(mainWindow, Qt::Key_A);
        QCOMPARE(keys.presses, 1);
    }
};

JOTWELL_TEST_MAIN(tst_aboutdialog)
#include "tst_aboutdialog.moc"
