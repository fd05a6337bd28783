#pragma once
// Selections, id cells and entity access shared by the tool commands.
#include <string>

#include "Dunvale.h"

namespace tessary {

// An id cell of the bridge, released when the holder goes.
class IdCell {
public:
    IdCell() = default;
    explicit IdCell(ObjectIdHandle id) : id_(id) {}
    ~IdCell() { reset(); }
    IdCell(const IdCell&) = delete;
    IdCell& operator=(const IdCell&) = delete;
    IdCell(IdCell&& other) noexcept : id_(other.id_) { other.id_ = nullptr; }
    IdCell& operator=(IdCell&& other) noexcept;
    ObjectIdHandle get() const { return id_; }
    explicit operator bool() const { return id_ != nullptr; }
    ObjectIdHandle release();
    void reset(ObjectIdHandle id = nullptr);

private:
    ObjectIdHandle id_ = nullptr;
};

// An opened object, closed once when the holder goes.
class OpenObject {
public:
    OpenObject() = default;
    explicit OpenObject(DbObjectHandle object) : object_(object) {}
    ~OpenObject() { close(); }
    OpenObject(const OpenObject&) = delete;
    OpenObject& operator=(const OpenObject&) = delete;
    OpenObject(OpenObject&& other) noexcept : object_(other.object_) { other.object_ = nullptr; }
    OpenObject& operator=(OpenObject&& other) noexcept {
        if (this != &other) {
            close();
            object_ = other.object_;
            other.object_ = nullptr;
        }
        return *this;
    }
    DbObjectHandle get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }
    void close();

private:
    DbObjectHandle object_ = nullptr;
};

// An entity opened by its id for the life of the holder; empty when the id is
// null or the entity cannot be opened.
class OpenedEntity : public OpenObject {
public:
    OpenedEntity(ObjectIdHandle id, bool forWrite) : OpenObject(id ? OpenDbEntity(id, forWrite) : nullptr) {}
};

// The tool selection: the pick-first selection when there is one, else the
// user selects (at the host's own prompt, or with the given prompt in mode
// ":$" and an empty remove prompt). Released when the holder goes.
class ToolSelection {
public:
    ToolSelection() = default;
    ~ToolSelection() { release(); }
    ToolSelection(const ToolSelection&) = delete;
    ToolSelection& operator=(const ToolSelection&) = delete;

    // True when a selection with at least one entity was made.
    bool select(const wchar_t* prompt = nullptr, bool pickFirst = true);
    long size() const { return size_; }
    // A new id cell of the entity at the index, or null.
    ObjectIdHandle idAt(long index) const;
    // The entity at the index opened (its id cell released at once), or null.
    DbObjectHandle openAt(long index, bool forWrite) const;
    void release();
    const long* name() const { return set_; }

private:
    long set_[2] = {0, 0};
    bool held_ = false;
    long size_ = 0;
};

// True when the entity is a line, circle, arc, ellipse, spline or one of the
// three polylines.
bool isCurve(DbObjectHandle entity);
bool isKind(DbObjectHandle entity, ClassDescriptor type);

// Prints a text on the host command line as it stands.
void printText(const std::wstring& text);

// Runs a command body; nothing it throws leaves the callback. A failure is
// told on the command line in one line naming the command and the failure.
void guardedToolCommand(const wchar_t* commandName, void (*body)());

// Largest size of a coordinate, length or distance the drawing can store
// (its file writer's limit).
constexpr double kMaxStorable = 1e100;
// True for a finite number of at most kMaxStorable in size.
bool storable(double value);
bool storablePoint(const double point[3]);
// qbGetPoint for the tool commands: a point the drawing cannot store is
// told ("点的坐标超出范围") and answered as a cancel, so nothing is made of it.
int askPoint(const double* basePoint, const wchar_t* prompt, double point[3]);
// True when the entity's extents, moved by `offset` (or scaled by `factor`
// about `base` first), stay storable; true too when the entity has no
// extents to tell.
bool storableAfter(DbObjectHandle entity, const double offset[3], double factor = 1,
                   const double base[3] = nullptr);

// The number as the base library writes it.
std::wstring numberText(double value);
std::wstring numberText(int value);

// Sends a text to the current document for execution.
void sendToCurrentDocument(const wchar_t* text);

struct Vec3 {
    double x = 0, y = 0, z = 0;
};

}  // namespace tessary

namespace tessary {

// The layer of that name in the database, added with the host's default
// properties when missing; a new id cell, or null on failure.
ObjectIdHandle findOrAddLayer(const std::wstring& name, DataBaseHandle database);

}  // namespace tessary
