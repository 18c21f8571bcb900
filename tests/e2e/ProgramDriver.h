#pragma once

#include <QList>
#include <QPair>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QVariant>

class QProcess;
class XSession;

// Drives the jotwell executable on the private display as a user would:
// real key presses (XTEST) and what the X server shows of its windows.
// Documents are shown maximized, so the main window's title names the
// active one: "Jotwell - [caption]".
namespace ProgramDriver {

// A home, configuration, cache, state and runtime folder under root, and a
// settings file with the documents maximized (plus extra settings, "key" in
// the Settings section to value).
QProcessEnvironment environment(const QString &root, const XSession &session,
                                const QList<QPair<QString, QVariant>> &extra = {});

// A folder under root for the current test row, named so that a shell
// script may quote it.
QString rowFolder(const QString &root);

QString xdotool(const QStringList &args, int timeoutMs = 5000);
// Makes the window active, then presses the keys one after the other.
void keysTo(const QString &window, const QStringList &keys);
void typeInto(const QString &window, const QString &text);
// Whether a visible window of pid has a name that matches, now.
bool shows(qint64 pid, const QString &namePattern);
QString titleOf(const QString &window);
bool waitForTitle(const QString &window, const QString &title, int timeoutMs = 10000);

// The main window once it shows a document: its id, empty when none showed.
QString waitForDocuments(qint64 pid, int timeoutMs = 20000);
// The caption of the document the title names; empty when none.
QString activeCaption(const QString &mainWindow);
// Chooses entry n (from 1) of the Window menu; the caption then active.
// expected only shortens the wait when it comes.
QString chooseWindowEntry(qint64 pid, const QString &mainWindow, int n, const QString &expected);
// Select All and Copy in the active document; what then is on the clipboard.
// expected only shortens the wait when it comes.
QString activeText(const QString &mainWindow, const QString &expected);

void kill(QProcess *process, int signal);

} // namespace ProgramDriver
