#pragma once

#include <QString>

class DocumentText;

// A text handed out in parts, so that writing a large document needs no copy
// of all of it: the parts joined are the text, as the file holds it.
class TextSource {
public:
    virtual ~TextSource() = default;
    // Starts again from the beginning.
    virtual void rewind() = 0;
    // The next part into part; false at the end. A part never ends between
    // the two halves of a surrogate pair.
    virtual bool next(QString &part) = 0;
    // Asked once next() returned false: the text changed while it was handed
    // out, what came so far is void, and the parts come again from the start.
    virtual bool startsOver() { return false; }
    // Asked once the parts ended: the text was taken away before its end
    // (nothing whole may be made of the parts).
    virtual bool broken() const { return false; }
};

// A text that is already one string: one part.
class StringSource : public TextSource {
public:
    explicit StringSource(const QString &text) : m_text(text) {}
    void rewind() override { m_done = false; }
    bool next(QString &part) override;

private:
    const QString &m_text;
    bool m_done = false;
};

// The text of a document, read from it a part at a time. The document must
// not change while the source is in use.
class DocumentSource : public TextSource {
public:
    explicit DocumentSource(const DocumentText &text);
    void rewind() override { m_pos = 0; }
    bool next(QString &part) override;

private:
    const DocumentText &m_text;
    int m_length;
    int m_pos = 0;
};
