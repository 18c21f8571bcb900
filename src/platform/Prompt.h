#pragma once

#include <QFont>
#include <QString>
#include <optional>

class QPrinter;
class QWidget;

// Every message box and common dialog of the program goes through here, so
// that tests can answer them from a script and check their texts.
class QDialog;

namespace Prompt {

enum class Icon { None, Critical, Warning, Information, Question };
enum class Buttons { Ok, YesNo, YesNoCancel };
enum class Answer { Ok, Yes, No, Cancel };

struct Message {
    QString text;
    QString title;
    Icon icon = Icon::None;
    Buttons buttons = Buttons::Ok;
};

enum class FileKind { Open, Save };

struct FileRequest {
    FileKind kind = FileKind::Open;
    QString title;
    QString fileName;     // suggested name, or a full path
    QString initialDir;   // empty: the dialog's own choice
    QString filter;
    QString defaultSuffix;
    int helpContext = 0;
};

struct PrintRequest {
    QPrinter *printer = nullptr;
    bool selectionAvailable = false;
    bool printSelection = false;   // in: last choice; out: chosen
};

class Prompter {
public:
    virtual ~Prompter() = default;
    virtual Answer message(const Message &m) = 0;
    // The chosen full path, or nothing when the user cancelled.
    virtual std::optional<QString> file(const FileRequest &r) = 0;
    virtual std::optional<QFont> font(const QFont &initial) = 0;
    // The chosen existing folder, or nothing when the user cancelled.
    virtual std::optional<QString> folder(const QString &title, const QString &initialDir) = 0;
    // True when the user accepted; the printer then holds the choices.
    virtual bool print(PrintRequest &r) = 0;
    // Help viewer: a command of HelpRequest::Command, and the context it is for.
    virtual void help(int command, int context) = 0;
};

// The prompter in force; the real dialogs unless a test installed another.
Prompter &current();
// Installs p (not owned); nullptr puts the real dialogs back.
void install(Prompter *p);

// Shortcut for a message box titled with the application title.
Answer message(const QString &text, Icon icon = Icon::None, Buttons buttons = Buttons::Ok);

// The folder a file dialog starts in: the request's, else the current folder.
QString startFolder(const FileRequest &r);
// The file an Open dialog gives for what was typed: the name itself when it
// exists or has a suffix, otherwise the name with defaultSuffix added.
QString openName(const QString &chosen, const QString &defaultSuffix);

// The window dialogs belong to: the open modal dialog, else the main window
// (also while it waits in the tray), else the active window.
QWidget *dialogParent();

// Makes dialog modal to its parent's window, not to the whole program, so
// that the tray icon and the help window stay usable while it is open. A
// dialog without a parent blocks everything, as before.
void setModality(QDialog *dialog);

} // namespace Prompt
