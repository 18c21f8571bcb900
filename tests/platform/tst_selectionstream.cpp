// The two clipboard watchers feed one stream: each copy is grabbed once,
// whichever watcher sees it first, and whatever the compositor passes across.
#include "platform/SelectionStream.h"

#include <QtTest>

namespace {

SelectionContent content(const QString &text, bool secret = false, bool answered = true)
{
    SelectionContent c;
    c.text = text;
    c.secret = secret;
    c.answered = answered;
    return c;
}

// The grab cycle's rule on top of the stream: new text that differs from the
// last one is grabbed; our own copy only becomes the last one.
struct Grabber {
    quint64 generation = 0;
    QString last;
    QStringList grabbed;

    void tick(const SelectionStream &s)
    {
        if (s.generation() == generation)
            return;
        generation = s.generation();
        const QString text = s.isSecret() ? QString() : s.text();
        if (s.isOwnCopy()) {
            last = text;
            return;
        }
        if (text.isEmpty() || text == last)
            return;
        last = text;
        grabbed << text;
    }
};

} // namespace

class tst_selectionstream : public QObject {
    Q_OBJECT

private slots:
    // A script of what the watchers report, a space between steps:
    //   x:T    an X change read as text T ("x:" nothing readable, e.g. refused)
    //   x?     an X change whose owner did not answer
    //   xs:T   an X change offered by a password manager
    //   xc     an X change whose read is still going ...
    //   xr:T   ... and is done with text T
    //   own:T  our own copy of T (on the X side)
    //   w:T    a Wayland selection read as T ("w:" no text)
    //   w?     a Wayland owner that never wrote its pipe
    //   ws     a Wayland selection marked secret (its text never read)
    //   t      a tick of the grab cycle
    void grabsEachCopyOnce_data()
    {
        QTest::addColumn<bool>("wayland");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QStringList>("grabbed");

        // Both watchers.
        QTest::newRow("Wayland copy; the X side refused before the tick")
            << true << "w:one x: t" << QStringList{"one"};
        QTest::newRow("Wayland copy passed to X, before and after the tick")
            << true << "w:A x:A t w:B t x:B t" << QStringList{"A", "B"};
        QTest::newRow("X copy passed to Wayland") << true << "x:A t w:A t" << QStringList{"A"};
        QTest::newRow("KWin puts the Wayland text back after an X copy")
            << true << "w:A t x:B t x:A t" << QStringList{"A", "B"};
        QTest::newRow("... before the tick, and passes the X copy over late")
            << true << "w:A t x:B x:A t w:B t" << QStringList{"A", "B"};
        QTest::newRow("A, B, A in Wayland programs after A came from X")
            << true << "x:A t w:A t w:B t w:A t" << QStringList{"A", "B", "A"};
        QTest::newRow("X read overtaken by a Wayland copy") << true << "xc w:B xr:B t" << QStringList{"B"};
        QTest::newRow("the same text twice in a row") << true << "w:A t w:A t x:A t" << QStringList{"A"};
        QTest::newRow("a picture in between changes nothing") << true << "w:A t w: t w:A t" << QStringList{"A"};
        QTest::newRow("secret on Wayland and on the X side")
            << true << "ws t xs:pw t w:after t" << QStringList{"after"};
        QTest::newRow("an owner that never answers") << true << "w:A t w? x? t w:B t" << QStringList{"A", "B"};
        QTest::newRow("own copy passed to Wayland, then copied elsewhere")
            << true << "w:A t own:B t w:B t w:B t w:C t" << QStringList{"A", "C"};

        // X alone: as before.
        QTest::newRow("X: each change, the same text once") << false << "x:A t x:B t x:B t x:A t" << QStringList{"A", "B", "A"};
        QTest::newRow("X: picture in between") << false << "x:A t x: t x:A t" << QStringList{"A"};
        QTest::newRow("X: own copy, then the same text elsewhere") << false << "own:A t x:A t x:B t" << QStringList{"B"};
    }
    void grabsEachCopyOnce()
    {
        QFETCH(bool, wayland);
        QFETCH(QString, script);
        QFETCH(QStringList, grabbed);
        SelectionStream s;
        s.setWaylandWatching(wayland);
        s.waylandFound(content(QString()));
        Grabber g;
        g.tick(s);
        quint64 pending = 0;
        for (const QString &step : script.split(QLatin1Char(' '))) {
            const QString arg = step.section(QLatin1Char(':'), 1);
            if (step == QLatin1String("t"))
                g.tick(s);
            else if (step.startsWith(QLatin1String("x:")))
                s.x11Read(s.x11Changed(), content(arg));
            else if (step == QLatin1String("x?"))
                s.x11Read(s.x11Changed(), content(QString(), false, false));
            else if (step.startsWith(QLatin1String("xs:")))
                s.x11Read(s.x11Changed(), content(arg, true));
            else if (step == QLatin1String("xc"))
                pending = s.x11Changed();
            else if (step.startsWith(QLatin1String("xr:")))
                s.x11Read(pending, content(arg));
            else if (step.startsWith(QLatin1String("own:")))
                s.x11Read(s.x11Changed(), content(arg), true);
            else if (step.startsWith(QLatin1String("w:")))
                s.waylandRead(content(arg));
            else if (step == QLatin1String("w?"))
                s.waylandRead(content(QString(), false, false));
            else if (step == QLatin1String("ws"))
                s.waylandRead(content(QString(), true));
            else
                QFAIL(qPrintable(QStringLiteral("bad step ") + step));
        }
        QCOMPARE(g.grabbed, grabbed);
    }

    // A change being read is settling until its read is done or overtaken.
    void settling()
    {
        SelectionStream s;
        s.setWaylandWatching(true);
        const quint64 gen = s.x11Changed();
        QVERIFY(s.isSettling());
        s.x11Read(gen, content(QStringLiteral("A")));
        QVERIFY(!s.isSettling());
        s.x11Changed();
        s.waylandRead(content(QStringLiteral("B")));
        QVERIFY(!s.isSettling());
        QCOMPARE(s.text(), QStringLiteral("B"));
    }
};

QTEST_GUILESS_MAIN(tst_selectionstream)

#include "tst_selectionstream.moc"
