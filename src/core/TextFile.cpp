#include "TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <cstring>
#include <new>

namespace TextFile {

namespace {

const char kBom[] = "\xEF\xBB\xBF";

bool hasBom(const QByteArray &bytes) { return bytes.startsWith(kBom); }

bool isValidUtf8(QByteArrayView bytes)
{
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString ignored = d.decode(bytes);
    return !d.hasError();
}

TextFormat::LineEnding findLineEnding(const QByteArray &bytes)
{
    const char *data = bytes.constData();
    const qsizetype n = bytes.size();
    for (qsizetype i = 0; i < n; ++i) {
        if (data[i] == '\n')
            return TextFormat::LF;
        if (data[i] == '\r')
            return (i + 1 < n && data[i + 1] == '\n') ? TextFormat::CRLF : TextFormat::CR;
    }
    return TextFormat::LF;
}

} // namespace

TextFormat detect(const QByteArray &bytes)
{
    TextFormat f;
    if (hasBom(bytes))
        f.encoding = TextFormat::Utf8Bom;
    else
        f.encoding = isValidUtf8(bytes) ? TextFormat::Utf8 : TextFormat::Latin1;
    f.lineEnding = findLineEnding(bytes);
    return f;
}

QString decode(const QByteArray &bytes, TextFormat *format)
{
    TextFormat f;
    f.lineEnding = findLineEnding(bytes);
    const bool bom = hasBom(bytes);
    const QByteArrayView body = QByteArrayView(bytes).sliced(bom ? 3 : 0);
    // One decoding pass: invalid UTF-8 falls back to Latin-1, which keeps every byte.
    QStringDecoder d(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = d.decode(body);
    if (d.hasError()) {
        // Not UTF-8 after all: the BOM bytes, if any, are ordinary characters.
        text = QString::fromLatin1(bytes);
        f.encoding = TextFormat::Latin1;
    } else {
        f.encoding = bom ? TextFormat::Utf8Bom : TextFormat::Utf8;
    }
    if (format)
        *format = f;
    if (f.lineEnding == TextFormat::CRLF)
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    else if (f.lineEnding == TextFormat::CR)
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QByteArray encode(const QString &text, const TextFormat &format)
{
    QString t = text;
    if (format.lineEnding == TextFormat::CRLF)
        t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    else if (format.lineEnding == TextFormat::CR)
        t.replace(QLatin1Char('\n'), QLatin1Char('\r'));
    switch (format.encoding) {
    case TextFormat::Utf8Bom: return QByteArray(kBom) + t.toUtf8();
    case TextFormat::Latin1: {
        bool fits = true;
        for (QChar c : std::as_const(t))
            if (c.unicode() > 0xFF) {
                fits = false;
                break;
            }
        return fits ? t.toLatin1() : t.toUtf8();
    }
    case TextFormat::Utf8: break;
    }
    return t.toUtf8();
}

bool read(const QString &path, QString *text, TextFormat *format, QString *error)
{
    const QFileInfo info(path);
    if (info.isDir()) {
        if (error)
            *error = QStringLiteral("It is a folder, not a file.");
        return false;
    }
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    try {
        const QByteArray bytes = f.readAll();
        if (f.error() != QFileDevice::NoError) {
            if (error)
                *error = f.errorString();
            return false;
        }
        *text = decode(bytes, format);
    } catch (const std::bad_alloc &) {
        if (error)
            *error = QStringLiteral("The file is too large to open.");
        return false;
    }
    return true;
}

bool write(const QString &path, const QString &text, const TextFormat &format, QString *error)
{
    QSaveFile f(path);
    // Where no temporary file can be made beside it, write the file in place.
    f.setDirectWriteFallback(true);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = encode(text, format);
    if (f.write(bytes) != bytes.size() || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
