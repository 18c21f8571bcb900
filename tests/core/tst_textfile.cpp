#include "TestSupport.h"

#include "app/frmMain.h"
#include "core/DocumentLoader.h"
#include "core/FileOpen.h"
#include "core/Notepad.h"
#include "core/RecentFiles.h"
#include "core/TextFile.h"
#include "documents/RichTextBox.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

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

namespace {
const QString kAccentsEuroEmoji = QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80");

// Prose lines of 20 to 100 characters, '\n' line breaks, at least chars long;
// every ninth word or so is special.
QString prose(qsizetype chars, const QString &special = kAccentsEuroEmoji)
{
    static const char *const words[] = {"alpha", "beta", "gamma", "delta", "epsilon", "zeta", "eta", "theta"};
    QString text;
    text.reserve(chars + 128);
    quint32 r = 7;
    auto next = [&r] { r = r * 1103515245u + 12345u; return r >> 16; };
    while (text.size() < chars) {
        const qsizetype start = text.size();
        const qsizetype length = 20 + next() % 81;
        while (text.size() - start < length) {
            text += next() % 9 == 0 ? special : QLatin1String(words[next() % 8]);
            text += QLatin1Char(' ');
        }
        text += QLatin1Char('\n');
    }
    return text;
}

// The bytes of text in a file of the given format, built the plain way.
QByteArray fileBytes(const QString &text, const TextFormat &format)
{
    const bool latin1 = format.encoding == TextFormat::Latin1
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    if (format.lineEnding == TextFormat::CRLF)
        bytes.replace("\n", "\r\n");
    else if (format.lineEnding == TextFormat::CR)
        bytes.replace('\n', '\r');
    if (format.encoding == TextFormat::Utf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

int windowCount()
{
    int windows = 0;
    for (int i = 1; i <= Notepad::slotCount(); ++i)
        windows += Notepad::isInUse(i) && Notepad::window(i) && Notepad::window(i)->isVisible() ? 1 : 0;
    return windows;
}

// Opens path in a new window as the Open command would and returns its slot.
int openInWindow(AppFixture &f, const QString &path)
{
    f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
    FileOpen::OpenFileCommand();
    return Notepad::IsFileOpen(path) ? f.active()->slot() : 0;
}
} // namespace

class tst_textfile : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        TestSupport::clearStore();
        QGuiApplication::clipboard()->clear();
    }

