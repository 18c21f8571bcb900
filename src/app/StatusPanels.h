#pragma once

#include <QObject>
#include <QString>
#include <array>

class QLabel;
class QStatusBar;

// The seven panels of the main window's status bar: grab mode, number of
// documents, saved state, the Num Lock, Caps Lock and Insert keys, and the
// active document's size.
class StatusPanels : public QObject {
    Q_OBJECT
public:
    explicit StatusPanels(QStatusBar *bar);

    // Panel by number, 1 to 7.
    QLabel *panel(int number) const { return m_panels.at(number); }
    // Written only when it differs.
    void setText(int number, const QString &text);
    // The key panels read dim while their key is off.
    void showKeys(bool numLock, bool capsLock, bool insert);
    // The width at which every panel reads in full, whatever grab mode and
    // number of documents it shows.
    int widthNeeded() const;

private:
    QStatusBar *m_bar;
    std::array<QLabel *, 8> m_panels{};
};
