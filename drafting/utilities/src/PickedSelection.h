#pragma once
// A selection set of the host held for the length of a command, and the two
// ways the tool commands ask for one.
#include "Dunvale.h"

namespace tessary {

class PickedSelection {
public:
    PickedSelection() = default;
    ~PickedSelection() { release(); }
    PickedSelection(const PickedSelection&) = delete;
    PickedSelection& operator=(const PickedSelection&) = delete;

    // The pick-first selection, else a selection asked with mode ":$", the
    // prompt and an empty remove prompt. True when a non-empty set is held.
    bool pickFirstOrAsk(const wchar_t* prompt);
    // The pick-first selection, else the host's own select prompt.
    bool pickFirstOrAskPlain();
    // A selection asked with mode ":$" and the prompt (no pick-first set).
    bool ask(const wchar_t* prompt);
    // A selection asked with the host's own prompt.
    bool askPlain();

    long length() const;
    // A new id cell of the entity at the index (free with FreeObjectId), or null.
    ObjectIdHandle id(long index) const;
    void release();

private:
    bool keep(int status);
    long name_[2] = {0, 0};
    bool held_ = false;
};

// An entity opened for the life of the object, closed at its end.
class OpenedEntity {
public:
    OpenedEntity(ObjectIdHandle id, bool forWrite) : entity_(id ? OpenDbEntity(id, forWrite) : nullptr) {}
    ~OpenedEntity() { close(); }
    OpenedEntity(const OpenedEntity&) = delete;
    OpenedEntity& operator=(const OpenedEntity&) = delete;
    DbObjectHandle get() const { return entity_; }
    explicit operator bool() const { return entity_ != nullptr; }
    void close() {
        if (entity_) CloseDbObject(entity_);
        entity_ = nullptr;
    }

private:
    DbObjectHandle entity_;
};

// An id cell freed at the end of the scope.
class IdCell {
public:
    explicit IdCell(ObjectIdHandle id) : id_(id) {}
    ~IdCell() {
        if (id_) FreeObjectId(id_);
    }
    IdCell(const IdCell&) = delete;
    IdCell& operator=(const IdCell&) = delete;
    ObjectIdHandle get() const { return id_; }

private:
    ObjectIdHandle id_;
};

}  // namespace tessary
