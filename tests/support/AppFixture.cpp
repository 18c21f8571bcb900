/*
 * Builds a main window for one test and tears it down together with its store files. The prompter
 * is a member, so it is in place before the constructor body runs and until the destructor body
 * ends. The cycle timer is left stopped, and tests step through tick().
 */
#include "AppFixture.h"

#include "app/DocumentManager.h"
#include "app/MainWindow.h"
#include "platform/ClipboardReader.h"
#include "settings/SettingsStore.h"

#include <QClipboard>

AppFixture::AppFixture(bool start)
    : store(std::make_unique<SettingsStore>())
{
    main = new MainWindow;
    if (start)
        started = main->start();
    main->cycleTimer().stop();
}

AppFixture::~AppFixture()
{
    if (main) {
        discardAll();
        main->close();
        delete main;
    }
    // Runs pending deferred deletes while the store still exists.
    TestSupport::flushDeletes();
    store.reset();
    QGuiApplication::clipboard()->clear();
    TestSupport::clearStore();
}

DocumentManager *AppFixture::documents() const { return main->documents(); }

DocumentWindow *AppFixture::doc(int slot) const
{
    DocumentManager *d = documents();
    // Slots count from 1, so 0 gives null.
    return slot >= 1 && slot <= d->slotCount() ? d->window(slot) : nullptr;
}

DocumentWindow *AppFixture::active() const { return documents()->activeDocument(); }

void AppFixture::tick()
{
    main->runCycle();
    main->cycleTimer().stop();
}

void AppFixture::setClipboard(const QString &text) { ClipboardReader::setText(text); }

void AppFixture::discardAll()
{
    for (DocumentWindow *w : documents()->documents())
        w->setModified(false);
}
