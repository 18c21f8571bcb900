#pragma once

#include "settings/Settings.h"

#include <QObject>
#include <QString>
#include <functional>

// The settings and the file they are kept in (INI, section "Settings"). Every
// key is declared once, in one table that loading and saving both walk.
class SettingsStore : public QObject {
    Q_OBJECT
public:
    // The first store made becomes the one settings() gives, until it is destroyed.
    explicit SettingsStore(QObject *parent = nullptr);
    ~SettingsStore() override;

    const Settings &values() const { return m_values; }

    // The defaults, then what the file holds; a value that cannot be used
    // keeps its default. Writes nothing.
    void load();
    // Writes every key; writeFailed() when the file could not be written.
    void save() const;
    // Applies edit; when anything changed, writes the file and says so.
    void update(const std::function<void(Settings &)> &edit);

    // The values of a first run.
    static Settings defaults();
    // The file of an application name: the executable's name for the
    // settings, "Jotwell" for the recent-file list.
    static QString storeFile(const QString &applicationName);
    static QString applicationName();

    // The folder made current at start-up: the default save folder, or the
    // user's home folder when none is set.
    QString defaultDirectory() const;
    // True when path can be entered; leaves the default folder current.
    bool directoryExists(const QString &path) const;

signals:
    void changed();
    // The store file could not be written: message names it and says why.
    void writeFailed(const QString &message) const;

private:
    Settings m_values;
};

// The store of the running program.
SettingsStore &settings();
