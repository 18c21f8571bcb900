#include "TextFile.h"

#include "core/RecoveryCopies.h"
#include "core/TextSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

namespace TextFile {

namespace {

const char kBom[] = "\xEF\xBB\xBF";
const char kBomLE[] = "\xFF\xFE";
const char kBomBE[] = "\xFE\xFF";

bool hasUtf16Bom(QByteArrayView bytes)
{
    return bytes.startsWith(QByteArrayView(kBomLE, 2)) || bytes.startsWith(QByteArrayView(kBomBE, 2));
}

char16_t unitAt(QByteArrayView bytes, qsizetype i, bool bigEndian)
{
    return bigEndian ? qFromBigEndian<char16_t>(bytes.data() + i) : qFromLittleEndian<char16_t>(bytes.data() + i);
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

bool Decoder::isUtf16() const
{
    return m_format.encoding == TextFormat::Utf16LE || m_format.encoding == TextFormat::Utf16BE;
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
        if (m_latin1) {
            // A UTF-16 file that is not valid UTF-16: its line breaks are two
            // bytes, which a Latin-1 line ending would change. Every byte stays.
            m_endingFound = m_rawEndings = hasUtf16Bom(part);
        } else if (part.startsWith(QByteArrayView(kBom, 3))) {
            m_format.encoding = TextFormat::Utf8Bom;
            part = part.sliced(3);
        } else if (hasUtf16Bom(part)) {
            m_format.encoding = part.front() == '\xFF' ? TextFormat::Utf16LE : TextFormat::Utf16BE;
            part = part.sliced(2);
        }
    }
    if (!last) {
        qsizetype keep = 0;
        if (isUtf16()) {
            keep = part.size() % 2;
            if (part.size() - keep >= 2) {
                const char16_t u = unitAt(part, part.size() - keep - 2, m_format.encoding == TextFormat::Utf16BE);
                if (QChar::isHighSurrogate(u) || u == u'\r')
                    keep += 2;
            }
        } else {
            keep = m_latin1 ? 0 : unfinishedCharacter(part);
            if (keep == 0 && !part.isEmpty() && part.back() == '\r')
                keep = 1;
        }
        m_held = part.last(keep).toByteArray();
        part.chop(keep);
    }
    return decodeBody(part);
}

// Whole code units and surrogate pairs, as decode() holds back the rest; at the
// end of the file a byte or a half pair left over means the file is not UTF-16.
bool Decoder::decodeUtf16(QByteArrayView bytes, QString *text)
{
    if (bytes.size() % 2 != 0)
        return false;
    const qsizetype n = bytes.size() / 2;
    text->resize(n);
    if (m_format.encoding == TextFormat::Utf16BE)
        qFromBigEndian<char16_t>(bytes.data(), n, text->data());
    else
        qFromLittleEndian<char16_t>(bytes.data(), n, text->data());
    // A lone surrogate must not get in: the editor gives those a meaning of its own.
    const QChar *d = text->constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (d[i].isHighSurrogate() && i + 1 < n && d[i + 1].isLowSurrogate())
            ++i;
        else if (d[i].isSurrogate())
            return false;
    }
    return true;
}

QString Decoder::decodeBody(QByteArrayView bytes)
{
    QString text;
    if (isUtf16()) {
        if (!decodeUtf16(bytes, &text)) {
            m_failed = true;
            return QString();
        }
    } else if (m_latin1) {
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
    if (m_rawEndings)
        return text;
    // Mixed line endings take the first one: a CR LF is one line break in a
    // LF file too, and a CR left over is a line break of its own.
    if (m_format.lineEnding != TextFormat::CR)
        dropCrBeforeLf(text);
    if (text.contains(QLatin1Char('\r')))
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

TextFormat detect(const QByteArray &bytes)
{
    // Decoded, so that what is found is always what reading the file finds.
    TextFormat f;
    decode(bytes, &f);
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
    // Not UTF-8 (or UTF-16) after all: every byte is a Latin-1 character, a BOM's too.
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

// A text written again from the start may be shorter than the first time:
// what is left after it goes.
bool cutAtEnd(QIODevice &out)
{
    auto *file = qobject_cast<QFileDevice *>(&out);
    if (file)
        return file->resize(file->pos());
    auto *buffer = qobject_cast<QBuffer *>(&out);
    if (buffer)
        buffer->buffer().truncate(buffer->pos());
    return true;
}

void putUnit(char *&o, char16_t u, bool bigEndian)
{
    if (bigEndian)
        qToBigEndian(u, o);
    else
        qToLittleEndian(u, o);
    o += 2;
}

// One part as UTF-16 code units of the file's byte order, line breaks put back.
bool writeUtf16Part(QIODevice &out, QStringView text, const TextFormat &format, QByteArray &encoded)
{
    constexpr qsizetype PartLength = 256 * 1024;
    const bool big = format.encoding == TextFormat::Utf16BE;
    const QChar *d = text.data();
    const qsizetype n = text.size();
    for (qsizetype pos = 0; pos < n;) {
        const qsizetype stop = qMin(n, pos + PartLength);
        // Two units a character at most: a line break may become CR LF.
        encoded.resize(4 * (stop - pos));
        char *o = encoded.data();
        for (; pos < stop; ++pos) {
            char16_t u = d[pos].unicode();
            if (u == u'\n') {
                if (format.lineEnding != TextFormat::LF)
                    putUnit(o, u'\r', big);
                if (format.lineEnding != TextFormat::CR)
                    putUnit(o, u'\n', big);
                continue;
            }
            // Halves of a pair are looked at in the whole part, so a pair across
            // this loop's steps stays whole. A lone half, which no file's text
            // holds, is written as U+FFFD so that the file stays valid UTF-16.
            if (QChar::isHighSurrogate(u) && !(pos + 1 < n && d[pos + 1].isLowSurrogate()))
                u = 0xFFFD;
            else if (QChar::isLowSurrogate(u) && !(pos > 0 && d[pos - 1].isHighSurrogate()))
                u = 0xFFFD;
            putUnit(o, u, big);
        }
        if (!writeAll(out, encoded.constData(), o - encoded.constData()))
            return false;
    }
    return true;
}

// UTF-16 holds any text: no second try in another encoding.
bool encodeUtf16To(QIODevice &out, TextSource &source, const TextFormat &format)
{
    if (!writeAll(out, format.encoding == TextFormat::Utf16BE ? kBomBE : kBomLE, 2))
        return false;
    const qint64 start = out.pos();
    source.rewind();
    QString part;
    QByteArray encoded;
    bool again = false;
    for (;;) {
        while (source.next(part)) {
            if (!writeUtf16Part(out, part, format, encoded))
                return false;
        }
        if (!source.startsOver())
            break;
        again = true;
        if (!out.seek(start))
            return false;
    }
    return !again || cutAtEnd(out);
}

} // namespace

bool encodeTo(QIODevice &out, TextSource &source, const TextFormat &format)
{
    if (format.encoding == TextFormat::Utf16LE || format.encoding == TextFormat::Utf16BE)
        return encodeUtf16To(out, source, format);
    bool latin1 = format.encoding == TextFormat::Latin1;
    QString part;
    // A device that cannot go back is written once, after a look at the whole text.
    if (latin1 && out.isSequential()) {
        source.rewind();
        while (latin1 && source.next(part))
            latin1 = fitsLatin1(part);
    }
    if (format.encoding == TextFormat::Utf8Bom && !writeAll(out, kBom, 3))
        return false;
    const qint64 start = out.pos();
    QByteArray encoded;
    QByteArray withCrLf;
    bool again = false;
    for (;;) {
        QStringEncoder encoder(latin1 ? QStringEncoder::Latin1 : QStringEncoder::Utf8, QStringEncoder::Flag::Stateless);
        source.rewind();
        bool restart = false;
        while (source.next(part)) {
            // Latin-1 until a character it cannot hold; then all of it again as UTF-8.
            if (latin1 && !fitsLatin1(part)) {
                latin1 = false;
                restart = true;
                break;
            }
            if (!writePart(out, encoder, part, format, encoded, withCrLf))
                return false;
        }
        if (!restart && !source.startsOver())
            return !again || cutAtEnd(out);
        again = true;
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

namespace {

// How far past the size it had when opened a file may grow while it is read:
// a log written meanwhile or a kernel file that says it is empty still opens,
// a file that keeps growing does not.
constexpr qint64 GrowthAllowance = 64 * 1024 * 1024;

QString tooLargeText()
{
    return QCoreApplication::translate("TextFile", "The file is larger than 1 GiB, more than can be opened.");
}

QString notRegularText(const QString &path, mode_t mode)
{
    const char *kind = nullptr;
    if (S_ISDIR(mode))
        kind = QT_TRANSLATE_NOOP("TextFile", "%1 is not a regular file: it is a folder.");
    else if (S_ISFIFO(mode))
        kind = QT_TRANSLATE_NOOP("TextFile", "%1 is not a regular file: it is a pipe (FIFO).");
    else if (S_ISSOCK(mode))
        kind = QT_TRANSLATE_NOOP("TextFile", "%1 is not a regular file: it is a socket.");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QT_TRANSLATE_NOOP("TextFile", "%1 is not a regular file: it is a device.");
    else
        kind = QT_TRANSLATE_NOOP("TextFile", "%1 is not a regular file.");
    return QCoreApplication::translate("TextFile", kind).arg(path);
}

// A file that gives no byte past its bound: every read of it stops there, a
// reader's loop included, with the reason as the error.
class BoundedFile : public QFile {
public:
    explicit BoundedFile(qint64 size)
        : m_bound(qMin(MaxReadBytes, size + GrowthAllowance))
    {
    }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The descriptor's offset, whatever the device has buffered.
        const qint64 at = ::lseek(handle(), 0, SEEK_CUR);
        if (at < 0)
            return QFile::readData(data, maxSize);
        const qint64 n = QFile::readData(data, qMin(maxSize, qMax<qint64>(0, m_bound - at) + 1));
        if (n > 0 && at + n > m_bound) {
            setErrorString(at + n > MaxReadBytes
                               ? tooLargeText()
                               : QCoreApplication::translate("TextFile", "The file kept growing while it was read."));
            return -1;
        }
        return n;
    }

private:
    const qint64 m_bound;
};

} // namespace

std::unique_ptr<QFile> openForReading(const QString &path, QString *error)
{
    auto fail = [error](const QString &why) {
        if (error)
            *error = why;
        return std::unique_ptr<QFile>();
    };
    const QByteArray name = QFile::encodeName(path);
    // Looked at first: opening a FIFO would wait for a writer.
    struct stat st;
    if (::stat(name.constData(), &st) != 0)
        return fail(qt_error_string(errno));
    if (!S_ISREG(st.st_mode))
        return fail(notRegularText(path, st.st_mode));
    // Something else may have taken its place since: opened without waiting,
    // and what was opened is looked at again.
    int fd;
    do
        fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return fail(qt_error_string(errno));
    QString why;
    int flags = -1;
    if (::fstat(fd, &st) != 0)
        why = qt_error_string(errno);
    else if (!S_ISREG(st.st_mode))
        why = notRegularText(path, st.st_mode);
    else if (st.st_size > MaxReadBytes)
        why = tooLargeText();
    else if ((flags = ::fcntl(fd, F_GETFL)) < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        why = qt_error_string(errno);
    if (!why.isEmpty()) {
        ::close(fd);
        return fail(why);
    }
    auto file = std::make_unique<BoundedFile>(st.st_size);
    if (!file->open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        // Not taken on failure.
        ::close(fd);
        return fail(file->errorString());
    }
    return file;
}

bool read(const QString &path, QString *text, TextFormat *format, QString *error)
{
    const std::unique_ptr<QFile> f = openForReading(path, error);
    if (!f)
        return false;
    try {
        constexpr qint64 PartSize = 1024 * 1024;
        QByteArray bytes;
        // Room for the last, empty read too: no copy of the whole at the end.
        bytes.reserve(f->size() + PartSize);
        for (;;) {
            const qsizetype at = bytes.size();
            bytes.resize(at + PartSize);
            const qint64 n = f->read(bytes.data() + at, PartSize);
            if (n < 0) {
                if (error)
                    *error = f->errorString();
                return false;
            }
            bytes.resize(at + n);
            if (n == 0)
                break;
        }
        *text = decode(bytes, format);
    } catch (const std::bad_alloc &) {
        if (error)
            *error = QCoreApplication::translate("TextFile", "The file is too large to open.");
        return false;
    }
    return true;
}

namespace {

QString brokenText()
{
    return QCoreApplication::translate("TextFile", "The document was closed before all of it was written.");
}

QString reasonOf(const QFileDevice &f, const char *fallback)
{
    return f.error() != QFileDevice::NoError ? f.errorString() : QCoreApplication::translate("TextFile", fallback);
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
            *error = QCoreApplication::translate("TextFile", "Its folder takes no new file and no copy of the old content "
                                                               "could be kept (%1), so it was left as it was.")
                         .arg(copyError);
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
    if (f.seek(0) && encodeTo(f, text, format) && !text.broken() && f.resize(f.pos()) && f.flush()
        && ::fsync(f.handle()) == 0) {
        RecoveryCopies::discard(copy);
        return true;
    }
    if (error)
        *error = text.broken() ? brokenText() : reasonOf(f, QT_TRANSLATE_NOOP("TextFile", "The file could not be written."));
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
    if (!encodeTo(f, text, format) || text.broken() || !f.commit()) {
        if (error)
            *error = text.broken() ? brokenText() : f.errorString();
        f.cancelWriting();
        return false;
    }
    return true;
}

} // namespace TextFile
