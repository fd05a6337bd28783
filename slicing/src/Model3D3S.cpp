// Reader of the 3D3S text export into the model store, and the bar table.
#include "Model3D3S.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <unordered_map>

#include "NumberScan.h"
#include "WorkerPool.h"
#include "os/codepage.h"

namespace skarnet {

namespace {

using Iter = const char*;

// Blanks within a line; the line break is never one of them.
inline bool isBlank(char c) { return c == ' ' || (c >= '\t' && c <= '\r' && c != '\n'); }

inline Iter skipBlanks(Iter b, Iter e) {
  while (b != e && isBlank(*b)) ++b;
  return b;
}

// The line break at or after p, or e when there is none.
inline Iter lineBreak(Iter p, Iter e) {
  const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(e - p));
  return nl ? static_cast<Iter>(nl) : e;
}

// Only blanks up to the end of the line (its line break, or e).
inline bool atLineEnd(Iter& p, Iter e) {
  p = skipBlanks(p, e);
  return p == e || *p == '\n';
}

// Whether the n bytes at a and b are equal; for the short texts of a line,
// where a call to memcmp costs more than the comparison.
inline bool sameBytes(const char* a, const char* b, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k)
    if (a[k] != b[k]) return false;
  return true;
}

// The element ids of a DES or LAYER line, as 64-bit bounds.
struct IdRange {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
};

// An element range: "first[-last]"; a missing or zero last id names first only.
IdRange rangeOf(int first, bool hasLast, int last) {
  if (!hasLast || last == 0) return {first, first};
  return {std::min<std::int64_t>(first, last), std::max<std::int64_t>(first, last)};
}

// Each line is read token by token as Qi's number parsers read it; blanks
// may stand between the tokens, and the line must be used up.
inline bool integer(Iter& p, Iter e, int& v) {
  p = skipBlanks(p, e);
  return numberscan::integer(p, e, v);
}

// Integers up to the first thing that is not one: how many, the first two kept.
inline int integers(Iter& p, Iter e, int out[2]) {
  int n = 0, v = 0;
  for (;;) {
    p = skipBlanks(p, e);
    if (p == e || *p == '\n' || !numberscan::integer(p, e, v)) return n;
    if (n < 2) out[n] = v;
    ++n;
  }
}

template <std::size_t N>
inline bool keyword(Iter& p, Iter e, const char (&word)[N]) {
  constexpr std::size_t n = N - 1;
  if (static_cast<std::size_t>(e - p) < n) return false;
  for (std::size_t k = 0; k < n; ++k)
    if (p[k] != word[k]) return false;
  p += n;
  return true;
}

