#pragma once

#include "core/TextFile.h"

#include <QByteArray>
#include <QMap>
#include <QString>
#include <initializer_list>
#include <optional>
#include <utility>
#include <QtTest>

// Helpers every suite may use; they need only the core library.
namespace TestSupport {

// Before the application object: offscreen platform (unless one is set), and
// fresh private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders for this process,
// and no WAYLAND_DISPLAY.
void prepareEnvironment();

QString settingsFile();
QString recentFile();
// Removes both store files.
void clearStore();
// Writes keys of the "Settings" section directly (as a user editing the file would).
void writeSettings(const QMap<QString, QString> &values);
// Reads the "Settings" section as stored; absent keys are missing from the map.
QMap<QString, QString> storedSettings();
// A file's bytes, or "<missing>" when it cannot be read.
QByteArray readFile(const QString &path);
// Writes bytes to a file (created or replaced); gives back the path.
QString writeFile(const QString &path, const QByteArray &bytes);
// The bytes of text in a file of the given format, built the plain way (not
// through the encoder under test).
QByteArray fileBytes(const QString &text, const TextFormat &format);
// Deletes pending deferred deletes.
void flushDeletes();

// Sets environment variables for its lifetime; the old values come back after.
class ScopedEnv {
public:
    ScopedEnv(std::initializer_list<std::pair<const char *, QByteArray>> values);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    QList<std::pair<const char *, std::optional<QByteArray>>> m_saved;
};

} // namespace TestSupport

// For suites of the core library: no widgets, a GUI application for fonts and documents.
#define JOTWELL_CORE_TEST_MAIN(TestObject)                                                             \
    int main(int argc, char *argv[])                                                                   \
    {                                                                                                  \
        TestSupport::prepareEnvironment();                                                             \
        QGuiApplication app(argc, argv);                                                               \
        TestObject tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                          \
    }
