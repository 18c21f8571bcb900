/*
 * Gathers unsaved work found on disk, asks one question about all of it, then restores or discards
 * it according to the answer. Journals and kept copies go into one list, journals first, and the
 * question, the discarding and the restoring all work from that list. Whether an item's optional
 * copy is set tells the later steps which of the two kinds they hold.
 */
#include "RecoveryOffer.h"

#include "app/DocumentManager.h"
#include "core/Journal.h"
#include "core/RecoveryCopies.h"
#include "core/TextFile.h"
#include "documents/DocumentWindow.h"
#include "platform/Prompt.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>

namespace RecoveryOffer {

namespace {

QString text(const char *source) { return QCoreApplication::translate("RecoveryOffer", source); }

// One thing to offer: a journal, or a copy kept while its file was rewritten.
struct Item {
    JournalEntry entry;
    std::optional<RecoveryCopy> copy;
    QString label;
};

QList<Item> collect()
{
    QList<Item> items;
    for (const QString &file : Journal::list()) {
        Item item;
        // A journal that is not whole is left alone, not offered as text it does not hold.
        if (!Journal::read(file, &item.entry))
            continue;
        item.label = item.entry.caption;
        items.append(item);
    }
    // For a copy only the caption is filled in here. Its bytes are read and decoded in restore, so
    // nothing is decoded if the answer is No.
    for (const RecoveryCopy &copy : RecoveryCopies::leftovers()) {
        Item item;
        item.copy = copy;
        item.entry.caption = copy.originalPath;
        item.label = text(QT_TRANSLATE_NOOP("RecoveryOffer", "%1 (as it was before a save that did not finish)"))
                         .arg(copy.originalPath);
        items.append(item);
    }
    return items;
}

QString question(const QList<Item> &items)
{
    QString out = items.size() == 1
        ? text(QT_TRANSLATE_NOOP("RecoveryOffer", "Jotwell stopped without saving 1 document:"))
        : text(QT_TRANSLATE_NOOP("RecoveryOffer", "Jotwell stopped without saving %1 documents:")).arg(items.size());
    for (const Item &item : items)
        out += QLatin1Char('\r') + item.label;
    out += QLatin1Char('\r')
        + (items.size() == 1 ? text(QT_TRANSLATE_NOOP("RecoveryOffer", "Restore it?"))
                             : text(QT_TRANSLATE_NOOP("RecoveryOffer", "Restore them?")));
    return out;
}

// The copy decides which store the file is removed from; an item made from a copy has no journal
// file set in its entry.
void discard(const Item &item)
{
    if (item.copy)
        RecoveryCopies::discard(item.copy->file);
    else
        Journal::remove(item.entry.file);
}

void restore(DocumentManager *documents, Item &item)
{
    if (item.copy) {
        // The file's old bytes, read as a file of that name would be.
        TextFormat format;
        item.entry.text = TextFile::decode(RecoveryCopies::contentOf(*item.copy), &format);
        item.entry.format = format;
    }
    // The order matters: the document is made first and its journal checked after. If that journal
    // is empty the copy stays on disk, so the old content is not lost with a second crash.
    DocumentWindow *doc = documents->restoreDocument(item.entry);
    // A copy goes only once its text is safe in the document's journal.
    if (item.copy && !documents->journalOf(doc).isEmpty())
        RecoveryCopies::discard(item.copy->file);
}

} // namespace

void run(DocumentManager *documents)
{
    QList<Item> items = collect();
    if (items.isEmpty())
        return;
    const Prompt::Answer answer = Prompt::message(question(items), Prompt::Icon::Question, Prompt::Buttons::YesNo);
    // Every answer other than Yes discards all items, not just an explicit No.
    if (answer != Prompt::Answer::Yes) {
        for (const Item &item : items)
            discard(item);
        return;
    }
    const int limit = settings().values().maxOpenFiles;
    int opened = 0;
    for (Item &item : items) {
        // The count is read again before each restore, so documents that are already open use up
        // the limit too. With a limit of 16, 15 open and 3 items, one is restored and the message
        // reports 2. Items after the break are neither restored nor discarded, which is what keeps
        // them for the next start.
        if (documents->openCount() >= limit)
            break;
        restore(documents, item);
        ++opened;
    }
    if (opened < items.size())
        Prompt::message(text(QT_TRANSLATE_NOOP("RecoveryOffer", "Maximum number of files open! %1 of the documents "
                                                                "are kept for the next start."))
                            .arg(items.size() - opened),
                        Prompt::Icon::Warning);
}

} // namespace RecoveryOffer
