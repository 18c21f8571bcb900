// The real program started again: after a crash, the untitled texts it
// journalled come back each under a caption of its own; started with files,
// it shows them and no empty page beside them.
#include "ProgramDriver.h"
#include "TestSupport.h"
#include "XSession.h"

#include "core/Journal.h"

#include <QDir>
#include <QTemporaryDir>
#include <csignal>

using namespace ProgramDriver;

namespace {
XSession *session = nullptr;
QString noX;

// The texts of the whole journals in the state folder.
QStringList journalledTexts(const QString &stateHome)
{
    QStringList texts;
    const QDir folder(stateHome + QStringLiteral("/jotwell"));
    for (const QString &name : folder.entryList(QDir::Files)) {
        JournalEntry entry;
        if (Journal::read(folder.filePath(name), &entry))
            texts << entry.text;
    }
    texts.sort();
    return texts;
}
} // namespace

class tst_e2e_restart : public QObject {
    Q_OBJECT

    QTemporaryDir root;

    QProcess *start(const QProcessEnvironment &env, const QStringList &args = {})
    {
        return session->spawn(QStringLiteral(JOTWELL_EXE), args, env);
    }

private slots:
    void initTestCase()
    {
        if (!noX.isEmpty())
            QSKIP(qPrintable(noX));
        QVERIFY(root.isValid());
    }

    // Untitled pages typed in, then the program killed: the next start has
    // its own empty page 1, and restores each text into a page whose caption
    // is that page's own, so no caption shows twice.
    void crashedUntitledTextsComeBackUnderTheirOwnCaptions_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("one page") << QStringList{QStringLiteral("kept after a crash")};
        QTest::newRow("two pages") << QStringList{QStringLiteral("first page kept"), QStringLiteral("second page kept")};
    }

    void crashedUntitledTextsComeBackUnderTheirOwnCaptions()
    {
        QFETCH(QStringList, texts);
        const QString home = rowFolder(root.path());
        const QProcessEnvironment env = environment(home, *session);

        QProcess *first = start(env);
        QString main = waitForDocuments(first->processId());
        QVERIFY2(!main.isEmpty(), "the program shows no document");
        for (int i = 0; i < texts.size(); ++i) {
            const QString caption = QStringLiteral("Untitled:%1").arg(i + 1);
            if (i > 0)
                keysTo(main, {QStringLiteral("ctrl+n")});
            QVERIFY2(waitForTitle(main, QStringLiteral("Jotwell - [%1]").arg(caption)), qPrintable(titleOf(main)));
            typeInto(main, texts[i]);
        }
        // Killed only once every text is safe in a whole journal.
        QStringList sorted = texts;
        sorted.sort();
        QTRY_COMPARE_WITH_TIMEOUT(journalledTexts(env.value("XDG_STATE_HOME")), sorted, 10000);
        kill(first, SIGKILL);

        QProcess *second = start(env);
        main = waitForDocuments(second->processId());
        QVERIFY2(!main.isEmpty(), "the program did not start again");
        // The offer to restore bears the program's name, as the main window
        // did before it showed a document.
        const QString offer = XSession::waitForWindow(second->processId(), QStringLiteral("^Jotwell$"));
        QVERIFY2(!offer.isEmpty(), "no offer to restore the texts");
        // A Yes pressed again once the box is gone would land in a document.
        const auto offerShown = [&] {
            return shows(second->processId(), QStringLiteral("^Jotwell$"));
        };
        for (int attempt = 0; attempt < 3 && offerShown(); ++attempt) {
            keysTo(offer, {QStringLiteral("alt+y")});
            (void)QTest::qWaitFor([&] { return !offerShown(); }, 5000);
        }
        QVERIFY2(!offerShown(), "the offer stayed open after Yes");

        // Page 1 is this run's own; the texts follow it in pages 2, 3, ...
        QStringList expected{QStringLiteral("Untitled:1")};
        QStringList captions;
        for (int n = 1; n <= texts.size() + 1; ++n) {
            if (n > 1)
                expected << QStringLiteral("Untitled:%1").arg(n);
            captions << chooseWindowEntry(second->processId(), main, n, expected.last());
        }
        QCOMPARE(captions, expected);

        QStringList restored;
        for (int n = 2; n <= texts.size() + 1; ++n) {
            chooseWindowEntry(second->processId(), main, n, expected[n - 1]);
            restored << activeText(main, texts[n - 2]);
        }
        restored.sort();
        QCOMPARE(restored, sorted);
        kill(second, SIGKILL);
    }

    // Started with files, the empty page 1 gives way to them; one that a
    // grab at start-up wrote in stays and holds the grabbed text.
    void startedWithFiles_data()
    {
        QTest::addColumn<int>("grabMode");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("pageText");

        QTest::newRow("the empty page closes") << 1 << QStringList{"a.txt", "b c.txt"} << QStringList{"a.txt", "b c.txt"}
                                               << QString();
        QTest::newRow("a grab at start keeps the page") << 2 << QStringList{"a.txt"}
                                                        << QStringList{"Untitled:1", "a.txt"} << QStringLiteral("copied ");
    }

    void startedWithFiles()
    {
        QFETCH(int, grabMode);
        QFETCH(QStringList, files);
        QFETCH(QStringList, expected);
        QFETCH(QString, pageText);
        const QString home = rowFolder(root.path());
        const QProcessEnvironment env = environment(home, *session, {{QStringLiteral("Clipboard GrabMode"), grabMode}});
        QVERIFY(QDir(home).mkpath(QStringLiteral("docs")));
        const auto path = [&home](const QString &name) { return home + QStringLiteral("/docs/") + name; };
        QStringList args;
        for (const QString &name : files) {
            TestSupport::writeFile(path(name), name.toUtf8() + "\n");
            args << path(name);
        }
        for (QString &caption : expected)
            if (!caption.startsWith(QLatin1String("Untitled")))
                caption = path(caption);
        XSession::copy(QStringLiteral("copied"));

        QProcess *jotwell = start(env, args);
        const QString main = waitForDocuments(jotwell->processId());
        QVERIFY2(!main.isEmpty(), "the program shows no document");
        // The last file opened is the active document.
        QVERIFY2(waitForTitle(main, QStringLiteral("Jotwell - [%1]").arg(expected.last())), qPrintable(titleOf(main)));

        QStringList captions;
        for (int n = 1; n <= expected.size(); ++n)
            captions << chooseWindowEntry(jotwell->processId(), main, n, expected[n - 1]);
        QCOMPARE(captions, expected);
        if (!pageText.isEmpty()) {
            QCOMPARE(chooseWindowEntry(jotwell->processId(), main, 1, expected.first()), expected.first());
            QCOMPARE(activeText(main, pageText), pageText);
        }
        kill(jotwell, SIGKILL);
    }
};

JOTWELL_E2E_PROCESS_MAIN(tst_e2e_restart, session, noX)

#include "tst_e2e_restart.moc"
