#include "TextFile.h"

#include "core/RecoveryCopies.h"
#include "core/TextSource.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <algorithm>
#include <cstring>
#include <new>
#include <unistd.h>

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

// Bytes at the end that start a UTF-8 character the part does not finish.
qsizetype unfinishedCharacter(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const uchar c = uchar(bytes[n - back]);
        if ((c & 0xC0) == 0x80)
            continue;
        const int length = (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
        return length > back ? back : 0;
    }
    return 0;
}

// In place: QString::replace with a shorter text is slow on large strings.
void dropCrBeforeLf(QString &text)
{
    qsizetype i = text.indexOf(QLatin1String("\r\n"));
    if (i < 0)
        return;
    const qsizetype n = text.size();
    QChar *d = text.data();
    qsizetype out = i;
    for (; i < n; ++i) {
        if (d[i] == u'\r' && i + 1 < n && d[i + 1] == u'\n')
            continue;
        d[out++] = d[i];
    }
    text.truncate(out);
}

} // namespace

Decoder::Decoder(bool latin1)
    : m_latin1(latin1)
{
    m_format.encoding = latin1 ? TextFormat::Latin1 : TextFormat::Utf8;
}

QString Decoder::decode(QByteArrayView part, bool last)
{
    if (m_failed)
        return QString();
    QByteArray joined;
    if (!m_held.isEmpty()) {
        joined.reserve(m_held.size() + part.size());
        joined.append(m_held).append(part);
        m_held.clear();
        part = joined;
    }
    if (!m_started) {
        // Three bytes tell whether there is a BOM.
        if (part.size() < 3 && !last) {
            m_held = part.toByteArray();
            return QString();
        }
        m_started = true;
        if (!m_latin1 && part.startsWith(QByteArrayView(kBom, 3))) {
            m_format.encoding = TextFormat::Utf8Bom;
            part = part.sliced(3);
        }
    }
    if (!last) {
        qsizetype keep = m_latin1 ? 0 : unfinishedCharacter(part);
        if (keep == 0 && !part.isEmpty() && part.back() == '\r')
            keep = 1;
        m_held = part.last(keep).toByteArray();
        part.chop(keep);
    }
    return decodeBody(part);
}

