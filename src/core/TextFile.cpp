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

namespace {

// Writes everything; a short write is retried so that the failure's reason is known.
bool writeAll(QFileDevice &f, const QByteArray &bytes)
{
    qint64 done = 0;
    while (done < bytes.size()) {
        const qint64 n = f.write(bytes.constData() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// In place, for a folder that takes no new files. Not atomic: on failure the
// old content is written back.
bool writeInPlace(const QString &path, const QByteArray &bytes, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray old = f.readAll();
    if (f.seek(0) && f.resize(0) && writeAll(f, bytes) && f.flush())
        return true;
    if (error)
        *error = f.errorString();
    f.seek(0);
    f.resize(0);
    f.write(old);
    f.flush();
    return false;
}

} // namespace

bool write(const QString &path, const QString &text, const TextFormat &format, QString *error)
{
    const QByteArray bytes = encode(text, format);
    QSaveFile f(path);
    f.setDirectWriteFallback(true);
    // Unbuffered, so that a failing write reports the system's reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (QFileInfo(path).isFile())
            return writeInPlace(path, bytes, error);
        if (error)
            *error = f.errorString();
        return false;
    }
    if (!writeAll(f, bytes) || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
