#pragma once

#include "ScriptedPrompter.h"

#include <QApplication>
#include <QClipboard>
#include <QMap>
#include <QString>
#include <QtTest>

class frmMain;
class frmNotePad;

namespace TestSupport {

// Before QApplication: offscreen platform (unless one is set), and fresh
// private HOME, XDG_CONFIG_HOME and XDG_RUNTIME_DIR folders for this process.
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
// Deletes pending deferred deletes.
void flushDeletes();

} // namespace TestSupport

// A fresh program run: module state reset, scripted prompts, main window loaded.
class AppFixture {
public:
    explicit AppFixture(bool load = true);
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    frmNotePad *doc(int slot) const;
    frmNotePad *active() const;
    void tick();
    void setClipboard(const QString &text);
    // Closes every window without asking, as if all were saved.
    void discardAll();

    frmMain *main = nullptr;
    ScopedPrompter prompts;
    ScriptedPrompter &script = prompts.script;
    bool loaded = false;
};

#define JOTWELL_TEST_MAIN(TestObject)                                                                  \
    int main(int argc, char *argv[])                                                                   \
    {                                                                                                  \
        TestSupport::prepareEnvironment();                                                             \
        QApplication app(argc, argv);                                                                  \
        QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);                                       \
        QApplication::setQuitOnLastWindowClosed(false);                                                \
        TestObject tc;                                                                                 \
        QTEST_SET_MAIN_SOURCE_PATH                                                                     \
        return QTest::qExec(&tc, argc, argv);                                                          \
    }

// Fails the test when the prompts did not go as scripted.
#define VERIFY_PROMPTS(fixture) QVERIFY2((fixture).script.verify(), qPrintable((fixture).script.failures()))
