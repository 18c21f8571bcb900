#pragma once

#include <QObject>
#include <QString>
#include <memory>

class X11SelectionReader;
struct SelectionContent;

// Reads the CLIPBOARD selection's plain text only after it changed: an idle
// caller costs a counter comparison. Every change of owner counts as a change.
//
// On X11 an owner that stalls, or dies halfway, would block a read on the GUI
// thread for seconds. So each change is read off the GUI thread, on an X
// connection of its own, and only the finished text is handed over; until
// then the change is not visible. A newer change supersedes an older read.
// Without X11, and for our own copies, the text is read through QClipboard.
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    explicit ClipboardReader(QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Bumped once a change of the clipboard is settled and can be read.
    quint64 generation() const { return m_settledGen; }
    // A change whose owner has not answered yet.
    bool isSettling() const { return m_changeGen != m_settledGen; }

    // The plain text, empty when there is none or it cannot be read. Never waits.
    QString text();
    // True when the text comes from a password manager (never grabbed).
    bool isSecret();
    // Text for grabbing: empty for a password manager's copy.
    QString grabbableText();

    // Writing goes straight to the system clipboard.
    static void setText(const QString &text);
    static void clear();

private:
    void changed();
    void settle(quint64 gen, const SelectionContent &content);
    void readLocallyIfChanged();

    std::unique_ptr<X11SelectionReader> m_x11; // null: no X11, read through QClipboard
    quint64 m_changeGen = 1;
    quint64 m_settledGen = 1;
    quint64 m_localReadGen = 0;
    QString m_text;
    bool m_secret = false;
};
