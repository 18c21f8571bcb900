// Real X: another program copies, Jotwell grabs.
#include "AppFixture.h"
#include "XSession.h"

#include "app/ClipGrabber.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/RecentFileStore.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/ClipboardReader.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QClipboard>
#include <QFile>
#include <QFileDialog>
#include <QSystemTrayIcon>
#include <QTemporaryDir>

namespace {
XSession *session = nullptr;
QString noX;

QString textOf(DocumentWindow *d) { return d ? d->editor()->text() : QStringLiteral("<no window>"); }

} // namespace

class tst_e2e_clipgrab : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        TestSupport::clearStore();
        // The tray host may still be claiming its selection.
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void grabsWhatAnotherProgramCopies()
    {
        AppFixture f;
        QVERIFY(f.main->trayIcon() && f.main->trayIcon()->isVisible());
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
        f.main->cycleTimer().start(100);

        XSession::copy(QStringLiteral("alpha"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("alpha "), 5000);
        QCOMPARE(f.main->trayIcon()->toolTip(), QStringLiteral("Jotwell - Paste Current Document"));

        // The same text copied again is not grabbed twice.
        XSession::copy(QStringLiteral("alpha"));
        QTest::qWait(800);
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("alpha "));

        // Minimized with a tray at hand, the window hides into it; a grab brings it back.
        XSession::run(QStringLiteral("xdotool"), {QStringLiteral("windowminimize"), QStringLiteral("--sync"),
                                                  QString::number(f.main->winId())});
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->isVisible(), 5000);
        QTest::qWait(300); // let the window manager finish with it
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteNew; });
        XSession::copy(QStringLiteral("beta"));
        QTRY_VERIFY_WITH_TIMEOUT(f.main->isVisible() && !f.main->isMinimized(), 5000);
        QTRY_COMPARE_WITH_TIMEOUT(f.documents()->openCount(), 2, 5000);
        QCOMPARE(f.active()->caption(), QStringLiteral("Untitled:2"));
        QCOMPARE(textOf(f.doc(2)), QStringLiteral("beta."));

        // A picture, and a password manager's copy, are never grabbed.
        session->spawn(QStringLiteral(JOTWELL_CLIPOWNER), {QStringLiteral("image")});
        QTRY_VERIFY_WITH_TIMEOUT(f.main->clipboard()->text().isEmpty() && f.main->clipboard()->generation() > 0, 5000);
        QTest::qWait(800);
        session->spawn(QStringLiteral(JOTWELL_CLIPOWNER), {QStringLiteral("secret"), QStringLiteral("hunter2")});
        QTRY_VERIFY_WITH_TIMEOUT(f.main->clipboard()->isSecret(), 5000);
        QTest::qWait(800);
        QCOMPARE(f.documents()->openCount(), 2);
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("alpha "));
        QCOMPARE(textOf(f.doc(2)), QStringLiteral("beta."));
        QCOMPARE(f.main->grabber()->lastText(), QStringLiteral("beta"));
        VERIFY_PROMPTS(f);
    }

    // An owner that never answers must not freeze the program: its change is
    // settled off the GUI thread and never read.
    void ownerThatDoesNotAnswerIsSkipped()
    {
        AppFixture f;
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
        f.main->cycleTimer().start(100);
        XSession::copy(QStringLiteral("before"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before "), 5000);

        QProcess *hung = session->spawn(QStringLiteral(JOTWELL_CLIPOWNER), {QStringLiteral("hang")});
        QTRY_VERIFY_WITH_TIMEOUT(f.main->clipboard()->isSettling(), 5000);
        f.tick(); // does not wait for the owner
        QVERIFY(f.main->clipboard()->isSettling());
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("before "));
        // Ticks keep coming while the owner is silent.
        int ticks = 0;
        QMetaObject::Connection counting = connect(&f.main->cycleTimer(), &QTimer::timeout, [&] { ++ticks; });
        f.main->cycleTimer().start(100);
        QTRY_VERIFY_WITH_TIMEOUT(ticks >= 5, 3000);
        disconnect(counting);

        hung->kill();
        hung->waitForFinished(3000);
        XSession::copy(QStringLiteral("after"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before after "), 10000);
        VERIFY_PROMPTS(f);
    }

    // Jotwell's own Cut and Copy are not grabbed back: the cut text stays
    // cut, nothing is added; the same text copied elsewhere next is a repeat.
    void ownCutAndCopyNotGrabbed_data()
    {
        QTest::addColumn<GrabMode>("mode");
        QTest::addColumn<QString>("cut");
        QTest::addColumn<QString>("copy");
        QTest::newRow("menus, current document") << GrabMode::PasteCurrent << "mnuEditCut" << "mnuEditCopy";
        QTest::newRow("keys, current document") << GrabMode::PasteCurrent << "ctrl+x" << "ctrl+c";
        QTest::newRow("toolbar, new document") << GrabMode::PasteNew << "BtnCut" << "BtnCopy";
        QTest::newRow("pop-up menu, new document") << GrabMode::PasteNew << "mnuPopupCut" << "mnuPopupCopy";
    }
    void ownCutAndCopyNotGrabbed()
    {
        QFETCH(GrabMode, mode);
        QFETCH(QString, cut);
        QFETCH(QString, copy);
        AppFixture f;
        settings().update([mode](Settings &s) { s.grabMode = mode; });
        f.main->cycleTimer().start(100);
        const QString sep = mode == GrabMode::PasteNew ? QStringLiteral(".") : QStringLiteral(" ");
        XSession::copy(QStringLiteral("alpha beta gamma"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.active()), QStringLiteral("alpha beta gamma") + sep, 5000);
        const int open = f.documents()->openCount();

        DocumentWindow *d = f.active();
        auto run = [&](const QString &command) {
            if (command.startsWith(QLatin1String("ctrl+"))) {
                QTest::keyClick(d->editor(), command.back().toLatin1(), Qt::ControlModifier);
                return;
            }
            QAction *action = d->findChild<QAction *>(command);
            if (!action)
                action = f.main->findChild<QAction *>(command);
            QVERIFY2(action, qPrintable(command));
            QTRY_VERIFY(action->isEnabled()); // the toolbar follows the selection at the next tick
            action->trigger();
        };
        d->editor()->setSelection(6, 5); // "beta "
        run(cut);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("beta "));
        QTest::qWait(800);
        QCOMPARE(textOf(d), QStringLiteral("alpha gamma") + sep);
        d->editor()->setSelection(0, 5); // "alpha"
        run(copy);
        QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("alpha"));
        QTest::qWait(800);
        QCOMPARE(textOf(d), QStringLiteral("alpha gamma") + sep);
        QCOMPARE(f.documents()->openCount(), open);
        QCOMPARE(f.main->grabber()->lastText(), QStringLiteral("alpha"));

        // Another program copies the same text: a repeat. Other text is grabbed.
        XSession::copy(QStringLiteral("alpha"));
        QTest::qWait(800);
        QCOMPARE(textOf(d), QStringLiteral("alpha gamma") + sep);
        QCOMPARE(f.documents()->openCount(), open);
        d->editor()->moveCursor(QTextCursor::End);
        XSession::copy(QStringLiteral("delta"));
        if (mode == GrabMode::PasteNew) {
            QTRY_COMPARE_WITH_TIMEOUT(f.documents()->openCount(), open + 1, 5000);
            QCOMPARE(textOf(f.active()), QStringLiteral("delta."));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(textOf(d), QStringLiteral("alpha gamma delta "), 5000);
        }
        VERIFY_PROMPTS(f);
    }

    // Mode 3 with automatic saving and closing: every grab becomes a file,
    // named in the real Save dialog by real key presses.
    void autoSaveWritesOneFilePerGrab()
    {
        QTemporaryDir dir;
        AppFixture f;
        Prompt::install(nullptr); // the real dialogs
        auto restore = qScopeGuard([&] { Prompt::install(&f.script); });
        settings().update([&dir](Settings &s) {
            s.grabMode = GrabMode::PasteNew;
            s.autoSave = true;
            s.autoClose = true;
            s.defaultSaveDir = dir.path() + QLatin1Char('/');
        });
        f.main->cycleTimer().start(100);

        QStringList names;
        QPointer<QFileDialog> answered;
        QTimer answer;
        connect(&answer, &QTimer::timeout, [&] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg || dlg == answered || names.isEmpty())
                return;
            answered = dlg;
            const QString name = names.takeFirst();
            // "type" takes every argument after it as text: three runs.
            const QString window = QString::number(dlg->window()->winId());
            QProcess::startDetached(QStringLiteral("sh"),
                                    {QStringLiteral("-c"),
                                     QStringLiteral("xdotool windowactivate --sync %1 key ctrl+a && xdotool type --delay 10 '%2'"
                                                    " && xdotool key Return")
                                         .arg(window, dir.filePath(name))});
            // Never hang on a dialog nobody answers.
            QTimer::singleShot(20000, dlg, [dlg] { dlg->reject(); });
        });
        answer.start(100);

        const QStringList grabs{QStringLiteral("first grab"), QStringLiteral("second grab")};
        const QStringList files{QStringLiteral("one.txt"), QStringLiteral("two.txt")};
        for (int i = 0; i < grabs.size(); ++i) {
            names << files[i];
            XSession::copy(grabs[i]);
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(dir.filePath(files[i])), 15000);
            QTRY_COMPARE_WITH_TIMEOUT(f.documents()->openCount(), 1, 5000);
            QFile file(dir.filePath(files[i]));
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), (grabs[i] + QLatin1Char('.')).toUtf8());
        }
        QCOMPARE(RecentFileStore().list(), (QStringList{dir.filePath(files[1]), dir.filePath(files[0])}));
        QCOMPARE(textOf(f.doc(1)), QString()); // the start-up document took nothing
    }
};

JOTWELL_E2E_MAIN(tst_e2e_clipgrab, session, noX)

#include "tst_e2e_clipgrab.moc"
