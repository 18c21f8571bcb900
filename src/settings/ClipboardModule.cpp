/*
 * Keeps the program's settings in one shared record and carries them to and from an INI file.
 * LoadSettings starts from the defaults, lets each usable stored value replace its field, and puts
 * the result into the shared state; SaveSettings writes that state back under the same keys. The
 * directory helpers read the shared state too, so what they answer depends on whether settings
 * have been loaded or changed before the call.
 */
#include "ClipboardModule.h"

#include "platform/AppInfo.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <limits>

// Compares the same fields that LoadSettings reads and SaveSettings writes. A new setting needs a
// line in all three, or a change to it goes unnoticed here or is lost on disk.
bool SettingsRecord::operator==(const SettingsRecord &o) const
{
    return VersionMajor == o.VersionMajor && VersionMinor == o.VersionMinor
        && VersionRevision == o.VersionRevision && GetFileName == o.GetFileName
        && MaxOpenFiles == o.MaxOpenFiles && AutoSave == o.AutoSave && AutoClose == o.AutoClose
        && DefaultSaveDir == o.DefaultSaveDir && BackupMode == o.BackupMode
        && DefaultBackupDir == o.DefaultBackupDir && ClipGrabMode == o.ClipGrabMode
        && MainWindowState == o.MainWindowState && SubWindowState == o.SubWindowState
        && ToolBarVisible == o.ToolBarVisible && StatusBarVisible == o.StatusBarVisible;
}

