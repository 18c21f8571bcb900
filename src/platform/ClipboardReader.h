#pragma once

#include <QObject>
#include <QString>

// Reads the CLIPBOARD selection's plain text only after it changed: an idle
// caller costs a counter comparison. Every change of owner counts as a change.
//
// On X11 a clipboard owner that does not answer would block a read on the GUI
// thread for seconds. So a change is first settled off the GUI thread: a
// worker asks the new owner for its targets on a connection of its own, and
// only an owner that answers is read. Until then the change is not visible.
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    explicit ClipboardReader(QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Bumped once a change of the clipboard is settled and can be read.
    quint64 generation() const { return settledGen; }
    // A change whose owner has not answered yet.
    bool isSettling() const { return changeGen != settledGen; }

    // The plain text, empty when there is none or it cannot be read.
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
    void settled(quint64 gen, bool answered);
    void readIfChanged();

    QByteArray x11Display; // empty: no X11, changes settle at once
    quint64 changeGen = 1;
    quint64 settledGen = 1;
    bool ownerAnswered = true;
    quint64 readGen = 0;
    QString cachedText;
    bool cachedSecret = false;
};
