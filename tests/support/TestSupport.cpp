/*
 * Gives test suites a private environment, direct access to the store files and small file
 * helpers. prepareEnvironment() points the home and XDG variables into a temporary folder. The
 * settings helpers read and write the INI file through their own QSettings objects, not through a
 * SettingsStore instance. fileBytes() builds expected file contents to compare with what
 * readFile() returns.
 */
#include "TestSupport.h"

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <algorithm>

namespace TestSupport {

// Must run before the application object, because Qt picks its platform plugin when that is
// constructed.
void prepareEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Lives for the whole test process.
    static QTemporaryDir root(QDir::tempPath() + QStringLiteral("/jotwell-test-XXXXXX"));
    const QString base = root.path();
    for (const char *dir : {"home", "config", "runtime", "state", "cache"})
        QDir().mkpath(base + QLatin1Char('/') + QLatin1String(dir));
    // The XDG rules want the runtime folder open to its owner alone.
    QFile::setPermissions(base + QStringLiteral("/runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HOME", QFile::encodeName(base + QStringLiteral("/home")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(base + QStringLiteral("/config")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(base + QStringLiteral("/runtime")));
    qputenv("XDG_STATE_HOME", QFile::encodeName(base + QStringLiteral("/state")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(base + QStringLiteral("/cache")));
    // Never the desktop's own compositor: the Wayland suite starts one of its own.
    qunsetenv("WAYLAND_DISPLAY");
}

QString settingsFile() { return SettingsStore::storeFile(SettingsStore::applicationName()); }
QString recentFile() { return SettingsStore::storeFile(QStringLiteral("Jotwell")); }

void clearStore()
{
    QFile::remove(settingsFile());
    QFile::remove(recentFile());
}

void writeSettings(const QMap<QString, QString> &values)
{
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Settings"));
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        s.setValue(it.key(), it.value());
    s.endGroup();
    // Writes the values out now and merges changes made to the file by others.
    s.sync();
}

QMap<QString, QString> storedSettings()
{
    QMap<QString, QString> out;
    QSettings s(settingsFile(), QSettings::IniFormat);
    s.beginGroup(QStringLiteral("Settings"));
    for (const QString &k : s.childKeys())
        out.insert(k, s.value(k).toString());
    return out;
}

QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QString writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qWarning("cannot write %s", qPrintable(path));
    return path;
}

void flushDeletes()
{
    // processEvents() alone does not handle deferred deletes, so they are sent explicitly first.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// Expects line breaks in text to be a bare \n: for CRLF, "a\nb" becomes the four bytes 61 0D 0A
// 62, while a \r\n already there would become \r\r\n.
QByteArray fileBytes(const QString &text, const TextFormat &format)
{
    // One character above 0xFF, such as the euro sign (U+20AC), switches the whole text to UTF-8.
    const bool latin1 = format.encoding == TextFormat::Latin1
        && std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() <= 0xFF; });
    QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    if (format.lineEnding == TextFormat::CRLF)
        bytes.replace("\n", "\r\n");
    else if (format.lineEnding == TextFormat::CR)
        bytes.replace('\n', '\r');
    if (format.encoding == TextFormat::Utf8Bom)
        bytes.prepend("\xEF\xBB\xBF");
    return bytes;
}

ScopedEnv::ScopedEnv(std::initializer_list<std::pair<const char *, QByteArray>> values)
{
    for (const auto &[name, value] : values) {
        // An unset variable is saved as nullopt, apart from one set to an empty value, so the
        // destructor knows whether to unset or restore it. Only the name pointer is kept, so names
        // must outlive this object; string literals do.
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt});
        qputenv(name, value);
    }
}

ScopedEnv::~ScopedEnv()
{
    for (const auto &[name, value] : m_saved) {
        if (value)
            qputenv(name, *value);
        else
            qunsetenv(name);
    }
}

} // namespace TestSupport

