/*
 * Drives the real Open command with scripted prompts and checks what ends up in the document
 * window and, after a save, on disk. A fixture starts with one document in slot 1, so a file that
 * opens brings the count to two and one that fails or is cancelled leaves it at one. Opening runs
 * an event loop while it loads, which lets timers started by a test act during the load, yet the
 * result can be checked as soon as the command returns. Prompts have to be scripted before the
 * command that raises them.
 */
#include "AppFixture.h"

#include "core/DocumentText.h"

#include "app/AppActions.h"
#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "core/FilePaths.h"
#include "core/RecentFileStore.h"
#include "core/TextFile.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "settings/SettingsStore.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProgressDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <QTimer>
#include <algorithm>
#include <unistd.h>

// Opening files in document windows: as they were stored, large ones without
// freezing the window, and what happens when they cannot be read.
namespace {
// Mixes sequences of two, three and four UTF-8 bytes, and the emoji takes two UTF-16 units: 14
// bytes become 9 QChars. Byte offsets and text positions therefore drift apart, which plain ASCII
// would not show.
const QString kAccentsEuroEmoji = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");

// Prose lines of 20 to 100 characters, '\n' line breaks, at least chars long;
// every ninth word or so is special.
QString prose(qsizetype chars, const QString &special = kAccentsEuroEmoji)
{
    // The seed is fixed, so equal arguments give equal text and a failure can be repeated. The
    // generator wraps modulo 2^32 by unsigned arithmetic, and only its upper 16 bits are used.
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    QString text;
    text.reserve(chars + 128);
    quint32 r = 7;
    auto next = [&r] { r = r * 1103515245u + 12345u; return r >> 16; };
    while (text.size() < chars) {
        const qsizetype start = text.size();
        // The target is 20 to 100 characters, but the inner loop stops only after the word that
        // reaches it, so a line can run over by part of a word or of special. The outer loop
        // likewise finishes its last line, which is why the result is at least chars long.
        const qsizetype length = 20 + next() % 81;
        while (text.size() - start < length) {
            text += next() % 9 == 0 ? special : QLatin1String(words[next() % 8]);
            text += QLatin1Char(' ');
        }
        text += QLatin1Char('\n');
    }
    return text;
}


// Counts visible windows, while openCount() counts documents; comparing both catches a document
// without a visible window.
int windowCount(const AppFixture &f)
{
    int windows = 0;
    for (DocumentWindow *w : f.documents()->documents())
        windows += w->isVisible() ? 1 : 0;
    return windows;
}

// Opens path in a new window as the Open command would and returns its slot.
int openInWindow(AppFixture &f, const QString &path)
{
    f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
    f.documents()->openFileCommand();
    // Returns 0 when the file did not open, so callers check for slot > 0. Otherwise it relies on
    // the newly opened document being the active one.
    return f.documents()->isFileOpen(path) ? f.active()->slot() : 0;
}
} // namespace

// QtTest pairs slots by name: the one ending in _data fills a table, and its partner runs once for
// each row.
class tst_documentloader : public QObject {
    Q_OBJECT
private slots:
    // QtTest calls this before every data row, not once per test function, so clipboard text left
    // by one row cannot reach the next.
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    // Open then Save of an unchanged file gives back the same bytes.
    void openSaveRoundTrip_data()
    {
        // The expected text has '\n' breaks and no BOM whatever the file holds. The line ending
        // and the BOM must therefore be remembered apart from the text, or the save could not
        // restore them: the BOM-only file shows as empty text but still has to come back as its
        // BOM.
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("expectedText");
        const QString dir = QStringLiteral(JOTWELL_FIXTURES "/roundtrip/");
        QTest::newRow("utf-8, LF") << dir + "utf8-lf.txt" << "first line\nsecond line\n";
        QTest::newRow("utf-8, CRLF") << dir + "utf8-crlf.txt" << "first line\nsecond line\n";
        QTest::newRow("utf-8, CR") << dir + "utf8-cr.txt" << "old mac\nline two\n";
        QTest::newRow("utf-8 with BOM, CRLF") << dir + "utf8-bom-crlf.txt" << QString::fromUtf8("with bom \xc3\xa9\nzwei\n");
        QTest::newRow("no final line break") << dir + "no-final-newline.txt" << "no final line break";
        QTest::newRow("empty") << dir + "empty.txt" << "";
        QTest::newRow("only a line break") << dir + "only-newline.txt" << "\n";
        QTest::newRow("only a BOM") << dir + "bom-only.txt" << "";
        QTest::newRow("not utf-8 (latin-1)") << dir + "latin1-crlf.txt" << QString::fromLatin1("caf\xe9 na\xefve\nend");
        QTest::newRow("tabs, emoji, no-break space") << dir + "utf8-symbols.txt"
                                                     << QString::fromUtf8("tabs\there\nunicode \xe2\x82\xac \xf0\x9f\x98\x80\nnbsp\xc2\xa0here\n\n\nblank lines above");
    }

