#pragma once

#include "ScriptedPrompter.h"
#include "TestSupport.h"

#include <QApplication>
#include <memory>

class DocumentManager;
class DocumentWindow;
class MainWindow;
class SettingsStore;

// A fresh program run: a new settings store, scripted prompts, the main
// window started (or only made, with start = false).
class AppFixture {
public:
    explicit AppFixture(bool start = true);
    ~AppFixture();
    AppFixture(const AppFixture &) = delete;
    AppFixture &operator=(const AppFixture &) = delete;

    // The window of a slot; null when the slot is free or does not exist.
    DocumentWindow *doc(int slot) const;
    DocumentWindow *active() const;
    DocumentManager *documents() const;
    // One cycle, with the timer stopped again afterwards.
    void tick();
    void setClipboard(const QString &text);
    // Marks every document unmodified, so that closing asks nothing.
    void discardAll();

    std::unique_ptr<SettingsStore> store;
    MainWindow *main = nullptr;
    ScopedPrompter prompts;
    ScriptedPrompter &script = prompts.script;
    bool started = false;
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
