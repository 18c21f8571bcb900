// A real Wayland compositor (sway headless, or KWin's virtual backend for the
// check outside CI) with XWayland: Jotwell runs on XWayland and sees copies
// made by native Wayland programs through data-control, each grabbed once.
#include "AppFixture.h"
#include "WaylandSession.h"

#include "app/ClipGrabber.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/ClipboardReader.h"
#include "settings/SettingsStore.h"

#include <QElapsedTimer>
#include <QProcess>
#include <algorithm>

namespace {
WaylandSession *session = nullptr;
QString noWayland;
// Copy to text in the editor, for every copy made on the Wayland side.
QList<qint64> latencies;

QString textOf(DocumentWindow *d) { return d ? d->editor()->text() : QStringLiteral("<no window>"); }

// The texts of the open documents, in slot order.
QStringList texts(const AppFixture &f)
{
    QStringList out;
    for (int slot = 1; slot <= f.documents()->slotCount(); ++slot)
        if (f.documents()->isInUse(slot))
            out << textOf(f.doc(slot));
    return out;
}

// Waits with the events turning until the documents hold expected; the time
// it took, or -1.
qint64 waitForTexts(const AppFixture &f, const QStringList &expected, const QElapsedTimer &since, int timeoutMs = 5000)
{
    while (since.elapsed() < timeoutMs) {
        if (texts(f) == expected)
            return since.elapsed();
        QTest::qWait(5);
    }
    return texts(f) == expected ? since.elapsed() : -1;
}

// Another Wayland program copies (wl-copy stays until its copy is replaced).
void wlCopy(const QString &text)
{
    session->spawn(QStringLiteral("wl-copy"), {QStringLiteral("--foreground"), QStringLiteral("--"), text});
}

// An X program copies.
void xCopy(const QString &text)
{
    QProcess *p = session->spawn(QStringLiteral("xclip"),
                                 {QStringLiteral("-selection"), QStringLiteral("clipboard"), QStringLiteral("-quiet"),
                                  QStringLiteral("-i")});
    p->write(text.toUtf8());
    p->closeWriteChannel();
}

// The native Wayland window and the lines it answers.
class WlWindow {
public:
    bool start()
    {
        QProcessEnvironment env;
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
        env.insert(QStringLiteral("DISPLAY"), QString()); // no way round to X
        p = session->spawn(QStringLiteral(JOTWELL_WLWINDOW), {}, env);
        return expect("ready", 15000);
    }
    bool expect(const QByteArray &line, int timeoutMs = 5000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            while (p->canReadLine()) {
                if (p->readLine().trimmed() == line)
                    return true;
            }
            QTest::qWait(5);
        }
        return false;
    }
    bool command(const QString &line, const QByteArray &answer)
    {
        p->write(line.toUtf8() + '\n');
        return expect(answer);
    }
    bool hasFocus() { return command(QStringLiteral("focus"), "focused"); }
    // False when the program hangs.
    bool answers(int timeoutMs)
    {
        p->write("focus\n");
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < timeoutMs) {
            while (p->canReadLine()) {
                const QByteArray line = p->readLine().trimmed();
                if (line == "focused" || line == "unfocused")
                    return true;
            }
            QTest::qWait(5);
        }
        return false;
    }
    // Ctrl+C typed into the focused window: a copy the way a user makes it.
    bool copy(const QString &mode, const QString &text)
    {
        if (!command(mode + QLatin1Char(' ') + text, "set"))
            return false;
        const int typed = session->run(QStringLiteral("wtype"), {QStringLiteral("-M"), QStringLiteral("ctrl"),
                                                                 QStringLiteral("c"), QStringLiteral("-m"),
                                                                 QStringLiteral("ctrl")});
        if (typed != 0) {
            // A compositor that takes no typed keys from other programs (KWin).
            p->write("copy\n");
        }
        return expect("copied");
    }
    QProcess *p = nullptr;
};

// A grab brings Jotwell forward, and some compositors (KWin) give it the
// focus then; the user goes back to the Wayland window, here by minimizing
// Jotwell. Copies and X copies are made while the Wayland window has the focus.
bool focusWaylandWindow(AppFixture &f, WlWindow &window)
{
    if (window.hasFocus())
        return true;
    f.main->showMinimized();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 5000) {
        if (window.hasFocus())
            return true;
        QTest::qWait(50);
    }
    return false;
}

} // namespace

