#pragma once

#include <QByteArray>
#include <QString>
#include <memory>

class QFile;
class TextSource;

// How a text file was stored, so that saving writes it back the same way.
struct TextFormat {
    // The numbers are stored in journals: new encodings go at the end.
    enum Encoding { Utf8, Utf8Bom, Latin1, Utf16LE, Utf16BE };
    enum LineEnding { LF, CRLF, CR };
    Encoding encoding = Utf8;
    LineEnding lineEnding = LF;

    bool operator==(const TextFormat &o) const { return encoding == o.encoding && lineEnding == o.lineEnding; }
};

class QIODevice;

namespace TextFile {

// Turns a file's bytes into text part by part, as they are read, finding the
// encoding and the line ending on the way. Parts may be cut anywhere: bytes
// that cannot be decoded yet (a split character, an odd byte, the first half of
// a surrogate pair, a CR that may start a CR LF) are held back for the next part.
class Decoder {
public:
    // Latin-1 from the start; otherwise UTF-8 (with or without a BOM) is
    // expected, or UTF-16 of the byte order its BOM gives.
    explicit Decoder(bool latin1 = false);
    // The text of the next part, with '\n' line breaks; last marks the end of the file.
    QString decode(QByteArrayView part, bool last);
    // The bytes are not the UTF-8 or UTF-16 expected: the file is to be
    // decoded again with a Latin-1 decoder.
    bool failed() const { return m_failed; }
    TextFormat format() const { return m_format; }

private:
    bool isUtf16() const;
    QString decodeBody(QByteArrayView bytes);
    bool decodeUtf16(QByteArrayView bytes, QString *text);

    bool m_latin1;
    bool m_failed = false;
    bool m_started = false;
    bool m_endingFound = false;
    // Bytes read as Latin-1 only to keep them: no line ending is converted.
    bool m_rawEndings = false;
    TextFormat m_format;
    QByteArray m_held;
};

// Finds the encoding and the line ending of raw file content. Bytes that are
// not valid UTF-8 (or, after a UTF-16 BOM, not valid UTF-16) are read as
// Latin-1, which maps every byte to a character.
TextFormat detect(const QByteArray &bytes);
// The text with '\n' line breaks; format receives what was found.
QString decode(const QByteArray &bytes, TextFormat *format = nullptr);
// Bytes for the file: the line ending put back, the encoding kept (a UTF-16
// file with its BOM). A text that Latin-1 cannot hold is written as UTF-8
// rather than losing characters.
QByteArray encode(const QString &text, const TextFormat &format);
// Writes what encode() gives, a part at a time, so that no second copy of a
// large text is made. False when the device refused a write.
bool encodeTo(QIODevice &out, const QString &text, const TextFormat &format);
// The same for a text handed out in parts.
bool encodeTo(QIODevice &out, TextSource &text, const TextFormat &format);

// The most bytes a file may have to be read: its text must fit in one string.
inline constexpr qint64 MaxReadBytes = qint64(1) << 30;

// Opens path for reading when it is a regular file (links followed); null with
// the reason in error otherwise, so that a FIFO or a device never blocks or
// floods the reader. Reading it fails, with the reason in errorString(), once
// it passes MaxReadBytes or grows well past the size it had when opened.
std::unique_ptr<QFile> openForReading(const QString &path, QString *error);

// Reads a whole file, through openForReading(). False with a readable reason on failure.
bool read(const QString &path, QString *text, TextFormat *format, QString *error);
// Whether write() may rewrite an existing file in place when its folder takes
// no new file (a recovery copy of the old content is kept meanwhile).
enum class InPlace { Allowed, Refused };
// Replaces the file atomically: on failure the old content stays whole.
bool write(const QString &path, const QString &text, const TextFormat &format, QString *error,
           InPlace inPlace = InPlace::Allowed);
bool write(const QString &path, TextSource &text, const TextFormat &format, QString *error,
           InPlace inPlace = InPlace::Allowed);

} // namespace TextFile
