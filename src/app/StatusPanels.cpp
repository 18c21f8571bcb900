#include "StatusPanels.h"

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
    const char *tips[] = {"Clipboard grabbing mode", "Number of open documents", "Is current document saved",
                          "Numlock state", "Capslock state", "Insert or Overtype mode", "Document size"};
    const char *texts[] = {"", "", "", "NUM", "CAPS", "INS", "0"};
    for (int i = 1; i <= 7; ++i) {
        auto *label = new QLabel(QLatin1String(texts[i - 1]), bar);
        label->setObjectName(QStringLiteral("Panel") + QString::number(i));
        label->setToolTip(QLatin1String(tips[i - 1]));
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setContentsMargins(4, 0, 4, 0);
        if (i >= 4 && i <= 6)
            label->setAlignment(Qt::AlignCenter);
        if (i == 7)
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_panels[i] = label;
    }
    bar->addWidget(m_panels[1]);
    bar->addWidget(m_panels[2]);
    bar->addWidget(m_panels[3], 1);
    for (int i = 4; i <= 6; ++i) {
        m_panels[i]->setMinimumWidth(m_panels[i]->fontMetrics().horizontalAdvance(QStringLiteral("CAPS")) + 12);
        bar->addPermanentWidget(m_panels[i]);
    }
    m_panels[7]->setMinimumWidth(m_panels[7]->fontMetrics().horizontalAdvance(QStringLiteral("000000000")) + 12);
    bar->addPermanentWidget(m_panels[7]);
}

void StatusPanels::setText(int number, const QString &text)
{
    QLabel *p = m_panels[number];
    if (p->text() == text)
        return;
    p->setText(text);
    // The grab mode and the document count are read in full, never clipped.
    if (number == 1 || number == 2)
        p->setMinimumWidth(qMin(p->sizeHint().width(), m_textCap));
}

void StatusPanels::showKeys(bool numLock, bool capsLock, bool insert)
{
    m_panels[4]->setEnabled(numLock);
    m_panels[5]->setEnabled(capsLock);
    m_panels[6]->setEnabled(insert);
}

namespace {
// The longest texts panels 1 to 3 show; the others keep their own width.
const char *const longestTexts[] = {"Clipboard Grab Mode: Paste Current Document", "Number Open Files: 16", "Unsaved"};
} // namespace

int StatusPanels::textWidth(const QString &text) const
{
    QLabel probe(text);
    probe.setFont(m_panels[1]->font());
    probe.setFrameStyle(m_panels[1]->frameStyle());
    probe.setContentsMargins(m_panels[1]->contentsMargins());
    return probe.sizeHint().width();
}

void StatusPanels::limitWidth(int width)
{
    const int textPanels = textWidth(QLatin1String(longestTexts[0])) + textWidth(QLatin1String(longestTexts[1]));
    const int rest = widthNeeded() - textPanels;
    // Each of the two keeps at least room for a few letters.
    m_textCap = width >= rest + textPanels ? INT_MAX : qMax((width - rest) / 2, textWidth(QStringLiteral("Number")));
    for (int number : {1, 2})
        m_panels[number]->setMinimumWidth(qMin(m_panels[number]->sizeHint().width(), m_textCap));
}

int StatusPanels::widthNeeded() const
{
    int width = 0;
    for (const char *text : longestTexts)
        width += textWidth(QLatin1String(text));
    for (int i = 4; i <= 7; ++i)
        width += qMax(m_panels[i]->minimumWidth(), m_panels[i]->sizeHint().width());
    // The spacing between panels, the bar's margins and the size grip.
    const QStyle *style = m_bar->style();
    const int spacing = style->pixelMetric(QStyle::PM_LayoutHorizontalSpacing);
    return width + 8 * qMax(spacing, 6) + style->pixelMetric(QStyle::PM_SizeGripSize) + 8;
}
