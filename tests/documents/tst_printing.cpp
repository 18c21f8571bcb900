/*
 * Checks printing and the font command by their results. The tests point the application's own
 * QPrinter at a PDF file in a temporary directory, queue the answer to the print or font dialog
 * and run the command. The PDF is then examined with outside tools: pdftotext for the words and
 * pdffonts for the typeface. The printer has to be set up before print() is called, since the
 * scripted dialog only accepts or cancels and chooses between everything and the selection.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "documents/DocumentPrinter.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"

#include <QFontDatabase>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>

// Print goes to a PDF file and is read back with pdftotext; Set Font through
// the scripted font dialog.
namespace {

// The final "-" sends the text to standard output. A tool that fails, does not start or takes over
// 30 seconds yields a marker text, so the comparison fails with a readable reason and not with an
// empty result.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return QStringLiteral("<pdftotext failed>");
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Failure is not reported separately: the output is then empty, and the search for a font name in
// it fails.
QString pdfFonts(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdffonts"), {pdf});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A font every test machine has (installed by the set-up script).
QFont testFont(int points, bool bold)
{
    QFont f(QStringLiteral("DejaVu Sans Mono"), points);
    f.setBold(bold);
    return f;
}

} // namespace

// Each test makes its own fixture and PDF, so no printer settings carry over from one to the next.
class tst_printing : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test of the class. pdffonts comes with the same
        // package, so looking for one tool is enough.
        if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
            QSKIP("pdftotext (poppler-utils) is not installed");
    }

    // What is printed: all, the selection when chosen, and the copies one after
    // the other in one job.
    void printsToPdf_data()
    {
        QTest::addColumn<bool>("selection");
        QTest::addColumn<int>("copies");
        QTest::addColumn<QStringList>("expected");
        // Text is selected in this row as well, so it also shows that a selection alone does not
        // limit what is printed; it has to be chosen in the dialog.
        QTest::newRow("whole text") << false << 1 << QStringList{"alpha line", "beta line", "gamma line"};
        QTest::newRow("selection only") << true << 1 << QStringList{"beta line"};
        QTest::newRow("two copies, one job") << false << 2
                                             << QStringList{"alpha line", "beta line", "gamma line", "alpha line",
                                                            "beta line", "gamma line"};
    }

    void printsToPdf()
    {
        QFETCH(bool, selection);
        QFETCH(int, copies);
        QFETCH(QStringList, expected);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setFont(testFont(10, false));
        d->editor()->setText(QStringLiteral("alpha line\nbeta line\ngamma line\n"));
        // "alpha line\n" is 11 characters long, so the second line starts at 11 and its 9
        // characters leave out the line break.
        d->editor()->setSelection(11, 9); // "beta line"
        // This is the printer object the application prints with, so the settings made here apply
        // to d->print().
        QPrinter *printer = f.main->documents()->context().printer->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        printer->setCopyCount(copies);
        f.script.expectPrint(true, selection);
        d->print();
        VERIFY_PROMPTS(f);
        // Blank lines and indentation come from the page layout, so lines are trimmed and empty
        // ones dropped before the comparison.
        const QStringList lines = pdfText(pdf).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QStringList printed;
        for (const QString &l : lines)
            if (!l.trimmed().isEmpty() && !l.startsWith(QLatin1Char('\f')))
                printed << l.trimmed();
        QCOMPARE(printed, expected);
        // The count the user chose is offered again next time.
        QCOMPARE(printer->copyCount(), copies);
    }

    // Cancel prints nothing; Selection, once chosen, is offered again.
    void dialogRemembersAndCancelPrintsNothing()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("out.pdf"));
        AppFixture f;
        DocumentWindow *d = f.doc(1);
        d->editor()->setText(QStringLiteral("text"));
        QPrinter *printer = f.main->documents()->context().printer->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // A cancelled dialog must not even create the file.
        f.script.expectPrint(false);
        d->print();
        QVERIFY(!QFile::exists(pdf));
        f.script.expectPrint(true, true);
        // Selects "te", so that there is something for the Selection choice to print.
        d->editor()->setSelection(0, 2);
        d->print();
        f.script.expectPrint(false);
        d->print();
        VERIFY_PROMPTS(f);
        // One entry for each dialog shown, telling whether Selection was preset: not in the first
        // two, but in the third, because the second was accepted with it.
        QCOMPARE(f.script.printSelectionOffered, (QList<bool>{false, false, true}));
        // The toolbar's button prints the active document the same way.
        QFile::remove(pdf);
        f.script.expectPrint(true, false);
        f.main->actions().toolPrint->trigger();
        VERIFY_PROMPTS(f);
        QVERIFY(pdfText(pdf).contains(QStringLiteral("text")));
    }

    // Set Font: every editor, later windows and printouts; nothing modified; Cancel changes nothing.
    void setFontAppliesEverywhere()
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("font.pdf"));
        AppFixture f;
        f.documents()->newDocument();
        DocumentWindow *first = f.doc(1);
        first->editor()->setText(QStringLiteral("saved state stays"));
        // Setting the text marked the document as modified. That is cleared here so that a font
        // change which counts as an edit would be noticed.
        first->setModified(false);
        const QFont before = first->editor()->font();

        // No font stands for a cancelled dialog.
        f.script.expectFont(std::nullopt);
        f.main->actions().font->trigger();
        QCOMPARE(first->editor()->font(), before);

        const QFont chosen = testFont(12, true);
        f.script.expectFont(chosen);
        f.main->actions().font->trigger();
        VERIFY_PROMPTS(f);
        // The dialog opened on the current editor's font.
        QCOMPARE(f.script.fontRequests.value(0), before);
        // Window 2 was opened before the font was chosen and was not the only one to change: the
        // loop covers both open windows.
        for (DocumentWindow *w : f.documents()->documents()) {
            QCOMPARE(w->editor()->font().family(), chosen.family());
            QCOMPARE(w->editor()->font().pointSize(), 12);
            QVERIFY(w->editor()->font().bold());
        }
        QVERIFY(!first->isModified());
        // Opened after the change, this window has to start with the chosen font and not with the
        // earlier one.
        f.documents()->newDocument();
        QCOMPARE(f.active()->editor()->font(), f.documents()->documentFont());
        QVERIFY(f.active()->editor()->font().bold());

        QPrinter *printer = f.main->documents()->context().printer->printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        f.script.expectPrint(true, false);
        first->print();
        VERIFY_PROMPTS(f);
        // A PDF names an embedded subset with a prefix before the font name, so the name is
        // searched for and not compared as a whole. Finding the bold face shows that the weight
        // reached the printout too.
        QVERIFY2(pdfFonts(pdf).contains(QStringLiteral("DejaVuSansMono-Bold")), qPrintable(pdfFonts(pdf)));
    }
};

JOTWELL_TEST_MAIN(tst_printing)
#include "tst_printing.moc"
