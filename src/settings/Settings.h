#pragma once

#include <QString>

// The modes as the settings file stores them.
enum class GrabMode { Off = 1, PasteCurrent = 2, PasteNew = 3 };
enum class BackupMode { None = 1, ReplaceExtension = 2, AppendExtension = 3 };
enum class WindowState { Normal = 0, Minimized = 1, Maximized = 2 };

// The persisted settings; SettingsStore::defaults() gives a first run's values.
struct Settings {
    int versionMajor = 0;
    int versionMinor = 0;
    int versionRevision = 0;
    // Ask for a file name when a new document is made.
    bool askFileName = false;
    int maxOpenFiles = 0;
    bool autoSave = false;
    bool autoClose = false;
    QString defaultSaveDir;
    BackupMode backupMode = BackupMode::None;
    QString defaultBackupDir;
    GrabMode grabMode = GrabMode::Off;
    WindowState mainWindowState = WindowState::Normal;
    WindowState subWindowState = WindowState::Normal;
    bool toolBarVisible = false;
    bool statusBarVisible = false;

    bool grabbing() const { return grabMode != GrabMode::Off; }

    bool operator==(const Settings &o) const;
    bool operator!=(const Settings &o) const { return !(*this == o); }
};
