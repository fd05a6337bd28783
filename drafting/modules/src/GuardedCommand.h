#pragma once
// The guard every command callback of the plug-in runs its body in.

namespace tessary {

// Runs the body of a command callback; nothing it throws leaves the
// callback (the host calls it through a plain function pointer).
template <class Body>
void guardedCommand(Body body) noexcept {
    try {
        body();
    } catch (...) {
        // Nothing leaves a command callback.
    }
}

}  // namespace tessary