// "first[-last]" after the keyword.
inline bool range(Iter& p, Iter e, IdRange& out) {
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

// A real that may be "nan(...)", which Qi reads up to its closing
// parenthesis, wherever that is.
inline bool mayBeNan(Iter p, Iter e) {
  if (p != e && (*p == '+' || *p == '-')) ++p;
  return p != e && (*p == 'n' || *p == 'N');
}

// Whether the ids appended to a table so far are strictly increasing: such
// a table (the usual export) is in order already and needs no sorting.
class IdOrder {
 public:
  void note(std::int64_t id) {
    increasing_ = increasing_ && id > last_;
    last_ = id;
  }
  bool increasing() const { return increasing_; }

 private:
  std::int64_t last_ = std::numeric_limits<std::int64_t>::min();
  bool increasing_ = true;
};

// The values that DES or LAYER lines give element ids, a later line
// winning, for the ids present in the element table only (so a range as wide
// as the integers costs no more than the elements it holds). Lines of one
// element each, the usual export, go straight into the table; from the
// first line of a wider range on, the lines are kept in order and applied
// once the file is read.
template <typename V>
class Assignments {
 public:
  explicit Assignments(IdTable<V>& table) : table_(table) {}

  // Adds the lines of another part of the file, in their order, after
  // these; each value converted by `convert`.
  template <typename Convert>
  void addAll(const Assignments& part, Convert convert) {
    if (!part.deferred_ && !deferred_) {
      // Lines of one element each on both sides: appended as they are.
      for (const auto& [id, v] : part.table_) {
        idOrder_.note(id);
        table_.append(id, convert(v));
      }
    } else if (!part.deferred_) {
      for (const auto& [id, v] : part.table_) addRange(IdRange{id, id}, convert(v));
    } else {
      for (const Range& r : part.ranges_) add(IdRange{r.lo, r.hi}, convert(r.value));
    }
  }

  void add(IdRange r, V value) {
    if (!deferred_ && r.lo == r.hi) {
      idOrder_.note(r.lo);
      table_.append(static_cast<int>(r.lo), value);
      return;
    }
    addRange(r, value);
  }

  // Puts lines of one element each in order (it needs no element table);
  // nothing when ranges are kept.
  void order() {
    if (!deferred_ && !ordered_ && !idOrder_.increasing()) table_.finish();
    ordered_ = true;
  }

  // Drops the lines of one element each whose id is not in `elements`;
  // nothing when ranges are kept (applyRanges takes the ids present only).
  void filter(const IdTable<ElementNodes>& elements) {
    if (deferred_) return;
    order();
    auto element = elements.begin();
    table_.retain([&](int id) {
      while (element != elements.end() && element->first < id) ++element;
      return element != elements.end() && element->first == id;
    });
  }

  // Fills the table from the kept ranges, for the ids of `elements`;
  // nothing when ranges are not kept.
  void applyRanges(const IdTable<ElementNodes>& elements) {
    if (!deferred_ || ranges_.empty() || elements.empty()) return;
    table_.reserve(elements.size());
    // Ranges in ascending order that do not overlap: no line overrides
    // another; one walk over ranges and elements side by side.
    bool disjoint = true;
    for (std::size_t k = 1; k < ranges_.size() && disjoint; ++k) disjoint = ranges_[k].lo > ranges_[k - 1].hi;
    if (disjoint) {
      auto r = ranges_.begin();
      for (const auto& [id, nodes] : elements) {
        while (r != ranges_.end() && r->hi < id) ++r;
        if (r == ranges_.end()) break;
        if (r->lo <= id) table_.append(id, r->value);
      }
      return;
    }
    const std::vector<const Range*> decided = decide(elements);
    std::size_t i = 0;
    for (const auto& [id, nodes] : elements) {
      if (const Range* r = decided[i]) table_.append(id, r->value);
      ++i;
    }
  }

 private:
  struct Range {
    std::int64_t lo;
    std::int64_t hi;
    V value;
  };

  // A range wider than one element, or any line once ranges are kept; out
  // of line, so that the path of one element stays small enough to inline.
  [[gnu::noinline]] void addRange(IdRange r, V value) {
    if (!deferred_) {
      // The lines so far, still in their order, join the kept ones.
      ranges_.reserve(table_.size() + 1);
      for (const auto& [id, v] : table_) ranges_.push_back(Range{id, id, v});
      table_.clear();
      deferred_ = true;
    }
    ranges_.push_back(Range{r.lo, r.hi, value});
  }

  // The range that decides each element (by its place in the element table),
  // a later line winning: walked from the last line back, each element takes
  // the first range that covers it and leaves the pool. Only ids present in
  // the element table are visited, so a range as wide as the integers costs
  // no more than the elements it holds.
  std::vector<const Range*> decide(const IdTable<ElementNodes>& elements) {
    std::vector<const Range*> decided;
    std::vector<int> pool;
    pool.reserve(elements.size());
    for (const auto& [id, nodes] : elements) pool.push_back(id);
    decided.assign(pool.size(), nullptr);
    // next[i]: the first pool index >= i that is still unassigned (path halving).
    std::vector<std::size_t> next(pool.size() + 1);
    for (std::size_t i = 0; i < next.size(); ++i) next[i] = i;
    auto find = [&](std::size_t i) {
      while (next[i] != i) {
        next[i] = next[next[i]];
        i = next[i];
      }
      return i;
    };
    // The first pool index whose id is not below lo, searched outwards from
    // the previous answer: ranges of consecutive lines lie close together.
    std::size_t hint = pool.size();
    auto firstNotBelow = [&](std::int64_t lo) {
      std::size_t a = 0, b = pool.size();
      if (hint < pool.size() && pool[hint] >= lo) {
        std::size_t step = 1;
        b = hint;
        while (b >= step && pool[b - step] >= lo) {
          b -= step;
          step *= 2;
        }
        a = b >= step ? b - step : 0;
      } else if (hint < pool.size()) {
        std::size_t step = 1;
        a = hint;
        while (a + step < pool.size() && pool[a + step] < lo) {
          a += step;
          step *= 2;
        }
        b = std::min(pool.size(), a + step + 1);
      }
      auto it = std::lower_bound(pool.begin() + static_cast<long>(a), pool.begin() + static_cast<long>(b), lo,
                                 [](int id, std::int64_t v) { return id < v; });
      hint = static_cast<std::size_t>(it - pool.begin());
      return hint;
    };
    for (auto r = ranges_.rbegin(); r != ranges_.rend(); ++r) {
      std::size_t i = find(firstNotBelow(r->lo));
      while (i < pool.size() && pool[i] <= r->hi) {
        decided[i] = &*r;
        next[i] = i + 1;
        i = find(i + 1);
      }
    }
    return decided;
  }

  IdTable<V>& table_;
  bool deferred_ = false;
  bool ordered_ = false;
  IdOrder idOrder_;  // of the lines of one element each
  std::vector<Range> ranges_;
};

// Reads the lines of one export. Nodes, elements, section and layer
// assignments, the bulk of a file, are read straight from the bytes to the
// end of the file: a line break is neither a blank nor part of any number,
// so their line ends where their reading stops, and no separate search for
// it is made; a line that turns out not to fit is skipped to its line break.
// Section block lines, lines of other kinds and node lines with a real that
// may be "nan(...)" are cut out at their line break first.
class Reader {
 public:
  Reader(ModelStore& model, std::string_view bytes)
      : model_(model),
        begin_(bytes.data()),
        end_(bytes.data() + bytes.size()),
        sections_(model.elementSections),
        layers_(model.elementLayers) {
    // Room for a typical share of each kind (the tables grow past it when needed).
    model_.elementSections.reserve(bytes.size() / 48);
    model_.elementLayers.reserve(bytes.size() / 48);
    model_.elements.reserve(bytes.size() / 48);
    model_.nodes.reserve(bytes.size() / 192);
  }

  void run() { run(begin_, end_); }
  const ModelStore& model() const { return model_; }

  // Reads the lines from `from` to `to` (the end, or just past a line break).
  void run(Iter from, Iter to) {
    Iter p = from;
    while (p < to) {
      Iter next = block_ == Block::none ? numberLine(p) : nullptr;
      if (!next) next = cutLine(p);
      p = next == end_ ? end_ : next + 1;
    }
  }

  // Closes an open section block and puts the tables in order, the kept
  // ranges applied to the ids of the element table. Lines of one element
  // each for ids that are not in the element table are still in the
  // section and layer tables: filterTables drops them.
  void finish() {
    closeOpenBlock();
    for (Table t : {Table::nodes, Table::elements, Table::sections, Table::layers}) orderTable(t);
    sections_.applyRanges(model_.elements);
    layers_.applyRanges(model_.elements);
  }

  void filterTables() {
    sections_.filter(model_.elements);
    layers_.filter(model_.elements);
  }

  void closeOpenBlock() {
    if (block_ == Block::entries) closeBlock();
    block_ = Block::none;
  }

  // Whether a section block is open at the end of what was read.
  bool inBlock() const { return block_ != Block::none; }

  // Goes on with the section block that `before` (the part of the file
  // before this one) left open; `before` then ends without it.
  void takeOpenBlock(Reader& before) {
    block_ = before.block_;
    blockValid_ = before.blockValid_;
    blockType_ = before.blockType_;
    blockMap_ = std::move(before.blockMap_);
    before.blockMap_.clear();
    before.block_ = Block::none;
  }

  // The tables a part of the file is merged by, each on its own.
  enum class Table { nodes, elements, sections, layers };

  // Adds one table of `part` (the reader of a part of the file) after those
  // of the parts before it: ids and lines keep their file order, so a later
  // line still wins; layer names are taken in order of first appearance,
  // and of two section blocks of one type the first stays.
  void merge(Reader& part, Table table) {
    switch (table) {
      case Table::nodes:
        for (const auto& [id, p] : part.model_.nodes) appendNode(id, p);
        break;
      case Table::elements:
        for (const auto& [id, e] : part.model_.elements) appendElement(id, e);
        break;
      case Table::sections:
        for (auto& [type, names] : part.model_.sectionNames) model_.sectionNames.emplace(type, std::move(names));
        sections_.addAll(part.sections_, [](SectionRef v) { return v; });
        break;
      case Table::layers: mergeLayers(part); break;
    }
  }

  // Puts a table in order as far as it can be on its own (once): the node
  // and element tables wholly, the section and layer lines of one element
  // each (finish applies the kept ranges).
  void orderTable(Table table) {
    switch (table) {
      case Table::nodes:
        if (!nodesOrdered_ && !nodeOrder_.increasing()) model_.nodes.finish();
        nodesOrdered_ = true;
        break;
      case Table::elements:
        if (!elementsOrdered_ && !elementOrder_.increasing()) model_.elements.finish();
        elementsOrdered_ = true;
        break;
      case Table::sections: sections_.order(); break;
      case Table::layers: layers_.order(); break;
    }
  }

 private:
  // A text of the export in its code page.
  std::wstring decode(std::string_view raw) const {
    return model_.text == ExportText::Utf8 ? os::from_utf8(raw) : os::from_gbk(raw);
  }
  enum class Block { none, type, entries };

  void appendNode(int id, const Point3& p) {
    nodeOrder_.note(id);
    model_.nodes.append(id, p);
  }
  void appendElement(int id, ElementNodes e) {
    elementOrder_.note(id);
    model_.elements.append(id, e);
  }

  // A node, element, section or layer line read from `p` on: its line
  // break (or the end) when the line was one and has been applied, nullptr
  // when the line has to be cut out and read as a whole.
  Iter numberLine(Iter p) {
    Iter q = skipBlanks(p, end_);
    if (q == end_ || *q == '\n') return q;
    bool applied = false;
    switch (*q) {
      case 'N': applied = node(q, end_, false); break;
      case 'E': applied = element(q, end_); break;
      case 'D': applied = section(q, end_); break;
      case 'L': applied = layer(q, end_); break;
      default: return nullptr;
    }
    if (applied) return q;
    if (unsure_) {
      unsure_ = false;
      return nullptr;
    }
    // Not of its kind: the reading stopped inside the line.
    return lineBreak(q, end_);
  }

  // The line at `p`, cut at its line break (a carriage return before it
  // dropped) and read whole; its line break (or the end).
  Iter cutLine(Iter p) {
    const Iter lineEnd = lineBreak(p, end_);
    Iter e = lineEnd;
    if (e != p && e[-1] == '\r') --e;
    line(p, e);
    return lineEnd;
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
    // Of the number lines only a node line with a real that may be "nan(...)"
    // comes here; every other line not in a block is of no kind.
    Iter s = skipBlanks(b, e);
    if (s != e && *s == 'N') node(s, e, true);
  }

  void blockLine(Iter b, Iter e) {
    if (block_ == Block::type) {
      // The type is the integer at the line's very first character.
      int type = 0;
      Iter p = b;
      blockValid_ = numberscan::qiInteger(p, e, type);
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
    if (!numberscan::qiIntegerAfterBlanks(p, e, index)) return;
    p = skipBlanks(p, e);
    Iter nameEnd = p;
    while (nameEnd != e && !isBlank(*nameEnd)) ++nameEnd;
    if (nameEnd == p) return;  // no name: not an entry
    blockMap_[index] = decode(std::string_view(p, static_cast<std::size_t>(nameEnd - p)));
    if (std::string_view(b, static_cast<std::size_t>(e - b)).find("END_SEC") != std::string_view::npos)
      closeBlock();
  }

  void mergeLayers(Reader& part) {
    // The part's names (by address) as names of this table.
    std::unordered_map<const std::wstring*, TextRef> names;
    for (std::size_t k = 0; k < part.model_.layerNames.size(); ++k) {
      std::wstring& name = part.model_.layerNames[k];
      names.emplace(&name, layerNamed(part.layerBytes_[k], [&] { return std::move(name); }));
    }
    const std::wstring* lastFrom = nullptr;
    TextRef lastTo;
    layers_.addAll(part.layers_, [&](const TextRef& v) {
      if (&v.str() != lastFrom) {
        lastFrom = &v.str();
        lastTo = names.at(lastFrom);
      }
      return lastTo;
    });
  }

  // The layer name of these bytes, added (made by `make`) when new.
  template <typename Make>
  TextRef layerNamed(const std::string& raw, Make make) {
    auto it = layerIndex_.find(raw);
    if (it == layerIndex_.end()) {
      it = layerIndex_.emplace(raw, static_cast<int>(model_.layerNames.size())).first;
      model_.layerNames.push_back(make());
      layerBytes_.push_back(raw);
    }
    return TextRef(&model_.layerNames[static_cast<std::size_t>(it->second)]);
  }

  void closeBlock() {
    if (blockValid_) model_.sectionNames.emplace(blockType_, std::move(blockMap_));
    blockMap_.clear();
    block_ = Block::none;
  }

  // The line kinds, read from `p` (at the keyword) with e the end of the
  // file, or for a node line cut out (`cut`) its own end. Applied: true, and
  // p is at the line's end (its line break or e). Not applied: false, p
  // still inside the line; `unsure_` set when a node line must be cut out
  // and read again.
  bool node(Iter& p, Iter e, bool cut) {
    int id = 0;
    if (!integer(++p, e, id)) return false;
    double v[3] = {0, 0, 0};
    int n = 0;
    double d = 0;
    for (;;) {
      p = skipBlanks(p, e);
      if (p == e || *p == '\n') break;
      if (!numberscan::plainReal(p, e, d)) {
        if (!cut && mayBeNan(p, e)) {
          unsure_ = true;
          return false;
        }
        if (!numberscan::qiReal(p, e, d)) break;
      }
      if (n < 3) v[n] = d;
      ++n;
    }
    if (n < 3 || !atLineEnd(p, e)) return false;
    appendNode(id, Point3{v[0], v[1], v[2]});
    return true;
  }

  bool element(Iter& p, Iter e) {
    int id = 0;
    int v[2] = {0, 0};
    if (!integer(++p, e, id) || integers(p, e, v) < 2 || !atLineEnd(p, e)) return false;
    appendElement(id, ElementNodes{v[0], v[1]});
    return true;
  }

  bool section(Iter& p, Iter e) {
    IdRange r;
    if (!keyword(p, e, "DES") || !range(p, e, r)) return false;
    // Consecutive lines usually name the same section: a text after the
    // range equal to that of the last line read means the same numbers.
    if (!sameTail(p, e, lastSectionTail_)) {
      const Iter tail = p;
      int v[2] = {0, 0};
      if (integers(p, e, v) < 2 || !atLineEnd(p, e)) return false;
      lastSectionTail_ = std::string_view(tail, static_cast<std::size_t>(p - tail));
      lastSection_ = SectionRef{v[0], v[1]};
    }
    sections_.add(r, lastSection_);
    return true;
  }

  // Whether the rest of the line from p is `tail`; p then at the line's end.
  static bool sameTail(Iter& p, Iter e, std::string_view tail) {
    if (tail.empty() || static_cast<std::size_t>(e - p) < tail.size() || !sameBytes(p, tail.data(), tail.size()))
      return false;
    const Iter end = p + tail.size();
    if (end != e && *end != '\n') return false;
    p = end;
    return true;
  }

  // The name is the rest of the line from its first non-blank character.
  bool layer(Iter& p, Iter e) {
    IdRange r;
    if (!keyword(p, e, "LAYER") || !range(p, e, r)) return false;
    const Iter b = skipBlanks(p, e);
    if (b == e || *b == '\n') return false;
    // Lines of one layer usually follow each other: the last name is kept,
    // and a line that ends with it needs no search for its line break.
    if (haveLastLayer_ && endsWithLastLayer(b, e, p)) {
      layers_.add(r, lastLayer_);
      return true;
    }
    p = lineBreak(b, e);
    Iter nameEnd = p;
    if (nameEnd[-1] == '\r') --nameEnd;
    const std::string_view raw(b, static_cast<std::size_t>(nameEnd - b));
    if (!haveLastLayer_ || raw != lastLayerText_) {
      lastLayerText_.assign(raw);
      lastLayer_ = layerNamed(lastLayerText_, [&] { return decode(raw); });
      haveLastLayer_ = true;
    }
    layers_.add(r, lastLayer_);
    return true;
  }

  // Whether the rest of the line from b is the last layer name (a carriage
  // return before the line break dropped); lineEnd then set to the line's end.
  bool endsWithLastLayer(Iter b, Iter e, Iter& lineEnd) const {
    const std::size_t n = lastLayerText_.size();
    if (static_cast<std::size_t>(e - b) < n || !sameBytes(b, lastLayerText_.data(), n)) return false;
    Iter after = b + n;
    if (after != e && *after == '\r') {
      ++after;
    } else if (n != 0 && lastLayerText_.back() == '\r') {
      return false;  // that carriage return ends this line: dropped, the name is shorter
    }
    if (after != e && *after != '\n') return false;
    lineEnd = after;
    return true;
  }

  ModelStore& model_;
  const Iter begin_;
  const Iter end_;
  bool nodesOrdered_ = false;
  bool elementsOrdered_ = false;
  IdOrder nodeOrder_;
  IdOrder elementOrder_;
  Block block_ = Block::none;
  bool blockValid_ = false;
  int blockType_ = 0;
  std::map<int, std::wstring> blockMap_;
  bool unsure_ = false;
  std::string_view lastSectionTail_;
  SectionRef lastSection_;
  Assignments<SectionRef> sections_;
  Assignments<TextRef> layers_;
  std::unordered_map<std::string, int> layerIndex_;
  std::vector<std::string> layerBytes_;  // the bytes of each name of layerNames
  std::string lastLayerText_;
  TextRef lastLayer_;
  bool haveLastLayer_ = false;
};

// Node ids are usually dense: then a direct index finds a node at once
// (its memory bounded by a few times the node count); else a search.
class NodeIndex {
 public:
  explicit NodeIndex(const IdTable<Point3>& nodes) : nodes_(nodes) {
    if (nodes.empty()) return;
    firstId_ = nodes.begin()->first;
    const std::int64_t span = static_cast<std::int64_t>((nodes.end() - 1)->first) - firstId_ + 1;
    if (span > 4 * static_cast<std::int64_t>(nodes.size()) + 16) return;
    direct_.assign(static_cast<std::size_t>(span), nullptr);
    for (const auto& [id, p] : nodes) direct_[static_cast<std::size_t>(id - firstId_)] = &p;
  }

  // The node's point, or nullptr when there is none.
  const Point3* find(int id) const {
    if (direct_.empty()) {
      auto it = nodes_.find(id);
      return it == nodes_.end() ? nullptr : &it->second;
    }
    const std::uint64_t k = static_cast<std::uint64_t>(static_cast<std::int64_t>(id) - firstId_);
    return k < direct_.size() ? direct_[k] : nullptr;
  }

 private:
  const IdTable<Point3>& nodes_;
  std::vector<const Point3*> direct_;
  std::int64_t firstId_ = 0;
};

// A file is cut into parts read side by side: a few per thread, each
// taken by the next thread free, none under kMinPartBytes.
constexpr std::size_t kPartsPerThread = 4;
constexpr std::size_t kMinPartBytes = 64 * 1024;

// A file read in parts side by side. The pool's threads take parts from
// the front and read each into tables of its own, as if no section block
// were open at its start. The calling thread goes through the parts in
// file order: a part read by a thread is merged into the tables of the
// whole file (ids and lines keep their file order, so a later line still
// wins); a part that no thread has taken, it reads itself, straight into
// the whole; while a thread is still reading the part, it reads a part from
// the back that no thread has taken, and when there is none left, the part
// itself (the thread's reading is then dropped). A part after one that
// ends inside a section block is read by the calling thread with the block
// carried on. So the calling thread never waits for a part, and with no
// other thread to run it reads the file as on one thread. Threads still
// reading parts that were dropped are waited for at the end only, after
// the work on the whole (`after`).
class PartedRead {
 public:
  PartedRead(const std::vector<std::string_view>& parts, Reader& whole)
      : parts_(parts),
        whole_(whole),
        stores_(parts.size()),
        readers_(parts.size()),
        state_(new std::atomic<int>[parts.size()]) {
    for (std::size_t k = 0; k < parts.size(); ++k) state_[k].store(kUntaken, std::memory_order_relaxed);
  }

  template <typename After>
  void run(After after) {
    WorkerPool& pool = WorkerPool::shared();
    pool.run(
        pool.threads() - 1, [&](std::size_t) { help(); },
        [&] {
          readInOrder();
          after();
        });
  }

 private:
  // What has become of a part.
  enum : int {
    kUntaken,
    kReading,  // by a thread of the pool (or by the calling thread for later)
    kRead,     // by a thread of the pool, into tables of its own
    kOwn,      // by the calling thread, straight into the whole
    kDropped,  // the same, while a thread was reading it (which drops its reading)
  };

  // A task of the pool: reads the next untaken parts from the front.
  void help() {
    for (std::size_t k; (k = next_.fetch_add(1)) < parts_.size();)
      if (take(k)) readApart(k);
  }

  bool take(std::size_t k) {
    int s = kUntaken;
    return state_[k].compare_exchange_strong(s, kReading);
  }

  void readApart(std::size_t k) {
    stores_[k] = std::make_unique<ModelStore>();
    stores_[k]->text = whole_.model().text;
    readers_[k] = std::make_unique<Reader>(*stores_[k], parts_[k]);
    readers_[k]->run();
    int s = kReading;
    if (!state_[k].compare_exchange_strong(s, kRead)) free(k);
  }

  void free(std::size_t k) {
    readers_[k].reset();
    stores_[k].reset();
  }

  void readInOrder() {
    for (std::size_t k = 0; k < parts_.size(); ++k) {
      for (bool done = false; !done;) {
        int s = state_[k].load();
        if (s == kRead) {
          // A reading that assumed no open block is of no use inside one.
          if (whole_.inBlock()) {
            readHere(k);
          } else {
            merge(k);
          }
          free(k);
          done = true;
        } else if (s == kUntaken) {
          done = state_[k].compare_exchange_strong(s, kOwn);
          if (done) readHere(k);
        } else if (whole_.inBlock() || !readOneFromTheBack(k)) {
          done = state_[k].compare_exchange_strong(s, kDropped);
          if (done) readHere(k);
        }
      }
    }
  }

  void readHere(std::size_t k) { whole_.run(parts_[k].data(), parts_[k].data() + parts_[k].size()); }

  void merge(std::size_t k) {
    Reader& part = *readers_[k];
    for (Reader::Table t : {Reader::Table::nodes, Reader::Table::elements, Reader::Table::sections,
                            Reader::Table::layers})
      whole_.merge(part, t);
    if (part.inBlock()) whole_.takeOpenBlock(part);
  }

  // Reads the last untaken part after k apart, as a thread of the pool
  // would; false when there is none.
  bool readOneFromTheBack(std::size_t k) {
    for (std::size_t j = parts_.size() - 1; j > k; --j) {
      if (take(j)) {
        readApart(j);
        return true;
      }
    }
    return false;
  }

  const std::vector<std::string_view>& parts_;
  Reader& whole_;
  std::vector<std::unique_ptr<ModelStore>> stores_;
  std::vector<std::unique_ptr<Reader>> readers_;
  std::unique_ptr<std::atomic<int>[]> state_;
  std::atomic<std::size_t> next_{0};
};

// The bytes cut into about `count` parts of about equal size, each ending
// with a line break (the last one, with the end).
std::vector<std::string_view> splitAtLineBreaks(std::string_view bytes, std::size_t count) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t k = 1; k < count && start < bytes.size(); ++k) {
    std::size_t cut = std::max(start, bytes.size() / count * k);
    cut = bytes.find('\n', cut);
    if (cut == std::string_view::npos) break;
    parts.push_back(bytes.substr(start, cut + 1 - start));
    start = cut + 1;
  }
  if (start < bytes.size() || parts.empty()) parts.push_back(bytes.substr(start));
  return parts;
}