    // Open then Save of an unchanged file gives back the same bytes.
    void openSaveRoundTrip_data()
    {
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
        const QString path = dir.filePath(QFileInfo(fixture).fileName());
        QVERIFY(QFile::copy(fixture, path));
        const QByteArray original = TestSupport::readFile(path);
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        frmNotePad *w = f.doc(slot);
        QCOMPARE(w->RichTextBox1->text(), expectedText);
        QVERIFY(!Notepad::docState(slot).Modified);
        w->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), original);
        VERIFY_PROMPTS(f);
    }

    // A file read part by part, cut anywhere, decodes as it does whole.
    void decodesTheSameHoweverTheFileIsCut_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::newRow("CR LF") << QByteArray("ab\r\ncd\r\n") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        QTest::newRow("CR") << QByteArray("ab\rcd\r") << "ab\ncd\n" << int(TextFormat::Utf8) << int(TextFormat::CR);
        QTest::newRow("lone CR in a CR LF file") << QByteArray("a\r\nb\rc") << "a\nb\rc" << int(TextFormat::Utf8) << int(TextFormat::CRLF);
        QTest::newRow("BOM, characters of 2, 3 and 4 bytes")
            << QByteArray("\xEF\xBB\xBF" "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n")
            << QString::fromUtf8("caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\n") << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        QTest::newRow("U+FEFF inside the text") << QByteArray("a\xEF\xBB\xBF" "b") << QString::fromUtf8("a\xEF\xBB\xBF" "b")
                                                << int(TextFormat::Utf8) << int(TextFormat::LF);
        QTest::newRow("a second BOM is text") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFx") << QChar(0xFEFF) + QStringLiteral("x")
                                              << int(TextFormat::Utf8Bom) << int(TextFormat::LF);
        QTest::newRow("not UTF-8 near the end") << QByteArray("ok\nfine\ncaf\xE9") << QString::fromLatin1("ok\nfine\ncaf\xE9")
                                                << int(TextFormat::Latin1) << int(TextFormat::LF);
        QTest::newRow("a character cut off at the end") << QByteArray("ab\xC3") << QString::fromLatin1("ab\xC3")
                                                        << int(TextFormat::Latin1) << int(TextFormat::LF);
        QTest::newRow("BOM, then not UTF-8") << QByteArray("\xEF\xBB\xBF\xFF\r\n") << QString::fromLatin1("\xEF\xBB\xBF\xFF\n")
                                             << int(TextFormat::Latin1) << int(TextFormat::CRLF);
        QTest::newRow("empty") << QByteArray() << QString() << int(TextFormat::Utf8) << int(TextFormat::LF);
    }

    void decodesTheSameHoweverTheFileIsCut()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, text);
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        const TextFormat expected{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        TextFormat format;
        QCOMPARE(TextFile::decode(bytes, &format), text);
        QVERIFY(format == expected);

        // As a reader does: UTF-8 first, from the start again as Latin-1 if it fails.
        auto decodeParts = [](const QList<QByteArrayView> &parts, TextFormat *found) {
            for (const bool latin1 : {false, true}) {
                TextFile::Decoder d(latin1);
                QString out;
                for (int i = 0; i < parts.size(); ++i)
                    out += d.decode(parts[i], i == parts.size() - 1);
                if (!d.failed()) {
                    *found = d.format();
                    return out;
                }
            }
            return QStringLiteral("<failed>");
        };
        const QByteArrayView all(bytes);
        for (qsizetype cut = 0; cut <= bytes.size(); ++cut) {
            TextFormat found;
            QCOMPARE(decodeParts({all.first(cut), all.sliced(cut)}, &found), text);
            QVERIFY2(found == expected, qPrintable(QStringLiteral("cut at %1").arg(cut)));
        }
        QList<QByteArrayView> bytewise;
        for (qsizetype i = 0; i < bytes.size(); ++i)
            bytewise.append(all.sliced(i, 1));
        bytewise.append(QByteArrayView()); // the end of the file comes as an empty part
        QCOMPARE(decodeParts(bytewise, &format), text);
        QVERIFY(format == expected);
    }

    // Texts longer than the writer's parts, with a surrogate pair at every offset.
    void encodesLongTextsWhole_data()
    {
        QTest::addColumn<int>("encoding");
        QTest::addColumn<int>("lineEnding");
        QTest::addColumn<QString>("unit");
        const QString emoji = QString::fromUtf8("ab\xF0\x9F\x98\x80" "cd\n");
        QTest::newRow("utf-8, LF") << int(TextFormat::Utf8) << int(TextFormat::LF) << emoji;
        QTest::newRow("utf-8 with BOM, CR LF") << int(TextFormat::Utf8Bom) << int(TextFormat::CRLF) << emoji;
        QTest::newRow("utf-8, CR") << int(TextFormat::Utf8) << int(TextFormat::CR) << emoji;
        QTest::newRow("latin-1, CR LF") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << QString::fromLatin1("caf\xe9 x\n");
        QTest::newRow("latin-1 that must become utf-8") << int(TextFormat::Latin1) << int(TextFormat::CRLF) << emoji;
    }

    void encodesLongTextsWhole()
    {
        QFETCH(int, encoding);
        QFETCH(int, lineEnding);
        QFETCH(QString, unit);
        const TextFormat format{TextFormat::Encoding(encoding), TextFormat::LineEnding(lineEnding)};
        for (int shift = 0; shift < unit.size(); ++shift) {
            const QString text = QString(shift, QLatin1Char('x')) + unit.repeated(100000);
            QVERIFY2(TextFile::encode(text, format) == fileBytes(text, format), qPrintable(QStringLiteral("shift %1").arg(shift)));
        }
    }

    // Files large enough to be read on a worker thread open whole, unmodified,
    // with nothing to undo and the document font, and save back byte for byte.
    void largeFileOpensWholeAndUnmodified_data()
    {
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
        const bool latin1 = format.encoding == TextFormat::Latin1;
        // A Latin-1 file that looks like UTF-8 for megabytes: the reader starts over.
        const QString text = latin1 ? prose(3'000'000, QStringLiteral("plain")) + QString::fromLatin1("caf\xe9")
                                    : prose(3'000'000);
        const QByteArray bytes = fileBytes(text, format);
        QVERIFY(bytes.size() > 2'500'000);
        QTemporaryDir dir;
        const QString path = dir.filePath("large.txt");
        TestSupport::writeFile(path, bytes);

        AppFixture f;
        const QFont font(QStringLiteral("DejaVu Sans Mono"), 13);
        Notepad::state().DocumentFont = font;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        QCoreApplication::processEvents();
        frmNotePad *w = f.doc(slot);
        RichTextBox *e = w->RichTextBox1;
        QCOMPARE(e->length(), text.size());
        QVERIFY(e->text() == text);
        QVERIFY(w->fileFormat == format);
        QVERIFY(!Notepad::docState(slot).Modified);
        QVERIFY(!f.main->toolbarButton(frmMain::BtnSave)->isEnabled());
        QVERIFY(!e->document()->isUndoAvailable());
        QCOMPARE(e->font().family(), font.family());
        QVERIFY(e->document()->defaultFont() == e->font());
        QCOMPARE(f.active(), w);
        QCOMPARE(Notepad::state().OpenDocCount, qint16(2));
        QCOMPARE(windowCount(), 2);

        // An edit is one undo step away from the file's text.
        QTest::keyClick(e, Qt::Key_Z);
        QVERIFY(Notepad::docState(slot).Modified);
        e->undo();
        QVERIFY(!e->document()->isUndoAvailable());
        w->mnuFileSave_Click();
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
        watch.setInterval(20);
        connect(&watch, &QTimer::timeout, [&] {
            auto *dialog = qobject_cast<QProgressDialog *>(QApplication::activeModalWidget());
            if (!dialog || dialogSeen)
                return;
            dialogSeen = true;
            label = dialog->labelText();
            if (auto *cancel = dialog->findChild<QPushButton *>())
                cancel->click();
        });
        watch.start();
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        FileOpen::OpenFileCommand();
        watch.stop();
        QVERIFY(dialogSeen);
        QVERIFY2(label.contains(path), qPrintable(label));
        // Cancelled: nothing opens, nothing is said, the file is not remembered.
        QVERIFY(!Notepad::IsFileOpen(path));
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QCOMPARE(windowCount(), 1);
        QVERIFY(!RecentFiles::list().contains(path));
        VERIFY_PROMPTS(f);
    }

    // The clip-grab cycle keeps running while a large file loads; a document it
    // creates meanwhile and the file's window each get their own slot.
    void grabWhileALargeFileLoads()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("large.txt");
        const QByteArray bytes = QByteArray("a line of text\n").repeated(200'000);
        TestSupport::writeFile(path, bytes);
        AppFixture f;
        AppSettings().ClipGrabMode = 3;
        f.setClipboard(QStringLiteral("grabbed"));
        bool loading = false;
        bool grabbedWhileLoading = false;
        QTimer spy;
        connect(&spy, &QTimer::timeout, [&] { grabbedWhileLoading |= loading && Notepad::state().OpenDocCount == 2; });
        spy.start(10);
        f.main->Timer1.start(0);
        loading = true;
        const int slot = openInWindow(f, path);
        loading = false;
        f.main->Timer1.stop();
        if (!grabbedWhileLoading)
            QSKIP("the file was open before the cycle ran");
        QCOMPARE(slot, 3);
        QCOMPARE(f.doc(2)->RichTextBox1->text(), QStringLiteral("grabbed."));
        QCOMPARE(f.doc(2)->caption(), Notepad::untitledCaption(2));
        QCOMPARE(f.doc(3)->caption(), path);
        QCOMPARE(f.doc(3)->RichTextBox1->length(), bytes.size());
        QVERIFY(!Notepad::docState(3).Modified);
        QCOMPARE(Notepad::state().OpenDocCount, qint16(3));
        QCOMPARE(windowCount(), 3);
        VERIFY_PROMPTS(f);
    }

    void mixedLineEndingsTakeTheFirstOne()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mixed.txt");
        QVERIFY(QFile::copy(QStringLiteral(JOTWELL_FIXTURES "/roundtrip/mixed-endings.txt"), path));
        AppFixture f;
        const int slot = openInWindow(f, path);
        QCOMPARE(f.doc(slot)->RichTextBox1->text(), QStringLiteral("a\nb\nc\nd"));
        f.doc(slot)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("a\r\nb\r\nc\r\nd"));
    }

    void newTextInALatin1FileIsNotLost()
    {
        TextFormat latin1{TextFormat::Latin1, TextFormat::LF};
        QCOMPARE(TextFile::encode(QString::fromLatin1("caf\xe9"), latin1), QByteArray("caf\xe9"));
        // A character Latin-1 cannot hold: the file becomes UTF-8 rather than losing it.
        QCOMPARE(TextFile::encode(QString::fromUtf8("caf\xc3\xa9 \xe2\x82\xac"), latin1), QByteArray("caf\xc3\xa9 \xe2\x82\xac"));
    }

    void newDocumentsUseLf()
    {
        QTemporaryDir dir;
        AppFixture f;
        f.doc(1)->RichTextBox1->setPlainText(QStringLiteral("one\ntwo"));
        f.script.expectFile(Prompt::FileKind::Save, QStringLiteral("Save Text File"), dir.filePath("new.txt"));
        f.doc(1)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(dir.filePath("new.txt")), QByteArray("one\ntwo"));
        VERIFY_PROMPTS(f);
    }

    // A failed save leaves the old file whole, says why, and keeps the document unsaved.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("backupMode");
        QTest::newRow("missing folder") << "missing" << 1;
        QTest::newRow("disk full") << "full" << 1;
        QTest::newRow("folder in place of the file") << "folder" << 1;
        QTest::newRow("folder in place of the file, backup on") << "folder" << 3;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, kind);
        QFETCH(int, backupMode);
        QTemporaryDir dir;
        QString target;
        QString error;
        if (kind == "missing") {
            target = dir.filePath("gone/x.txt");
            error = "No such file or directory";
        } else if (kind == "full") {
            // A small file system of its own, filled by the save.
            if (geteuid() != 0 || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", dir.path()}) != 0)
                QSKIP("cannot mount a small file system here");
            target = dir.filePath("notes.txt");
            TestSupport::writeFile(target, "old");
            error = "No space left on device";
        } else {
            target = dir.filePath("folder.txt");
            QVERIFY(QDir().mkpath(target + "/inside"));
            error = "directory";
        }
        AppFixture f;
        AppSettings().BackupMode = quint8(backupMode);
        frmNotePad *w = f.doc(1);
        auto unmount = qScopeGuard([&] {
            if (kind == "full")
                QProcess::execute("umount", {dir.path()});
        });
        w->setCaption(target);
        // Larger than the small file system when the disk is to fill up.
        const QString work = kind == "full" ? QStringLiteral("wwwwwwwwwwwwwwwwwww\n").repeated(10000) : QStringLiteral("unsaved work");
        w->RichTextBox1->setPlainText(work);
        f.script.expectMessage(QString(), Prompt::Icon::Warning); // text checked below
        w->mnuFileSave_Click();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.messages.first().text.startsWith(target + "\r"), qPrintable(f.script.messages.first().text));
        QVERIFY2(f.script.messages.first().text.contains(error), qPrintable(f.script.messages.first().text));
        QCOMPARE(w->caption(), target);
        QVERIFY(Notepad::docState(1).Modified);
        QCOMPARE(w->RichTextBox1->text(), work);
        if (kind == "full")
            QCOMPARE(TestSupport::readFile(target), QByteArray("old"));
        if (kind == "folder") {
            QVERIFY(QFileInfo(target).isDir());
            QVERIFY(QFileInfo(target + "/inside").isDir());
        }
        f.script.clear();
    }

    void saveFollowsSymlinksAndKeepsPermissions()
    {
        QTemporaryDir dir;
        const QString real = dir.filePath("real.txt");
        const QString link = dir.filePath("link.txt");
        TestSupport::writeFile(real, "old");
        QVERIFY(QFile::setPermissions(real, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup));
        QVERIFY(QFile::link(real, link));
        for (int mode : {1, 2, 3}) {
            AppFixture f;
            AppSettings().BackupMode = quint8(mode);
            const int slot = openInWindow(f, link);
            QVERIFY(slot > 0);
            f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("new %1").arg(mode));
            f.doc(slot)->mnuFileSave_Click();
            QVERIFY(QFileInfo(link).isSymLink());
            QCOMPARE(TestSupport::readFile(real), QStringLiteral("new %1").arg(mode).toUtf8());
            QCOMPARE(QFile::permissions(real) & 0x7777,
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadUser | QFileDevice::WriteUser);
            QCOMPARE(f.doc(slot)->caption(), link);
            VERIFY_PROMPTS(f);
        }
    }

    void savesWhereNoTemporaryFileCanBeMade()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("locked");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/notes.txt";
        TestSupport::writeFile(path, "old");
        bool locked = false;
        if (geteuid() != 0) {
            locked = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        } else {
            // Root ignores permissions; an immutable folder refuses new entries all the same.
            locked = QProcess::execute("chattr", {"+i", folder}) == 0;
        }
        if (!locked)
            QSKIP("cannot make a folder that refuses new files here");
        auto unlock = qScopeGuard([&] {
            if (geteuid() == 0)
                QProcess::execute("chattr", {"-i", folder});
            QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        });
        QFile probe(folder + "/probe");
        if (probe.open(QIODevice::WriteOnly))
            QSKIP("the folder still takes new files");
        AppFixture f;
        const int slot = openInWindow(f, path);
        f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("written in place"));
        f.doc(slot)->mnuFileSave_Click();
        QCOMPARE(TestSupport::readFile(path), QByteArray("written in place"));
        QVERIFY(!Notepad::docState(slot).Modified);
        VERIFY_PROMPTS(f);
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
            if (geteuid() == 0)
                QSKIP("root reads every file");
            TestSupport::writeFile(path, kind == "denied" ? QByteArray("secret") : QByteArray("secret\n").repeated(400'000));
            QVERIFY(QFile::setPermissions(path, QFileDevice::WriteOwner));
        } else {
            QVERIFY(QFile::link(dir.filePath("vanished.txt"), path));
        }
        AppFixture f;
        f.script.expectFile(Prompt::FileKind::Open, QStringLiteral("Open Text File"), path);
        f.script.expectMessage(QString(), Prompt::Icon::Warning);
        FileOpen::OpenFileCommand();
        QCOMPARE(f.script.messages.size(), 1);
        QVERIFY2(f.script.messages.first().text.startsWith("Cannot open " + path + "\r"), qPrintable(f.script.messages.first().text));
        QCOMPARE(Notepad::state().OpenDocCount, qint16(1));
        QVERIFY(!Notepad::IsFileOpen(path));
        int windows = 0;
        for (int i = 1; i <= Notepad::slotCount(); ++i)
            windows += Notepad::isInUse(i) ? 1 : 0;
        QCOMPARE(windows, 1);
        f.script.clear();
    }

    void workerReadSaysWhyItFailed()
    {
        QTemporaryDir dir;
        DocumentLoader::Loaded r = DocumentLoader::read(dir.path(), QFont());
        QCOMPARE(r.outcome, DocumentLoader::Loaded::Failed);
        QVERIFY(!r.document);
        QVERIFY2(r.error.contains("folder"), qPrintable(r.error));
        r = DocumentLoader::read(dir.filePath("missing.txt"), QFont());
        QCOMPARE(r.outcome, DocumentLoader::Loaded::Failed);
        QVERIFY2(r.error.contains("No such file"), qPrintable(r.error));
    }

    void newNameInTheOpenDialogStartsAnEmptyDocumentOfThatName()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("future.txt");
        AppFixture f;
        const int slot = openInWindow(f, path);
        QVERIFY(slot > 0);
        QCOMPARE(f.doc(slot)->caption(), path);
        QVERIFY(!QFile::exists(path));
        f.doc(slot)->RichTextBox1->setPlainText(QStringLiteral("first words"));
        f.doc(slot)->mnuFileSave_Click(); // no dialog: it has its name
        QCOMPARE(TestSupport::readFile(path), QByteArray("first words"));
        VERIFY_PROMPTS(f);
    }
};

JOTWELL_TEST_MAIN(tst_textfile)
#include "tst_textfile.moc"
