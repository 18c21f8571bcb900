/*
 * Drives the settings dialog from the outside: controls are found by object name, edited or
 * clicked, and the outcome is read from the shared settings store, the stored file and the dialog
 * itself. An AppFixture comes first in a test, since its main window is the dialog's parent and
 * its script takes the expected prompts and records help requests. Settings are put into the store
 * before the dialog is constructed, because it fills its controls from them on opening. A prompt
 * is announced to the script before the action that raises it, and VERIFY_PROMPTS then settles the
 * account.
 */
#include "AppFixture.h"

#include "app/MainWindow.h"
#include "dialogs/SettingsDialog.h"
#include "settings/SettingsStore.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>

namespace {

// The two refusals met below: the first for the file limit, the second for both directory fields.
// They are compared as text, so a change of wording in the dialog has to be made here too.
const QString BadNumber = QStringLiteral("Please enter a number from 1 to 16");
const QString NoDirectory = QStringLiteral("Directory not found!");

// The search goes through all descendants, so controls on tab pages not showing are found as well.
// Both type and name must match; otherwise the name is logged and null returned, which puts the
// missing control on record before the caller uses the pointer.
template<typename T>
T *child(QWidget *d, const QString &name)
{
    T *w = d->findChild<T *>(name);
    if (!w)
        qWarning("no control %s", qPrintable(name));
    return w;
}

QLineEdit *field(QWidget *d, const QString &name) { return child<QLineEdit>(d, name); }
QPushButton *button(QWidget *d, const char *name) { return child<QPushButton>(d, QLatin1String(name)); }
QTabWidget *tabs(QWidget *d) { return child<QTabWidget>(d, QStringLiteral("TabStrip1")); }

// Maps into the dialog's coordinates, so that widgets with different parents, such as a button
// under the tabs and a field on a page, can be compared. QRect's right() and bottom() are the last
// pixels inside, so a strict greater-than between two places means they do not overlap.
QRect placeOf(QWidget *d, QWidget *w) { return QRect(w->mapTo(d, QPoint(0, 0)), w->size()); }

// Settings unlike the defaults in every field, the ones the dialog never shows included.
Settings unusual(const QString &saveDir, const QString &backupDir)
{
    // Starting from the defaults keeps the record complete should a field be added to Settings and
    // not be listed here.
    Settings s = SettingsStore::defaults();
    s.versionMajor = 0;
    s.versionMinor = 9;
    s.versionRevision = 3;
    s.askFileName = true;
    s.maxOpenFiles = 7;
    s.autoSave = true;
    s.autoClose = true;
    s.defaultSaveDir = saveDir;
    // Shown in the dialog as BackupOption3; the grab mode below is ClipGrabOption2.
    s.backupMode = BackupMode::AppendExtension;
    s.defaultBackupDir = backupDir;
    s.grabMode = GrabMode::PasteCurrent;
    s.mainWindowState = WindowState::Maximized;
    s.subWindowState = WindowState::Minimized;
    s.toolBarVisible = false;
    s.statusBarVisible = false;
    return s;
}

// Replaces the whole record at once. A dialog already open is not what this is meant for: call it
// before constructing the one under test.
void store(const Settings &values)
{
    settings().update([&values](Settings &s) { s = values; });
}

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot without that ending, which then runs once for each row with a fixture and dialog of its
// own.
class tst_settingsdialog : public QObject {
    Q_OBJECT

private slots:
    void controls_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("tip");
        // The object name doubles as the row name, so a failure report names the control. An empty
        // caption or tip is an expectation too: the control must have none.
        auto row = [](const char *name, const char *caption, const char *tip) {
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(caption)
                                << QString::fromLatin1(tip);
        };
        row("TabStrip1", "", "File & Program Settings");
        row("FrameTab1", "", "Set open file settings");
        row("FrameTab2", "", "Set save file settings");
        row("FrameTab3", "", "Set backup file settings");
        row("FrameTab4", "", "Set clipboard settings");
        row("GetFileNameCheck", "Set file name for new files?", "To ask for a filename for new files");
        row("Label2", "Maximum file windows (1-16) :", "Open file limit");
        row("MaxFilesText", "", "Maximum number of file windows (1-16)");
        row("AutoSaveCheck", "Automatically save after Clip Grab?", "");
        row("AutoCloseCheck", "Automatically close files on save", "");
        row("Label1", "Default Save Directory:", "");
        row("SaveDirText", "", "");
        row("Frame1", "Backup File on Save", "");
        row("BackupOption1", "No Backup", "");
        row("BackupOption2", "Replace file extension with .bak", "");
        row("BackupOption3", "Append file extension with .bak", "");
        row("Label3", "Default Backup Directory:", "");
        row("BackupDirText", "", "");
        row("Frame2", "Clipboard Grab Mode", "");
        row("ClipGrabOption1", "Don't grab clipboard", "");
        row("ClipGrabOption2", "Grab clipboard and paste into current document", "");
        row("ClipGrabOption3", "Grab clipboard and paste into new document", "");
        row("AcceptCommand", "OK", "Apply all changes to settings and close this window");
        row("ApplyCommand", "Apply", "Apply all changes to settings");
        row("RejectCommand", "Cancel", "Cancel any changes not applied to settings and close this window");
        row("HelpCommand", "Help", "Show help for this window");
    }

