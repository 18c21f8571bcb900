#pragma once

#include "core/DocumentReader.h"

class QWidget;

// Opening a file for a document window without freezing it.
namespace DocumentLoader {

using Loaded = DocumentReader::Loaded;

// On the GUI thread. A small file is read on this thread and comes back as
// text. Otherwise the reader runs on a worker thread: a quick load is simply
// waited for, a longer one keeps the GUI painting, and a slow one shows a
// modal progress dialog over dialogParent with a Cancel button.
Loaded load(const QString &path, const QFont &font, QWidget *dialogParent);

} // namespace DocumentLoader
