#pragma once

// Lock-key state for the status bar; false where the platform cannot tell.
namespace KeyboardState {
struct Locks {
    bool capsLock = false;
    bool numLock = false;
};
Locks locks();
} // namespace KeyboardState