    void openSaveRoundTrip()
    {
        QFETCH(QString, fixture);
        QFETCH(QString, expectedText);
        QTemporaryDir dir;
        // Works on a copy, since the test saves over the file it opened and the fixture has to
        // stay as it is.
        const QString path = dir.filePath(QFileInfo(fixture).fileName());
        QVERIFY(QFile::copy(fixture, path));
        const QByteArray original = TestSupport::readFile(path);
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        DocumentWindow *w = f.doc(slot);
        QCOMPARE(w->editor()->text(), expectedText);
        QVERIFY(!f.doc(slot)->isModified());
        w->save();
        QCOMPARE(TestSupport::readFile(path), original);
        VERIFY_PROMPTS(f);
    }

    // Files large enough to be read on a worker thread open whole, unmodified,
    // with nothing to undo and the document font, and save back byte for byte.
    void largeFileOpensWholeAndUnmodified_data()
    {
        // The enums travel as int and are cast back in the test, so the columns need no meta-type
        // of their own.
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::newRow("utf-8, LF") << int(TextFormat::Utf8) << int(TextFormat::LF);
        QTest::newRow("utf-8 with BOM, CR LF") << int(TextFormat::Utf8Bom) << int(TextFormat::CRLF);
        QTest::newRow("latin-1 found only at the end, CR") << int(TextFormat::Latin1) << int(TextFormat::CR);
    }

