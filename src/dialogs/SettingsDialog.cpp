/*
 * Edits the program settings on four tabs and stores them only on Apply or OK. fill() copies a
 * record into the controls and into m_working; after that, check boxes and option buttons write to
 * m_working at once, while text fields only mark themselves in m_pending, because their text must
 * pass a check first. apply() checks the pending fields, takes them into m_working and hands the
 * whole record to the store. A refused field goes back to its last accepted value and keeps the
 * dialog open. Cancel leaves the store as the last Apply set it.
 */
#include "SettingsDialog.h"

#include "platform/HelpRequest.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// Sizes the tab table in the constructor and bounds setCurrentTab(), so a new tab needs a row
// there and a higher count here.
constexpr int kTabCount = 4;
// Help topics of the tabs follow on from this one: 65 Open ... 68 Clipboard.
constexpr int kHelpContextBase = 64;
// Directories end with this in the settings, whether typed or chosen: "/home/docs" is kept as
// "/home/docs/".
const QLatin1Char kDirEnd('/');

// Returns the widget with its own type, so that making, naming and storing it fit in one
// expression. The tip comes in untranslated, marked with QT_TR_NOOP, and is translated here in the
// context of SettingsDialog.
template<typename W>
W *named(W *w, const char *name, const char *tip = nullptr)
{
    w->setObjectName(QLatin1String(name));
    if (tip)
        w->setToolTip(SettingsDialog::tr(tip));
    return w;
}

// A group of three option buttons with the ids 1 to 3, as the settings store the modes.
QGroupBox *optionGroup(QWidget *parent, const char *name, const QString &title, const char *buttonName,
                       const QStringList &captions, QButtonGroup *group)
{
    auto *box = named(new QGroupBox(title, parent), name);
    auto *column = new QVBoxLayout(box);
    for (int i = 0; i < captions.size(); ++i) {
        auto *b = new QRadioButton(captions.at(i), box);
        // The digit in the name equals the button's id: "BackupOption" gives BackupOption1 to
        // BackupOption3.
        b->setObjectName(QLatin1String(buttonName) + QString::number(i + 1));
        // The id is the number of the mode: the idToggled handlers cast it straight to the enum
        // and fill() looks the button up by it. Reordering the captions would therefore change
        // what a stored mode means.
        group->addButton(b, i + 1);
        column->addWidget(b);
    }
    return box;
}

} // namespace

