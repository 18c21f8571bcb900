#include "SettingsStore.h"

#include "version.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>
#include <limits>
#include <type_traits>
#include <vector>

bool Settings::operator==(const Settings &o) const
{
    return versionMajor == o.versionMajor && versionMinor == o.versionMinor
        && versionRevision == o.versionRevision && askFileName == o.askFileName
        && maxOpenFiles == o.maxOpenFiles && autoSave == o.autoSave && autoClose == o.autoClose
        && defaultSaveDir == o.defaultSaveDir && backupMode == o.backupMode
        && defaultBackupDir == o.defaultBackupDir && grabMode == o.grabMode
        && mainWindowState == o.mainWindowState && subWindowState == o.subWindowState
        && toolBarVisible == o.toolBarVisible && statusBarVisible == o.statusBarVisible;
}

namespace {

const QString kSection = QStringLiteral("Settings");
SettingsStore *s_current = nullptr;

// One stored key: its name, how the field is written as text, how stored text
// is read back (false: unusable, the field keeps what it had), and its default.
struct Key {
    QString name;
    std::function<QString(const Settings &)> text;
    std::function<bool(Settings &, const QVariant &)> read;
    std::function<void(Settings &)> setDefault;
};

QString boolText(bool b) { return b ? QStringLiteral("True") : QStringLiteral("False"); }

// Numbers, booleans and enums are stored as text ("4", "True"); a value that
// does not convert or lies outside [min, max] is refused.
template<typename T>
Key key(const char *name, T Settings::*field, T def, int min = 0, int max = 0)
{
    Key k;
    k.name = QLatin1String(name);
    k.setDefault = [field, def](Settings &s) { s.*field = def; };
    if constexpr (std::is_same_v<T, bool>) {
        k.text = [field](const Settings &s) { return boolText(s.*field); };
        k.read = [field](Settings &s, const QVariant &v) {
            const QString t = v.toString();
            if (t != QLatin1String("True") && t != QLatin1String("False"))
                return false;
            s.*field = t == QLatin1String("True");
            return true;
        };
    } else if constexpr (std::is_same_v<T, QString>) {
        k.text = [field](const Settings &s) { return s.*field; };
        k.read = [field](Settings &s, const QVariant &v) {
            // A hand-edited value with commas comes back as a list: join it again.
            s.*field = v.typeId() == QMetaType::QStringList ? v.toStringList().join(QLatin1Char(',')) : v.toString();
            return true;
        };
    } else {
        k.text = [field](const Settings &s) { return QString::number(int(s.*field)); };
        k.read = [field, min, max](Settings &s, const QVariant &v) {
            bool ok = false;
            const int n = v.toString().toInt(&ok);
            if (!ok || n < min || n > max)
                return false;
            s.*field = static_cast<T>(n);
            return true;
        };
    }
    return k;
}

// The keys in the order they have always been written.
const std::vector<Key> &keys()
{
    constexpr int i16min = std::numeric_limits<qint16>::min();
    constexpr int i16max = std::numeric_limits<qint16>::max();
    static const std::vector<Key> table{
        key("Version Major", &Settings::versionMajor, int(JOTWELL_VERSION_MAJOR), i16min, i16max),
        key("Version Minor", &Settings::versionMinor, int(JOTWELL_VERSION_MINOR), i16min, i16max),
        key("Version Revision", &Settings::versionRevision, int(JOTWELL_VERSION_REVISION), i16min, i16max),
        key("Get Filename", &Settings::askFileName, false),
        key("Max Open Files", &Settings::maxOpenFiles, 4, 1, 16),
        key("Auto Save", &Settings::autoSave, false),
        key("Auto Close", &Settings::autoClose, false),
        key("Default Save Dir", &Settings::defaultSaveDir, QString()),
        key("Backup Mode", &Settings::backupMode, BackupMode::None, 1, 3),
        key("Default Backup Dir", &Settings::defaultBackupDir, QString()),
        key("Clipboard GrabMode", &Settings::grabMode, GrabMode::Off, 1, 3),
        key("Main WindowState", &Settings::mainWindowState, WindowState::Normal, 0, 2),
        key("Sub WindowState", &Settings::subWindowState, WindowState::Normal, 0, 2),
        key("Tool Bar", &Settings::toolBarVisible, true),
        key("Status Bar", &Settings::statusBarVisible, true),
    };
    return table;
}

} // namespace