constexpr std::size_t kBarPrefetchBytes = 2048;

// The bar table, built from the elements and their section and layer lines
// (ordered tables walked side by side) in ranges of elements that may be
// built on several threads at a time: a range writes the records of its
// elements into the table's slots from that of its first element on, and
// the records of elements left out (a node missing) are closed up at the
// end (finish), so the table keeps the id order.
class BarBuild {
 public:
  using Bar = IdTable<BarRecord>::value_type;

  BarBuild(ModelStore& model, std::size_t ranges) : model_(model), nodes_(model.nodes) {
    const std::size_t n = model.elements.size();
    ranges = std::max<std::size_t>(std::min(ranges, n), 1);
    model.bars.clear();
    model.bars.resizeForWriting(n);
    model.barsWithoutNodes = 0;
    firsts_.resize(ranges + 1);
    for (std::size_t k = 0; k <= ranges; ++k) firsts_[k] = n / ranges * k + std::min(k, n % ranges);
    results_.resize(ranges);
  }

  ~BarBuild() {
    // Unwritten slots are never left in the table.
    if (!finished_) model_.bars.clear();
  }

  BarBuild(const BarBuild&) = delete;
  BarBuild& operator=(const BarBuild&) = delete;

  std::size_t ranges() const { return results_.size(); }

