// Driver for scripts/killtest: saves a large document again and again with
// FileSaver::save, to be killed at random moments, then tells whether what is
// left on disk is whole. Each generation K of the document is recognisable by
// itself, so a file is whole exactly when it equals one generation.
//
//   savedriver init  PATH MB              writes generation 0
//   savedriver save  PATH MB MODE [DIR]   saves generations 1, 2, ... until killed;
//                                         prints "saving K" before each save
//   savedriver check PATH MB K [BACKUP]   K: the generation being saved when
//                                         killed. Exit 0: whole; 1: document
//                                         lost; 2: backup lost
#include "core/FileSaver.h"
#include "core/RecoveryCopies.h"

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

namespace {

QString generation(int k, int megabytes)
{
    const QString line = QStringLiteral("%1:%2 the quick brown fox jumps over the lazy dog\n");
    QString text;
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    text.reserve(size + 100);
    for (int j = 0; text.size() < size; ++j)
        text += line.arg(k).arg(j);
    return text + QStringLiteral("end of %1\n").arg(k);
}

// The generation bytes hold; -1 when they are no whole generation.
int generationOf(const QByteArray &bytes, int megabytes)
{
    const int colon = bytes.indexOf(':');
    bool ok = false;
    const int k = colon > 0 ? bytes.left(colon).toInt(&ok) : -1;
    if (!ok || !bytes.endsWith(QByteArray("end of ") + QByteArray::number(k) + '\n'))
        return -1;
    return generation(k, megabytes).toUtf8() == bytes ? k : -1;
}

QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

int check(const QString &path, int megabytes, int saving, const QString &backup)
{
    int result = 0;
    const int doc = QFile::exists(path) ? generationOf(fileBytes(path), megabytes) : -1;
    if (doc < 0 || (doc != saving && doc != saving - 1)) {
        // Cut off while written in place: the old content must be in a recovery copy.
        bool recovered = false;
        for (const RecoveryCopy &c : RecoveryCopies::leftovers())
            if (c.originalPath == path && generationOf(RecoveryCopies::contentOf(c), megabytes) == saving - 1)
                recovered = true;
        std::printf("document: %s\n", recovered ? "cut off, old content in a recovery copy" : QFile::exists(path) ? "NOT WHOLE" : "MISSING");
        if (!recovered)
            result = 1;
    } else if (!RecoveryCopies::leftovers().isEmpty()) {
        std::printf("document: whole, a recovery copy left\n");
    }
    if (!backup.isEmpty() && saving >= 1 && result == 0) {
        const int bak = QFile::exists(backup) ? generationOf(fileBytes(backup), megabytes) : -1;
        // Generation 1 is the first save over an existing file: no older backup.
        const bool whole = bak == saving - 1 || bak == saving - 2 || (saving == 1 && !QFile::exists(backup));
        if (!whole) {
            std::printf("backup: %s\n", QFile::exists(backup) ? "NOT WHOLE" : "MISSING");
            result = 2;
        }
    }
    return result;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4)
        return 64;
    const QString command = args.at(1);
    const QString path = args.at(2);
    const int megabytes = args.at(3).toInt();
    if (command == QLatin1String("init"))
        return FileSaver::save(path, generation(0, megabytes), TextFormat(), BackupPolicy{}).ok ? 0 : 1;
    if (command == QLatin1String("check") && args.size() >= 5)
        return check(path, megabytes, args.at(4).toInt(), args.value(5));
    if (command != QLatin1String("save") || args.size() < 5)
        return 64;
    const BackupPolicy policy{BackupMode(args.at(4).toInt()), args.value(5)};
    for (int k = 1;; ++k) {
        const QString text = generation(k, megabytes);
        std::printf("saving %d\n", k);
        std::fflush(stdout);
        const SaveResult r = FileSaver::save(path, text, TextFormat(), policy);
        if (!r.ok) {
            std::printf("failed %d: %s\n", k, qPrintable(r.error));
            return 1;
        }
    }
}