class tst_e2e_wayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!noWayland.isEmpty())
            QSKIP(qPrintable(noWayland));
        TestSupport::clearStore();
        AppFixture probe;
        // Both watchers run: the X selection and data-control.
        const QString watchers = probe.main->clipboard()->watcherDescription();
        QVERIFY2(watchers.contains(QLatin1String("X11")) && watchers.contains(QLatin1String("data-control")),
                 qPrintable(watchers));
        qInfo("%s: %s", qPrintable(session->compositor()), qPrintable(watchers));
    }

    void cleanupTestCase()
    {
        if (latencies.isEmpty())
            return;
        std::sort(latencies.begin(), latencies.end());
        qInfo("%s: copy to text in the editor over %lld Wayland copies: min %lld ms, median %lld ms, max %lld ms",
              qPrintable(session->compositor()), qlonglong(latencies.size()), latencies.first(),
              latencies.at(latencies.size() / 2), latencies.last());
    }

    // Copies by wl-copy and by a focused native window, and an X copy made
    // while that window holds the focus: each grabbed once, in order.
    void eachCopyGrabbedOnce_data()
    {
        QTest::addColumn<GrabMode>("mode");
        QTest::newRow("current document") << GrabMode::PasteCurrent;
        QTest::newRow("new document") << GrabMode::PasteNew;
    }
    void eachCopyGrabbedOnce()
    {
        QFETCH(GrabMode, mode);
        AppFixture f;
        settings().update([mode](Settings &s) {
            s.grabMode = mode;
            s.maxOpenFiles = 16;
        });
        f.main->cycleTimer().start(100);
        WlWindow window;
        QVERIFY2(window.start(), "the Wayland window did not take the focus");

        QStringList expected{QString()}; // the start-up document
        auto grabbed = [&](const QString &text) {
            if (mode == GrabMode::PasteCurrent)
                expected.last() += text + QLatin1Char(' ');
            else
                expected << text + QLatin1Char('.');
        };
        struct Copy {
            enum { WlCopy, Window, X } by;
            QString text;
            bool grab;
        };
        const QList<Copy> copies{
            {Copy::WlCopy, QStringLiteral("one"), true},
            {Copy::Window, QStringLiteral("two"), true},
            {Copy::WlCopy, QStringLiteral("three"), true},
            {Copy::X, QStringLiteral("four (from X)"), true},
            {Copy::Window, QStringLiteral("five"), true},
            {Copy::WlCopy, QStringLiteral("five"), false}, // the same text again
            {Copy::X, QStringLiteral("six (from X)"), true},
            {Copy::Window, QStringLiteral("seven"), true},
        };
        for (const Copy &c : copies) {
            if (c.by != Copy::WlCopy)
                QVERIFY2(focusWaylandWindow(f, window), "the Wayland window did not take the focus");
            QElapsedTimer since;
            since.start();
            if (c.by == Copy::WlCopy)
                wlCopy(c.text);
            else if (c.by == Copy::X)
                xCopy(c.text);
            else
                QVERIFY(window.copy(QStringLiteral("text"), c.text));
            if (c.grab)
                grabbed(c.text);
            const qint64 took = waitForTexts(f, expected, since);
            QVERIFY2(took >= 0, qPrintable(QStringLiteral("after %1: %2").arg(c.text, texts(f).join(QLatin1Char('|')))));
            if (c.grab && c.by != Copy::X)
                latencies << took;
            // Whatever crosses over afterwards adds nothing.
            QTest::qWait(c.grab ? 700 : 1200);
            QCOMPARE(texts(f), expected);
        }

        // Jotwell's own Copy, passed across to Wayland and back, is no copy.
        TextEditor *editor = f.active()->editor();
        editor->setSelection(0, 3);
        f.active()->copy();
        QTest::qWait(1500);
        QCOMPARE(texts(f), expected);
        VERIFY_PROMPTS(f);
    }

    void passwordHintedCopyNeverGrabbed()
    {
        AppFixture f;
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
        f.main->cycleTimer().start(100);
        WlWindow window;
        QVERIFY(window.start());
        QVERIFY(focusWaylandWindow(f, window));
        QVERIFY(window.copy(QStringLiteral("secret"), QStringLiteral("hunter2")));
        QTRY_VERIFY_WITH_TIMEOUT(f.main->clipboard()->isSecret(), 5000);
        QTest::qWait(1000);
        wlCopy(QStringLiteral("visible"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("visible "), 5000);
        QTest::qWait(800);
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("visible "));
        VERIFY_PROMPTS(f);
    }

    // A Wayland owner that never writes its pipe holds up nothing but the
    // reader's own thread: the cycle goes on, the next copy is grabbed.
    void ownerThatNeverWritesDoesNotFreeze()
    {
        AppFixture f;
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteCurrent; });
        f.main->cycleTimer().start(100);
        wlCopy(QStringLiteral("before"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before "), 5000);

        WlWindow window;
        QVERIFY(window.start());
        QVERIFY(focusWaylandWindow(f, window));
        QVERIFY(window.copy(QStringLiteral("stall"), QStringLiteral("never read")));
        // Ticks keep coming, none far behind the last, while the owner is silent.
        int ticks = 0;
        qint64 longestGap = 0;
        QElapsedTimer gap;
        gap.start();
        QMetaObject::Connection counting = connect(&f.main->cycleTimer(), &QTimer::timeout, [&] {
            ++ticks;
            longestGap = std::max(longestGap, gap.restart());
        });
        // Someone asked for the text: the owner hangs in its answer.
        QVERIFY2(!window.answers(1500), "the owner was never asked for its text");
        QTest::qWait(1500);
        disconnect(counting);
        QVERIFY2(ticks >= 10 && longestGap < 1000,
                 qPrintable(QStringLiteral("%1 ticks, longest gap %2 ms").arg(ticks).arg(longestGap)));
        QCOMPARE(textOf(f.doc(1)), QStringLiteral("before "));

        window.p->kill();
        window.p->waitForFinished(3000);
        wlCopy(QStringLiteral("after"));
        QTRY_COMPARE_WITH_TIMEOUT(textOf(f.doc(1)), QStringLiteral("before after "), 10000);
        VERIFY_PROMPTS(f);
    }
};

int main(int argc, char *argv[])
{
    TestSupport::prepareEnvironment();
    WaylandSession wayland;
    session = &wayland;
    if (wayland.start(&noWayland))
        qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    QApplication::setQuitOnLastWindowClosed(false);
    tst_e2e_wayland tc;
    const int rc = QTest::qExec(&tc, argc, argv);
    wayland.stop();
    return rc;
}

#include "tst_e2e_wayland.moc"
