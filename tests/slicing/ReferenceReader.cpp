// The reference reader of the 3D3S text export: each line cut out with its
// bounds, then read token by token with Qi's number parsers; ranges applied
// once the file is read.
#include "ReferenceReader.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <unordered_map>
#include <vector>

#include <boost/spirit/include/qi.hpp>

#include "os/codepage.h"

namespace slicing_test {

namespace {

using namespace skarnet;

namespace qi = boost::spirit::qi;
using Iter = const char*;

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

Iter skipBlanks(Iter b, Iter e) {
  while (b != e && isBlank(*b)) ++b;
  return b;
}

// An id range of a DES or LAYER line, applied once the whole file is read.
struct RangeAssign {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  int a = 0;  // section type, or index into the layer-name pool
  int b = 0;  // section index
};

// An element range: "first[-last]"; a missing or zero last id names first only.
RangeAssign rangeOf(int first, bool hasLast, int last) {
  RangeAssign r;
  if (!hasLast || last == 0) {
    r.lo = r.hi = first;
  } else {
    r.lo = std::min<std::int64_t>(first, last);
    r.hi = std::max<std::int64_t>(first, last);
  }
  return r;
}

class Reader {
 public:
  // The lines of a file of `bytes` bytes fill the tables; room for the
  // usual share of each kind is made at once.
  Reader(ModelStore& model, std::size_t bytes) : model_(model) {
    sections_.reserve(bytes / 64);
    layers_.reserve(bytes / 64);
    model_.elements.reserve(bytes / 64);
    model_.nodes.reserve(bytes / 256);
  }

  void line(Iter b, Iter e) {
    if (block_ != Block::none) {
      blockLine(b, e);
      return;
    }
    if (e - b == 9 && std::memcmp(b, "BEGIN_SEC", 9) == 0) {
      block_ = Block::type;
      return;
    }
    const Iter s = skipBlanks(b, e);
    if (s == e) return;
    switch (*s) {
      case 'N': node(s, e); break;
      case 'E': element(s, e); break;
      case 'D': section(s, e); break;
      case 'L': layer(s, e); break;
      default: break;
    }
  }

  // Applies the deferred ranges and closes an open section block.
  void finish() {
    if (block_ == Block::entries) closeBlock();
    block_ = Block::none;
    model_.nodes.finish();
    model_.elements.finish();
    const std::vector<const RangeAssign*> sections = applyRanges(sections_);
    const std::vector<const RangeAssign*> layers = applyRanges(layers_);
    model_.elementSections.reserve(sections.empty() ? 0 : model_.elements.size());
    model_.elementLayers.reserve(layers.empty() ? 0 : model_.elements.size());
    std::size_t i = 0;
    for (const auto& [id, nodes] : model_.elements) {
      if (const RangeAssign* r = sections.empty() ? nullptr : sections[i])
        model_.elementSections.append(id, SectionRef{r->a, r->b});
      if (const RangeAssign* r = layers.empty() ? nullptr : layers[i])
        model_.elementLayers.append(id, TextRef(&model_.layerNames[static_cast<std::size_t>(r->a)]));
      ++i;
    }
  }

 private:
  enum class Block { none, type, entries };

  void blockLine(Iter b, Iter e) {
    if (block_ == Block::type) {
      // The type is the integer at the line's very first character.
      int type = 0;
      Iter p = b;
      blockValid_ = qi::parse(p, e, qi::int_, type);
      blockType_ = type;
      blockMap_.clear();
      block_ = Block::entries;
      return;
    }
    if (e - b == 7 && std::memcmp(b, "END_SEC", 7) == 0) {
      closeBlock();
      return;
    }
    int index = 0;
    Iter p = b;
    if (!qi::phrase_parse(p, e, qi::int_, qi::ascii::space, index)) return;
    p = skipBlanks(p, e);
    Iter nameEnd = p;
    while (nameEnd != e && !isBlank(*nameEnd)) ++nameEnd;
    if (nameEnd == p) return;  // no name: not an entry
    blockMap_[index] = os::from_gbk(std::string_view(p, static_cast<std::size_t>(nameEnd - p)));
    if (std::string_view(b, static_cast<std::size_t>(e - b)).find("END_SEC") != std::string_view::npos)
      closeBlock();
  }

