/*
 * Checks that the program's texts follow the locale and that the German translation is whole. One
 * part creates a Translations object for a locale, builds the real windows after it and reads
 * menus, labels, titles and a prompt back from them. The other part reads the German .ts file as
 * XML into Message records and compares source with translation, or compares the file with what
 * lupdate makes of a copy. The access key helper serves both parts. Checks over many captions or
 * messages gather their findings in a list and fail once at the end, so one run names them
 * together.
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "dialogs/FindReplaceDialog.h"
#include "dialogs/SettingsDialog.h"
#include "documents/DocumentWindow.h"
#include "documents/TextEditor.h"
#include "platform/Translations.h"

#include <QAbstractButton>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace {

// One entry of a .ts file. An empty type means a finished translation; otherwise it holds a mark
// such as "unfinished", and the tests below take any non-empty type as not done.
struct Message {
    QString context;
    QString source;
    QString translation;
    QString type;
};

// Lists the messages of a .ts file in file order. The error text is written on failure but not
// cleared on success, so callers pass an empty string and may share it between several reads.
// After an XML error the messages read so far are still returned, so check the error before
// relying on the list.
QList<Message> readTs(const QString &path, QString *error)
{
    QList<Message> out;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = f.errorString();
        return out;
    }
    QXmlStreamReader xml(&f);
    QString context;
    Message m;
    while (!xml.atEnd()) {
        xml.readNext();
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("name")) {
            // The name stands before the messages of its context, so it is kept for those that
            // follow.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // A fresh record keeps the previous message's source and type from carrying over.
            m = Message{context, {}, {}, {}};
        } else if (xml.name() == QLatin1String("source")) {
            m.source = xml.readElementText();
        } else if (xml.name() == QLatin1String("translation")) {
            m.type = xml.attributes().value(QLatin1String("type")).toString();
            // Only plain text is accepted here: a child element, such as the numerusform of a
            // plural message, raises an XML error, which ends the loop.
            m.translation = xml.readElementText();
            // The source stands before the translation, so the record is complete only now. A
            // message without a translation element is not listed.
            out.append(m);
        }
    }
    if (xml.hasError())
        *error = xml.errorString();
    return out;
}

// The access key of a caption: the letter after a single '&', upper case.
QChar accessKey(const QString &caption)
{
    // Stopping one short of the end guarantees a following character to look at. A lone '&' at the
    // end therefore gives no key, and neither does an empty caption.
    for (int i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) == QLatin1Char('&')) {
            // A doubled '&' is shown as a plain one, so both are stepped over. In "A && &b" the
            // pair at 2 and 3 is skipped and the '&' at 5 gives B.
            ++i;
            continue;
        }
        // An '&' before a space marks no key. Upper case lets "&x" and "E&Xit" count as the same
        // key.
        return caption.at(i + 1).isSpace() ? QChar() : caption.at(i + 1).toUpper();
    }
    return QChar();
}

// The sorted markers of a text, so that two texts compare equal when they use the same ones in a
// different order: "%1 of %2" and "%2: %1" both give %1, %2. A marker used twice is listed twice,
// so dropping one of the two shows as a difference.
QStringList placeholders(const QString &text)
{
    static const QRegularExpression marker(QStringLiteral("%L?\\d"));
    QStringList found;
    for (auto it = marker.globalMatch(text); it.hasNext();)
        found.append(it.next().captured());
    found.sort();
    return found;
}

// Captions that share an access key, as "K: a / b".
QStringList clashes(const QStringList &captions)
{
    // Captions without a key are left out, or they would all seem to share the null one. The same
    // caption given twice does count as a clash.
    QHash<QChar, QStringList> byKey;
    for (const QString &c : captions)
        if (const QChar k = accessKey(c); !k.isNull())
            byKey[k].append(c);
    QStringList out;
    for (auto it = byKey.cbegin(); it != byKey.cend(); ++it)
        if (it.value().size() > 1)
            out.append(QString(it.key()) + QStringLiteral(": ") + it.value().join(QStringLiteral(" / ")));
    return out;
}

// Only this menu's own entries, not those of its submenus. Hidden entries are left out because
// their keys cannot collide on screen; disabled ones stay in. The menu must not be null, so each
// menu bar entry passed through here needs a menu.
QStringList captionsOf(const QMenu *menu)
{
    QStringList out;
    for (const QAction *a : menu->actions())
        if (a->isVisible() && !a->isSeparator())
            out.append(a->text());
    return out;
}

// Qt's own texts come from a separate file that belongs to the Qt installation, so a machine may
// lack it while the program's German is present.
bool qtGermanInstalled()
{
    return QFile::exists(QLibraryInfo::path(QLibraryInfo::TranslationsPath) + QStringLiteral("/qtbase_de.qm"));
}

} // namespace

// Jotwell in the user's language: its own texts and Qt's, English left exactly
// as written, and a German translation that is whole.
class tst_translations : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this before each test function and each data row, so settings stored by one case
    // do not reach the next.
    void init() { TestSupport::clearStore(); }

    // In the build tree as once installed: share/jotwell/translations above the executable's folder.
    void foundBesideTheExecutable()
    {
        // Canonical paths make two spellings of one folder equal, through ".." or a symbolic link.
        QCOMPARE(QDir(Translations::directory()).canonicalPath(),
                 QDir(QStringLiteral(JOTWELL_BUILD_TRANSLATIONS_DIR)).canonicalPath());
        // Also rules out a match of two missing folders, since canonicalPath() is empty for both.
        QVERIFY(QFile::exists(Translations::directory() + QStringLiteral("/jotwell_de.qm")));
    }

    // The English rows expect the source texts and translated() false, because English needs no
    // translation file. The last column is Qt's text rather than the program's.
    void textsFollowTheLanguage_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<bool>("translated");
        QTest::addColumn<QStringList>("menuBar");
        QTest::addColumn<QString>("exitItem");
        QTest::addColumn<QString>("saveQuestion");
        QTest::addColumn<QString>("settingsTitle");
        QTest::addColumn<QString>("openFiles");
        QTest::addColumn<QString>("newShortcut");

        const QStringList english{"&File", "&Edit", "&Insert", "&Search", "&Options", "&Window", "&Help"};
        const QStringList german{"&Datei", "&Bearbeiten", "E&infügen", "&Suchen", "&Optionen", "&Fenster", "&Hilfe"};
        QTest::newRow("C") << QLocale::c() << false << english << "E&xit" << "Save the changes to Untitled:1 ?"
                           << "Jotwell Settings" << "Number Open Files: 1" << "Ctrl+N";
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << false << english << "E&xit"
                               << "Save the changes to Untitled:1 ?" << "Jotwell Settings" << "Number Open Files: 1"
                               << "Ctrl+N";
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << true << german << "&Beenden"
                               << "Änderungen an Unbenannt:1 speichern?" << "Jotwell-Einstellungen"
                               << "Offene Dateien: 1" << "Strg+N";
        // A regional German takes the German file.
        QTest::newRow("de_AT") << QLocale(QLocale::German, QLocale::Austria) << true << german << "&Beenden"
                               << "Änderungen an Unbenannt:1 speichern?" << "Jotwell-Einstellungen"
                               << "Offene Dateien: 1" << "Strg+N";
    }

    // A menu item, a message box, a dialog title, a status panel and one of
    // Qt's own texts (a shortcut's name) in each language.
    void textsFollowTheLanguage()
    {
        QFETCH(QLocale, locale);
        QFETCH(bool, translated);
        QFETCH(QStringList, menuBar);
        QFETCH(QString, exitItem);
        QFETCH(QString, saveQuestion);
        QFETCH(QString, settingsTitle);
        QFETCH(QString, openFiles);
        QFETCH(QString, newShortcut);

        // Declared before the fixture, so the windows are built in this locale, and destroyed
        // after it, so it outlives them.
        const Translations translations(locale);
        QCOMPARE(translations.translated(), translated);
        AppFixture f;
        f.tick();
        QVERIFY(f.doc(1));

        QStringList shown;
        for (const QAction *a : f.main->menuBar()->actions())
            shown.append(a->text());
        QCOMPARE(shown, menuBar);
        QCOMPARE(f.main->findChild<QAction *>(QStringLiteral("mnuFileExit"))->text(), exitItem);
        QCOMPARE(f.main->findChild<QLabel *>(QStringLiteral("Panel2"))->text(), openFiles);
        SettingsDialog settingsDialog(f.main, 0);
        QCOMPARE(settingsDialog.windowTitle(), settingsTitle);
        // "Strg+N" can only come from Qt's German file. Without it the shortcut check gives way to
        // a warning instead of failing; the English rows are compared in either case.
        if (translated && !qtGermanInstalled())
            qWarning("Qt's German translation (qt6-translations-l10n) is not installed: Qt's texts stay English");
        else
            QCOMPARE(f.main->findChild<QAction *>(QStringLiteral("mnuFileNew"))->shortcut().toString(
                         QKeySequence::NativeText),
                     newShortcut);

        // The typed text leaves unsaved changes, so closing asks the question. The expected
        // message has to be registered before close(), which brings the prompt up.
        f.doc(1)->editor()->setText(QStringLiteral("typed"));
        f.script.expectMessage(saveQuestion, Prompt::Icon::Warning, Prompt::Buttons::YesNoCancel, Prompt::Answer::No);
        f.doc(1)->close();
        VERIFY_PROMPTS(f);
    }

    // Within each menu, and within a dialog, no two German captions share an access key.
    void germanAccessKeysAreUnique()
    {
        const Translations translations(QLocale(QLocale::German, QLocale::Germany));
        QVERIFY(translations.translated());
        AppFixture f;
        f.tick();
        QStringList problems;
        // Notes the clashes of one group of captions under the group's name. Keys need to be
        // unique only among captions offered together, so each menu is a group of its own and so
        // is the menu bar.
        const auto check = [&problems](const QString &where, const QStringList &captions) {
            for (const QString &c : clashes(captions))
                problems.append(where + QStringLiteral(" - ") + c);
        };
        // With a document: its menus, the shared ones and its pop-up; the tray's menu.
        QStringList bar;
        for (QAction *a : f.main->menuBar()->actions()) {
            bar.append(a->text());
            check(a->text(), captionsOf(a->menu()));
        }
        check(QStringLiteral("menu bar"), bar);
        check(QStringLiteral("pop-up"), captionsOf(f.doc(1)->popupMenu()));
        check(QStringLiteral("tray"), captionsOf(f.main->findChild<QMenu *>(QStringLiteral("mnuSystray"))));
        // Without one: the main window's own menus.
        f.discardAll();
        // Closing the only document brings back the main window's own menus, whose captions are
        // checked separately.
        f.doc(1)->close();
        f.tick();
        // Without this, a caption present in both menu bars would clash with its own earlier copy.
        bar.clear();
        for (QAction *a : f.main->menuBar()->actions()) {
            bar.append(a->text());
            check(a->text(), captionsOf(a->menu()));
        }
        check(QStringLiteral("menu bar without documents"), bar);

        FindReplaceDialog replace(&f.documents()->search(), [] { return nullptr; }, f.main);
        // Labels are gathered along with the buttons because an '&' in a label also makes a key,
        // which moves to the label's buddy field.
        QStringList captions;
        for (const QAbstractButton *b : replace.findChildren<QAbstractButton *>())
            captions.append(b->text());
        for (const QLabel *l : replace.findChildren<QLabel *>())
            captions.append(l->text());
        check(QStringLiteral("Find & Replace"), captions);

        SettingsDialog settingsDialog(f.main, 0);
        const auto *tabs = settingsDialog.findChild<QTabWidget *>();
        QVERIFY(tabs);
        for (int i = 0; i < tabs->count(); ++i) {
            // Starts again for each tab: two pages may use the same key, as only one of them is
            // shown at a time. The tab names and the buttons outside the tabs are there with every
            // page, so they join each group.
            captions.clear();
            for (int t = 0; t < tabs->count(); ++t)
                captions.append(tabs->tabText(t));
            for (const QAbstractButton *b : tabs->widget(i)->findChildren<QAbstractButton *>())
                captions.append(b->text());
            for (const QLabel *l : tabs->widget(i)->findChildren<QLabel *>())
                captions.append(l->text());
            // findChildren() goes through the whole dialog, pages included. Skipping what lies
            // inside the tab widget keeps this page's buttons from counting twice and other pages'
            // buttons from counting at all.
            for (const QAbstractButton *b : settingsDialog.findChildren<QAbstractButton *>())
                if (!tabs->isAncestorOf(b))
                    captions.append(b->text());
            check(QStringLiteral("Settings, tab ") + tabs->tabText(i), captions);
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // Every message of the German file is translated, keeps the source's
    // placeholders, and has an access key where the source has one.
    void germanIsComplete()
    {
        QString error;
        const QList<Message> messages = readTs(QStringLiteral(JOTWELL_TRANSLATION_SOURCES "/jotwell_de.ts"), &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Keeps a nearly empty list from passing the loop below without checking much.
        QVERIFY(messages.size() > 100);
        QStringList problems;
        for (const Message &m : messages) {
            const QString where = m.context + QStringLiteral(" \"") + m.source + QStringLiteral("\": ");
            // Only the first problem of a message is reported. For access keys just the presence
            // is compared, not the letter: "E&xit" with X and "&Beenden" with B agree, while
            // "Beenden" would not.
            if (!m.type.isEmpty() || m.translation.isEmpty())
                problems.append(where + QStringLiteral("not translated (") + m.type + QLatin1Char(')'));
            else if (placeholders(m.source) != placeholders(m.translation))
                problems.append(where + QStringLiteral("placeholders differ in \"") + m.translation + QLatin1Char('"'));
            else if (accessKey(m.source).isNull() != accessKey(m.translation).isNull())
                problems.append(where + QStringLiteral("access key missing or extra in \"") + m.translation
                                + QLatin1Char('"'));
        }
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
    }

    // The sources hold no text the German file lacks, nor does it keep texts
    // they no longer have: lupdate over the sources finds nothing to add or drop.
    void germanMatchesTheSources()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        // lupdate rewrites the file it is given, so it works on a copy and the source tree stays
        // as it is.
        const QString ts = dir.filePath(QStringLiteral("jotwell_de.ts"));
        QVERIFY(QFile::copy(QStringLiteral(JOTWELL_TRANSLATION_SOURCES "/jotwell_de.ts"), ts));
        // A copy takes over the permissions of its original, which may be read-only, and lupdate
        // has to write to it.
        QFile::setPermissions(ts, QFile::ReadOwner | QFile::WriteOwner);
        QProcess lupdate;
        // With -no-obsolete, entries that the sources no longer hold are dropped instead of being
        // kept with a mark. That makes them show up as a smaller count below.
        lupdate.start(QStringLiteral(JOTWELL_LUPDATE),
                      {QStringLiteral("-locations"), QStringLiteral("none"), QStringLiteral("-no-obsolete"),
                       QStringLiteral(JOTWELL_SOURCES), QStringLiteral("-ts"), ts});
        // Also false when the program could not be started, and then errorString() says why. The
        // two minutes replace Qt's default of 30 seconds.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);

        QString error;
        const QList<Message> before = readTs(QStringLiteral(JOTWELL_TRANSLATION_SOURCES "/jotwell_de.ts"), &error);
        const QList<Message> after = readTs(ts, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList missing;
        // A text new in the sources is added by lupdate as unfinished, so its type is not empty.
        for (const Message &m : after)
            if (!m.type.isEmpty())
                missing.append(m.context + QStringLiteral(": ") + m.source);
        QVERIFY2(missing.isEmpty(), qPrintable(QStringLiteral("untranslated (run the jotwell_lupdate target):\n")
                                               + missing.join(QLatin1Char('\n'))));
        // Additions were caught above, so a difference here means dropped entries: 200 before and
        // 199 after is one text the sources no longer use.
        QCOMPARE(after.size(), before.size());
    }
};

JOTWELL_TEST_MAIN(tst_translations)
#include "tst_translations.moc"
