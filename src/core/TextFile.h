#pragma once

#include <QByteArray>
#include <QString>

// How a text file was stored, so that saving writes it back the same way.
struct TextFormat {
    enum Encoding { Utf8, Utf8Bom, Latin1 };
    enum LineEnding { LF, CRLF, CR };
    Encoding encoding = Utf8;
    LineEnding lineEnding = LF;

    bool operator==(const TextFormat &o) const { return encoding == o.encoding && lineEnding == o.lineEnding; }
};

namespace TextFile {

// Finds the encoding and the line ending of raw file content. Bytes that are
// not valid UTF-8 are read as Latin-1, which maps every byte to a character.
TextFormat detect(const QByteArray &bytes);
// The text with '\n' line breaks; format receives what was found.
QString decode(const QByteArray &bytes, TextFormat *format = nullptr);
// Bytes for the file: the line ending put back, the encoding kept. A text that
// Latin-1 cannot hold is written as UTF-8 rather than losing characters.
QByteArray encode(const QString &text, const TextFormat &format);

// Reads a whole file. False with a readable reason on failure.
bool read(const QString &path, QString *text, TextFormat *format, QString *error);
// Replaces the file atomically: on failure the old content stays whole.
bool write(const QString &path, const QString &text, const TextFormat &format, QString *error);

} // namespace TextFile