  void closeBlock() {
    if (blockValid_) model_.sectionNames.emplace(blockType_, std::move(blockMap_));
    blockMap_.clear();
    block_ = Block::none;
  }

  // Each line is read token by token with Qi's number parsers; blanks may
  // stand between the tokens, and the line must be used up.
  static bool integer(Iter& p, Iter e, int& v) {
    p = skipBlanks(p, e);
    return qi::parse(p, e, qi::int_, v);
  }
  static bool real(Iter& p, Iter e, double& v) {
    p = skipBlanks(p, e);
    return qi::parse(p, e, qi::double_, v);
  }
  static bool keyword(Iter& p, Iter e, std::string_view word) {
    if (static_cast<std::size_t>(e - p) < word.size() || std::memcmp(p, word.data(), word.size()) != 0)
      return false;
    p += word.size();
    return true;
  }
  // Integers up to the end of the line: how many, the first two kept.
  static int integers(Iter p, Iter e, int out[2]) {
    int n = 0, v = 0;
    while (integer(p, e, v)) {
      if (n < 2) out[n] = v;
      ++n;
    }
    return skipBlanks(p, e) == e ? n : 0;
  }
  // "first[-last]" after the keyword.
  static bool range(Iter& p, Iter e, RangeAssign& out) {
    int first = 0, last = 0;
    if (!integer(p, e, first)) return false;
    bool hasLast = false;
    Iter q = skipBlanks(p, e);
    if (q != e && *q == '-') {
      ++q;
      if (integer(q, e, last)) {
        hasLast = true;
        p = q;
      }
    }
    out = rangeOf(first, hasLast, last);
    return true;
  }

  void node(Iter p, Iter e) {
    int id = 0;
    double v[3] = {0, 0, 0};
    if (!keyword(p, e, "N") || !integer(p, e, id)) return;
    int n = 0;
    double d = 0;
    while (real(p, e, d)) {
      if (n < 3) v[n] = d;
      ++n;
    }
    if (n < 3 || skipBlanks(p, e) != e) return;
    model_.nodes.append(id, Point3{v[0], v[1], v[2]});
  }

  void element(Iter p, Iter e) {
    int id = 0;
    int v[2] = {0, 0};
    if (!keyword(p, e, "E") || !integer(p, e, id) || integers(p, e, v) < 2) return;
    model_.elements.append(id, ElementNodes{v[0], v[1]});
  }

  void section(Iter p, Iter e) {
    RangeAssign r;
    int v[2] = {0, 0};
    if (!keyword(p, e, "DES") || !range(p, e, r) || integers(p, e, v) < 2) return;
    r.a = v[0];
    r.b = v[1];
    sections_.push_back(r);
  }

  void layer(Iter p, Iter e) {
    RangeAssign r;
    if (!keyword(p, e, "LAYER") || !range(p, e, r)) return;
    const Iter b = skipBlanks(p, e);
    if (b == e) return;
    const std::string_view raw(b, static_cast<std::size_t>(e - b));
    // Lines of one layer usually follow each other: the last name is kept.
    if (!haveLastLayer_ || raw != lastLayer_) {
      auto it = layerIndex_.find(std::string(raw));
      if (it == layerIndex_.end()) {
        it = layerIndex_.emplace(std::string(raw), static_cast<int>(model_.layerNames.size())).first;
        model_.layerNames.push_back(os::from_gbk(raw));
      }
      lastLayer_.assign(raw);
      haveLastLayer_ = true;
      lastLayerIndex_ = it->second;
    }
    r.a = lastLayerIndex_;
    layers_.push_back(r);
  }

