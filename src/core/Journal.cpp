/*
 * Turns a document's caption, format and text into journal bytes and back, and keeps the journals
 * as files in the state folder. A journal of the second kind is a header followed by a log: append
 * records with the starting text, a done mark, then changes, which decode replays in order on a
 * gap buffer. The first kind, with the whole text in one piece, is still read but no longer
 * written. write replaces a journal as a whole, and list with read brings the stored ones back.
 */
#include "Journal.h"

#include "core/StateFolder.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Journal {

namespace {

// Both magic lines have the same length and differ in the digit; decode picks the reader by them.
const QByteArray Magic = QByteArrayLiteral("Jotwell journal 1\n");
const QString Prefix = QStringLiteral("journal-");
const QString Suffix = QStringLiteral(".jot");

QByteArray formatName(const std::optional<TextFormat> &f)
{
    if (!f)
        return QByteArrayLiteral("none");
    // Indexed by the enum values, which parseFormat casts back from the position in its own
    // tables. The order must be the same in both, and changing it would give journals already on
    // disk another meaning.
    static const char *const enc[] = {"utf8", "utf8bom", "latin1", "utf16le", "utf16be"};
    static const char *const end[] = {"lf", "crlf", "cr"};
    return QByteArray(enc[f->encoding]) + ' ' + end[f->lineEnding];
}

bool parseFormat(const QByteArray &s, std::optional<TextFormat> *out)
{
    if (s == "none") {
        out->reset();
        return true;
    }
    const QList<QByteArray> parts = s.split(' ');
    if (parts.size() != 2)
        return false;
    static const QByteArray enc[] = {"utf8", "utf8bom", "latin1", "utf16le", "utf16be"};
    static const QByteArray end[] = {"lf", "crlf", "cr"};
    TextFormat f;
    int e = 0, l = 0;
    // An unknown word runs to the end of its table and is refused below, before out is touched.
    while (e < 5 && enc[e] != parts[0])
        ++e;
    while (l < 3 && end[l] != parts[1])
        ++l;
    if (e == 5 || l == 3)
        return false;
    f.encoding = TextFormat::Encoding(e);
    f.lineEnding = TextFormat::LineEnding(l);
    *out = f;
    return true;
}

} // namespace

QString newFileName()
{
    // The start time tells this run's journals from those a dead copy left
    // with the same process number; the serial tells its documents apart.
    // Sorted by name they come in the order the documents were made.
    static const qint64 started = QDateTime::currentMSecsSinceEpoch();
    // Counts up from 1, padded to six digits so that 000002 sorts before 000010.
    static QAtomicInt serial;
    const QString folder = StateFolder::path();
    if (folder.isEmpty())
        return QString();
    return folder + QLatin1Char('/') + Prefix + QString::number(started) + QLatin1Char('-')
        + QString::number(::getpid()) + QLatin1Char('-')
        + QStringLiteral("%1").arg(serial.fetchAndAddRelaxed(1) + 1, 6, 10, QLatin1Char('0')) + Suffix;
}

bool isJournalName(const QString &file)
{
    const QString name = QFileInfo(file).fileName();
    return name.startsWith(Prefix) && name.endsWith(Suffix);
}

namespace {

const QByteArray MagicV2 = QByteArrayLiteral("Jotwell journal 2\n");

// Laid out byte by byte, low byte first, so the file does not depend on the machine's byte order:
// U+20AC is written as AC 20.
QByteArray utf16le(QStringView text)
{
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    char *d = out.data();
    const char16_t *s = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i) {
        d[2 * i] = char(s[i] & 0xFF);
        d[2 * i + 1] = char(s[i] >> 8);
    }
    return out;
}

void fromUtf16le(const char *bytes, qsizetype units, char16_t *out)
{
    // Through uchar, because a plain char may be signed and a byte such as AC would then set all
    // the higher bits.
    for (qsizetype i = 0; i < units; ++i)
        out[i] = char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8));
}