QString Decoder::decodeBody(QByteArrayView bytes)
{
    QString text;
    if (m_latin1) {
        text = QString::fromLatin1(bytes);
    } else {
        // Stateless, because held-back bytes keep characters whole; a U+FEFF
        // inside the text is a character, not a BOM to drop.
        QStringDecoder utf8(QStringDecoder::Utf8,
                            QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        text = utf8.decode(bytes);
        if (utf8.hasError()) {
            m_failed = true;
            return QString();
        }
    }
    if (!m_endingFound) {
        // The first line break decides; a CR at the end of a part was held back.
        const QChar *d = text.constData();
        for (qsizetype i = 0, n = text.size(); i < n; ++i) {
            if (d[i] == u'\n' || d[i] == u'\r') {
                m_endingFound = true;
                if (d[i] == u'\n')
                    m_format.lineEnding = TextFormat::LF;
                else
                    m_format.lineEnding = (i + 1 < n && d[i + 1] == u'\n') ? TextFormat::CRLF : TextFormat::CR;
                break;
            }
        }
    }
    if (m_format.lineEnding == TextFormat::CRLF)
        dropCrBeforeLf(text);
    else if (m_format.lineEnding == TextFormat::CR)
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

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
    Decoder utf8;
    QString text = utf8.decode(bytes, true);
    if (!utf8.failed()) {
        if (format)
            *format = utf8.format();
        return text;
    }
    // Not UTF-8 after all: every byte is a Latin-1 character, a BOM's too.
    Decoder latin1(true);
    text = latin1.decode(bytes, true);
    if (format)
        *format = latin1.format();
    return text;
}

namespace {

bool fitsLatin1(QStringView text)
{
    for (QChar c : text)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

// Writes everything; a short write is retried so that the failure's reason is known.
bool writeAll(QIODevice &out, const char *data, qint64 size)
{
    qint64 done = 0;
    while (done < size) {
        const qint64 n = out.write(data + done, size - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

} // namespace

namespace {

// Encodes one part (whole surrogate pairs only) and writes it.
bool writePart(QIODevice &out, QStringEncoder &encoder, QStringView text, const TextFormat &format,
               QByteArray &encoded, QByteArray &withCrLf)
{
    constexpr qsizetype PartLength = 256 * 1024;
    for (qsizetype pos = 0; pos < text.size();) {
        qsizetype n = qMin(PartLength, text.size() - pos);
        // Both halves of a surrogate pair go into the same part.
        if (pos + n < text.size() && text.at(pos + n - 1).isHighSurrogate())
            --n;
        encoded.resize(encoder.requiredSpace(n));
        char *end = encoder.appendToBuffer(encoded.data(), text.sliced(pos, n));
        const char *data = encoded.constData();
        qsizetype size = end - data;
        if (format.lineEnding == TextFormat::CRLF) {
            // '\n' is never part of a multi-byte character in UTF-8 or Latin-1.
            withCrLf.resize(2 * size);
            char *o = withCrLf.data();
            const char *p = data;
            const char *stop = data + size;
            while (p < stop) {
                const char *lf = static_cast<const char *>(std::memchr(p, '\n', size_t(stop - p)));
                const char *segmentEnd = lf ? lf : stop;
                std::memcpy(o, p, size_t(segmentEnd - p));
                o += segmentEnd - p;
                if (!lf)
                    break;
                *o++ = '\r';
                *o++ = '\n';
                p = lf + 1;
            }
            data = withCrLf.constData();
            size = o - data;
        } else if (format.lineEnding == TextFormat::CR) {
            std::replace(encoded.data(), end, '\n', '\r');
        }
        if (!writeAll(out, data, size))
            return false;
        pos += n;
    }
    return true;
}

} // namespace

bool encodeTo(QIODevice &out, TextSource &source, const TextFormat &format)
{
    bool latin1 = format.encoding == TextFormat::Latin1;
    QString part;
    // A device that cannot go back is written once, after a look at the whole text.
    if (latin1 && out.isSequential()) {
        source.rewind();
        while (latin1 && source.next(part))
            latin1 = fitsLatin1(part);
    }
    const qint64 start = out.pos();
    if (format.encoding == TextFormat::Utf8Bom && !writeAll(out, kBom, 3))
        return false;
    QByteArray encoded;
    QByteArray withCrLf;
    for (;;) {
        QStringEncoder encoder(latin1 ? QStringEncoder::Latin1 : QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        source.rewind();
        bool restart = false;
        while (source.next(part)) {
            // Latin-1 until a character it cannot hold; then all of it again as
            // UTF-8, which is never shorter.
            if (latin1 && !fitsLatin1(part)) {
                latin1 = false;
                restart = true;
                break;
            }
            if (!writePart(out, encoder, part, format, encoded, withCrLf))
                return false;
        }
        if (!restart)
            return true;
        if (!out.seek(start))
            return false;
    }
}

bool encodeTo(QIODevice &out, const QString &text, const TextFormat &format)
{
    StringSource source(text);
    return encodeTo(out, source, format);
}

QByteArray encode(const QString &text, const TextFormat &format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    encodeTo(buffer, text, format);
    return bytes;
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

QString reasonOf(const QFileDevice &f, const char *fallback)
{
    return f.error() != QFileDevice::NoError ? f.errorString() : QString::fromLatin1(fallback);
}

// Puts the old bytes back after a failed in-place write.
bool restore(QFile &f, const QByteArray &old)
{
    return f.seek(0) && f.write(old) == old.size() && f.resize(old.size()) && f.flush() && ::fsync(f.handle()) == 0;
}

// In place, for a folder that takes no new files. Not atomic, so the old
// content is first kept as a recovery copy; no copy, no write.
bool writeInPlace(const QString &path, TextSource &text, const TextFormat &format, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite | QIODevice::Unbuffered)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    QString copyError;
    const QString copy = RecoveryCopies::keep(path, &copyError);
    if (copy.isEmpty()) {
        if (error)
            *error = QStringLiteral("Its folder takes no new file and no copy of the old content could be kept (")
                + copyError + QStringLiteral("), so it was left as it was.");
        return false;
    }
    const QByteArray old = f.readAll();
    if (f.error() != QFileDevice::NoError) {
        RecoveryCopies::discard(copy);
        if (error)
            *error = f.errorString();
        return false;
    }
    // Written over the old bytes and cut to length last, so that the file is
    // never empty on the way.
    if (f.seek(0) && encodeTo(f, text, format) && f.resize(f.pos()) && f.flush() && ::fsync(f.handle()) == 0) {
        RecoveryCopies::discard(copy);
        return true;
    }
    if (error)
        *error = reasonOf(f, "The file could not be written.");
    // The copy stays when the old bytes cannot be put back: it is offered at the next start.
    if (restore(f, old))
        RecoveryCopies::discard(copy);
    return false;
}

} // namespace

bool write(const QString &path, const QString &text, const TextFormat &format, QString *error, InPlace inPlace)
{
    StringSource source(text);
    return write(path, source, format, error, inPlace);
}

bool write(const QString &path, TextSource &text, const TextFormat &format, QString *error, InPlace inPlace)
{
    // No direct-write fallback: it would truncate the file before writing it.
    QSaveFile f(path);
    // Unbuffered, so that a failing write reports the system's reason.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
        if (inPlace == InPlace::Allowed && QFileInfo(path).isFile())
            return writeInPlace(path, text, format, error);
        if (error)
            *error = f.errorString();
        return false;
    }
    if (!encodeTo(f, text, format) || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