  // Writes the records of range k; ranges may be built at the same time.
  void build(std::size_t k) noexcept {
    const auto from = model_.elements.begin() + static_cast<std::ptrdiff_t>(firsts_[k]);
    const auto to = model_.elements.begin() + static_cast<std::ptrdiff_t>(firsts_[k + 1]);
    Result& result = results_[k];
    if (from == to) return;
    // The section and layer lines walked from the range's first element on.
    auto byId = [](const auto& entry, int id) { return entry.first < id; };
    auto section = std::lower_bound(model_.elementSections.begin(), model_.elementSections.end(), from->first, byId);
    const auto sectionEnd = model_.elementSections.end();
    auto layer = std::lower_bound(model_.elementLayers.begin(), model_.elementLayers.end(), from->first, byId);
    const auto layerEnd = model_.elementLayers.end();
    // Bars of one section usually follow each other: the last name found is kept.
    SectionRef lastSection{};
    TextRef lastName;
    bool haveLast = false;
    auto sectionName = [&](SectionRef s) {
      if (!haveLast || lastSection.type != s.type || lastSection.index != s.index) {
        lastName = TextRef();
        if (auto t = model_.sectionNames.find(s.type); t != model_.sectionNames.end())
          if (auto n = t->second.find(s.index); n != t->second.end()) lastName = TextRef(&n->second);
        lastSection = s;
        haveLast = true;
      }
      return lastName;
    };
    Bar* const first = model_.bars.slots() + firsts_[k];
    Bar* out = first;
    std::size_t sections = 0;
    std::size_t layers = 0;
    for (auto element = from; element != to; ++element) {
      const int id = element->first;
      while (section != sectionEnd && section->first < id) ++section;
      while (layer != layerEnd && layer->first < id) ++layer;
      const bool hasSection = section != sectionEnd && section->first == id;
      const bool hasLayer = layer != layerEnd && layer->first == id;
      sections += hasSection;
      layers += hasLayer;
      const Point3* a = nodes_.find(element->second.first);
      const Point3* b = nodes_.find(element->second.second);
      if (!a || !b) continue;
      SectionRef s{};
      TextRef name;
      if (hasSection) {
        s = section->second;
        name = sectionName(s);
      }
      *out = Bar(id, BarRecord{element->second.first, element->second.second, *a, *b,
                               hasLayer ? layer->second : TextRef(), s.type, s.index, name});
      // Writing the records is most of the cost: the memory some records on
      // is asked for ahead of the writes.
      __builtin_prefetch(reinterpret_cast<const char*>(out) + kBarPrefetchBytes, 1);
      ++out;
    }
    result.written = static_cast<std::size_t>(out - first);
    result.sections = sections;
    result.layers = layers;
  }

