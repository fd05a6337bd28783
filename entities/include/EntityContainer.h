#pragma once
// Owning, ordered list of entities that keeps the x-y bounding box of
// everything pushed into it. Pushing clamps non-numbers and huge values,
// derives the geometry of three-point arcs and measures texts through the CAD
// host bridge when it is loaded.
#include <memory>
#include <string>
#include <vector>

#include <boost/ptr_container/ptr_list.hpp>

#include "BrivaneApi.h"
#include "qbEntity.h"

// Working state of the material-table statements (current table, finished
// tables, stack of open members). Defined by those statements; the container
// only owns it and releases it before its entities.
struct MatTableState;

class BRIVANE_API EntityContainer {
public:
    typedef boost::ptr_list<qbEntityBase> EntityList;
    typedef EntityList::iterator iterator;
    typedef EntityList::const_iterator const_iterator;

    EntityList entities;
    double maxX = 0;
    double minX = 0;
    double maxY = 0;
    double minY = 0;
    // Null until the material-table statements create it.
    std::shared_ptr<MatTableState> matTableState;
    // Statements the interpreters have run into this container since it was
    // made or cleared, nested loops and referenced modules included; one run
    // stops when it passes the interpreter's statement budget.
    long long statementsRun = 0;
    // What the interpreters report about the run (a stopped run says so here).
    std::vector<std::wstring> messages;
    // True when a limit left part of the drawing out while the run went on
    // (referenced modules nested past the depth limit, a while cut at its
    // 1000 passes while its condition still held).
    bool cutShort = false;
    // Bytes of the texts of the entities held (texts and dimension texts).
    std::size_t textBytes = 0;

    EntityContainer();
    ~EntityContainer();

    // Takes ownership of the entity (not null) after clamping its values and
    // widening the extents. An entity of none of the drawable kinds (a bare
    // curve, for instance) is not taken and stays the caller's.
    void push_back(qbEntityBase* entity);

    iterator begin();
    iterator end();
    const_iterator begin() const;
    const_iterator end() const;

    // Zeroes the extents and deletes every entity; the material-table state
    // stays. The statement count, the messages, cutShort and textBytes start
    // afresh.
    void clear();
    bool empty() const;
    int size() const;

protected:
    EntityContainer(const EntityContainer&);
    EntityContainer& operator=(const EntityContainer&);
};

// Measures a text with the fonts "romans.shx" and "hztxt.shx" through the CAD
// host bridge's qbGetTextExtents, bound by name in the process at the first
// call that finds it. Without the bridge the outputs are left as they are.
void getTextExtents(double& width, double& height, double textHeight, double widthFactor,
                    const std::wstring& text);
