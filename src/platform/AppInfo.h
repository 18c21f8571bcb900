#pragma once

#include <QString>

class QWidget;

// Facts about the running program: its title, version and folders.
namespace AppInfo {

QString title();              // "Jotwell"
int versionMajor();
int versionMinor();
int versionRevision();
QString company();
QString copyright();
QString description();

// The executable's file name without extension; names the settings store.
QString executableName();

// The main window, once it exists; the parent of dialogs when nothing is active.
QWidget *mainWidget();
void setMainWidget(QWidget *w);

} // namespace AppInfo
