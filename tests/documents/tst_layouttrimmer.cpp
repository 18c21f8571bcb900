#include "AppFixture.h"

#include "core/DocumentText.h"
#include "documents/DocumentLoader.h"
#include "documents/TextEditor.h"

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

// An editor whose off-screen line layouts were freed scrolls, wraps and
// places the caret exactly as a plain editor that kept every layout.
namespace {

// Lines of many lengths, most of them wrapped at the test's widths.
QString wrappedText()
{
    QString text;
    for (int i = 0; i < 5000; ++i) {
        const int words = 1 + (i * 7919) % 60;
        for (int w = 0; w < words; ++w)
            text += QStringLiteral("word%1 ").arg((i + w) % 97);
        text += QLatin1Char('\n');
    }
    return text;
}

// How the editor gets its text: set on it, or a document built on a worker
// (as a file is opened) taken over before or after the editor is shown.
enum class Given { SetText, AdoptedHidden, AdoptedShown };

void give(TextEditor &e, Given how, const QString &text)
{
    if (how == Given::SetText) {
        e.setText(text);
        return;
    }
    DocumentLoader::Loaded built = DocumentLoader::build(text, e.font(), nullptr);
    QVERIFY(built.document);
    e.adoptDocument(std::move(built.document));
    // Taking it over made layouts for what is shown, not for every line.
    const QTextDocument *doc = e.content().document();
    QVERIFY(LayoutTrimmer::layoutCount(doc) < doc->blockCount() / 4);
}

enum class Step { ScrollMiddle, ScrollEnd, Narrower, Wider, CaretFar, PageDown, PageUp };

void apply(QPlainTextEdit *e, Step step, const QTextCursor &far)
{
    QScrollBar *bar = e->verticalScrollBar();
    switch (step) {
    case Step::ScrollMiddle: bar->setValue(bar->maximum() / 2); break;
    case Step::ScrollEnd: bar->setValue(bar->maximum()); break;
    case Step::Narrower: e->resize(e->width() - 130, e->height()); break;
    case Step::Wider: e->resize(e->width() + 170, e->height()); break;
    case Step::CaretFar:
        e->setTextCursor(far);
        e->ensureCursorVisible();
        break;
    case Step::PageDown: QTest::keyClick(e, Qt::Key_PageDown); break;
    case Step::PageUp: QTest::keyClick(e, Qt::Key_PageUp); break;
    }
}

} // namespace

Q_DECLARE_METATYPE(QList<Step>)
Q_DECLARE_METATYPE(Given)

class tst_layouttrimmer : public QObject {
    Q_OBJECT
private slots:
    void freedLayoutsKeepTheGeometry_data()
    {
        QTest::addColumn<Given>("given");
        QTest::addColumn<QList<Step>>("steps");
        const QList<std::pair<const char *, QList<Step>>> sequences = {
            {"scrolled to the middle", {Step::ScrollMiddle, Step::PageDown, Step::PageUp}},
            {"narrower, then scrolled", {Step::Narrower, Step::ScrollMiddle, Step::ScrollEnd}},
            {"scrolled, then wider", {Step::ScrollMiddle, Step::Wider, Step::PageDown}},
            {"caret far down, then narrower", {Step::CaretFar, Step::Narrower, Step::PageUp, Step::PageUp}},
            {"end, resized both ways", {Step::ScrollEnd, Step::Narrower, Step::Wider}},
        };
        for (const auto &[name, steps] : sequences)
            QTest::newRow(name) << Given::SetText << steps;
        // A long document taken over skips the editor's first pass over every
        // line: it must be the editor's own afterwards, narrower as well.
        for (Given how : {Given::AdoptedHidden, Given::AdoptedShown}) {
            const char *when = how == Given::AdoptedHidden ? "adopted hidden" : "adopted shown";
            QTest::addRow("%s, narrower, then scrolled", when) << how << sequences[1].second;
            QTest::addRow("%s, caret far down, then narrower", when) << how << sequences[3].second;
            QTest::addRow("%s, end, resized both ways", when) << how << sequences[4].second;
        }
    }

    void freedLayoutsKeepTheGeometry()
    {
        QFETCH(Given, given);
        QFETCH(QList<Step>, steps);
        const QString text = wrappedText();
        TextEditor trimmed;
        if (given != Given::AdoptedShown)
            give(trimmed, given, text);
        // The reference keeps every layout it made; same font, wrapping, size.
        QPlainTextEdit kept;
        kept.setFont(trimmed.font());
        kept.setLineWrapMode(trimmed.lineWrapMode());
        kept.setWordWrapMode(trimmed.wordWrapMode());
        kept.setPlainText(text);
        for (QPlainTextEdit *e : {static_cast<QPlainTextEdit *>(&trimmed), &kept}) {
            e->resize(420, 300);
            e->show();
        }
        QVERIFY(QTest::qWaitForWindowExposed(&trimmed));
        QVERIFY(QTest::qWaitForWindowExposed(&kept));
        if (given == Given::AdoptedShown)
            give(trimmed, given, text);
        QCOMPARE(trimmed.text(), text);
        const QTextDocument *doc = trimmed.content().document();
        QCOMPARE(doc->blockCount(), kept.document()->blockCount());

        const int farPos = doc->findBlockByNumber(4400).position() + 37;
        QTextCursor farKept(kept.document());
        farKept.setPosition(farPos);
        // Every layout made so far, by the first relayouts too, is freed.
        trimmed.trimLayouts();
        for (Step step : steps) {
            apply(&trimmed, step, trimmed.content().cursor(farPos, farPos));
            apply(&kept, step, farKept);
            // Measured before the trim too, so that layouts made again on
            // demand are compared, then after it.
            for (int pass = 0; pass < 2; ++pass) {
                if (pass == 1) {
                    trimmed.trimLayouts();
                    QVERIFY2(LayoutTrimmer::layoutCount(doc) < doc->blockCount() / 4, "the layouts were not freed");
                }
                const QScrollBar *a = trimmed.verticalScrollBar();
                const QScrollBar *b = kept.verticalScrollBar();
                QCOMPARE(a->maximum(), b->maximum());
                QCOMPARE(a->value(), b->value());
                QCOMPARE(a->pageStep(), b->pageStep());
                QCOMPARE(doc->lineCount(), kept.document()->lineCount());
                // The caret's place on screen, for positions in and out of view.
                for (int block : {0, 1, 700, 2500, 4400, 4999}) {
                    const int pos = doc->findBlockByNumber(block).position() + 11;
                    QTextCursor at(kept.document());
                    at.setPosition(pos);
                    QCOMPARE(trimmed.cursorRect(trimmed.content().cursor(pos, pos)), kept.cursorRect(at));
                }
            }
        }
    }
};

JOTWELL_TEST_MAIN(tst_layouttrimmer)
#include "tst_layouttrimmer.moc"
