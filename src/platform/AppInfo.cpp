#include "AppInfo.h"

#include "version.h"

#include <QCoreApplication>

namespace {

// The default description, so that the translations carry it.
[[maybe_unused]] const char *const kDefaultDescription
    = QT_TRANSLATE_NOOP("AppInfo", "Multiple document notepad that includes clipboard grabbing.");

} // namespace

namespace AppInfo {

QString title() { return QStringLiteral(JOTWELL_TITLE); }
int versionMajor() { return JOTWELL_VERSION_MAJOR; }
int versionMinor() { return JOTWELL_VERSION_MINOR; }
int versionRevision() { return JOTWELL_VERSION_REVISION; }
QString company() { return QStringLiteral(JOTWELL_COMPANY); }
QString copyright() { return QStringLiteral(JOTWELL_COPYRIGHT); }
// The description is a build setting: translated when it is the one the
// translations know, shown as configured otherwise.
QString description()
{
    return QCoreApplication::translate("AppInfo", JOTWELL_DESCRIPTION);
}

} // namespace AppInfo