SettingsDialog::SettingsDialog(QWidget *parent, int lastTab)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(tr("Jotwell Settings"));
    Prompt::setModality(this);

    m_tabs = named(new QTabWidget(this), "TabStrip1", QT_TR_NOOP("File & Program Settings"));
    m_tabs->setAccessibleName(m_tabs->toolTip());
    struct Tab {
        QWidget *page;
        const char *name;
        const char *caption;
        const char *key;
        const char *tabTip;
        const char *pageTip;
    };
    // Building this table runs the four make functions, so from here on the member controls that
    // fill() and the connections below use exist.
    const Tab tabs[kTabCount] = {
        {makeOpenTab(), "FrameTab1", QT_TR_NOOP("&Open"), "Open", QT_TR_NOOP("Change file open settings"),
         QT_TR_NOOP("Set open file settings")},
        {makeSaveTab(), "FrameTab2", QT_TR_NOOP("&Save"), "Save", QT_TR_NOOP("Change file save settings"),
         QT_TR_NOOP("Set save file settings")},
        {makeBackupTab(), "FrameTab3", QT_TR_NOOP("&Backup"), "Backup", QT_TR_NOOP("Change file backup settings"),
         QT_TR_NOOP("Set backup file settings")},
        {makeClipboardTab(), "FrameTab4", QT_TR_NOOP("&Clipboard"), "Clipboard", QT_TR_NOOP("Change clipboard settings"),
         QT_TR_NOOP("Set clipboard settings")},
    };
    for (int i = 0; i < kTabCount; ++i) {
        named(tabs[i].page, tabs[i].name, tabs[i].pageTip);
        m_tabs->addTab(tabs[i].page, tr(tabs[i].caption));
        m_tabs->setTabToolTip(i, tr(tabs[i].tabTip));
        // The key is not translated, so it names the tab the same way whatever language the
        // caption is in.
        m_tabs->tabBar()->setTabData(i, QLatin1String(tabs[i].key));
    }

    auto *buttonFrame = named(new QWidget(this), "Frame5");
    m_ok = named(new QPushButton(tr("OK"), buttonFrame), "AcceptCommand",
                 QT_TR_NOOP("Apply all changes to settings and close this window"));
    m_apply = named(new QPushButton(tr("Apply"), buttonFrame), "ApplyCommand",
                    QT_TR_NOOP("Apply all changes to settings"));
    m_cancel = named(new QPushButton(tr("Cancel"), buttonFrame), "RejectCommand",
                     QT_TR_NOOP("Cancel any changes not applied to settings and close this window"));
    m_help = named(new QPushButton(tr("Help"), buttonFrame), "HelpCommand", QT_TR_NOOP("Show help for this window"));
    m_ok->setDefault(true);
    auto *buttons = new QHBoxLayout(buttonFrame);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->addStretch();
    for (QPushButton *b : {m_ok, m_apply, m_cancel, m_help})
        buttons->addWidget(b);

    auto *top = new QVBoxLayout(this);
    top->addWidget(m_tabs);
    top->addWidget(buttonFrame);
    top->setSizeConstraint(QLayout::SetFixedSize);

    setCurrentTab(lastTab);
    // Done before the connections below, so that showing the stored values runs none of their
    // handlers.
    fill(settings().values());

    connect(m_askFileName, &QCheckBox::toggled, this, [this](bool on) {
        m_working.askFileName = on;
        changed();
    });
    connect(m_autoSave, &QCheckBox::toggled, this, [this](bool on) {
        m_working.autoSave = on;
        changed();
    });
    connect(m_autoClose, &QCheckBox::toggled, this, [this](bool on) {
        m_working.autoClose = on;
        changed();
    });
    connect(m_backupModes, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        // A switch sends one signal for the button going off and one for the button going on; only
        // the second carries the new mode.
        if (!on)
            return;
        m_working.backupMode = static_cast<BackupMode>(id);
        changed();
    });
    connect(m_grabModes, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (!on)
            return;
        m_working.grabMode = static_cast<GrabMode>(id);
        changed();
    });
    for (int f = 0; f < FieldCount; ++f)
        connect(m_fields[f], &QLineEdit::textChanged, this, [this, f] {
            // The text may be half typed, such as "1" on the way to "12", so it is only marked
            // here and judged in apply().
            m_pending[f] = true;
            changed();
        });
    connect(m_ok, &QPushButton::clicked, this, &SettingsDialog::accept);
    connect(m_apply, &QPushButton::clicked, this, &SettingsDialog::apply);
    connect(m_cancel, &QPushButton::clicked, this, &SettingsDialog::reject);
    connect(m_help, &QPushButton::clicked, this, &SettingsDialog::showHelp);
    // F1 anywhere in the dialog: the topic of the tab showing.
    auto *f1 = new QShortcut(QKeySequence(Qt::Key_F1), this);
    connect(f1, &QShortcut::activated, this, &SettingsDialog::showHelp);
}

SettingsDialog::~SettingsDialog() = default;

// The page is made without a parent; addTab() in the constructor gives it to the tab widget.
// Besides building the page, each make function sets the members that fill() writes to, so all
// four must have run before it.
QWidget *SettingsDialog::makeOpenTab()
{
    auto *page = new QWidget;
    m_askFileName = named(new QCheckBox(tr("Set file name for new files?"), page), "GetFileNameCheck",
                          QT_TR_NOOP("To ask for a filename for new files"));
    auto *label = named(new QLabel(tr("Maximum file windows (1-16) :"), page), "Label2",
                        QT_TR_NOOP("Open file limit"));
    auto *maxFiles = named(new QLineEdit(page), "MaxFilesText", QT_TR_NOOP("Maximum number of file windows (1-16)"));
    maxFiles->setAlignment(Qt::AlignRight);
    // Room for five digits, though an accepted limit has two at most.
    maxFiles->setFixedWidth(maxFiles->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 16);
    label->setBuddy(maxFiles);
    m_fields[MaxFiles] = maxFiles;

    auto *row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(maxFiles);
    row->addStretch();
    auto *column = new QVBoxLayout(page);
    column->addWidget(m_askFileName);
    column->addLayout(row);
    column->addStretch();
    return page;
}