  // Closes up the records of the ranges once all are built; whether every
  // entry of the section and layer tables has its element.
  bool finish() {
    Bar* const slots = model_.bars.slots();
    std::size_t written = 0;
    std::size_t sections = 0;
    std::size_t layers = 0;
    for (std::size_t k = 0; k < ranges(); ++k) {
      const Result& r = results_[k];
      if (firsts_[k] != written) std::copy(slots + firsts_[k], slots + firsts_[k] + r.written, slots + written);
      written += r.written;
      sections += r.sections;
      layers += r.layers;
    }
    model_.bars.truncate(written);
    model_.barsWithoutNodes = model_.elements.size() - written;
    finished_ = true;
    return sections == model_.elementSections.size() && layers == model_.elementLayers.size();
  }

 private:
  // What a range wrote, and how many of its elements have a section and a
  // layer line; one cache line each, as ranges end on different threads.
  struct alignas(64) Result {
    std::size_t written = 0;
    std::size_t sections = 0;
    std::size_t layers = 0;
  };

  ModelStore& model_;
  const NodeIndex nodes_;
  std::vector<std::size_t> firsts_;  // the first element of each range, and the element count
  std::vector<Result> results_;
  bool finished_ = false;
};

}  // namespace

void ModelStore::clear() {
  nodes.clear();
  elements.clear();
  elementSections.clear();
  elementLayers.clear();
  layerNames.clear();
  sectionNames.clear();
  bars.clear();
  parts.clear();
  barsWithoutNodes = 0;
}

