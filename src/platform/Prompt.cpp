/*
 * Turns plain requests for message boxes and for file, folder, font and print dialogs into modal
 * Qt dialogs, and their outcome back into plain answers. Callers go through current(), which gives
 * the prompter set by install() or, while none is set, the QtPrompter built on first use. Every
 * dialog is a local object that lives for one exec(). It takes its parent from dialogParent() and
 * must get its modality from setModality() before it is run.
 */
#include "Prompt.h"

#include "platform/AppInfo.h"
#include "platform/HelpRequest.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileDialog>
#include <QFontDialog>
#include <QMainWindow>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>

namespace Prompt {

namespace {

QMessageBox::Icon toQt(Icon icon)
{
    switch (icon) {
    case Icon::Critical: return QMessageBox::Critical;
    case Icon::Warning: return QMessageBox::Warning;
    case Icon::Information: return QMessageBox::Information;
    case Icon::Question: return QMessageBox::Question;
    case Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

class QtPrompter final : public Prompter {
public:
    Answer message(const Message &m) override
    {
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        if (m.buttons == Buttons::YesNo)
            buttons = QMessageBox::Yes | QMessageBox::No;
        else if (m.buttons == Buttons::YesNoCancel)
            buttons = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        // A lone carriage return is a line break in the program's texts.
        QString text = m.text;
        // The pairs must go first: "a\r\nb\rc" becomes "a\nb\nc". With single carriage returns
        // replaced first, the pair would turn into two line breaks.
        text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
        QMessageBox box(toQt(m.icon), m.title, text, buttons, dialogParent());
        // By default the box guesses the format, and a text that looks like markup would be shown
        // as rich text; this shows it character for character.
        box.setTextFormat(Qt::PlainText);
        setModality(&box);
        switch (box.exec()) {
        case QMessageBox::Yes: return Answer::Yes;
        case QMessageBox::No: return Answer::No;
        case QMessageBox::Cancel: return Answer::Cancel;
        default: break;
        }
        // Closing a Yes/No/Cancel box with Esc or its close box means Cancel.
        return m.buttons == Buttons::Ok ? Answer::Ok : Answer::Cancel;
    }

    std::optional<QString> file(const FileRequest &r) override
    {
        QFileDialog dlg(dialogParent(), r.title, startFolder(r), r.filter);
        const bool open = r.kind == FileKind::Open;
        dlg.setAcceptMode(open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        // AnyFile lets the user accept a name that does not exist, also when opening; openName()
        // below depends on getting such names.
        dlg.setFileMode(QFileDialog::AnyFile);
        // The program asks its own overwrite question.
        dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
        // Opening, the suffix is added only to a name that does not exist as typed.
        if (!open && !r.defaultSuffix.isEmpty())
            dlg.setDefaultSuffix(r.defaultSuffix);
        if (!r.fileName.isEmpty())
            dlg.selectFile(r.fileName);
        if (r.helpContext) {
            // Qt's own dialog, which can carry a Help button for its topic.
            dlg.setOption(QFileDialog::DontUseNativeDialog, true);
            // The button box is a child widget of Qt's own dialog, hence the option set before
            // this search; if none is found, the dialog has no Help button.
            if (auto *buttons = dlg.findChild<QDialogButtonBox *>()) {
                QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
                help->setObjectName(QStringLiteral("helpButton"));
                // The context is captured by value and current() is asked at the click, so an
                // installed prompter gets the request. With dlg as receiver the connection ends
                // with the dialog.
                QObject::connect(help, &QPushButton::clicked, &dlg,
                                 [context = r.helpContext] { current().help(HelpRequest::ShowContext, context); });
            }
        }
        setModality(&dlg);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        const QString chosen = dlg.selectedFiles().constFirst();
        return open ? openName(chosen, r.defaultSuffix) : chosen;
    }

    std::optional<QFont> font(const QFont &initial) override
    {
        QFontDialog dlg(initial, dialogParent());
        dlg.setOption(QFontDialog::DontUseNativeDialog);
        setModality(&dlg);
        if (dlg.exec() != QDialog::Accepted)
            return std::nullopt;
        return dlg.selectedFont();
    }

    std::optional<QString> folder(const QString &title, const QString &initialDir) override
    {
        QFileDialog dlg(dialogParent(), title, initialDir);
        dlg.setFileMode(QFileDialog::Directory);
        dlg.setOption(QFileDialog::ShowDirsOnly);
        setModality(&dlg);
        if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
            return std::nullopt;
        return dlg.selectedFiles().constFirst();
    }

    // r.printSelection is both preset and result: it is written only after acceptance, so a
    // cancelled dialog leaves the caller's last choice as it was.
    bool print(PrintRequest &r) override
    {
        if (!r.printer)
            return false;
        QPrintDialog dlg(r.printer, dialogParent());
        dlg.setOption(QAbstractPrintDialog::PrintSelection, r.selectionAvailable);
        dlg.setOption(QAbstractPrintDialog::PrintPageRange, false);
        if (r.printSelection && r.selectionAvailable)
            r.printer->setPrintRange(QPrinter::Selection);
        setModality(&dlg);
        if (dlg.exec() != QDialog::Accepted)
            return false;
        r.printSelection = r.printer->printRange() == QPrinter::Selection;
        return true;
    }

    void help(int command, int context) override { HelpRequest::show(command, context); }
};

QtPrompter &realPrompter()
{
    static QtPrompter p;
    return p;
}

// Read by current() at each call and never deleted here, so an installed prompter must stay alive
// until install() is given another one or nullptr.
Prompter *installed = nullptr;

} // namespace

Prompter &current() { return installed ? *installed : realPrompter(); }

void install(Prompter *p) { installed = p; }

Answer message(const QString &text, Icon icon, Buttons buttons)
{
    return current().message(Message{text, AppInfo::title(), icon, buttons});
}

QString startFolder(const FileRequest &r)
{
    // Without a folder of its own the dialog starts in the current folder
    // (Save As has made it the document's), not where a dialog was last.
    return r.initialDir.isEmpty() ? QDir::currentPath() : r.initialDir;
}

// Only a missing name without a suffix is changed. With defaultSuffix "txt", a missing "notes"
// gives "notes.txt", while an existing "notes" and a missing "v1.2", whose suffix is "2", come
// back as typed.
QString openName(const QString &chosen, const QString &defaultSuffix)
{
    const QFileInfo typed(chosen);
    if (typed.exists() || defaultSuffix.isEmpty() || !typed.suffix().isEmpty())
        return chosen;
    return chosen + QLatin1Char('.') + defaultSuffix;
}

// The modal dialog is tried first so that a box opened from within a dialog belongs to it and not
// to the main window behind it. The result may be null, which setModality() allows for.
QWidget *dialogParent()
{
    if (QWidget *w = QApplication::activeModalWidget())
        return w;
    // Hidden in the tray it still owns the dialog: brought back, it shows it.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w))
            return w;
    return QApplication::activeWindow();
}

void setModality(QDialog *dialog)
{
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
}

} // namespace Prompt
