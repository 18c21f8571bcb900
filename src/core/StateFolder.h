#pragma once

#include <QString>

// Jotwell's own folder for what must survive a crash: journals of unsaved
// documents and copies kept while a file is rewritten in place
// ($XDG_STATE_HOME/jotwell, or ~/.local/state/jotwell). Only its owner may enter it.
namespace StateFolder {

// The folder, made (mode 0700) when missing; empty when it cannot be made.
QString path();
// Where the folder is, made or not.
QString location();

} // namespace StateFolder
