#include "Journal.h"

#include "core/StateFolder.h"

#include <QAtomicInt>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QUrl>
#include <fcntl.h>
#include <unistd.h>

namespace Journal {

namespace {

const QByteArray Magic = QByteArrayLiteral("Jotwell journal 1\n");
const QString Prefix = QStringLiteral("journal-");
const QString Suffix = QStringLiteral(".jot");

QByteArray formatName(const std::optional<TextFormat> &f)
{
    if (!f)
        return QByteArrayLiteral("none");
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

QByteArray encode(const JournalEntry &entry)
{
    const QByteArray text = entry.text.toUtf8();
    // The caption may hold any character a file name can; encoded, it stays on its line.
    QByteArray out = Magic;
    out += "caption " + QUrl::toPercentEncoding(entry.caption) + '\n';
    out += "format " + formatName(entry.format) + '\n';
    out += "length " + QByteArray::number(text.size()) + '\n';
    out += '\n';
    out += text;
    return out;
}

bool decode(const QByteArray &bytes, JournalEntry *entry)
{
    if (!bytes.startsWith(Magic))
        return false;
    qsizetype pos = Magic.size();
    QByteArray caption, format;
    qsizetype length = -1;
    for (;;) {
        const qsizetype eol = bytes.indexOf('\n', pos);
        if (eol < 0)
            return false;
        const QByteArray line = bytes.mid(pos, eol - pos);
        pos = eol + 1;
        if (line.isEmpty())
            break;
        const qsizetype space = line.indexOf(' ');
        const QByteArray key = line.left(space);
        const QByteArray value = space < 0 ? QByteArray() : line.mid(space + 1);
        if (key == "caption")
            caption = value;
        else if (key == "format")
            format = value;
        else if (key == "length")
            length = value.toLongLong();
    }
    // A journal cut short is no journal: its text would be missing a part.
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

bool write(const JournalEntry &entry, QString *error)
{
    QSaveFile f(entry.file);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error)
            *error = f.errorString();
        return false;
    }
    const QByteArray bytes = encode(entry);
    // On disk before the rename makes it the journal: a crash of the whole
    // system then leaves the old journal or the new one, never half of one.
    const bool ok = f.write(bytes) == bytes.size() && f.flush() && ::fsync(f.handle()) == 0;
    if (!ok || !f.commit()) {
        if (error)
            *error = f.errorString();
        f.cancelWriting();
        return false;
    }
    // The rename itself reaches the disk with the folder.
    const int fd = ::open(QFile::encodeName(QFileInfo(entry.file).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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
    entry->file = file;
    return true;
}

void remove(const QString &file) { QFile::remove(file); }

} // namespace Journal