// The text as it is rebuilt from records: a gap buffer, so that a run of
// changes near each other (typing, a Replace All going down) costs little.
class GapText {
public:
    // The text is [0, m_gapStart) followed by [m_gapEnd, end of m_buf); what lies between is free
    // room. Positions given to the methods count text units and leave the gap out.
    qsizetype size() const { return m_buf.size() - (m_gapEnd - m_gapStart); }
    void append(const char *bytes, qsizetype units)
    {
        moveGap(size());
        reserve(units);
        fromUtf16le(bytes, units, m_buf.data() + m_gapStart);
        m_gapStart += units;
    }
    void replace(qsizetype from, qsizetype removed, const char *bytes, qsizetype units)
    {
        moveGap(from);
        // Widening the gap over the removed units deletes them without moving anything. In
        // "abcdef", replacing 3 units at 2 with "X" puts the gap after "ab", lets it swallow "cde"
        // and writes "X", giving "abXf". The caller must have checked that from + removed lies
        // within the text.
        m_gapEnd += removed;
        reserve(units);
        fromUtf16le(bytes, units, m_buf.data() + m_gapStart);
        m_gapStart += units;
    }
    QString text() const
    {
        QString s;
        s.reserve(size());
        s.append(reinterpret_cast<const QChar *>(m_buf.data()), m_gapStart);
        s.append(reinterpret_cast<const QChar *>(m_buf.data() + m_gapEnd), m_buf.size() - m_gapEnd);
        return s;
    }

private:
    void moveGap(qsizetype to)
    {
        if (to < m_gapStart) {
            const qsizetype n = m_gapStart - to;
            // The units between the new and the old place cross to the other side of the gap. The
            // two ranges overlap when the gap is smaller than n, hence memmove.
            std::memmove(m_buf.data() + m_gapEnd - n, m_buf.data() + to, n * 2);
            m_gapStart -= n;
            m_gapEnd -= n;
        } else if (to > m_gapStart) {
            const qsizetype n = to - m_gapStart;
            std::memmove(m_buf.data() + m_gapStart, m_buf.data() + m_gapEnd, n * 2);
            m_gapStart += n;
            m_gapEnd += n;
        }
    }
    void reserve(qsizetype units)
    {
        if (m_gapEnd - m_gapStart >= units)
            return;
        const qsizetype tail = m_buf.size() - m_gapEnd;
        // At least half the buffer and 1024 units are added, so a long run of small records seldom
        // reallocates: a full buffer of 1000 units grows by 1524.
        const qsizetype grow = std::max<qsizetype>(units, m_buf.size() / 2 + 1024);
        m_buf.resize(m_buf.size() + grow);
        // The tail goes to the new end so that all the added room joins the gap. m_gapEnd still
        // has to be the old value here and is set afterwards.
        std::memmove(m_buf.data() + m_buf.size() - tail, m_buf.data() + m_gapEnd, tail * 2);
        m_gapEnd = m_buf.size() - tail;
    }

    std::vector<char16_t> m_buf;
    qsizetype m_gapStart = 0;
    qsizetype m_gapEnd = 0;
};

// Reads "key value\n" lines of the header up to the empty line.
bool readHeader(const QByteArray &bytes, qsizetype *pos, QByteArray *caption, QByteArray *format, qsizetype *length)
{
    for (;;) {
        const qsizetype eol = bytes.indexOf('\n', *pos);
        // The header is cut short: its closing empty line never came.
        if (eol < 0)
            return false;
        const QByteArray line = bytes.mid(*pos, eol - *pos);
        *pos = eol + 1;
        if (line.isEmpty())
            return true;
        const qsizetype space = line.indexOf(' ');
        // With no space, left(-1) gives the whole line as the key. Unknown keys are passed over.
        const QByteArray key = line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "caption")
            *caption = value;
        else if (key == "format")
            *format = value;
        else if (key == "length" && length)
            *length = value.toLongLong();
    }
}

bool parseNumber(const QByteArray &s, qsizetype *out)
{
    bool ok = false;
    *out = s.toLongLong(&ok);
    // Negative numbers and those that do not fit are refused.
    return ok && *out >= 0;
}

// The journal of the first kind: the whole text at once, UTF-8.
bool decodeV1(const QByteArray &bytes, JournalEntry *entry)
{
    qsizetype pos = Magic.size();
    QByteArray caption, format;
    // Stays -1 when the header has no length line, which is then refused below.
    qsizetype length = -1;
    if (!readHeader(bytes, &pos, &caption, &format, &length))
        return false;
    // The length must match exactly. This kind has no records to fall back on, so a text cut short
    // is refused as a whole.
    if (length < 0 || bytes.size() - pos != length || caption.isEmpty())
        return false;
    std::optional<TextFormat> f;
    if (!parseFormat(format, &f))
        return false;
    entry->caption = QUrl::fromPercentEncoding(caption);
    entry->format = f;
    entry->text = QString::fromUtf8(bytes.constData() + pos, length);
    return true;
}

} // namespace

QByteArray header(const QString &caption, const std::optional<TextFormat> &format)
{
    // The caption may hold any character a file name can; encoded, it stays on its line.
    return MagicV2 + "caption " + QUrl::toPercentEncoding(caption) + "\nformat " + formatName(format) + "\n\n";
}

QByteArray appendRecord(QStringView text)
{
    // The number counts UTF-16 units, and the body is twice as many bytes: "hi" is "a 2", a
    // newline and 4 bytes. Nothing ends the body; the next record starts right behind it.
    return "a " + QByteArray::number(text.size()) + '\n' + utf16le(text);
}

// Marks the starting text as complete. decode refuses a journal without it and takes no append
// record after it.
QByteArray doneRecord() { return QByteArrayLiteral("done\n"); }