namespace ClipboardModule {

namespace {

const QString kSection = QStringLiteral("Settings");

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// A stored value that does not convert, or lies outside the field's meaningful
// range, keeps the field's default: an edited store must never stop the program.
void readInt(QSettings &s, const char *key, qint16 &field, int min, int max)
{
    // The field's present value doubles as the fallback, so a missing key leaves it as it was.
    const QString text = s.value(QLatin1String(key), QString::number(field)).toString();
    bool ok = false;
    const int v = text.toInt(&ok);
    // The check is made on the int, before narrowing: a stored 20 for a range of 1 to 16 leaves a
    // default of 4 in place. The limits passed in must themselves fit qint16.
    if (ok && v >= min && v <= max)
        field = static_cast<qint16>(v);
}

// Goes through a qint16 to share readInt's checks; min and max must stay within 0 to 255, or the
// cast back would wrap.
void readByte(QSettings &s, const char *key, quint8 &field, int min, int max)
{
    qint16 v = field;
    readInt(s, key, v, min, max);
    field = static_cast<quint8>(v);
}

void readBool(QSettings &s, const char *key, bool &field)
{
    const QString text = s.value(QLatin1String(key), boolText(field)).toString();
    // The match is exact and case-sensitive: "true" or "1" leaves the field unchanged.
    if (text == QLatin1String("True"))
        field = true;
    else if (text == QLatin1String("False"))
        field = false;
}

void readText(QSettings &s, const char *key, QString &field)
{
    const QVariant v = s.value(QLatin1String(key), field);
    // A hand-edited value with commas comes back as a list: join it again.
    if (v.typeId() == QMetaType::QStringList)
        field = v.toStringList().join(QLatin1Char(','));
    else
        field = v.toString();
}

} // namespace

State &state()
{
    // Built on the first call and alive until the program ends, so references to it stay valid;
    // reset() assigns into the same object.
    static State s;
    return s;
}

void reset() { state() = State{}; }

QString storeFile(const QString &applicationName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/jotwell/") + applicationName + QStringLiteral(".ini");
}

QString settingsApplicationName() { return AppInfo::executableName(); }

// The two directories are not set here and stay empty, which defaultDirectory() takes as a sign to
// use the home folder.
SettingsRecord defaults()
{
    SettingsRecord r;
    r.VersionMajor = static_cast<qint16>(AppInfo::versionMajor());
    r.VersionMinor = static_cast<qint16>(AppInfo::versionMinor());
    r.VersionRevision = static_cast<qint16>(AppInfo::versionRevision());
    r.GetFileName = false;
    r.MaxOpenFiles = 4;
    r.AutoSave = false;
    r.AutoClose = false;
    r.BackupMode = 1;
    r.ClipGrabMode = 1;
    r.MainWindowState = StateNormal;
    r.SubWindowState = StateNormal;
    r.ToolBarVisible = true;
    r.StatusBarVisible = true;
    return r;
}

void LoadSettings()
{
    // Starting from the defaults and not from the state in memory means that a key missing from
    // the file goes back to its default.
    SettingsRecord r = defaults();
    QSettings s(storeFile(settingsApplicationName()), QSettings::IniFormat);
    s.beginGroup(kSection);
    const int i16min = std::numeric_limits<qint16>::min();
    const int i16max = std::numeric_limits<qint16>::max();
    readInt(s, "Version Major", r.VersionMajor, i16min, i16max);
    readInt(s, "Version Minor", r.VersionMinor, i16min, i16max);
    readInt(s, "Version Revision", r.VersionRevision, i16min, i16max);
    readBool(s, "Get Filename", r.GetFileName);
    readByte(s, "Max Open Files", r.MaxOpenFiles, 1, 16);
    readBool(s, "Auto Save", r.AutoSave);
    readBool(s, "Auto Close", r.AutoClose);
    readText(s, "Default Save Dir", r.DefaultSaveDir);
    readByte(s, "Backup Mode", r.BackupMode, 1, 3);
    readText(s, "Default Backup Dir", r.DefaultBackupDir);
    readByte(s, "Clipboard GrabMode", r.ClipGrabMode, 1, 3);
    readInt(s, "Main WindowState", r.MainWindowState, StateNormal, StateMaximized);
    readInt(s, "Sub WindowState", r.SubWindowState, StateNormal, StateMaximized);
    readBool(s, "Tool Bar", r.ToolBarVisible);
    readBool(s, "Status Bar", r.StatusBarVisible);
    // Only AppSettings is replaced; the rest of the state is kept.
    state().AppSettings = r;
}

void SaveSettings()
{
    const SettingsRecord &r = state().AppSettings;
    QSettings s(storeFile(settingsApplicationName()), QSettings::IniFormat);
    s.beginGroup(kSection);
    // Each key must match its counterpart in LoadSettings to the letter, or the value reads back
    // as the default.
    s.setValue(QStringLiteral("Version Major"), QString::number(r.VersionMajor));
    s.setValue(QStringLiteral("Version Minor"), QString::number(r.VersionMinor));
    s.setValue(QStringLiteral("Version Revision"), QString::number(r.VersionRevision));
    s.setValue(QStringLiteral("Get Filename"), boolText(r.GetFileName));
    s.setValue(QStringLiteral("Max Open Files"), QString::number(r.MaxOpenFiles));
    s.setValue(QStringLiteral("Auto Save"), boolText(r.AutoSave));
    s.setValue(QStringLiteral("Auto Close"), boolText(r.AutoClose));
    s.setValue(QStringLiteral("Default Save Dir"), r.DefaultSaveDir);
    s.setValue(QStringLiteral("Backup Mode"), QString::number(r.BackupMode));
    s.setValue(QStringLiteral("Default Backup Dir"), r.DefaultBackupDir);
    s.setValue(QStringLiteral("Clipboard GrabMode"), QString::number(r.ClipGrabMode));
    s.setValue(QStringLiteral("Main WindowState"), QString::number(r.MainWindowState));
    s.setValue(QStringLiteral("Sub WindowState"), QString::number(r.SubWindowState));
    s.setValue(QStringLiteral("Tool Bar"), boolText(r.ToolBarVisible));
    s.setValue(QStringLiteral("Status Bar"), boolText(r.StatusBarVisible));
    s.endGroup();
    s.sync();
}

QString defaultDirectory()
{
    const QString &dir = state().AppSettings.DefaultSaveDir;
    if (!dir.isEmpty())
        return dir;
    // The program's own folder is a system folder here, not the user's: the
    // home folder takes its place.
    return QDir::homePath() + QLatin1Char('/');
}

// Tests the path by trying to enter it, so a folder that exists but cannot be entered gives false.
// The working directory belongs to the whole process, and a relative path is resolved against it.
bool DirectoryExists(const QString &path)
{
    const bool ok = !path.isEmpty() && QDir::setCurrent(path);
    // Runs on success and failure alike, and goes to the default directory, not to the one that
    // was current before the call.
    QDir::setCurrent(defaultDirectory());
    return ok;
}

} // namespace ClipboardModule
