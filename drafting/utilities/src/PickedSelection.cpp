// Selection sets asked by the tool commands, released when they go.
#include "PickedSelection.h"

namespace tessary {

// Only a normal status counts. held_ is set before length() because length() reports 0 while
// nothing is held. An empty set is freed at once, so true always means at least one entity is
// held.
bool PickedSelection::keep(int status) {
    if (status != DUNVALE_RTNORM) return false;
    held_ = true;
    if (length() > 0) return true;
    release();
    return false;
}

bool PickedSelection::pickFirstOrAsk(const wchar_t* prompt) {
    // Freeing first lets name_ be reused for the new set. Mode "I" takes the pick-first set, and
    // only an error status falls back to asking, so any other non-normal status ends with false
    // without a prompt.
    release();
    const int status = qbSSGet(L"I", nullptr, nullptr, nullptr, name_);
    if (status == DUNVALE_RTERROR) return ask(prompt);
    return keep(status);
}

bool PickedSelection::pickFirstOrAskPlain() {
    release();
    const int status = qbSSGet(L"I", nullptr, nullptr, nullptr, name_);
    if (status == DUNVALE_RTERROR) return askPlain();
    return keep(status);
}

bool PickedSelection::ask(const wchar_t* prompt) {
    release();
    const wchar_t* prompts[2] = {prompt, L""};
    return keep(qbSSGet(L":$", prompts, nullptr, nullptr, name_));
}

bool PickedSelection::askPlain() {
    release();
    return keep(qbSSGet(nullptr, nullptr, nullptr, nullptr, name_));
}

long PickedSelection::length() const {
    long n = 0;
    if (!held_ || qbSSLength(name_, &n) != DUNVALE_RTNORM) return 0;
    return n;
}

// Null when no set is held, when the index lookup fails or when GetObjectId fails.
ObjectIdHandle PickedSelection::id(long index) const {
    long entity[2] = {0, 0};
    if (!held_ || qbSSName(name_, index, entity) != DUNVALE_RTNORM) return nullptr;
    ObjectIdHandle id = nullptr;
    if (!GetObjectId(&id, entity)) return nullptr;
    return id;
}

void PickedSelection::release() {
    if (held_) qbSSFree(name_);
    held_ = false;
}

}  // namespace tessary
