#include "AppInfo.h"

#include "version.h"

namespace AppInfo {

QString title() { return QStringLiteral(JOTWELL_TITLE); }
int versionMajor() { return JOTWELL_VERSION_MAJOR; }
int versionMinor() { return JOTWELL_VERSION_MINOR; }
int versionRevision() { return JOTWELL_VERSION_REVISION; }
QString company() { return QStringLiteral(JOTWELL_COMPANY); }
QString copyright() { return QStringLiteral(JOTWELL_COPYRIGHT); }
QString description() { return QStringLiteral(JOTWELL_DESCRIPTION); }

} // namespace AppInfo
