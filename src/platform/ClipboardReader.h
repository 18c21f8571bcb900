#pragma once

#include <QObject>
#include <QString>

// Reads the CLIPBOARD selection's plain text only after it changed: an idle
// caller costs a counter comparison. Every change of owner counts as a change.
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    explicit ClipboardReader(QObject *parent = nullptr);

    // Bumped on every change of the clipboard.
    quint64 generation() const { return gen; }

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
    void readIfChanged();

    quint64 gen = 1;
    quint64 readGen = 0;
    QString cachedText;
    bool cachedSecret = false;
};
