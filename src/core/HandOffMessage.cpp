/*
 * Packs lists of file paths into length-prefixed messages and reads them back from bytes that may
 * arrive piece by piece. A sender cuts its list with batches and encodes each run; the reader
 * calls decode on everything received so far until the status is no longer Incomplete. Both sides
 * use acceptable, so they agree on which paths may travel.
 */
#include "HandOffMessage.h"

#include <QDir>
#include <QStringDecoder>

namespace {

const QByteArray kMagic = QByteArrayLiteral("jotwell-open 1 ");
// Digits of the largest length a message can carry.
constexpr int kMaxLengthDigits = 5;

QByteArray header(int length) { return kMagic + QByteArray::number(length) + '\n'; }

} // namespace

bool HandOffMessage::acceptable(const QString &path)
{
    // Counted in UTF-8 bytes, not characters. At most 4095 pass, which leaves room for the NUL.
    const qsizetype bytes = path.toUtf8().size();
    return bytes > 0 && bytes < kMaxPathBytes && QDir::isAbsolutePath(path) && !path.contains(QChar(0));
}

QByteArray HandOffMessage::encode(const QStringList &paths)
{
    if (paths.isEmpty() || paths.size() > kMaxPaths)
        return QByteArray();
    QByteArray payload;
    for (const QString &p : paths) {
        if (!acceptable(p))
            return QByteArray();
        payload += p.toUtf8() + '\0';
    }
    QByteArray message = header(int(payload.size())) + payload;
    return message.size() <= kMaxBytes ? message : QByteArray();
}

QList<QStringList> HandOffMessage::batches(const QStringList &paths)
{
    QList<QStringList> out;
    QStringList run;
    for (const QString &p : paths) {
        if (!acceptable(p))
            continue;
        // A trial encode applies the path and byte limits together: 17 short paths become runs of
        // 16 and 1. An empty run takes p untested, as one acceptable path fits in a message.
        if (!run.isEmpty() && encode(run + QStringList{p}).isEmpty()) {
            out.append(run);
            run.clear();
        }
        run.append(p);
    }
    if (!run.isEmpty())
        out.append(run);
    return out;
}

HandOffMessage::Status HandOffMessage::decode(const QByteArray &bytes, QStringList *paths)
{
    if (bytes.size() > kMaxBytes)
        return Status::Invalid;
    if (bytes.size() < kMagic.size())
        return kMagic.startsWith(bytes) ? Status::Incomplete : Status::Invalid;
    if (!bytes.startsWith(kMagic))
        return Status::Invalid;

    const qsizetype end = bytes.indexOf('\n', kMagic.size());
    const qsizetype digitsEnd = end < 0 ? bytes.size() : end;
    const QByteArray digits = bytes.mid(kMagic.size(), digitsEnd - kMagic.size());
    // Checked even before the newline has come, so a bad length is refused early. Five digits also
    // keep toInt in range.
    if (digits.size() > kMaxLengthDigits || (digits.size() > 1 && digits.startsWith('0')))
        return Status::Invalid;
    for (char c : digits)
        if (c < '0' || c > '9')
            return Status::Invalid;
    if (end < 0)
        return Status::Incomplete;
    if (digits.isEmpty())
        return Status::Invalid;

    const int length = digits.toInt();
    const qsizetype start = end + 1;
    if (length == 0 || start + length > kMaxBytes)
        return Status::Invalid;
    if (bytes.size() - start < length)
        return Status::Incomplete;
    if (bytes.size() - start > length || bytes.at(bytes.size() - 1) != '\0')
        return Status::Invalid;

    QStringList out;
    // Without the last NUL, so that split gives no empty item at the end: "/a", NUL, "/b", NUL has
    // length 6, and the 5 bytes taken give two paths.
    const QByteArray payload = bytes.mid(start, length - 1);
    for (const QByteArray &raw : payload.split('\0')) {
        if (out.size() == kMaxPaths)
            return Status::Invalid;
        // A leading byte-order mark is kept, so that only exact UTF-8 passes.
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        const QString path = utf8.decode(raw);
        if (utf8.hasError() || path.toUtf8() != raw || !acceptable(path))
            return Status::Invalid;
        out.append(path);
    }
    if (paths)
        *paths = out;
    return Status::Complete;
}
