#pragma once

#include "settings/SettingsRecord.h"

#include <QString>

// The settings record and its store.
namespace ClipboardModule {

struct State {
    SettingsRecord AppSettings;
};

State &state();
// Back to the state before LoadSettings (all zero), for a fresh run.
void reset();

// Fills the record from the defaults and the store; writes nothing.
void LoadSettings();
// Writes all fifteen keys.
void SaveSettings();
// True when path can be entered; leaves the current directory at the default save folder.
bool DirectoryExists(const QString &path);

// The defaults of a first run.
SettingsRecord defaults();

// The store file of an application name (the executable's name for the
// settings, "Jotwell" for the recent-file list).
QString storeFile(const QString &applicationName);
// The application name the settings are kept under.
QString settingsApplicationName();

// The folder made current at start-up and after DirectoryExists: the default
// save folder, or the user's home folder when none is set.
QString defaultDirectory();

} // namespace ClipboardModule

inline SettingsRecord &AppSettings() { return ClipboardModule::state().AppSettings; }
