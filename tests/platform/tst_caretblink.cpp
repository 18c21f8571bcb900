#include "AppFixture.h"

#include "platform/CaretBlink.h"

#include <QApplication>
#include <QPlainTextEdit>

// The caret stops blinking when the user leaves the program alone, and blinks
// again at the next key: an idle window repaints nothing.
namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

int paintsDuring(QWidget *w, int ms)
{
    PaintCounter counter;
    w->installEventFilter(&counter);
    QTest::qWait(ms);
    w->removeEventFilter(&counter);
    return counter.paints;
}

} // namespace

class tst_caretblink : public QObject {
    Q_OBJECT
private slots:
    void stopsWhenIdleAndBlinksAgainAtAKey()
    {
        QApplication::setCursorFlashTime(400);
        QPlainTextEdit editor;
        editor.show();
        editor.activateWindow();
        editor.setFocus();
        QVERIFY(QTest::qWaitForWindowExposed(&editor));
        QTRY_VERIFY(editor.hasFocus());
        QVERIFY2(paintsDuring(editor.viewport(), 700) > 0, "the caret does not blink to begin with");

        {
            CaretBlink blink(300);
            QTRY_COMPARE(QApplication::cursorFlashTime(), 0);
            QVERIFY(!blink.isBlinking());
            QTest::qWait(50);
            QCOMPARE(paintsDuring(editor.viewport(), 700), 0);

            QTest::keyClick(&editor, Qt::Key_A);
            QCOMPARE(editor.toPlainText(), QStringLiteral("a"));
            QCOMPARE(QApplication::cursorFlashTime(), 400);
            QVERIFY(blink.isBlinking());
            QTest::qWait(100);
            QVERIFY(paintsDuring(editor.viewport(), 700) > 0);
            // Idle again: it stops again.
            QTRY_COMPARE(QApplication::cursorFlashTime(), 0);
        }
        // Gone, it leaves the flash time as it found it.
        QCOMPARE(QApplication::cursorFlashTime(), 400);
    }
};

JOTWELL_TEST_MAIN(tst_caretblink)
#include "tst_caretblink.moc"