std::optional<std::string> readExportBytes(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::is_directory(file, ec)) return std::nullopt;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(file.c_str(), "rb"), &std::fclose);
  if (!f) return std::nullopt;
  std::string bytes;
  const auto size = std::filesystem::file_size(file, ec);
  if (!ec) bytes.resize(static_cast<std::size_t>(size));
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
  bytes.resize(got);
  // Whatever the size said, read on to the end.
  char buffer[1 << 16];
  while ((got = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) bytes.append(buffer, got);
  if (std::ferror(f.get())) return std::nullopt;
  return bytes;
}

ModelStore& modelStore() {
  static ModelStore store;
  return store;
}

void read3D3S(std::string_view bytes, ModelStore& model, ExportText text) {
  // A small file, or one core: one part, and no thread is started.
  std::size_t parts = bytes.size() / kMinPartBytes;
  if (parts > 1) {
    const std::size_t threads = WorkerPool::shared().threads();
    parts = threads > 1 ? std::min(parts, threads * kPartsPerThread) : 1;
  }
  read3D3S(bytes, model, std::max<std::size_t>(parts, 1), text);
}

void read3D3S(std::string_view bytes, ModelStore& model, std::size_t partCount, ExportText text) {
  model.clear();
  model.text = text;
  Reader whole(model, bytes);
  const std::vector<std::string_view> parts = splitAtLineBreaks(bytes, partCount);
  if (parts.size() <= 1) {
    whole.run();
    whole.finish();
    BarBuild bars(model, 1);
    bars.build(0);
    if (!bars.finish()) whole.filterTables();
  } else {
    PartedRead(parts, whole).run([&] { whole.finish(); });
    // As many ranges as parts (their size follows that of the file), taken
    // by the pool's threads and the calling thread, which waits only for
    // ranges under way.
    BarBuild bars(model, parts.size());
    WorkerPool::shared().run(bars.ranges(), [&](std::size_t k) { bars.build(k); });
    if (!bars.finish()) whole.filterTables();
  }
}

}  // namespace skarnet