  // The range that decides each element (by its place in the element table),
  // a later line winning; only ids present in the element table are
  // visited, so a range as wide as the integers costs no more than the
  // elements it holds. Empty when there are no ranges.
  std::vector<const RangeAssign*> applyRanges(const std::vector<RangeAssign>& ranges) {
    std::vector<const RangeAssign*> decided;
    if (ranges.empty() || model_.elements.empty()) return decided;
    // Usual case: ranges in ascending order that do not overlap, so no line
    // overrides another; one walk over ranges and elements side by side.
    bool disjoint = true;
    for (std::size_t k = 1; k < ranges.size() && disjoint; ++k) disjoint = ranges[k].lo > ranges[k - 1].hi;
    if (disjoint) {
      decided.assign(model_.elements.size(), nullptr);
      auto r = ranges.begin();
      std::size_t i = 0;
      for (const auto& [id, nodes] : model_.elements) {
        while (r != ranges.end() && r->hi < id) ++r;
        if (r == ranges.end()) break;
        if (r->lo <= id) decided[i] = &*r;
        ++i;
      }
      return decided;
    }
    // Otherwise the plain form (the reader's own search is what this checks):
    // each element takes the last line whose range covers it.
    decided.assign(model_.elements.size(), nullptr);
    std::size_t i = 0;
    for (const auto& [id, nodes] : model_.elements) {
      for (auto r = ranges.rbegin(); r != ranges.rend(); ++r)
        if (r->lo <= id && id <= r->hi) {
          decided[i] = &*r;
          break;
        }
      ++i;
    }
    return decided;
  }

  ModelStore& model_;
  Block block_ = Block::none;
  bool blockValid_ = false;
  int blockType_ = 0;
  std::map<int, std::wstring> blockMap_;
  std::vector<RangeAssign> sections_;
  std::vector<RangeAssign> layers_;
  std::unordered_map<std::string, int> layerIndex_;
  std::string lastLayer_;
  bool haveLastLayer_ = false;
  int lastLayerIndex_ = 0;
};

void buildBars(ModelStore& model) {
  model.bars.clear();
  model.bars.reserve(model.elements.size());
  model.barsWithoutNodes = 0;
  // The section and layer tables hold a subset of the element ids, in the
  // same order: walked side by side.
  auto section = model.elementSections.begin();
  auto layer = model.elementLayers.begin();
  // Node ids are usually dense: then a direct index finds a node at once
  // (its memory bounded by a few times the node count).
  std::vector<int> direct;
  std::int64_t firstId = 0;
  if (!model.nodes.empty()) {
    firstId = model.nodes.begin()->first;
    const std::int64_t span = static_cast<std::int64_t>((model.nodes.end() - 1)->first) - firstId + 1;
    if (span <= 4 * static_cast<std::int64_t>(model.nodes.size()) + 16) {
      direct.assign(static_cast<std::size_t>(span), -1);
      int at = 0;
      for (const auto& [id, p] : model.nodes) direct[static_cast<std::size_t>(id - firstId)] = at++;
    }
  }
  auto findNode = [&](int id) {
    if (direct.empty()) return model.nodes.find(id);
    const std::int64_t k = static_cast<std::int64_t>(id) - firstId;
    if (k < 0 || k >= static_cast<std::int64_t>(direct.size()) || direct[static_cast<std::size_t>(k)] < 0)
      return model.nodes.end();
    return model.nodes.begin() + direct[static_cast<std::size_t>(k)];
  };
  for (const auto& [id, element] : model.elements) {
    while (section != model.elementSections.end() && section->first < id) ++section;
    while (layer != model.elementLayers.end() && layer->first < id) ++layer;
    auto a = findNode(element.first);
    auto b = findNode(element.second);
    if (a == model.nodes.end() || b == model.nodes.end()) {
      ++model.barsWithoutNodes;
      continue;
    }
    BarRecord bar;
    bar.firstNode = element.first;
    bar.secondNode = element.second;
    bar.firstPoint = a->second;
    bar.secondPoint = b->second;
    if (layer != model.elementLayers.end() && layer->first == id) bar.layer = layer->second;
    if (section != model.elementSections.end() && section->first == id) {
      bar.sectionType = section->second.type;
      bar.sectionIndex = section->second.index;
      if (auto t = model.sectionNames.find(bar.sectionType); t != model.sectionNames.end())
        if (auto n = t->second.find(bar.sectionIndex); n != t->second.end()) bar.sectionName = TextRef(&n->second);
    }
    model.bars.append(id, std::move(bar));
  }
}

}  // namespace

void referenceRead3D3S(std::string_view bytes, ModelStore& model) {
  model.clear();
  Reader reader(model, bytes.size());
  const char* p = bytes.data();
  const char* end = p + bytes.size();
  while (p != end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    const char* lineEnd = nl ? nl : end;
    const char* e = lineEnd;
    if (e != p && e[-1] == '\r') --e;
    reader.line(p, e);
    p = nl ? nl + 1 : end;
  }
  reader.finish();
  buildBars(model);
}

}  // namespace slicing_test
