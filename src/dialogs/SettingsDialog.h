#pragma once

#include "settings/Settings.h"

#include <QDialog>
#include <array>

class QButtonGroup;
class QCheckBox;
class QLayout;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "Jotwell Settings": edits a working copy of the settings on four tabs
// (Open, Save, Backup, Clipboard) and hands it to the store on OK or Apply.
// Check boxes and option buttons go into the working copy at once; the three
// text fields are checked, and taken, only when Apply runs.
class SettingsDialog : public QDialog {
    Q_OBJECT
public:
    // Tabs are numbered 1 to 4; lastTab is the one to open on (anything else: 1).
    explicit SettingsDialog(QWidget *parent = nullptr, int lastTab = 1);
    ~SettingsDialog() override;

    // The tab showing, 1 to 4: the caller keeps it to reopen there next time.
    int currentTab() const;
    void setCurrentTab(int tab);

    // Checks and takes the pending texts, then stores the working copy. False
    // when a check failed: it has been reported and its tab is showing.
    bool apply();

private:
    enum Field { MaxFiles, SaveDir, BackupDir, FieldCount };

    QWidget *makeOpenTab();
    QWidget *makeSaveTab();
    QWidget *makeBackupTab();
    QWidget *makeClipboardTab();
    // The field with a Browse button beside it.
    QLayout *directoryRow(QLineEdit *edit, const char *buttonName, const char *tip, const QString &chooserTitle);
    void fill(const Settings &s);
    void changed();
    // Stops Apply at a failed check: reports it and shows the last accepted text.
    void refuse(Field field, const QString &text, const QString &lastAccepted);
    bool takeDirectory(Field field, QString *target);
    void accept() override;
    void showHelp();

    Settings m_working;
    std::array<bool, FieldCount> m_pending{};
    std::array<QLineEdit *, FieldCount> m_fields{};

    QTabWidget *m_tabs = nullptr;
    QCheckBox *m_askFileName = nullptr;
    QCheckBox *m_autoSave = nullptr;
    QCheckBox *m_autoClose = nullptr;
    QButtonGroup *m_backupModes = nullptr;
    QButtonGroup *m_grabModes = nullptr;
    QPushButton *m_ok = nullptr;
    QPushButton *m_apply = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_help = nullptr;
};