    void largeFileOpensWholeAndUnmodified()
    {
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        const TextFormat format{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        // The euro sign and the emoji do not exist in Latin-1, so this row uses a plain ASCII
        // filler. Its one telling byte is the last, 0xE9, which in UTF-8 would start a three-byte
        // sequence that never completes.
        const bool latin1 = format.encoding == TextFormat::Latin1;
        // A Latin-1 file that looks like UTF-8 for megabytes: the reader starts over.
        const QString text = latin1 ? prose(3'000'000, QStringLiteral("plain")) + QString::fromLatin1("caf\xe9")
                                    : prose(3'000'000);
        const QByteArray bytes = TestSupport::fileBytes(text, format);
        QVERIFY(bytes.size() > 2'500'000);
        QTemporaryDir dir;
        const QString path = dir.filePath("large.txt");
        TestSupport::writeFile(path, bytes);

        // The first editor gives every document its font.
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
        // The guard puts the old font back even when a failed check returns early. It is declared
        // before the fixture and so runs after the fixture is destroyed.
        const QFont editorFont = QApplication::font("QPlainTextEdit");
        QApplication::setFont(font, "QPlainTextEdit");
        auto restoreFont = qScopeGuard([&] { QApplication::setFont(editorFont, "QPlainTextEdit"); });
        AppFixture f;
        QCOMPARE(f.documents()->documentFont().family(), font.family());
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        // Lets events posted during the open run first, so that the checks see the settled state.
        QCoreApplication::processEvents();
        DocumentWindow *w = f.doc(slot);
        TextEditor *e = w->editor();
        QCOMPARE(e->length(), text.size());
        QVERIFY(e->text() == text);
        QVERIFY(w->format() == format);
        QVERIFY(!f.doc(slot)->isModified());
        QVERIFY(!f.main->actions().toolSave->isEnabled());
        // Putting the loaded text into the editor must not count as an edit, or Undo could empty a
        // freshly opened document.
        QVERIFY(!e->content().document()->isUndoAvailable());
        QCOMPARE(e->font().family(), font.family());
        QVERIFY(e->content().document()->defaultFont() == e->font());
        QCOMPARE(f.active(), w);
        QCOMPARE(f.documents()->openCount(), 2);
        QCOMPARE(windowCount(f), 2);

        // An edit is one undo step away from the file's text.
        QTest::keyClick(e, Qt::Key_Z);
        QVERIFY(f.doc(slot)->isModified());
        e->undo();
        QVERIFY(!e->content().document()->isUndoAvailable());
        w->save();
        QVERIFY(TestSupport::readFile(path) == bytes);
        VERIFY_PROMPTS(f);
    }

    void slowOpenShowsItsProgressAndCanBeCancelled()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("slow.txt");
        // Short lines: the cost of opening grows with their number.
        TestSupport::writeFile(path, QByteArray("short line\n").repeated(1'500'000));
        AppFixture f;
        QString label;
        bool dialogSeen = false;
        QTimer watch;
        // The timer fires inside the event loop that runs during openFileCommand(), the only time
        // the dialog can be seen from here.
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialogSeen)
                return;
            // Set before the click so that later ticks do nothing. The label is copied first too,
            // because the dialog may not outlive its cancellation.
            dialogSeen = true;
            label = dialog->labelText();
            if (auto *cancel = dialog->findChild<QPushButton *>())
                cancel->click();
        });
        watch.start();
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        f.documents()->openFileCommand();
        watch.stop();
        // Without this check a load too quick to show its progress would pass for a cancelled one.
        QVERIFY(dialogSeen);
        QVERIFY2(label.contains(path), qPrintable(label));
        // Cancelled: nothing opens, nothing is said, the file is not remembered.
        QVERIFY(!f.documents()->isFileOpen(path));
        QCOMPARE(f.documents()->openCount(), 1);
        QCOMPARE(windowCount(f), 1);
        QVERIFY(!f.main->recentFiles()->list().contains(path));
        VERIFY_PROMPTS(f);
    }

    // The clip-grab cycle keeps running while a large file loads; a document it
    // creates meanwhile and the file's window each get their own slot.
    void grabWhileALargeFileLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.txt");
        // 15 bytes times 200,000 lines makes 3,000,000 bytes. The text is ASCII with LF breaks, so
        // the byte count can be compared with the editor's length below.
        const QByteArray bytes = QByteArray("a line of text\n").repeated(200'000);
        TestSupport::writeFile(path, bytes);
        AppFixture f;
        settings().update([](Settings &s) { s.grabMode = GrabMode::PasteNew; });
        f.setClipboard(QStringLiteral("grabbed"));
        bool loading = false;
        bool grabbedWhileLoading = false;
        QTimer spy;
        // Two open documents during the load means the first one plus the grabbed one, with the
        // file still to come.
        connect(&spy, &QTimer::timeout, [&] { grabbedWhileLoading |= loading && f.documents()->openCount() == 2; });
        spy.start(10);
        // A zero interval fires as soon as events are processed, which first happens inside the
        // load. No event can run between this line and setting the flag.
        f.main->cycleTimer().start(0);
        loading = true;
        const int slot = openInWindow(f, path);
        loading = false;
        f.main->cycleTimer().stop();
        // On a fast machine the load can win the race; the slot numbers below would then mean
        // nothing, so the test is skipped rather than failed.
        if (!grabbedWhileLoading)
            QSKIP("the file was open before the cycle ran");
        // Slot 1 is the fixture's document, 2 went to the grab during the load, and the file got
        // 3. Had the file's slot been fixed before the grab, the two could have collided.
        QCOMPARE(slot, 3);
        QCOMPARE(f.doc(2)->editor()->text(), QStringLiteral("grabbed."));
        QCOMPARE(f.doc(2)->caption(), FilePaths::untitledCaption(2));
        QCOMPARE(f.doc(3)->caption(), path);
        QCOMPARE(f.doc(3)->editor()->length(), bytes.size());
        QVERIFY(!f.doc(3)->isModified());
        QCOMPARE(f.documents()->openCount(), 3);
        QCOMPARE(windowCount(f), 3);
        VERIFY_PROMPTS(f);
    }

    // The one case where saving an unedited file changes its bytes: the text keeps no record of
    // each line's own ending, so the first, CR LF here, is written for all of them.
    void mixedLineEndingsTakeTheFirstOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mixed.txt");
        QVERIFY(QFile::copy(QStringLiteral(JOTWELL_FIXTURES "/roundtrip/mixed-endings.txt"), path));
        AppFixture f;
        const int slot = openInWindow(f, path);
        QCOMPARE(f.doc(slot)->editor()->text(), QStringLiteral("a\nb\nc\nd"));
        f.doc(slot)->save();
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\nc\r\nd"));
    }

    // A file that cannot be read opens nothing and says why.
    void unreadableFileOpensNothing_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("a folder") << "folder";
        QTest::newRow("no permission") << "denied";
        QTest::newRow("no permission, read on a worker thread") << "denied large";
        QTest::newRow("gone, dangling link") << "dangling";
    }

    void unreadableFileOpensNothing()
    {
        QFETCH(QString, kind);
        QTemporaryDir dir;
        QString path = dir.filePath("target.txt");
        if (kind == "folder") {
            QVERIFY(QDir().mkpath(path));
        } else if (kind.startsWith("denied")) {
            // Permission bits do not stop root from reading, so the denied rows could not fail as
            // they need to.
            if (geteuid() == 0)
                QSKIP("root reads every file");
            // The small file has 6 bytes, the large one 7 times 400,000, or 2,800,000, so the same
            // refusal is met on both reading paths.
            TestSupport::writeFile(path, kind == "denied" ? QByteArray("secret") : QByteArray("secret\n").repeated(400'000));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else {
            // The link exists but its target was never created. A name with nothing behind it
            // starts an empty document instead, so the two must be told apart although
            // QFile::exists() is false for both.
            QVERIFY(QFile::link(dir.filePath("vanished.txt"), path));
        }
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        f.script.expectMessage(QString(), Prompt::Icon::Warning);
        f.documents()->openFileCommand();
        QCOMPARE(f.script.messages.size(), 1);
        // Only the part up to the carriage return is compared, because the reason after it depends
        // on the row.
        QVERIFY2(f.script.messages.first().text.startsWith("Cannot open " + path + "\r"), qPrintable(f.script.messages.first().text));
        QCOMPARE(f.documents()->openCount(), 1);
        QVERIFY(!f.documents()->isFileOpen(path));
        // Slots are numbered from 1. Counting those in use, besides the open documents, catches a
        // slot taken for the load and not given back when it failed.
        int windows = 0;
        for (int i = 1; i <= f.documents()->slotCount(); ++i)
            windows += f.documents()->isInUse(i) ? 1 : 0;
        QCOMPARE(windows, 1);
        f.script.clear();
    }

    void newNameInTheOpenDialogStartsAnEmptyDocumentOfThatName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("future.txt");
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        QCOMPARE(f.doc(slot)->caption(), path);
        // Opening a new name only gives the document its caption; the file comes into being with
        // the first save.
        QVERIFY(!QFile::exists(path));
        f.doc(slot)->editor()->setText(QStringLiteral("first words"));
        f.doc(slot)->save(); // no dialog: it has its name
        QCOMPARE(TestSupport::readFile(path), QByteArray("first words"));
        VERIFY_PROMPTS(f);
    }
    // U+2029, U+FDD0 and U+FDD1 are structure to a text document; after an
    // edit they are saved byte for byte, and copy and paste keep them too.
    void separatorCharactersSurviveAnEdit_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // The check on the next line makes sure the fixture still holds all three characters, as
        // without them both rows would pass and prove nothing. The large row scatters the whole
        // fixture through the prose as its special word.
        const QByteArray small = TestSupport::readFile(QStringLiteral(JOTWELL_FIXTURES "/roundtrip/utf8-separators.txt"));
        QVERIFY(small.contains("\xe2\x80\xa9") && small.contains("\xef\xb7\x90") && small.contains("\xef\xb7\x91"));
        QTest::newRow("small file") << small;
        // Large enough for the worker thread's reader.
        QTest::newRow("large file") << prose(3'000'000, QString::fromUtf8(small)).toUtf8();
    }

    void separatorCharactersSurviveAnEdit()
    {
        QFETCH(QByteArray, bytes);
        const QString expected = QString::fromUtf8(bytes);
        QTemporaryDir dir;
        const QString path = TestSupport::writeFile(dir.filePath("separators.txt"), bytes);
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        TextEditor *editor = f.doc(slot)->editor();
        // One position for one character.
        QCOMPARE(editor->length(), expected.size());
        // Looks the character up by its index in the plain text, so a character that took more or
        // less than one position earlier in the document would shift it and fail the check.
        const qsizetype at = expected.indexOf(QChar(0xFDD0));
        QCOMPARE(editor->characterAt(int(at)), QChar(0xFDD0));
        QCOMPARE(editor->text(), expected);

        // An empty selection at the start makes the next call a pure insertion. The edit matters:
        // the save has to write the document's changed content, not merely the bytes that were
        // loaded.
        editor->setSelection(0, 0);
        editor->setSelText(QStringLiteral("x"));
        f.doc(slot)->save();
        QCOMPARE(TestSupport::readFile(path), "x" + bytes);

        // Out through the program's Copy and the editor's own, into another document.
        editor->setSelection(1, editor->length());
        QCOMPARE(editor->selText(), expected);
        editor->copy();
        // The paste leaves the caret behind the pasted text, so setSelText() appends a second
        // copy. One comparison thus covers both the clipboard and the plain string route.
        TextEditor *other = f.doc(1)->editor();
        other->paste();
        other->setSelText(editor->selText());
        QCOMPARE(other->text(), expected + expected);
        f.discardAll();
        VERIFY_PROMPTS(f);
    }
};

// The class has Q_OBJECT in a .cpp file, so the moc output is included below; without it the
// class's meta-object would be undefined at link time.
JOTWELL_TEST_MAIN(tst_documentloader)
#include "tst_documentloader.moc"
