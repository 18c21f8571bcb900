#pragma once

#include <QString>
#include <memory>

class QFont;
class QPrinter;

// Prints document text. One printer for the run, so that the print dialog
// opens with the last choices: copies, orientation, selection or all.
class DocumentPrinter {
public:
    DocumentPrinter();
    ~DocumentPrinter();

    // Asks with the print dialog, then prints the selection (when the user
    // chose Selection) or the whole text in font, the chosen number of copies
    // one after the other in one job. A cancelled or failed dialog prints
    // nothing and says nothing.
    void print(const QString &text, const QString &selection, const QFont &font);

    // The printer the dialog configures (a test points it at a PDF file).
    QPrinter *printer() const { return m_printer.get(); }

private:
    std::unique_ptr<QPrinter> m_printer;
    bool m_selectionChosen = false;
};
