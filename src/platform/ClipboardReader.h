#pragma once

#include "SelectionStream.h"

#include <QObject>
#include <QString>
#include <memory>

class WaylandSelectionReader;
class X11SelectionReader;

// Reads the CLIPBOARD selection's plain text only after it changed: an idle
// caller costs a counter comparison. Every change of owner counts as a change.
//
// On X11 an owner that stalls, or dies halfway, would block a read on the GUI
// thread for seconds. So each change is read off the GUI thread, on an X
// connection of its own, and only the finished text is handed over; until
// then the change is not visible. A newer change supersedes an older read.
// Without X11, and for our own copies, the text is read through QClipboard.
//
// Under Wayland a second watcher sees the compositor's own clipboard through
// data-control; both feed one stream of copies (SelectionStream).
class ClipboardReader : public QObject {
    Q_OBJECT
public:
    explicit ClipboardReader(QObject *parent = nullptr);
    ~ClipboardReader() override;

    // Bumped once per copy that is settled and can be read.
    quint64 generation() const { return m_stream.generation(); }
    // A change whose owner has not answered yet.
    bool isSettling() const { return m_stream.isSettling(); }
    // The copy of generation() was made by this program itself.
    bool isOwnCopy() const { return m_stream.isOwnCopy(); }

    // The plain text, empty when there is none or it cannot be read. Never waits.
    QString text();
    // True when the text comes from a password manager (never grabbed).
    bool isSecret();
    // Text for grabbing: empty for a password manager's copy.
    QString grabbableText();

    // The watchers in use, for the diagnostic line at start-up.
    QString watcherDescription() const;

    // Writing goes straight to the system clipboard.
    static void setText(const QString &text);
    static void clear();

private:
    void changed();
    void waylandSelected(const SelectionContent &content, bool initial);
    void readLocallyIfChanged();

    std::unique_ptr<X11SelectionReader> m_x11; // null: no X11, read through QClipboard
    std::unique_ptr<WaylandSelectionReader> m_wayland; // null: no data-control
    SelectionStream m_stream;
    bool m_readLocally = true; // without X11: the text is read through QClipboard when asked for
};
