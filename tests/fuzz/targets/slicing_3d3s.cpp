// The 3D3S text export reader of the slicing plug-in (through its public
// read function only), with the promises of the model it fills.
#include <cstring>
#include <string_view>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Model3D3S.h"

namespace {

// Keys must rise strictly, so a repeated or out-of-order id fails. Because it - 1 is used, each
// table needs random-access iterators, such as a sorted vector of pairs.
template <typename Table>
bool ascending(const Table& table) {
    for (auto it = table.begin(); it != table.end(); ++it)
        if (it != table.begin() && (it - 1)->first >= it->first) return false;
    return true;
}

// Every id of `part` is an id of `whole` (both ascending).
template <typename A, typename B>
bool subset(const A& part, const B& whole) {
    // Each id of part is looked up with whole.find, so an empty part always passes.
    for (const auto& [id, value] : part)
        if (whole.find(id) == whole.end()) return false;
    return true;
}

// Equal bit for bit (a node may hold "nan").
bool samePoint(const skarnet::Point3& a, const skarnet::Point3& b) {
    // memcmp compares the whole object's bits. Two NaN coordinates with equal bits therefore
    // match, where == would say they differ, while +0 and -0 do not match.
    return std::memcmp(a.data(), b.data(), sizeof a) == 0;
}

// The same model: every table entry by entry, texts by their content.
bool sameModel(const skarnet::ModelStore& a, const skarnet::ModelStore& b) {
    // After checking the sizes, both tables are walked in step. Each pair must then have the same
    // id and a value the given predicate accepts, so both must be in the same order.
    auto sameTable = [](const auto& x, const auto& y, auto same) {
        if (x.size() != y.size()) return false;
        for (auto i = x.begin(), j = y.begin(); i != x.end(); ++i, ++j)
            if (i->first != j->first || !same(i->second, j->second)) return false;
        return true;
    };
    return sameTable(a.nodes, b.nodes, samePoint) &&
           sameTable(a.elements, b.elements,
                     [](const auto& x, const auto& y) { return x.first == y.first && x.second == y.second; }) &&
           sameTable(a.elementSections, b.elementSections,
                     [](const auto& x, const auto& y) { return x.type == y.type && x.index == y.index; }) &&
           sameTable(a.elementLayers, b.elementLayers, [](const auto& x, const auto& y) { return x.str() == y.str(); }) &&
           sameTable(a.bars, b.bars,
                     [](const skarnet::BarRecord& x, const skarnet::BarRecord& y) {
                         // A bar matches only when its nodes, both points (bit for bit), layer
                         // text, section type and index, and section name text all match.
                         return x.firstNode == y.firstNode && x.secondNode == y.secondNode &&
                                samePoint(x.firstPoint, y.firstPoint) && samePoint(x.secondPoint, y.secondPoint) &&
                                x.layer.str() == y.layer.str() && x.sectionType == y.sectionType &&
                                x.sectionIndex == y.sectionIndex && x.sectionName.str() == y.sectionName.str();
                     }) &&
           a.sectionNames == b.sectionNames && a.barsWithoutNodes == b.barsWithoutNodes;
}

}  // namespace

QB_FUZZ_TARGET(slicing_3d3s) {
    skarnet::ModelStore model;
    skarnet::read3D3S(std::string_view(reinterpret_cast<const char*>(data), size), model);
    fuzz::require(ascending(model.nodes) && ascending(model.elements) && ascending(model.elementSections) &&
                      ascending(model.elementLayers) && ascending(model.bars),
                  "tables ordered by id without repeats");
    fuzz::require(subset(model.elementSections, model.elements) && subset(model.elementLayers, model.elements) &&
                      subset(model.bars, model.elements),
                  "section, layer and bar ids are element ids");
    // Each element is either a bar or counted in barsWithoutNodes. For example, 5 elements with 3
    // bars need barsWithoutNodes equal to 2.
    fuzz::require(model.bars.size() + model.barsWithoutNodes == model.elements.size(),
                  "every element is a bar or counted without nodes");
    for (const auto& [id, bar] : model.bars) {
        const auto element = model.elements.find(id);
        fuzz::require(element->second.first == bar.firstNode && element->second.second == bar.secondNode,
                      "bar nodes are its element's");
        const auto a = model.nodes.find(bar.firstNode), b = model.nodes.find(bar.secondNode);
        fuzz::require(a != model.nodes.end() && b != model.nodes.end() && samePoint(a->second, bar.firstPoint) &&
                          samePoint(b->second, bar.secondPoint),
                      "bar points are its nodes'");
        const auto layer = model.elementLayers.find(id);
        // A bar whose element has no layer entry must carry an empty layer text.
        fuzz::require(bar.layer.str() == (layer != model.elementLayers.end() ? layer->second.str() : L""),
                      "bar layer is its element's");
        const auto section = model.elementSections.find(id);
        // The section is compared only when the element has a section entry; a bar of an element
        // without one is not checked here.
        if (section != model.elementSections.end())
            fuzz::require(bar.sectionType == section->second.type && bar.sectionIndex == section->second.index,
                          "bar section is its element's");
    }
    // A second read into the same store gives the same model.
    skarnet::ModelStore again;
    // The same input is read twice into one store, and the sizes of bars, nodes and layerNames
    // must equal those of a single read. This shows the second read replaces the model instead of
    // adding to it.
    skarnet::read3D3S(std::string_view(reinterpret_cast<const char*>(data), size), again);
    skarnet::read3D3S(std::string_view(reinterpret_cast<const char*>(data), size), again);
    fuzz::require(again.bars.size() == model.bars.size() && again.nodes.size() == model.nodes.size() &&
                      again.layerNames.size() == model.layerNames.size(),
                  "a store read twice holds one model");
    // Read in parts on the worker threads, the same model as on one thread.
    skarnet::ModelStore parts;
    // The extra argument 2 + size % 7 gives between 2 and 8 parts, taken from the input length;
    // for example, size 10 gives 5. The result must equal the single-read model in every table
    // sameModel compares.
    skarnet::read3D3S(std::string_view(reinterpret_cast<const char*>(data), size), parts, 2 + size % 7);
    fuzz::require(sameModel(parts, model), "the model does not depend on the parts the file is read in");
    return 0;
}
