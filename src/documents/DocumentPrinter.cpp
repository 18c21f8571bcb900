#include "DocumentPrinter.h"

#include "platform/BusyCursor.h"
#include "platform/Prompt.h"

#include <QAbstractTextDocumentLayout>
#include <QCursor>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>

DocumentPrinter::DocumentPrinter()
    : m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
}

DocumentPrinter::~DocumentPrinter() = default;

void DocumentPrinter::print(const QString &text, const QString &selection, const QFont &font)
{
    BusyCursor busy;
    Prompt::PrintRequest request;
    request.printer = m_printer.get();
    request.selectionAvailable = true;
    request.printSelection = m_selectionChosen;
    if (!Prompt::current().print(request))
        return;
    m_selectionChosen = request.printSelection;

    // The copies are the program's own: all of them in one job, each right
    // after the one before. The printer keeps the count for the next dialog.
    const int copies = m_printer->copyCount();
    const QString body = m_selectionChosen ? selection : text;
    if (copies < 1 || body.isEmpty())
        return;
    m_printer->setCopyCount(1);

    QTextDocument doc;
    doc.documentLayout()->setPaintDevice(m_printer.get());
    doc.setDefaultFont(font);
    QTextOption option = doc.defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    doc.setDefaultTextOption(option);
    doc.setDocumentMargin(0);
    doc.setPlainText(body.repeated(copies));
    // A page size of its own keeps the document from adding page numbers.
    doc.setPageSize(m_printer->pageRect(QPrinter::DevicePixel).size());
    doc.print(m_printer.get());
    m_printer->setCopyCount(copies);
}