QWidget *SettingsDialog::makeSaveTab()
{
    auto *page = new QWidget;
    m_autoSave = named(new QCheckBox(tr("Automatically save after Clip Grab?"), page), "AutoSaveCheck");
    m_autoClose = named(new QCheckBox(tr("Automatically close files on save"), page), "AutoCloseCheck");
    auto *label = named(new QLabel(tr("Default Save Directory:"), page), "Label1");
    m_fields[SaveDir] = named(new QLineEdit(page), "SaveDirText");
    label->setBuddy(m_fields[SaveDir]);

    auto *column = new QVBoxLayout(page);
    column->addWidget(m_autoSave);
    column->addWidget(m_autoClose);
    column->addSpacing(6);
    column->addWidget(label);
    // The field must already have the page as its parent, because directoryRow() puts the browse
    // button on the same one.
    column->addLayout(directoryRow(m_fields[SaveDir], "SaveDirBrowse",
                                   QT_TR_NOOP("Choose the default save directory"), tr("Default Save Directory")));
    column->addStretch();
    return page;
}

QWidget *SettingsDialog::makeBackupTab()
{
    auto *page = new QWidget;
    // Belongs to the dialog and not to the page. It links buttons and mode numbers both ways:
    // fill() finds a button by id, and idToggled reports the id picked.
    m_backupModes = new QButtonGroup(this);
    auto *modes = optionGroup(page, "Frame1", tr("Backup File on Save"), "BackupOption",
                              {tr("No Backup"), tr("Replace file extension with .bak"),
                               tr("Append file extension with .bak")},
                              m_backupModes);
    auto *label = named(new QLabel(tr("Default Backup Directory:"), page), "Label3");
    m_fields[BackupDir] = named(new QLineEdit(page), "BackupDirText");
    label->setBuddy(m_fields[BackupDir]);

    auto *column = new QVBoxLayout(page);
    column->addWidget(modes);
    column->addSpacing(6);
    column->addWidget(label);
    column->addLayout(directoryRow(m_fields[BackupDir], "BackupDirBrowse",
                                   QT_TR_NOOP("Choose the default backup directory"), tr("Default Backup Directory")));
    column->addStretch();
    return page;
}

QWidget *SettingsDialog::makeClipboardTab()
{
    auto *page = new QWidget;
    // Works as the backup group does, with its ids cast to GrabMode.
    m_grabModes = new QButtonGroup(this);
    auto *modes = optionGroup(page, "Frame2", tr("Clipboard Grab Mode"), "ClipGrabOption",
                              {tr("Don't grab clipboard"),
                               tr("Grab clipboard and paste into current document"),
                               tr("Grab clipboard and paste into new document")},
                              m_grabModes);
    auto *column = new QVBoxLayout(page);
    column->addWidget(modes);
    column->addStretch();
    return page;
}

// Returns a layout without a parent, which the caller must add to its page. The button's handler
// keeps only the field and the title, and reads the field when clicked, so the chooser starts from
// what is typed at that moment.
QLayout *SettingsDialog::directoryRow(QLineEdit *edit, const char *buttonName, const char *tip,
                                      const QString &chooserTitle)
{
    edit->setMinimumWidth(edit->fontMetrics().averageCharWidth() * 40);
    auto *browse = named(new QPushButton(tr("Bro&wse..."), edit->parentWidget()), buttonName, tip);
    // The chosen folder only goes into the field: Apply checks and takes it like a typed one.
    connect(browse, &QPushButton::clicked, this, [edit, chooserTitle] {
        const QString typed = edit->text();
        // A typed folder that does not exist, or an empty field, makes the chooser start in the
        // default directory.
        const QString start = !typed.isEmpty() && QFileInfo(typed).isDir() ? typed : settings().defaultDirectory();
        const std::optional<QString> chosen = Prompt::current().folder(chooserTitle, start);
        // A dismissed chooser leaves the field as it was and so marks nothing as pending.
        if (!chosen || chosen->isEmpty())
            return;
        // setText() sends textChanged(), which marks the field as pending and turns Apply on. A
        // root folder, "/", already ends as it should and gets no second slash.
        edit->setText(chosen->endsWith(kDirEnd) ? *chosen : *chosen + kDirEnd);
    });
    auto *row = new QHBoxLayout;
    row->addWidget(edit, 1);
    row->addWidget(browse);
    return row;
}

// Tabs count from 1 outside the tab widget: with Save showing, the index is 1, the result 2 and
// the help topic 64 + 2 = 66.
int SettingsDialog::currentTab() const { return m_tabs->currentIndex() + 1; }

void SettingsDialog::setCurrentTab(int tab)
{
    // A number out of range, such as 0 or 5, shows the first tab; 4 gives index 3, the Clipboard
    // tab.
    m_tabs->setCurrentIndex(tab >= 1 && tab <= kTabCount ? tab - 1 : 0);
}

