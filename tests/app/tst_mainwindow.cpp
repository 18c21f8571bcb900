#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "dialogs/AboutDialog.h"
#include "dialogs/SettingsDialog.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QLabel>
#include <QMenu>
#include <QTimer>

// The main window's own commands: Exit, the tray's menu, Settings and About,
// and a status bar that reads in full.
class tst_mainwindow : public QObject {
    Q_OBJECT
private slots:
    void init() { TestSupport::clearStore(); }

    // Exit asks every question before it closes anything: Cancel at a later
    // document leaves the earlier ones open too.
    void exitCancelledLeavesEveryWindowOpen()
    {
        AppFixture f;
        f.documents()->newDocument();
        f.documents()->newDocument();
        f.doc(2)->editor()->setText(QStringLiteral("second"));
        f.doc(3)->editor()->setText(QStringLiteral("third"));
        const QString ask = QStringLiteral("Save the changes to %1 ?");
        f.script.expectMessage(ask.arg("Untitled:2"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer::No);
        f.script.expectMessage(ask.arg("Untitled:3"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer::Cancel);
        QVERIFY(!f.main->close());
        VERIFY_PROMPTS(f);
        QCOMPARE(f.documents()->openCount(), 3);
        QVERIFY(f.doc(2)->isModified());
        QCOMPARE(f.doc(2)->editor()->text(), QStringLiteral("second"));

        // Answered all the way: each question once, then everything closes.
        f.script.expectMessage(ask.arg("Untitled:2"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer::No);
        f.script.expectMessage(ask.arg("Untitled:3"), Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel,
                               Prompt::Answer::No);
        QVERIFY(f.main->close());
        VERIFY_PROMPTS(f);
        QCOMPARE(f.documents()->openCount(), 0);
    }

    // A document changed after its question was answered is asked about again.
    void changeAfterTheAnswerIsAskedAgain()
    {
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("first"));
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
        QVERIFY(d->maybeSave());
        d->editor()->setText(QStringLiteral("grabbed meanwhile"));
        f.script.expectMessage(QStringLiteral("Save the changes to Untitled:1 ?"), Prompt::Icon::Warning,
                               Prompt::Buttons::YesNoCancel, Prompt::Answer::Cancel);
        d->closeAnswered();
        VERIFY_PROMPTS(f);
        QVERIFY(d->isOpen());
    }

    // At the opening size every panel shows its whole text, in every grab mode.
    void statusPanelsReadInFull_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::newRow("off") << "1";
        QTest::newRow("paste current document") << "2";
        QTest::newRow("paste new document") << "3";
    }

    void statusPanelsReadInFull()
    {
        QFETCH(QString, mode);
        TestSupport::writeSettings({{"Clipboard GrabMode", mode}});
        AppFixture f;
        f.tick();
        QCoreApplication::processEvents();
        QLabel *previous = nullptr;
        for (int i = 1; i <= 7; ++i) {
            QLabel *p = f.main->panel(i);
            const int textWidth = p->fontMetrics().horizontalAdvance(p->text());
            QVERIFY2(p->contentsRect().width() >= textWidth,
                     qPrintable(QStringLiteral("panel %1 \"%2\" is cut").arg(i).arg(p->text())));
            if (previous)
                QVERIFY2(previous->geometry().right() < p->geometry().left(),
                         qPrintable(QStringLiteral("panel %1 overlaps the one before").arg(i)));
            previous = p;
        }
    }

    // The tray's menu: its items in order, Show Jotwell in bold as the default.
    void trayMenuItems()
    {
        AppFixture f;
        QMenu *menu = f.main->actions().trayMenu;
        QStringList items;
        for (QAction *a : menu->actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"&Show Jotwell", "-", "&Enable Clip Grab", "&Settings", "-", "&About", "-", "E&xit"}));
        QCOMPARE(menu->defaultAction(), f.main->actions().showWindow);
        QVERIFY(menu->defaultAction()->font().bold());
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
        QCOMPARE(f.main->actions().trayClipGrab->text(), QStringLiteral("&Disable Clip Grab"));
        f.main->actions().trayClipGrab->trigger();
        QCOMPARE(settings().values().grabMode, GrabMode::Off);
        f.main->actions().trayClipGrab->trigger();
        QCOMPARE(settings().values().grabMode, GrabMode::PasteNew);
    }

    // Settings and About, chosen again while a dialog is open (from the tray,
    // say), bring that dialog forward instead of opening a second one.
    void dialogsNeverOpenTwice()
    {
        AppFixture f;
        int settingsDialogs = 0;
        int aboutDialogs = 0;
        QTimer::singleShot(0, [&] {
            for (QWidget *w : QApplication::topLevelWidgets()) {
                settingsDialogs += qobject_cast<SettingsDialog *>(w) && w->isVisible();
                aboutDialogs += qobject_cast<AboutDialog *>(w) && w->isVisible();
            }
            f.main->actions().settings->trigger();
            f.main->actions().about->trigger();
            for (QWidget *w : QApplication::topLevelWidgets()) {
                settingsDialogs += qobject_cast<SettingsDialog *>(w) && w->isVisible();
                aboutDialogs += qobject_cast<AboutDialog *>(w) && w->isVisible();
            }
            if (QWidget *modal = QApplication::activeModalWidget())
                static_cast<QDialog *>(modal)->reject();
        });
        f.main->actions().settings->trigger();
        QCOMPARE(settingsDialogs, 2); // the same one, seen twice
        QCOMPARE(aboutDialogs, 0);
        QVERIFY(f.main->isVisible());

        QTimer::singleShot(0, [&] {
            if (auto *about = qobject_cast<AboutDialog *>(QApplication::activeModalWidget())) {
                ++aboutDialogs;
                QVERIFY(about->isModal());
                about->reject();
            }
        });
        f.main->actions().about->trigger();
        QCOMPARE(aboutDialogs, 1);
    }
};

JOTWELL_TEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
