#pragma once

#include <QString>

// Facts about the running program: its title, version, maker and description.
namespace AppInfo {

QString title();              // "Jotwell"
int versionMajor();
int versionMinor();
int versionRevision();
QString company();
QString copyright();
QString description();

} // namespace AppInfo
