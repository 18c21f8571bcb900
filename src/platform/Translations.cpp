#include "Translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>

Translations::Translations(const QLocale &locale)
{
    // The locale's UI languages in order (LANGUAGE first): the first one with a
    // file wins, "de_AT" falling back to "de". English has no file and stays as written.
    const QString qtDir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    m_ownLoaded = m_own.load(locale, QStringLiteral("jotwell"), QStringLiteral("_"), directory());
    if (m_ownLoaded)
        QCoreApplication::installTranslator(&m_own);
    if (!m_ownLoaded)
        return;
    // Qt's texts (standard buttons, file and print dialogs, the help search) in
    // the language Jotwell's came in: one language per window, not a mix.
    const QLocale language(m_own.language());
    if (m_qtBase.load(language, QStringLiteral("qtbase"), QStringLiteral("_"), qtDir))
        QCoreApplication::installTranslator(&m_qtBase);
    if (m_qtHelp.load(language, QStringLiteral("qt_help"), QStringLiteral("_"), qtDir))
        QCoreApplication::installTranslator(&m_qtHelp);
}

Translations::~Translations()
{
    QCoreApplication::removeTranslator(&m_qtHelp);
    QCoreApplication::removeTranslator(&m_qtBase);
    QCoreApplication::removeTranslator(&m_own);
}

QString Translations::directory()
{
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/jotwell/translations"));
}
