// Real X: clipboard owners that stall, die halfway or trade the clipboard
// between two requests. None of them may freeze the window, and a password
// manager's text is never grabbed.
#include "AppFixture.h"
#include "XSession.h"

#include "app/ClipGrabber.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/ClipboardReader.h"
#include "platform/X11SelectionReader.h"
#include "settings/SettingsStore.h"

#include <QElapsedTimer>
#include <QSystemTrayIcon>
#include <QTimer>
#include <csignal>

namespace {
XSession *session = nullptr;
QString noX;

QString textOf(DocumentWindow *d) { return d ? d->editor()->text() : QStringLiteral("<no window>"); }


// The longest time the GUI thread went without running a 10 ms timer.
class StallWatch {
public:
    StallWatch()
    {
        clock.start();
        QObject::connect(&timer, &QTimer::timeout, [this] {
            longestGap = qMax(longestGap, clock.restart());
        });
        timer.start(10);
    }
    qint64 longest()
    {
        longestGap = qMax(longestGap, clock.restart());
        return longestGap;
    }

private:
    QTimer timer;
    QElapsedTimer clock;
    qint64 longestGap = 0;
};

// A clipowner run whose output lines ("ready", "swapped") the test can wait for.
class Owner {
public:
    explicit Owner(const QStringList &args)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { output += process.readAllStandardOutput(); });
        process.start(QStringLiteral(JOTWELL_CLIPOWNER), args);
    }
    ~Owner()
    {
        if (process.state() != QProcess::NotRunning) {
            ::kill(pid_t(process.processId()), SIGKILL);
            process.waitForFinished(3000);
        }
    }
    bool said(const char *line) const { return output.split('\n').contains(line); }

    QProcess process;
    QByteArray output;
};

void grabInto(AppFixture &f)
{
    settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
    f.main->cycleTimer().start(100);
}
} // namespace

class tst_e2e_clipboard : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        TestSupport::clearStore();
        QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
    }

    void misbehavingOwnerDoesNotFreeze_data()
    {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("answers TARGETS, stalls on the text") << QStringList{QStringLiteral("stall")};
        QTest::newRow("dies during an incremental transfer")
            << QStringList{QStringLiteral("incr"), QStringLiteral("20000"), QStringLiteral("die")};
        QTest::newRow("stops during an incremental transfer")
            << QStringList{QStringLiteral("incr"), QStringLiteral("20000"), QStringLiteral("stall")};
        QTest::newRow("never answers") << QStringList{QStringLiteral("hang")};
    }

    // While the owner misbehaves the window keeps running; once another
    // program copies, its text is grabbed and nothing of the bad owner is.
    void misbehavingOwnerDoesNotFreeze()
    {
        QFETCH(QStringList, args);
        AppFixture f;
        grabInto(f);
        XSession::copy(QStringLiteral("before"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before "), 5000);

        qint64 stall = 0;
        {
            StallWatch watch;
            Owner owner(args);
            QTRY_VERIFY_WITH_TIMEOUT(owner.said("ready"), 5000);
            QTest::qWait(1500); // the cycle meets the new owner several times
            stall = watch.longest();
            qInfo("%s: longest GUI stall %lld ms", QTest::currentDataTag(), stall);
            // Only a real freeze fails this: blocking on the owner takes seconds.
            QVERIFY2(stall < 2000, qPrintable(QStringLiteral("the window froze for %1 ms").arg(stall)));
            XSession::copy(QStringLiteral("after"));
            QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before after "), 10000);
        }
        VERIFY_PROMPTS(f);
    }

    // A large text comes in increments; all of it is grabbed, and a
    // character split between two increments survives.
    void largeTextArrivesWhole()
    {
        AppFixture f;
        grabInto(f);
        const int repeat = 40000;
        Owner owner({QStringLiteral("incr"), QString::number(repeat)});
        QTRY_VERIFY_WITH_TIMEOUT(owner.said("ready"), 5000);
        const QString expected = QStringLiteral("abcd\u00e9\n").repeated(repeat);
        QTRY_COMPARE_WITH_TIMEOUT(f.main->grabber()->lastText().size(), expected.size(), 10000);
        QVERIFY(f.main->grabber()->lastText() == expected);
        VERIFY_PROMPTS(f);
    }

    void ownerSwapNeverGrabsTheSecret_data()
    {
        QTest::addColumn<int>("handOverAfter");
        QTest::newRow("after the first TARGETS answer") << 1;
        QTest::newRow("after the second TARGETS answer") << 2;
        QTest::newRow("after the third TARGETS answer") << 3;
    }

    // A plain owner answers what it offers, then a password manager's owner
    // takes over and answers the text request. Whichever owner a read meets,
    // the secret must not reach a document.
    void ownerSwapNeverGrabsTheSecret()
    {
        QFETCH(int, handOverAfter);
        AppFixture f;
        grabInto(f);
        XSession::copy(QStringLiteral("before"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before "), 5000);

        const QString secret = QStringLiteral("hunter2");
        Owner owner({QStringLiteral("swap"), QStringLiteral("plain"), secret, QString::number(handOverAfter)});
        QTRY_VERIFY_WITH_TIMEOUT(owner.said("ready"), 5000);
        ClipboardReader *clip = f.main->clipboard();
        // Settled on whichever owner holds the clipboard at the end.
        QTRY_VERIFY_WITH_TIMEOUT(!clip->isSettling()
                                     && (owner.said("swapped") ? clip->isSecret() : f.main->grabber()->lastText() == QLatin1String("plain")),
                                 10000);
        QTest::qWait(500);
        QVERIFY2(!textOf(f.doc(1)).contains(secret), qPrintable(textOf(f.doc(1))));
        QVERIFY(f.main->grabber()->lastText() != secret);
        if (owner.said("swapped")) {
            QVERIFY(clip->isSecret());
            QCOMPARE(clip->grabbableText(), QString());
        } else {
            QCOMPARE(textOf(f.doc(1)), QStringLiteral("before plain "));
        }
        VERIFY_PROMPTS(f);
    }

    // The reader on its own, with no newer change to supersede its read: the
    // owner changes between the TARGETS answer and the text request, so the
    // read is done again and the hint comes with the text it belongs to.
    void readerTakesHintAndTextFromOneOwner()
    {
        Owner owner({QStringLiteral("swap"), QStringLiteral("plain"), QStringLiteral("hunter2"), QStringLiteral("1")});
        QTRY_VERIFY_WITH_TIMEOUT(owner.said("ready"), 5000);
        X11SelectionReader reader(qgetenv("DISPLAY"), [](quint64, const SelectionContent &) {});
        reader.request(1);
        const std::optional<SelectionContent> content = reader.waitFor(1, 20000);
        QVERIFY(content);
        QTRY_VERIFY_WITH_TIMEOUT(owner.said("swapped"), 5000);
        QVERIFY(content->answered);
        QVERIFY(content->secret);
        QCOMPARE(content->text, QStringLiteral("hunter2"));
    }
};

JOTWELL_E2E_MAIN(tst_e2e_clipboard, session, noX)

#include "tst_e2e_clipboard.moc"
