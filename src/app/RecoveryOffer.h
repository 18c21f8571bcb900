#pragma once

class DocumentManager;

// At start-up, before anything else is typed or grabbed: what a copy of the
// program that died left unsaved (its journals, and the old content of files
// it was rewriting in place) is offered back in document windows.
namespace RecoveryOffer {

// Asks once whether to restore; Yes opens each as a modified document (up to
// the window limit, the rest kept for the next start), No discards them.
void run(DocumentManager *documents);

} // namespace RecoveryOffer