SettingsStore::SettingsStore(QObject *parent)
    : QObject(parent)
    , m_values(defaults())
{
    if (!s_current)
        s_current = this;
}

SettingsStore::~SettingsStore()
{
    if (s_current == this)
        s_current = nullptr;
}

SettingsStore &settings()
{
    Q_ASSERT_X(s_current, "settings()", "no settings store exists");
    return *s_current;
}

Settings SettingsStore::defaults()
{
    Settings s;
    for (const Key &k : keys())
        k.setDefault(s);
    return s;
}

QString SettingsStore::storeFile(const QString &applicationName)
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/jotwell/") + applicationName + QStringLiteral(".ini");
}

QString SettingsStore::applicationName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
}

void SettingsStore::load()
{
    Settings r = defaults();
    QSettings s(storeFile(applicationName()), QSettings::IniFormat);
    s.beginGroup(kSection);
    // An edited store must never stop the program: a bad value keeps its default.
    for (const Key &k : keys())
        if (s.contains(k.name))
            k.read(r, s.value(k.name));
    const bool differs = r != m_values;
    m_values = r;
    if (differs)
        emit changed();
}

namespace {

// Why the store file cannot be written; QSettings itself only says "access error".
QString writeProblem(const QString &file, QSettings::Status status)
{
    QString existing = QFileInfo(file).absolutePath();
    while (!QFileInfo::exists(existing) && QFileInfo(existing).absolutePath() != existing)
        existing = QFileInfo(existing).absolutePath();
    if (!QFileInfo(existing).isDir())
        return QStringLiteral("the file ") + existing + QStringLiteral(" stands where a folder is needed.");
    if (QFileInfo(file).isDir())
        return QStringLiteral("a folder stands in its place.");
    if (status == QSettings::FormatError)
        return QStringLiteral("it is not a settings file.");
    if (QFileInfo::exists(file) && !QFileInfo(file).isWritable())
        return QStringLiteral("it is read-only.");
    if (!QFileInfo(existing).isWritable())
        return QStringLiteral("the folder ") + existing + QStringLiteral(" cannot be written to.");
    return QStringLiteral("it cannot be written (disk full?).");
}

} // namespace

void SettingsStore::save() const
{
    const QString file = storeFile(applicationName());
    const QString folder = QFileInfo(file).absolutePath();
    QSettings::Status status = QSettings::AccessError;
    if (QFileInfo(folder).isDir() || QDir().mkpath(folder)) {
        QSettings s(file, QSettings::IniFormat);
        s.beginGroup(kSection);
        for (const Key &k : keys())
            s.setValue(k.name, k.text(m_values));
        s.endGroup();
        s.sync();
        status = s.status();
        if (status == QSettings::NoError)
            return;
    }
    emit writeFailed(QStringLiteral("The settings cannot be saved to ") + file + QStringLiteral(": ")
                     + writeProblem(file, status));
}

void SettingsStore::update(const std::function<void(Settings &)> &edit)
{
    Settings next = m_values;
    edit(next);
    if (next == m_values)
        return;
    m_values = next;
    save();
    emit changed();
}

QString SettingsStore::defaultDirectory() const
{
    if (!m_values.defaultSaveDir.isEmpty())
        return m_values.defaultSaveDir;
    // The program's own folder is a system folder here, not the user's: the
    // home folder takes its place.
    return QDir::homePath() + QLatin1Char('/');
}

bool SettingsStore::directoryExists(const QString &path) const
{
    const bool ok = !path.isEmpty() && QDir::setCurrent(path);
    QDir::setCurrent(defaultDirectory());
    return ok;
}
