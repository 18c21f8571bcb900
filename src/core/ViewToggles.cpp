#include "ViewToggles.h"

#include "app/frmMain.h"
#include "documents/frmNotePad.h"
#include "settings/ClipboardModule.h"

#include <QAction>
#include <QStatusBar>
#include <QToolBar>

namespace Notepad {

namespace {

// The item of the window whose menu was used, and the main window's twin.
void toggleBar(QWidget *form, QAction *frmMain::*mainItem, QAction *frmNotePad::*docItem, QWidget *bar,
               bool SettingsRecord::*field)
{
    frmMain *m = MainForm();
    if (!m || !bar)
        return;
    QAction *item = m->*mainItem;
    if (auto *doc = qobject_cast<frmNotePad *>(form))
        item = doc->*docItem;
    // The menu set its check mark from the bar when it opened; flip it.
    const bool show = !bar->isVisible();
    item->setChecked(show);
    (m->*mainItem)->setChecked(show);
    bar->setVisible(show);
    AppSettings().*field = show;
    ClipboardModule::SaveSettings();
}

} // namespace

void ToggleClipGrab(QWidget *)
{
    SettingsRecord &s = AppSettings();
    s.ClipGrabMode = s.ClipGrabMode == 1 ? 3 : 1;
    if (frmMain *m = MainForm()) {
        m->setTrayGrabCaption();
        m->setStatusGrabMode();
    }
    ClipboardModule::SaveSettings();
}

void ToggleStatusBar(QWidget *form)
{
    frmMain *m = MainForm();
    toggleBar(form, &frmMain::mnuOptionsStatusBar, &frmNotePad::mnuOptionsStatusBar, m ? m->StatusBar1 : nullptr,
              &SettingsRecord::StatusBarVisible);
}

void ToggleToolbar(QWidget *form)
{
    frmMain *m = MainForm();
    toggleBar(form, &frmMain::mnuOptionsToolbar, &frmNotePad::mnuOptionsToolbar, m ? m->Toolbar1 : nullptr,
              &SettingsRecord::ToolBarVisible);
}

} // namespace Notepad
