#pragma once

#include <QString>
#include <QtGlobal>

// The fifteen persisted settings, in the order they are read and written.
struct SettingsRecord {
    qint16 VersionMajor = 0;
    qint16 VersionMinor = 0;
    qint16 VersionRevision = 0;
    bool GetFileName = false;
    quint8 MaxOpenFiles = 0;
    bool AutoSave = false;
    bool AutoClose = false;
    QString DefaultSaveDir;
    quint8 BackupMode = 0;
    QString DefaultBackupDir;
    quint8 ClipGrabMode = 0;
    qint16 MainWindowState = 0;
    qint16 SubWindowState = 0;
    bool ToolBarVisible = false;
    bool StatusBarVisible = false;

    bool operator==(const SettingsRecord &o) const;
    bool operator!=(const SettingsRecord &o) const { return !(*this == o); }
};

// Window states as stored: 0 normal, 1 minimized, 2 maximized.
enum StoredWindowState : qint16 { StateNormal = 0, StateMinimized = 1, StateMaximized = 2 };