    void controls()
    {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QString, tip);
        AppFixture f;
        SettingsDialog d(f.main);
        QWidget *w = d.findChild<QWidget *>(name);
        QVERIFY(w);
        // Stays empty for a control without a caption. A group box keeps its caption in title,
        // labels and buttons in text. Line edits are left out because their text is a value:
        // MaxFilesText opens with 4 by default and would fail against its empty caption.
        QString text;
        if (auto *g = qobject_cast<QGroupBox *>(w))
            text = g->title();
        else if (!qobject_cast<QLineEdit *>(w) && w->metaObject()->indexOfProperty("text") >= 0)
            text = w->property("text").toString();
        QCOMPARE(text, caption);
        QCOMPARE(w->toolTip(), tip);
    }

    void window()
    {
        AppFixture f;
        SettingsDialog d(f.main);
        QCOMPARE(d.objectName(), QStringLiteral("frmSettings"));
        QCOMPARE(d.windowTitle(), QStringLiteral("Jotwell Settings"));
        // Neither button may be there; the bitwise test fails if even one of the two hints is set.
        QVERIFY(!(d.windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d.isModal());
        QCOMPARE(d.parentWidget(), f.main);

        QTabWidget *t = tabs(&d);
        // The ampersand marks the Alt shortcut letter, so the tab text differs from the plain key
        // kept as the tab's data.
        const QStringList captions{"&Open", "&Save", "&Backup", "&Clipboard"};
        const QStringList keys{"Open", "Save", "Backup", "Clipboard"};
        const QStringList tips{"Change file open settings", "Change file save settings",
                               "Change file backup settings", "Change clipboard settings"};
        QCOMPARE(t->count(), 4);
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(t->tabText(i), captions.at(i));
            QCOMPARE(t->tabToolTip(i), tips.at(i));
            QCOMPARE(t->tabBar()->tabData(i).toString(), keys.at(i));
            // Tabs are counted from 0 by Qt but from 1 in the object names and in the dialog's own
            // tab numbers: index 0 is FrameTab1, index 3 is FrameTab4.
            QCOMPARE(t->widget(i)->objectName(), QStringLiteral("FrameTab%1").arg(i + 1));
        }
        // Being the default button is what lets Enter in a field act as OK, which okAndCancel
        // relies on.
        QVERIFY(button(&d, "AcceptCommand")->isDefault());
        QVERIFY(button(&d, "AcceptCommand")->isEnabled());
        QVERIFY(!button(&d, "ApplyCommand")->isEnabled());
        QVERIFY(button(&d, "RejectCommand")->isEnabled());
        QVERIFY(button(&d, "HelpCommand")->isEnabled());
    }

    // Every tab shown in turn: fixed size, the controls in their order, nothing cut off.
    void layout_data()
    {
        QTest::addColumn<int>("tab");
        // The controls from top to bottom. MaxFilesText is not listed, as it stands beside Label2
        // and would fail the test for being below it; it is checked separately.
        QTest::addColumn<QStringList>("column");
        QTest::newRow("Open") << 1 << QStringList{"GetFileNameCheck", "Label2"};
        QTest::newRow("Save") << 2 << QStringList{"AutoSaveCheck", "AutoCloseCheck", "Label1", "SaveDirText"};
        QTest::newRow("Backup") << 3 << QStringList{"Frame1", "Label3", "BackupDirText"};
        QTest::newRow("Clipboard") << 4 << QStringList{"Frame2"};
    }

    void layout()
    {
        QFETCH(int, tab);
        QFETCH(QStringList, column);
        AppFixture f;
        SettingsDialog d(f.main, tab);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        // Equal minimum and maximum sizes are what make the window impossible to resize.
        QCOMPARE(d.minimumSize(), d.maximumSize());
        QWidget *page = tabs(&d)->widget(tab - 1);
        QVERIFY(page->isVisible());
        for (int i = 1; i <= 4; ++i)
            QCOMPARE(tabs(&d)->widget(i - 1)->isVisible(), i == tab);

        // A null rectangle marks the first control, which has nothing above it to be compared
        // with.
        QRect above;
        for (const QString &name : column) {
            const QRect r = placeOf(&d, child<QWidget>(&d, name));
            if (!above.isNull())
                QVERIFY2(r.top() > above.bottom(), qPrintable(name));
            above = r;
        }
        if (tab == 1) {
            const QRect label = placeOf(&d, child<QWidget>(&d, "Label2"));
            const QRect text = placeOf(&d, field(&d, "MaxFilesText"));
            QVERIFY(text.left() > label.right());
            // The label and the field differ in height, so their centres are compared, with 4
            // pixels of play, and not their tops.
            QVERIFY(qAbs(text.center().y() - label.center().y()) <= 4);
            // The mask drops the vertical bits, which alignment() returns in the same value.
            QCOMPARE(field(&d, "MaxFilesText")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        }
        // At most one of these fields is visible: SaveDirText on tab 2, BackupDirText on tab 3. On
        // tabs 1 and 4 both are skipped.
        for (const char *dir : {"SaveDirText", "BackupDirText"}) {
            QLineEdit *e = field(&d, dir);
            if (!e->isVisible())
                continue;
            QPushButton *browse = button(&d, tab == 2 ? "SaveDirBrowse" : "BackupDirBrowse");
            QVERIFY(browse->isVisible());
            QVERIFY(placeOf(&d, browse).left() > placeOf(&d, e).right());
            // Room for about 30 characters of a path, measured in the field's own font so that the
            // check holds whatever font the platform picks.
            QVERIFY(e->width() >= e->fontMetrics().averageCharWidth() * 30);
        }
        // Frame1 shows on tab 3 and Frame2 on tab 4. Options are mapped into their box, so one
        // that sticks out of the frame is caught even when it is still inside the page.
        for (const char *b : {"Frame1", "Frame2"}) {
            auto *box = child<QGroupBox>(&d, b);
            if (!box->isVisible())
                continue;
            for (QRadioButton *option : box->findChildren<QRadioButton *>())
                QVERIFY(box->rect().contains(QRect(option->mapTo(box, QPoint(0, 0)), option->size())));
        }

        // The buttons in one row under the tabs, left to right.
        const QRect tabRect = placeOf(&d, tabs(&d));
        QRect left;
        for (const char *name : {"AcceptCommand", "ApplyCommand", "RejectCommand", "HelpCommand"}) {
            const QRect r = placeOf(&d, button(&d, name));
            QVERIFY2(r.top() > tabRect.bottom(), name);
            if (!left.isNull()) {
                QVERIFY2(r.left() > left.right(), name);
                QCOMPARE(r.top(), left.top());
            }
            left = r;
        }
        QVERIFY(left.right() <= d.width());

        // Nothing clipped: every visible control is inside its parent and gets its full width.
        for (QWidget *w : d.findChildren<QWidget *>()) {
            // Controls of the other tabs are hidden and have their turn in another row. Widgets
            // without a name, or with a name starting with qt_, are internal parts of Qt's own
            // widgets.
            if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
                continue;
            // geometry() is in the parent's coordinates, as is the parent's rect(), so the two
            // compare without mapping.
            QVERIFY2(w->parentWidget()->rect().contains(w->geometry()), qPrintable(w->objectName()));
            // Buttons and labels need their size hint to show the whole caption. Line edits are
            // exempt because they scroll their text.
            if (qobject_cast<QAbstractButton *>(w) || qobject_cast<QLabel *>(w))
                QVERIFY2(w->width() >= w->sizeHint().width(), qPrintable(w->objectName()));
        }
    }

    void opensWithTheSettings()
    {
        AppFixture f;
        QTemporaryDir save, backup;
        // The paths carry the closing slash, the form in which the dialog stores directories, so
        // the fields must show them unchanged.
        store(unusual(save.path() + '/', backup.path() + '/'));
        SettingsDialog d(f.main);
        QVERIFY(child<QCheckBox>(&d, "GetFileNameCheck")->isChecked());
        QCOMPARE(field(&d, "MaxFilesText")->text(), QStringLiteral("7"));
        QVERIFY(child<QCheckBox>(&d, "AutoSaveCheck")->isChecked());
        QVERIFY(child<QCheckBox>(&d, "AutoCloseCheck")->isChecked());
        QCOMPARE(field(&d, "SaveDirText")->text(), save.path() + '/');
        QCOMPARE(field(&d, "BackupDirText")->text(), backup.path() + '/');
        QVERIFY(child<QRadioButton>(&d, "BackupOption3")->isChecked());
        QVERIFY(child<QRadioButton>(&d, "ClipGrabOption2")->isChecked());
        // Filling the controls is no edit.
        QVERIFY(!button(&d, "ApplyCommand")->isEnabled());

        // A second dialog is built because the controls are filled on opening. Going from unusual
        // values back to the defaults shows that nothing is carried over from the first one.
        store(SettingsStore::defaults());
        SettingsDialog fresh(f.main);
        QVERIFY(!child<QCheckBox>(&fresh, "GetFileNameCheck")->isChecked());
        QCOMPARE(field(&fresh, "MaxFilesText")->text(), QStringLiteral("4"));
        QVERIFY(child<QRadioButton>(&fresh, "BackupOption1")->isChecked());
        QVERIFY(child<QRadioButton>(&fresh, "ClipGrabOption1")->isChecked());
        QVERIFY(field(&fresh, "SaveDirText")->text().isEmpty());
    }

    void maxFiles_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("accepted"); // 0: refused
        QTest::newRow("1") << "1" << 1;
        QTest::newRow("16") << "16" << 16;
        QTest::newRow("9") << "9" << 9;
        QTest::newRow("0") << "0" << 0;
        QTest::newRow("17") << "17" << 0;
        QTest::newRow("letter") << "x" << 0;
        // The rows from here to the plus sign all stand for 4, which is in range, so they are
        // refused for the way the number is written: only plain digits without a leading zero
        // pass.
        QTest::newRow("leading blank") << " 4" << 0;
        QTest::newRow("trailing blank") << "4 " << 0;
        QTest::newRow("leading zero") << "04" << 0;
        QTest::newRow("plus sign") << "+4" << 0;
        QTest::newRow("decimal") << "4.0" << 0;
        QTest::newRow("negative") << "-1" << 0;
        QTest::newRow("empty") << "" << 0;
    }

    void maxFiles()
    {
        QFETCH(QString, text);
        QFETCH(int, accepted);
        AppFixture f;
        Settings before = SettingsStore::defaults();
        // 7 is neither the default nor a number in the rows, so finding it in the field after a
        // refusal shows that it came from the store.
        before.maxOpenFiles = 7;
        store(before);
        // Opened on another tab: a refusal brings the field's tab forward.
        SettingsDialog d(f.main, 4);
        QLineEdit *e = field(&d, "MaxFilesText");
        // setText emits textChanged but not textEdited, so the Apply button has to follow the
        // former to become enabled here.
        e->setText(text);
        QVERIFY(button(&d, "ApplyCommand")->isEnabled());
        if (!accepted)
            f.script.expectMessage(BadNumber, Prompt::Icon::Critical);
        // The column holds both the verdict and the number: 0 expects false, while 16 expects true
        // and 16 in the store.
        QCOMPARE(d.apply(), accepted != 0);
        VERIFY_PROMPTS(f);
        if (accepted) {
            QCOMPARE(settings().values().maxOpenFiles, accepted);
            // The file must hold exactly the characters typed, which is possible because an
            // accepted number has just one spelling.
            QCOMPARE(TestSupport::storedSettings().value("Max Open Files"), text);
            QVERIFY(!button(&d, "ApplyCommand")->isEnabled());
            QCOMPARE(d.currentTab(), 4);
        } else {
            QCOMPARE(settings().values(), before);
            QCOMPARE(e->text(), QStringLiteral("7"));
            QCOMPARE(d.currentTab(), 1);
            // The dialog is never shown here. QWidget::focusWidget() still answers, since it gives
            // the child that last received setFocus within the window, active or not.
            QCOMPARE(d.focusWidget(), e);
            // The button stays enabled although the field shows the stored value again: a refused
            // Apply does not count as applied.
            QVERIFY(button(&d, "ApplyCommand")->isEnabled());
            // Applied again, the value put back passes and changes nothing.
            QVERIFY(d.apply());
            VERIFY_PROMPTS(f);
            QCOMPARE(settings().values(), before);
        }
    }

    void directories_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("accepted");
        for (const char *name : {"SaveDirText", "BackupDirText"}) {
            // Wrapped in a QByteArray to compare the characters; two plain char pointers would be
            // compared by address.
            const int tab = QByteArray(name) == "SaveDirText" ? 2 : 3;
            auto row = [&](const char *kind, bool ok) {
                QTest::addRow("%s %s", name, kind) << QString::fromLatin1(name) << tab << QString::fromLatin1(kind) << ok;
            };
            row("existing", true);
            row("existing with slash", true);
            row("empty", true);
            row("missing", false);
            row("file in its place", false);
        }
    }

    void directories()
    {
        QFETCH(QString, name);
        QFETCH(int, tab);
        QFETCH(QString, kind);
        QFETCH(bool, accepted);
        AppFixture f;
        QTemporaryDir root;
        const QString last = root.path() + QStringLiteral("/last/");
        const QString folder = root.path() + QStringLiteral("/chosen");
        QVERIFY(QDir().mkpath(last) && QDir().mkpath(folder));
        // This path exists but is no folder, so a check for mere existence would let it through.
        TestSupport::writeFile(root.path() + QStringLiteral("/plain"), "x");
        // Both directories start out valid, so the field not under test passes its check and a
        // refusal can only come from the other one.
        store(unusual(last, last));
        const Settings before = settings().values();

        // Both strings stay empty for the row "empty": clearing the field is accepted and clears
        // the setting.
        QString typed;
        QString stored;
        if (kind == QLatin1String("existing")) {
            typed = folder;
            stored = folder + '/';
        } else if (kind == QLatin1String("existing with slash")) {
            typed = stored = folder + '/';
        } else if (kind == QLatin1String("missing")) {
            typed = root.path() + QStringLiteral("/missing");
        } else if (kind == QLatin1String("file in its place")) {
            typed = root.path() + QStringLiteral("/plain");
        }

        // Opened on tab 1, which holds neither field, so that ending on tab 2 or 3 proves the
        // refusal switched tabs.
        SettingsDialog d(f.main, 1);
        QLineEdit *e = field(&d, name);
        e->setText(typed);
        if (!accepted)
            f.script.expectMessage(NoDirectory, Prompt::Icon::Critical);
        QCOMPARE(d.apply(), accepted);
        VERIFY_PROMPTS(f);
        Settings expected = before;
        if (accepted)
            (name == QLatin1String("SaveDirText") ? expected.defaultSaveDir : expected.defaultBackupDir) = stored;
        // The whole record is compared, so a change to a setting other than the one edited would
        // fail as well.
        QCOMPARE(settings().values(), expected);
        if (accepted) {
            // For the row "existing" the slash was missing from what was typed; the field must
            // show the path as stored.
            QCOMPARE(e->text(), stored);
            QCOMPARE(TestSupport::storedSettings().value(name == QLatin1String("SaveDirText") ? "Default Save Dir"
                                                                                              : "Default Backup Dir"),
                     stored);
            QCOMPARE(d.currentTab(), 1);
        } else {
            QCOMPARE(e->text(), last);
            QCOMPARE(d.currentTab(), tab);
            QCOMPARE(d.focusWidget(), e);
            QVERIFY(button(&d, "ApplyCommand")->isEnabled());
        }
    }

    // Only the first failing check is reported; the fields behind it stay pending.
    void failedCheckStopsApply()
    {
        AppFixture f;
        QTemporaryDir save, backup;
        SettingsDialog d(f.main);
        // The number and the backup directory are wrong, the save directory is right. With one
        // message announced for the first Apply, a second refusal in the same run would be an
        // unexpected prompt.
        field(&d, "MaxFilesText")->setText(QStringLiteral("0"));
        field(&d, "SaveDirText")->setText(save.path());
        field(&d, "BackupDirText")->setText(backup.path() + QStringLiteral("/missing"));
        child<QCheckBox>(&d, "AutoSaveCheck")->setChecked(true);

        f.script.expectMessage(BadNumber, Prompt::Icon::Critical);
        QVERIFY(!d.apply());
        VERIFY_PROMPTS(f);
        QCOMPARE(settings().values(), SettingsStore::defaults());
        // Still without the closing slash, so the stopped Apply did not rewrite a good field
        // behind the failing one.
        QCOMPARE(field(&d, "SaveDirText")->text(), save.path());

        field(&d, "MaxFilesText")->setText(QStringLiteral("5"));
        f.script.expectMessage(NoDirectory, Prompt::Icon::Critical);
        QVERIFY(!d.apply());
        VERIFY_PROMPTS(f);
        // The number and the save directory have passed by now, yet nothing is stored: writing
        // starts only when the last check is through.
        QCOMPARE(settings().values(), SettingsStore::defaults());
        QCOMPARE(d.currentTab(), 3);
        // The refused path gives way to the stored one, which is empty by default. That is why the
        // next Apply succeeds with no further edit.
        QVERIFY(field(&d, "BackupDirText")->text().isEmpty());

        QVERIFY(d.apply());
        VERIFY_PROMPTS(f);
        Settings expected = SettingsStore::defaults();
        expected.maxOpenFiles = 5;
        expected.defaultSaveDir = save.path() + '/';
        expected.autoSave = true;
        QCOMPARE(settings().values(), expected);
    }

    // Check boxes and option buttons need no check; the whole record is written,
    // the fields the dialog does not show with the values it was opened with.
    void boxesAndOptionsApplyAtOnce()
    {
        AppFixture f;
        QTemporaryDir dir;
        const Settings before = unusual(dir.path() + '/', QString());
        store(before);
        // Created after store(), so that the count covers only what the dialog does.
        QSignalSpy changed(&settings(), &SettingsStore::changed);
        SettingsDialog d(f.main);
        // The three boxes start checked, as unusual() sets them, so each click switches one off.
        child<QCheckBox>(&d, "GetFileNameCheck")->click();
        child<QCheckBox>(&d, "AutoSaveCheck")->click();
        child<QCheckBox>(&d, "AutoCloseCheck")->click();
        child<QRadioButton>(&d, "BackupOption2")->click();
        child<QRadioButton>(&d, "ClipGrabOption3")->click();
        QVERIFY(button(&d, "ApplyCommand")->isEnabled());
        // Until Apply, edits live in the controls alone.
        QCOMPARE(settings().values(), before);

        button(&d, "ApplyCommand")->click();
        VERIFY_PROMPTS(f);
        Settings expected = before;
        expected.askFileName = false;
        expected.autoSave = false;
        expected.autoClose = false;
        expected.backupMode = BackupMode::ReplaceExtension;
        expected.grabMode = GrabMode::PasteNew;
        QCOMPARE(settings().values(), expected);
        // One signal for five edits: the record is written in one update, not field by field.
        QCOMPARE(changed.count(), 1);
        QVERIFY(!button(&d, "ApplyCommand")->isEnabled());
        const QMap<QString, QString> file = TestSupport::storedSettings();
        // Modes are written as the number of their option: ClipGrabOption3 gives 3 and
        // BackupOption2 gives 2.
        QCOMPARE(file.value("Clipboard GrabMode"), QStringLiteral("3"));
        QCOMPARE(file.value("Backup Mode"), QStringLiteral("2"));
        // This and the next two are fields the dialog has no control for; they must reach the file
        // with the values from unusual().
        QCOMPARE(file.value("Version Minor"), QStringLiteral("9"));
        QCOMPARE(file.value("Main WindowState"), QStringLiteral("2"));
        QCOMPARE(file.value("Tool Bar"), QStringLiteral("False"));
    }

    void okAndCancel_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("kept");
        // Accepted, yet nothing is kept, since there was nothing to store.
        QTest::newRow("OK unchanged") << "ok" << false << false;
        QTest::newRow("OK edited") << "ok" << true << true;
        QTest::newRow("Enter edited") << "enter" << true << true;
        QTest::newRow("Cancel edited") << "cancel" << true << false;
        QTest::newRow("Esc edited") << "escape" << true << false;
        QTest::newRow("close box edited") << "close" << true << false;
    }

    void okAndCancel()
    {
        QFETCH(QString, how);
        QFETCH(bool, edit);
        QFETCH(bool, kept);
        AppFixture f;
        // With the store cleared first, an empty storedSettings() at the end shows that the dialog
        // wrote nothing.
        TestSupport::clearStore();
        SettingsDialog d(f.main);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        if (edit) {
            field(&d, "MaxFilesText")->setText(QStringLiteral("12"));
            child<QRadioButton>(&d, "ClipGrabOption2")->click();
        }
        // Return and Esc are sent to a line edit, which passes them on to the dialog: Return
        // presses the default button, Esc rejects. Closing the window counts as rejecting too.
        if (how == QLatin1String("ok"))
            button(&d, "AcceptCommand")->click();
        else if (how == QLatin1String("enter"))
            QTest::keyClick(field(&d, "MaxFilesText"), Qt::Key_Return);
        else if (how == QLatin1String("cancel"))
            button(&d, "RejectCommand")->click();
        else if (how == QLatin1String("escape"))
            QTest::keyClick(field(&d, "MaxFilesText"), Qt::Key_Escape);
        else
            d.close();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(how == QLatin1String("ok") || how == QLatin1String("enter") ? QDialog::Accepted
                                                                                             : QDialog::Rejected));
        VERIFY_PROMPTS(f);
        if (kept) {
            QCOMPARE(settings().values().maxOpenFiles, 12);
            QCOMPARE(settings().values().grabMode, GrabMode::PasteCurrent);
        } else {
            QCOMPARE(settings().values(), SettingsStore::defaults());
            // Nothing changed, nothing written.
            QVERIFY(TestSupport::storedSettings().isEmpty());
        }
    }

    void okStaysOpenAfterAFailedCheck()
    {
        AppFixture f;
        // Opened on the Save tab, so that finding tab 1 after the refusal shows the dialog moved
        // to the field at fault.
        SettingsDialog d(f.main, 2);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        field(&d, "MaxFilesText")->setText(QStringLiteral("17"));
        f.script.expectMessage(BadNumber, Prompt::Icon::Critical);
        button(&d, "AcceptCommand")->click();
        VERIFY_PROMPTS(f);
        QVERIFY(d.isVisible());
        QCOMPARE(d.currentTab(), 1);
        // Corrected, OK closes and stores.
        field(&d, "MaxFilesText")->setText(QStringLiteral("16"));
        button(&d, "AcceptCommand")->click();
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(settings().values().maxOpenFiles, 16);
    }

    void reopensOnTheLastTab_data()
    {
        QTest::addColumn<int>("given");
        QTest::addColumn<int>("shown");
        // 0 stands for no tab remembered yet. Like 5, which is beyond the last tab, it falls back
        // to the first.
        QTest::newRow("first opening") << 0 << 1;
        QTest::newRow("Open") << 1 << 1;
        QTest::newRow("Save") << 2 << 2;
        QTest::newRow("Backup") << 3 << 3;
        QTest::newRow("Clipboard") << 4 << 4;
        QTest::newRow("out of range") << 5 << 1;
    }

    void reopensOnTheLastTab()
    {
        QFETCH(int, given);
        QFETCH(int, shown);
        AppFixture f;
        int lastTab = given;
        {
            SettingsDialog d(f.main, lastTab);
            QCOMPARE(d.currentTab(), shown);
            QCOMPARE(tabs(&d)->currentIndex(), shown - 1);
            // The user picks the next tab and closes the dialog.
            tabs(&d)->tabBar()->setCurrentIndex(shown % 4);
            d.reject();
            // Read after the dialog was closed but before it is destroyed: the tab number must
            // outlast reject() for the caller to remember it.
            lastTab = d.currentTab();
        }
        // From 2 the index set is 2, which is tab 3; from 4 it wraps to index 0, which is tab 1.
        QCOMPARE(lastTab, shown % 4 + 1);
        SettingsDialog again(f.main, lastTab);
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QVERIFY(tabs(&again)->widget(lastTab - 1)->isVisible());
        QCOMPARE(again.currentTab(), lastTab);
    }

    void helpForTheTabShowing()
    {
        AppFixture f;
        SettingsDialog d(f.main);
        d.show();
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QList<QPair<int, int>> expected;
        for (int tab = 1; tab <= 4; ++tab) {
            tabs(&d)->setCurrentIndex(tab - 1);
            button(&d, "HelpCommand")->click();
            // F1 goes to a control on the page and not to the dialog, to show that the key is
            // answered from inside a tab.
            QWidget *inside = tabs(&d)->widget(tab - 1)->findChildren<QWidget *>().constFirst();
            QTest::keyClick(inside, Qt::Key_F1);
            // Two requests per tab, one from the button and one from F1. The context follows the
            // tab: 65 for Open up to 68 for Clipboard.
            expected << qMakePair(1, 64 + tab) << qMakePair(1, 64 + tab);
        }
        QCOMPARE(f.script.helpRequests, expected);
        QVERIFY(d.isVisible());
    }

    void browse_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("browse");
        QTest::addColumn<QString>("title");
        QTest::newRow("save") << "SaveDirText" << "SaveDirBrowse" << "Default Save Directory";
        QTest::newRow("backup") << "BackupDirText" << "BackupDirBrowse" << "Default Backup Directory";
    }

    void browse()
    {
        QFETCH(QString, name);
        QFETCH(QString, browse);
        QFETCH(QString, title);
        AppFixture f;
        QTemporaryDir typed, chosen;
        SettingsDialog d(f.main);
        QLineEdit *e = field(&d, name);
        QPushButton *b = child<QPushButton>(&d, browse);

        // Cancelled: nothing happens.
        f.script.expectFolder(title, QString());
        b->click();
        VERIFY_PROMPTS(f);
        QVERIFY(e->text().isEmpty());
        QVERIFY(!button(&d, "ApplyCommand")->isEnabled());

        // The chooser starts in the folder typed, when there is one.
        e->setText(typed.path());
        f.script.expectFolder(title, chosen.path());
        b->click();
        VERIFY_PROMPTS(f);
        // The second part of a recorded request is the starting folder, here just as typed,
        // without a closing slash.
        QCOMPARE(f.script.folderRequests.constLast().second, typed.path());
        // The closing slash is added as soon as the folder is chosen, without waiting for Apply.
        QCOMPARE(e->text(), chosen.path() + '/');
        QVERIFY(button(&d, "ApplyCommand")->isEnabled());
        // The choice is stored by Apply, not before.
        QCOMPARE(settings().values(), SettingsStore::defaults());
        QVERIFY(d.apply());
        const Settings &s = settings().values();
        QCOMPARE(name == QLatin1String("SaveDirText") ? s.defaultSaveDir : s.defaultBackupDir, chosen.path() + '/');
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
JOTWELL_TEST_MAIN(tst_settingsdialog)
#include "tst_settingsdialog.moc"