void SettingsDialog::fill(const Settings &s)
{
    m_askFileName->setChecked(s.askFileName);
    m_fields[MaxFiles]->setText(QString::number(s.maxOpenFiles));
    m_autoSave->setChecked(s.autoSave);
    m_autoClose->setChecked(s.autoClose);
    m_fields[SaveDir]->setText(s.defaultSaveDir);
    // A mode without a button (a hand-edited store) leaves the group unset.
    if (QAbstractButton *b = m_backupModes->button(int(s.backupMode)))
        b->setChecked(true);
    if (QAbstractButton *b = m_grabModes->button(int(s.grabMode)))
        b->setChecked(true);
    m_fields[BackupDir]->setText(s.defaultBackupDir);
    // These resets come after the controls are set, because with the signals connected the calls
    // above would mark the fields and turn Apply on.
    m_pending.fill(false);
    // The whole record is taken, so a mode without a button is kept and written back as it was
    // unless the user picks another.
    m_working = s;
    m_apply->setEnabled(false);
}

// The enabled Apply button is itself the mark that something was touched, and accept() reads it.
// Changing a value back by hand does not turn it off again.
void SettingsDialog::changed() { m_apply->setEnabled(true); }

// Returns false at the first refused field, and then nothing reaches the store. What was accepted
// before stays in m_working: with a limit of 12 and a missing save folder, the 12 is taken, is not
// checked again and is stored by the next Apply that succeeds.
bool SettingsDialog::apply()
{
    if (m_pending[MaxFiles]) {
        const QString text = m_fields[MaxFiles]->text();
        bool ok = false;
        // toInt() also reads " 7", "+7" and "07" as 7; comparing the text with the number written
        // out again, "7", turns them down.
        const int n = text.toInt(&ok);
        // Only the plain spellings "1" to "16": no blank, sign or leading zero.
        if (!ok || n < 1 || n > 16 || text != QString::number(n)) {
            refuse(MaxFiles, tr("Please enter a number from 1 to 16"),
                   QString::number(m_working.maxOpenFiles));
            return false;
        }
        m_working.maxOpenFiles = n;
        m_pending[MaxFiles] = false;
    }
    // The second directory is not looked at once the first is refused, so one Apply gives one
    // message at most.
    if (!takeDirectory(SaveDir, &m_working.defaultSaveDir) || !takeDirectory(BackupDir, &m_working.defaultBackupDir))
        return false;
    // The whole record, as the other windows read it: they follow changed().
    const Settings working = m_working;
    // m_working stays as it is afterwards, so later edits in the open dialog build on what was
    // just stored.
    settings().update([&working](Settings &s) { s = working; });
    m_apply->setEnabled(false);
    return true;
}

// True when the field is untouched or its directory was taken into *target; false when it was
// refused, with *target left alone. An empty text is accepted without a check and stored as empty.
bool SettingsDialog::takeDirectory(Field field, QString *target)
{
    if (!m_pending[field])
        return true;
    QLineEdit *edit = m_fields[field];
    QString dir = edit->text();
    if (!dir.isEmpty() && !dir.endsWith(kDirEnd)) {
        dir += kDirEnd;
        // Shows the user the added slash. This must come before the mark is cleared, since
        // setText() sets m_pending again through textChanged().
        edit->setText(dir);
    }
    if (!dir.isEmpty() && !settings().directoryExists(dir)) {
        // *target still holds the last accepted directory, which is what the field goes back to.
        refuse(field, tr("Directory not found!"), *target);
        return false;
    }
    *target = dir;
    m_pending[field] = false;
    return true;
}

// Takes the field's number plus one as its tab, so the Field values must follow the order of the
// tabs: MaxFiles on Open, SaveDir on Save, BackupDir on Backup.
void SettingsDialog::refuse(Field field, const QString &text, const QString &lastAccepted)
{
    // The tab of the field first, so the message stands over what it is about.
    setCurrentTab(int(field) + 1);
    Prompt::message(text, Prompt::Icon::Critical);
    m_fields[field]->setText(lastAccepted);
    m_fields[field]->setFocus();
    // Putting the text back is no edit of the user's.
    m_pending[field] = false;
}

void SettingsDialog::accept()
{
    // With Apply off there is nothing to store and OK just closes. When apply() refuses a field,
    // the dialog stays open with the focus on it.
    if (m_apply->isEnabled() && !apply())
        return;
    QDialog::accept();
}

void SettingsDialog::showHelp() { Prompt::current().help(HelpRequest::ShowContext, kHelpContextBase + currentTab()); }
