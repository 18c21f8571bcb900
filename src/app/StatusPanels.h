#pragma once

#include <QObject>
#include <QString>
#include <array>
#include <climits>

class QLabel;
class QStatusBar;

// The seven panels of the main window's status bar: grab mode, number of
// documents, saved state, the Num Lock, Caps Lock and Insert keys, and the
// active document's size.
class StatusPanels : public QObject {
    Q_OBJECT
public:
    // The panels by number, as they read from the left.
    enum Panel : int { GrabMode = 1, DocumentCount, Saved, NumLock, CapsLock, Insert, Size };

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
    // The bar asks for no more than width: on a narrow screen the grab mode
    // and document count panels give way first, the key panels keep theirs.
    void limitWidth(int width);

private:
    int textWidth(const QString &text) const;

    QStatusBar *m_bar;
    std::array<QLabel *, 8> m_panels{};
    int m_textCap = INT_MAX;
};
