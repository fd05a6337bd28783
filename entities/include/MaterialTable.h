#pragma once
// Bill of materials built by the material-table statements of a script module:
// a table of members, each with its parts and the members opened inside it.
// The working state (current table, finished tables, open members) lives in
// the EntityContainer; the statements fill it and draw the finished table.
#include <cstddef>
#include <string>
#include <vector>

#include "BrivaneApi.h"
#include "GeVecPt3D.h"

// One part row; every field is the text that the table shows.
class BRIVANE_API MatPart {
public:
    MatPart();
    MatPart(const MatPart& other);
    MatPart& operator=(const MatPart& other);
    // Moved, not copied, when a list of them grows or a table is finished.
    MatPart(MatPart&& other) noexcept;
    MatPart& operator=(MatPart&& other) noexcept;
    ~MatPart();

    std::wstring name;
    std::wstring spec;
    std::wstring material;
    std::wstring length;
    std::wstring quantity;
    std::wstring perWeight;
    std::wstring weight;
    std::wstring perPainting;
    std::wstring painting;
    std::wstring note;
};

// A member with its parts and the members that were opened while it was open.
class BRIVANE_API MatMember {
public:
    MatMember();
    MatMember(const MatMember& other);
    MatMember& operator=(const MatMember& other);
    // Moved, not copied, when a list of them grows or a table is finished.
    MatMember(MatMember&& other) noexcept;
    MatMember& operator=(MatMember&& other) noexcept;
    ~MatMember();

    std::wstring name;
    std::vector<MatPart> parts;          // in statement order
    std::vector<MatMember> subMembers;   // in the order they were closed
};

// The table: its settings, column titles (an empty title hides the column)
// and its members.
class BRIVANE_API MatTable {
public:
    MatTable();
    MatTable(const MatTable& other);
    MatTable& operator=(const MatTable& other);
    // Moved, not copied, when a list of them grows or a table is finished.
    MatTable(MatTable&& other) noexcept;
    MatTable& operator=(MatTable&& other) noexcept;
    ~MatTable();

    bool hasInsertPoint;
    bool totalLength;
    bool totalQuantity;
    bool totalWeight;
    bool totalPainting;
    GeVecPt3D insertPoint;
    std::wstring name;

    std::wstring memberTitle;
    std::wstring partTitle;
    std::wstring specTitle;
    std::wstring materialTitle;
    std::wstring lengthTitle;
    std::wstring quantityTitle;
    std::wstring perWeightTitle;
    std::wstring weightTitle;
    std::wstring perPaintingTitle;
    std::wstring paintingTitle;
    std::wstring noteTitle;

    std::vector<MatMember> members;

    // Ten column names kept for callers; the statements set titles of their own.
    static const std::wstring g_strDefaultColNames[10];
};

// What an EntityContainer keeps for the material-table statements: the table
// being filled, copies of the finished tables and the stack of open members
// (the last one is the top).
struct MatTableState {
    MatTable current;
    std::vector<MatTable> finished;
    std::vector<MatMember> openMembers;
    // About the memory the part rows take; they count with the run's values
    // (value_limits::maxValueBytes), so a table filled in an endless loop
    // stops the run like any value that grows for ever.
    std::size_t bytes = 0;
};
