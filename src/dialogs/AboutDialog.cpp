/*
 * Builds a fixed-size box of centred labels over an OK button, put together once in the
 * constructor from what AppInfo reports. The layout decides the window's size, so longer texts
 * make a larger dialog instead of being cut.
 */
#include "AboutDialog.h"

#include "platform/AppInfo.h"

#include "platform/Prompt.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Plain text is set explicitly because a QLabel otherwise guesses the format, and a name holding
// markup characters would be shown as rich text.
QLabel *centredLabel(const QString &text, const char *name, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

AboutDialog::AboutDialog(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                          | Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(tr("About %1").arg(AppInfo::title()));
    Prompt::setModality(this);

    m_title = centredLabel(AppInfo::title(), "Title", this);
    QFont titleFont = m_title->font();
    titleFont.setBold(true);
    // Half as large again as the label's own font: 10 points become 15.
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.5);
    m_title->setFont(titleFont);
    m_version = centredLabel(tr("Version %1.%2.%3")
                                 .arg(AppInfo::versionMajor())
                                 .arg(AppInfo::versionMinor())
                                 .arg(AppInfo::versionRevision()),
                             "Version", this);
    m_info = centredLabel(infoText(AppInfo::company(), AppInfo::copyright(), AppInfo::description()), "Info", this);
    // Room for about 50 average characters, so short texts do not give a narrow box.
    m_info->setMinimumWidth(m_info->fontMetrics().averageCharWidth() * 50);

    auto *ok = new QPushButton(tr("OK"), this);
    ok->setObjectName(QStringLiteral("Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(ok);
    buttonRow->addStretch();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(18, 18, 18, 12);
    column->addWidget(m_title);
    column->addWidget(m_version);
    column->addSpacing(8);
    column->addWidget(m_info);
    column->addLayout(buttonRow);
    // Ties the dialog to the layout's size hint; the user cannot resize it.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

AboutDialog::~AboutDialog() = default;

QString AboutDialog::infoText(const QString &company, const QString &copyright, const QString &description)
{
    const QString gap = QStringLiteral("\n\n");
    return tr("By") + gap + company + gap + copyright + gap + description + gap;
}
