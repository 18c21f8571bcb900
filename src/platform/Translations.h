#pragma once

#include <QLocale>
#include <QString>
#include <QTranslator>

// The translations of the user's language: Jotwell's own and Qt's, for the
// texts of its standard dialogs and buttons. Installed while this lives.
class Translations {
public:
    explicit Translations(const QLocale &locale = QLocale());
    ~Translations();
    Translations(const Translations &) = delete;
    Translations &operator=(const Translations &) = delete;

    // Where Jotwell's .qm files are: share/jotwell/translations beside the
    // executable's folder, in the build tree and once installed alike.
    static QString directory();
    // Whether Jotwell's own texts are translated (not so for English).
    bool translated() const { return m_ownLoaded; }

private:
    QTranslator m_own;
    QTranslator m_qtBase;
    QTranslator m_qtHelp;
    bool m_ownLoaded = false;
};
