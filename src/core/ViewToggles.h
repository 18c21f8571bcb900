#pragma once

class QWidget;

// The Options toggles shared by the main window, the document windows and the tray.
namespace Notepad {

// Grabbing off becomes mode 3 (new document); modes 2 and 3 become off.
void ToggleClipGrab(QWidget *form);
void ToggleStatusBar(QWidget *form);
void ToggleToolbar(QWidget *form);

} // namespace Notepad