// Position and counts are in UTF-16 units and refer to the text as the records before this one
// leave it, so the order in the file matters.
QByteArray replaceRecord(qsizetype from, qsizetype removed, QStringView text)
{
    return "r " + QByteArray::number(from) + ' ' + QByteArray::number(removed) + ' ' + QByteArray::number(text.size())
        + '\n' + utf16le(text);
}

// Percent-encoding leaves no space or newline in the caption, so it stays one word when decode
// splits the line.
QByteArray captionRecord(const QString &caption) { return "c " + QUrl::toPercentEncoding(caption) + '\n'; }

QByteArray formatRecord(const std::optional<TextFormat> &format) { return "f " + formatName(format) + '\n'; }

// The shortest complete journal: the whole text in one append record. Further change records may
// follow the done mark.
QByteArray encode(const JournalEntry &entry)
{
    return header(entry.caption, entry.format) + appendRecord(entry.text) + doneRecord();
}

bool decode(const QByteArray &bytes, JournalEntry *entry)
{
    if (bytes.startsWith(Magic))
        return decodeV1(bytes, entry);
    if (!bytes.startsWith(MagicV2))
        return false;
    qsizetype pos = MagicV2.size();
    QByteArray caption, format;
    if (!readHeader(bytes, &pos, &caption, &format, nullptr) || caption.isEmpty())
        return false;
    std::optional<TextFormat> f;
    if (!parseFormat(format, &f))
        return false;
    // Everything is gathered in locals, and entry is filled at the very end, so a refused journal
    // leaves the caller's entry as it was.
    GapText text;
    bool done = false;
    // Each whole record is applied; one cut short, or not understood, ends the log.
    for (;;) {
        const qsizetype eol = bytes.indexOf('\n', pos);
        if (eol < 0)
            break;
        const QList<QByteArray> words = bytes.mid(pos, eol - pos).split(' ');
        // The body is found by its length and not by a search, since UTF-16 bytes may well include
        // a newline byte.
        const qsizetype body = eol + 1;
        qsizetype n = 0, from = 0, removed = 0;
        if (words[0] == "a" && words.size() == 2 && parseNumber(words[1], &n) && !done) {
            // Fewer bytes than announced: the record was cut while being written. With n = 5, 10
            // bytes must follow.
            if (bytes.size() - body < 2 * n)
                break;
            text.append(bytes.constData() + body, n);
            pos = body + 2 * n;
        } else if (words[0] == "r" && words.size() == 4 && parseNumber(words[1], &from) && parseNumber(words[2], &removed)
                   && parseNumber(words[3], &n)) {
            // A change that reaches past the end of the text cannot belong to it, so the log ends
            // before it.
            if (bytes.size() - body < 2 * n || from + removed > text.size())
                break;
            text.replace(from, removed, bytes.constData() + body, n);
            pos = body + 2 * n;
        } else if (words[0] == "done" && words.size() == 1) {
            done = true;
            pos = body;
        } else if (words[0] == "c" && words.size() == 2 && !words[1].isEmpty()) {
            caption = words[1];
            pos = body;
        } else if (words[0] == "f" && words.size() == 3) {
            std::optional<TextFormat> changed;
            if (!parseFormat(words[1] + ' ' + words[2], &changed))
                break;
            f = changed;
            pos = body;
        } else {
            break;
        }
    }
    // Without the done mark part of the starting text may be missing. Once it has been read, a log
    // that breaks off later still gives the text up to its last whole record.
    if (!done)
        return false;
    entry->caption = QUrl::fromPercentEncoding(caption);
    entry->format = f;
    entry->text = text.text();
    return true;
}

bool write(const JournalEntry &entry, QString *error)
{
    // QSaveFile writes to a temporary file and puts it under the journal's name in commit, so the
    // older journal stays until then.
    QSaveFile f(entry.file);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = encode(entry);
    // On disk before the rename makes it the journal: a crash of the whole
    // system then leaves the old journal or the new one, never half of one.
    ::fchmod(f.handle(), 0600);
    // flush hands Qt's buffer to the system first; fsync can save no more than the system has been
    // given.
    const bool ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    if (!ok || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int fd = ::open(QFile::encodeName(QFileInfo(entry.file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Not reported when it fails: the journal is already in place under its name by now.
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    return true;
}

QStringList list()
{
    const QString folder = StateFolder::path();
    if (folder.isEmpty())
        return {};
    // The same prefix and suffix that newFileName uses. Sorting by name gives the order described
    // there.
    const QFileInfoList infos = QDir(folder).entryInfoList({Prefix + QLatin1Char('*') + Suffix}, QDir::Files, QDir::Name);
    QStringList out;
    for (const QFileInfo &i : infos)
        out.append(i.absoluteFilePath());
    return out;
}

bool read(const QString &file, JournalEntry *entry)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    if (!decode(f.readAll(), entry))
        return false;
    // Set after a successful decode, as the journal's bytes do not hold their own file name.
    entry->file = file;
    return true;
}

void remove(const QString &file) { QFile::remove(file); }

} // namespace Journal
