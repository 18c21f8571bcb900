/*
 * Builds seven labels in a status bar and manages how much width they ask for. The grab mode and
 * document count panels take a minimum width that follows their text, up to a shared cap;
 * limitWidth sets that cap from the width at hand, and setText applies it to each new text. Widths
 * are worked out from the longest texts the panels can show, not the current ones, so the cap does
 * not shift as the texts change.
 */
#include "StatusPanels.h"

#include <QCoreApplication>
#include <QLabel>
#include <QStatusBar>
#include <QStringList>
#include <QStyle>

StatusPanels::StatusPanels(QStatusBar *bar)
    : QObject(bar)
    , m_bar(bar)
{
    bar->setObjectName(QStringLiteral("StatusBar1"));
    bar->setSizeGripEnabled(true);
    const char *tips[] = {QT_TR_NOOP("Clipboard grabbing mode"), QT_TR_NOOP("Number of open documents"),
                          QT_TR_NOOP("Is current document saved"), QT_TR_NOOP("Numlock state"),
                          QT_TR_NOOP("Capslock state"), QT_TR_NOOP("Insert or Overtype mode"),
                          QT_TR_NOOP("Document size")};
    const char *texts[] = {"", "", "", QT_TR_NOOP("NUM"), QT_TR_NOOP("CAPS"), QT_TR_NOOP("INS"), "0"};
    // Panel numbers start at 1 and index m_panels directly, so slot 0 stays null; the two text
    // arrays start at 0, hence i - 1.
    for (int i = GrabMode; i <= Size; ++i) {
        auto *label = new QLabel(tr(texts[i - 1]), bar);
        label->setObjectName(QStringLiteral("Panel") + QString::number(i));
        label->setToolTip(tr(tips[i - 1]));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        if (i >= NumLock && i <= Insert)
            label->setAlignment(Qt::AlignCenter);
        if (i == Size)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_panels[i] = label;
    }
    bar->addWidget(m_panels[GrabMode]);
    bar->addWidget(m_panels[DocumentCount]);
    // The stretch of 1 gives the spare width to the saved state panel. The panels added as
    // permanent below sit at the right end and are not covered by temporary status messages.
    bar->addWidget(m_panels[Saved], 1);
    for (int i = NumLock; i <= Insert; ++i) {
        m_panels[i]->setMinimumWidth(m_panels[i]->fontMetrics().horizontalAdvance(tr("CAPS")) + 12);
        bar->addPermanentWidget(m_panels[i]);
    }
    m_panels[Size]->setMinimumWidth(m_panels[Size]->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    bar->addPermanentWidget(m_panels[Size]);
}

// The number must be 1 to 7, as the index is not checked here. For the first two panels the
// minimum is set anew with each changed text, so it also shrinks when a shorter text arrives.
void StatusPanels::setText(int number, const QString &text)
{
    QLabel *p = m_panels[number];
    if (p->text() == text)
        return;
    p->setText(text);
    // The grab mode and the document count are read in full, never clipped.
    if (number == GrabMode || number == DocumentCount)
        p->setMinimumWidth(qMin(p->sizeHint().width(), m_textCap));
}

void StatusPanels::showKeys(bool numLock, bool capsLock, bool insert)
{
    m_panels[NumLock]->setEnabled(numLock);
    m_panels[CapsLock]->setEnabled(capsLock);
    m_panels[Insert]->setEnabled(insert);
}

namespace {
// The longest texts panels 1 to 3 show, in the words the main window shows
// them; the others keep their own width.
QStringList longestTexts()
{
    // The lookup uses the main window's translation context; under this class's own context the
    // untranslated words would be measured instead.
    const auto shown = [](const char *text) { return QCoreApplication::translate("MainWindow", text); };
    return {shown("Clipboard Grab Mode: %1").arg(shown("Paste Current Document")),
            shown("Number Open Files: %1").arg(16), shown("Unsaved")};
}
} // namespace

// Measures with a throwaway label that has the panels' font, frame and margins, so the result
// includes the border and padding and no visible panel is disturbed.
int StatusPanels::textWidth(const QString &text) const
{
    QLabel probe(text);
    probe.setFont(m_panels[GrabMode]->font());
    probe.setFrameStyle(m_panels[GrabMode]->frameStyle());
    probe.setContentsMargins(m_panels[GrabMode]->contentsMargins());
    return probe.sizeHint().width();
}

void StatusPanels::limitWidth(int width)
{
    const QStringList longest = longestTexts();
    const int textPanels = textWidth(longest.at(0)) + textWidth(longest.at(1));
    // What is left after the two text panels: the saved state, key and size panels plus spacing
    // and grip. If rest is 400 and the two texts need 300, a width of 700 lifts the cap, while 600
    // gives each panel (600 - 400) / 2 = 100, or the width of "Number" if that is larger.
    const int rest = widthNeeded() - textPanels;
    // Each of the two keeps at least room for a few letters.
    m_textCap = width >= rest + textPanels ? INT_MAX : qMax((width - rest) / 2, textWidth(QStringLiteral("Number")));
    // The new cap is applied to the texts already showing, because setText returns early while a
    // text stays the same.
    for (int number : {GrabMode, DocumentCount})
        m_panels[number]->setMinimumWidth(qMin(m_panels[number]->sizeHint().width(), m_textCap));
}

int StatusPanels::widthNeeded() const
{
    int width = 0;
    for (const QString &text : longestTexts())
        width += textWidth(text);
    for (int i = NumLock; i <= Size; ++i)
        width += qMax(m_panels[i]->minimumWidth(), m_panels[i]->sizeHint().width());
    // The spacing between panels, the bar's margins and the size grip.
    const QStyle *style = m_bar->style();
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    // A style may report -1 for the layout spacing, so at least 6 pixels are counted for each gap.
    return width + 8 * qMax(spacing, 6) + style->pixelMetric(QStyle::PM_SizeGripSize) + 8;
}
