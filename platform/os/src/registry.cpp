// The registry store: keys and typed values under two roots, kept in one text
// file that every program of the toolbox shares. The file is kept line by
// line: a change rewrites only the lines of what it changes, so lines of other
// programs (and lines this code does not understand) stay byte for byte.
#include "os/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>

#include "case_fold.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/file_lock.h"
#include "os/notice.h"

namespace os {

namespace fs = std::filesystem;

namespace {

// ---- file format -----------------------------------------------------------
// UTF-8 text, one record a line, fields separated by tabs:
//   quorbel-registry 1               the header, first line
//   K <root M|U> <path>              a key (values below belong to it)
//   S <name> <text>                  a text value
//   N <name> <decimal number>        a 32-bit number value
// Backslash, tab, CR and LF inside fields are escaped as \\ \t \r \n; the
// parts of a key's path are separated by an (escaped) backslash.

constexpr std::string_view kHeaderWord = "quorbel-registry ";
constexpr unsigned kVersion = 1;

// The real registry's limits, which keys made here keep to.
constexpr std::size_t kMaxNameUnits = 255;  // UTF-16 units of one key name
constexpr std::size_t kMaxDepth = 512;      // levels below the root

// A larger file is not read (a store of 40 000 keys takes a few MB).
constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
// Nor a file of more keys, key lines and value lines than this: each takes
// memory of its own (12 to about 32 bytes), however few bytes its line has.
constexpr std::size_t kMaxRecords = 500'000;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The room the store's text is given for the changes of a text of `size`
// bytes, so that they are written in place (the room not used is never
// touched).
constexpr std::size_t withRoom(std::size_t size) { return size + size / 16 + 4096; }

// A stamp no older than this may belong to a file replaced again within the
// same tick of the file system's clock: its content is compared.
constexpr long long kRacyNs = 2'000'000'000LL;

std::string escape(std::wstring_view text) {
  std::string in = to_utf8(text), out;
  out.reserve(in.size());
  for (char c : in) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      default: out += c;
    }
  }
  return out;
}

// ASCII without escapes: each byte is its character.
bool plain(std::string_view field) {
  for (char c : field)
    if (c == '\\' || static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

std::wstring unescape(std::string_view field) {
  if (plain(field)) return std::wstring(field.begin(), field.end());
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    char c = field[i];
    if (c == '\\' && i + 1 < field.size()) {
      char e = field[++i];
      out += e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e;
    } else {
      out += c;
    }
  }
  return from_utf8(out);
}

// Calls `f` with each part of an escaped path field, the bytes between its
// separators (an escaped backslash, or a backslash ending the field); empty
// parts are skipped. Stops when `f` gives false, and gives false then.
template <typename F>
bool forEachPart(std::string_view field, F f) {
  std::size_t start = 0, i = 0;
  while (i < field.size()) {
    if (field[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 == field.size() || field[i + 1] == '\\') {  // a separator
      if (i > start && !f(field.substr(start, i - start))) return false;
      i += 2;
      start = i;
      continue;
    }
    i += 2;  // an escaped character
  }
  return start >= field.size() || f(field.substr(start));
}

std::vector<std::string_view> splitTabs(std::string_view line) {
  std::vector<std::string_view> f;
  size_t start = 0;
  for (;;) {
    size_t t = line.find('\t', start);
    f.push_back(line.substr(start, t == std::string_view::npos ? std::string_view::npos : t - start));
    if (t == std::string_view::npos) break;
    start = t + 1;
  }
  return f;
}

// A decimal 32-bit number, digits only.
std::optional<std::uint32_t> parseNumber(std::string_view digits) {
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  std::uint64_t n = 0;
  for (char c : digits) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + static_cast<unsigned>(c - '0');
  }
  if (n > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<std::uint32_t>(n);
}

std::size_t utf16Units(std::wstring_view name) {
  std::size_t n = 0;
  for (wchar_t c : name) n += static_cast<std::uint32_t>(c) > 0xFFFF ? 2 : 1;
  return n;
}

// The line break that ends `line` ("" for none).
std::string_view lineBreak(std::string_view line) {
  if (line.empty() || line.back() != '\n') return {};
  return line.size() > 1 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
}

// ---- names without case ------------------------------------------------------
// Names are kept as the file holds them (escaped UTF-8) and compared and
// hashed through what they decode to, folded; a plain name needs no decoding.

std::uint64_t hashStep(std::uint64_t h, wchar_t c) {
  return (h ^ static_cast<std::uint32_t>(detail::fold(c))) * 0x100000001B3ull;
}

std::uint64_t hashStart(std::uint32_t owner) {
  return 0xCBF29CE484222325ull ^ (owner * 0x9E3779B97F4A7C15ull);
}

std::uint64_t hashEnd(std::uint64_t h) { return h ^ (h >> 29) ^ (h >> 47); }

// The hash of a name under `owner` (a key's index).
std::uint64_t nameHash(std::uint32_t owner, std::wstring_view name) {
  std::uint64_t h = hashStart(owner);
  for (wchar_t c : name) h = hashStep(h, c);
  return hashEnd(h);
}

std::uint64_t rawHash(std::uint32_t owner, std::string_view raw) {
  if (!plain(raw)) return nameHash(owner, unescape(raw));
  std::uint64_t h = hashStart(owner);
  for (char c : raw) h = hashStep(h, static_cast<wchar_t>(c));
  return hashEnd(h);
}

bool sameRaw(std::string_view a, std::string_view b) {
  if (!plain(a) || !plain(b)) return detail::equal_nocase(unescape(a), unescape(b));
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (detail::fold(static_cast<wchar_t>(a[i])) != detail::fold(static_cast<wchar_t>(b[i])))
      return false;
  return true;
}

bool sameName(std::string_view raw, std::wstring_view name) {
  if (!plain(raw)) return detail::equal_nocase(unescape(raw), name);
  if (raw.size() != name.size()) return false;
  for (std::size_t i = 0; i < raw.size(); ++i)
    if (detail::fold(static_cast<wchar_t>(raw[i])) != detail::fold(name[i])) return false;
  return true;
}

// ---- the store in memory ---------------------------------------------------
// Every record takes a few words: a line is a span of the file's text, a key
// its parent and a name in a block of names, a value the positions of its
// name and of the line that sets it, decoded when asked for. Keys and values
// are indexed by hash chains through them, without copies of their names.

constexpr std::uint32_t kNone = 0xFFFFFFFF;   // a root's parent; no entry
constexpr std::uint32_t kGone = 0xFFFFFFFE;   // a deleted key's parent, a deleted value's key
constexpr std::uint32_t kArena = 0x80000000;  // a position in the arena, not the text

enum class LineKind : std::uint32_t {
  other,       // not understood, or not ours: kept as it is
  header,
  key,         // a key line of ours
  foreignKey,  // a key line not understood: its lines belong to no key of ours
  value,
  mark,        // the byte-order mark before the first line
};

// A line of the file with its line break (none: the file's last line without
// one), or a run of lines kept as they are (of kind `other`, or `foreignKey`
// from such a line on), so that lines this store does not use take no memory
// of their own. Its bytes are a span of the store's text, or of its arena for
// a line made or changed here. A key line refers to its key, a value line to
// its value.
struct Line {
  std::uint32_t at = 0, size = 0;
  std::uint32_t bits = 0;  // the kind in the low 4 bits, the key or value above

  Line(std::uint32_t at, std::size_t size, LineKind kind, std::uint32_t ref = 0)
      : at(at), size(static_cast<std::uint32_t>(size)),
        bits(static_cast<std::uint32_t>(kind) | ref << 4) {}
  LineKind kind() const { return static_cast<LineKind>(bits & 15); }
  std::uint32_t ref() const { return bits >> 4; }
  // Begins a block of lines (a key line, of ours or not).
  bool startsBlock() const { return kind() == LineKind::key || kind() == LineKind::foreignKey; }
};

// A key: its parent (kNone for a root, kGone once deleted), its name as the
// file holds it (a position in the store's names), the next key of its hash
// chain (index + 1; 0 for none).
struct Node {
  std::uint32_t parent, name, next;
};

// A value: its key (kGone once deleted), where its name is (after the type
// field of the line that first set it: the name as first stored), where the
// line that sets it now (its last line) begins, and the next value of its
// hash chain.
struct Value {
  std::uint32_t key, name, line, next;
};

// An index of the entries of a vector (keys, values) by owner and name
// without case: hash chains through the entries' `next` (index + 1; 0 for
// none), of two entries a bucket on average at most, growing with them.
// Hashes are computed from the entries' names when needed (`hashOf(i)`), so
// the index holds no name of its own.
class HashIndex {
 public:
  // Buckets for `entries` entries (none of them indexed yet).
  void reserve(std::size_t entries) {
    heads_.assign(std::bit_ceil(std::max<std::size_t>(16, (entries + 1) / 2)), 0);
  }

  template <typename Entry, typename Match>
  std::uint32_t find(const std::vector<Entry>& entries, std::uint64_t hash, Match match) const {
    if (heads_.empty()) return kNone;
    for (std::uint32_t e = heads_[hash & (heads_.size() - 1)]; e; e = entries[e - 1].next)
      if (match(e - 1)) return e - 1;
    return kNone;
  }

  template <typename Entry, typename HashOf>
  void insert(std::vector<Entry>& entries, std::uint32_t i, std::uint64_t hash, HashOf hashOf) {
    if (count_ >= 2 * heads_.size()) grow(entries, hashOf);
    std::uint32_t& head = heads_[hash & (heads_.size() - 1)];
    entries[i].next = head;
    head = i + 1;
    ++count_;
  }

  template <typename Entry>
  void erase(std::vector<Entry>& entries, std::uint32_t i, std::uint64_t hash) {
    std::uint32_t* link = &heads_[hash & (heads_.size() - 1)];
    while (*link != i + 1) link = &entries[*link - 1].next;
    *link = entries[i].next;
    --count_;
  }

 private:
  template <typename Entry, typename HashOf>
  void grow(std::vector<Entry>& entries, HashOf hashOf) {
    std::vector<std::uint32_t> old(std::max<std::size_t>(16, heads_.size() * 2), 0);
    old.swap(heads_);
    for (std::uint32_t e : old)
      while (e) {
        const std::uint32_t i = e - 1;
        e = entries[i].next;
        std::uint32_t& head = heads_[hashOf(i) & (heads_.size() - 1)];
        entries[i].next = head;
        head = i + 1;
      }
  }

  std::vector<std::uint32_t> heads_;  // per bucket: its first entry + 1, 0 for none
  std::size_t count_ = 0;
};

enum class Format {
  fresh,    // no file, or an empty one
  ours,     // our header
  newer,    // the header of a later version: read, never written
  damaged,  // no header: read what can be read; kept aside before a write
};

// The store as parsed from the file, with every line of the file. Keys live
// in one vector, a key after the keys above it, so deleting and freeing a
// store of any depth never recurses; a deleted key or value is unlinked and
// stays in its vector until the store goes.
class Store {
 public:
  Store() {
    nodes_.push_back({kNone, addName({}), 0});  // machine
    nodes_.push_back({kNone, 0, 0});            // user
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Format format = Format::fresh;
  std::vector<Line> lines;
  std::string text;        // the file as read or last written
  std::string eol = "\n";  // the line break of the file's first line, for lines made here

  // Room for what a file of `keys` key parts, `values` value lines and
  // `lines` lines at most needs, and for a few changes (the room not used
  // is never touched), so that nothing grows by copying.
  // The indexes are sized at once too: growing, they would leave the
  // buckets they had behind.
  void reserve(std::size_t keys, std::size_t names, std::size_t values, std::size_t lineCount) {
    constexpr std::size_t kChanges = 64;
    nodes_.reserve(nodes_.size() + keys + kChanges);
    names_.reserve(names_.size() + names + 16 * kChanges);
    values_.reserve(values + kChanges);
    lines.reserve(lineCount + kChanges);
    keyIndex_.reserve(keys);
    valueIndex_.reserve(values);
  }

  // The bytes from `pos` to the end of the text or the arena.
  std::string_view from(std::uint32_t pos) const {
    std::string_view all = pos & kArena ? std::string_view(arena_) : std::string_view(text);
    return all.substr(pos & ~kArena);
  }
  std::string_view bytes(const Line& l) const { return from(l.at).substr(0, l.size); }

  // Adds `bytes` to the arena (a line ends there, with or without its break).
  std::uint32_t addToArena(std::string_view bytes) {
    const auto at = static_cast<std::uint32_t>(arena_.size()) | kArena;
    arena_ += bytes;
    if (lineBreak(bytes).empty()) arena_ += '\n';  // where the line is read up to
    return at;
  }

  // ---- keys ----

  std::uint32_t root(RegistryRoot r) const { return r == RegistryRoot::machine ? 0 : 1; }
  bool isRoot(std::uint32_t n) const { return n < 2; }

  // The name of key `n` as the file holds it.
  std::string_view rawName(std::uint32_t n) const {
    std::size_t pos = nodes_[n].name, size = 0;
    for (int shift = 0;; shift += 7) {
      const auto b = static_cast<unsigned char>(names_[pos++]);
      size |= static_cast<std::size_t>(b & 0x7F) << shift;
      if (!(b & 0x80)) break;
    }
    return std::string_view(names_).substr(pos, size);
  }
  std::wstring name(std::uint32_t n) const { return unescape(rawName(n)); }

  std::uint32_t child(std::uint32_t n, std::wstring_view name) const {
    return findChild(n, nameHash(n, name),
                     [&](std::string_view raw) { return sameName(raw, name); });
  }
  // The child of `n` named `raw` (as the file holds names).
  std::uint32_t rawChild(std::uint32_t n, std::string_view raw) const {
    return findChild(n, rawHash(n, raw),
                     [&](std::string_view other) { return sameRaw(other, raw); });
  }

  std::uint32_t addChild(std::uint32_t n, std::string_view raw) {
    const auto c = static_cast<std::uint32_t>(nodes_.size());
    nodes_.push_back({n, addName(raw), 0});
    keyIndex_.insert(nodes_, c, rawHash(n, raw), [&](std::uint32_t i) { return keyHash(i); });
    return c;
  }

  std::vector<std::uint32_t> children(std::uint32_t n) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = n + 1; i < nodes_.size(); ++i)
      if (nodes_[i].parent == n) out.push_back(i);
    return out;
  }

  // Deletes key `n` with everything below it, lines and all.
  void removeKey(std::uint32_t n) {
    const std::uint32_t parent = nodes_[n].parent;
    unlinkKey(n);
    // A key comes after the keys above it: one pass finds all below `n`.
    for (std::uint32_t i = n + 1; i < nodes_.size(); ++i) {
      const std::uint32_t p = nodes_[i].parent;
      if (p < kGone && nodes_[p].parent == kGone) unlinkKey(i);
    }
    for (std::uint32_t v = 0; v < values_.size(); ++v) {
      const std::uint32_t k = values_[v].key;
      if (k != kGone && nodes_[k].parent == kGone) unlinkValue(v);
    }
    // The key lines of the keys deleted, with the lines up to the next key line.
    bool drop = false;
    keepLines([&](const Line& l) {
      if (l.startsBlock()) drop = l.kind() == LineKind::key && nodes_[l.ref()].parent == kGone;
      return !drop;
    });
    // A key stands in the file through its own line or a subkey's path: the
    // parent may have stood there only through the key deleted.
    if (!isRoot(parent) && children(parent).empty()) ensureKeyLine(parent);
  }

  // The key line of `n`, appended at the end when it has none.
  void ensureKeyLine(std::uint32_t n) {
    if (lastKeyLine(n) != lines.size()) return;
    std::vector<std::uint32_t> chain;
    std::uint32_t top = n;
    for (; !isRoot(top); top = nodes_[top].parent) chain.push_back(top);
    std::string line = "K\t";
    line += top == root(RegistryRoot::machine) ? 'M' : 'U';
    line += '\t';
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (it != chain.rbegin()) line += "\\\\";
      line += rawName(*it);
    }
    line += eol;
    lines.emplace_back(addToArena(line), line.size(), LineKind::key, n);
  }

  // Where a new value line of `n` goes: after its last block's last value.
  std::size_t valueInsertPoint(std::uint32_t n) {
    ensureKeyLine(n);
    std::size_t after = lastKeyLine(n);
    for (std::size_t i = after + 1; i < lines.size() && !lines[i].startsBlock(); ++i)
      if (lines[i].kind() == LineKind::value) after = i;
    return after + 1;
  }

  // ---- values ----

  std::uint32_t value(std::uint32_t n, std::wstring_view name) const {
    return valueIndex_.find(values_, nameHash(n, name), [&](std::uint32_t v) {
      return values_[v].key == n && sameName(rawValueName(v), name);
    });
  }

  // Reads the line at `at` (its value line's fields), `key` being current.
  // Returns the value's index.
  std::uint32_t readValue(std::uint32_t key, std::uint32_t at, std::string_view rawName) {
    const std::wstring name = unescape(rawName);
    const std::uint32_t v = value(key, name);
    if (v != kNone) {
      values_[v].line = at;  // the last line sets it
      return v;
    }
    const auto added = static_cast<std::uint32_t>(values_.size());
    values_.push_back({key, at + 2, at, 0});
    valueIndex_.insert(values_, added, nameHash(key, name),
                       [&](std::uint32_t i) { return valueHash(i); });
    return added;
  }

  // The name of value `v` as the file holds it.
  std::string_view rawValueName(std::uint32_t v) const {
    std::string_view rest = from(values_[v].name);
    return rest.substr(0, rest.find('\t'));
  }

  RegistryValue get(std::uint32_t v) const {
    std::string_view line = from(values_[v].line);
    line = line.substr(0, std::min(line.find('\n'), line.size() - 1) + 1);
    line.remove_suffix(lineBreak(line).size());
    const auto f = splitTabs(line);
    RegistryValue out;
    out.name = unescape(rawValueName(v));
    if (f[0] == "N") {
      out.type = RegistryType::number;
      out.number = parseNumber(f[2]).value_or(0);
    } else {
      out.text = unescape(f[2]);
    }
    return out;
  }

  // The values of `n`, in the order first set.
  std::vector<std::uint32_t> valuesOf(std::uint32_t n) const {
    std::vector<std::uint32_t> out;
    for (std::uint32_t v = 0; v < values_.size(); ++v)
      if (values_[v].key == n) out.push_back(v);
    return out;
  }

  // Sets value `v` anew on the line that holds it, under the name as first
  // stored and with the line break that line had.
  void set(std::uint32_t v, const RegistryValue& value) {
    Value& x = values_[v];
    auto it = std::find_if(lines.begin(), lines.end(), [&](const Line& l) {
      return l.kind() == LineKind::value && l.at == x.line;
    });
    const std::string made = valueLine(rawValueName(v), value) + std::string(lineBreak(bytes(*it)));
    const bool nameHere = x.name == it->at + 2;  // the line that first set it
    it->at = x.line = addToArena(made);
    it->size = static_cast<std::uint32_t>(made.size());
    if (nameHere) x.name = x.line + 2;
  }

  void add(std::uint32_t n, const RegistryValue& value) {
    const std::string raw = escape(value.name);
    const std::size_t at = valueInsertPoint(n);
    const std::string made = valueLine(raw, value) + eol;
    const std::uint32_t pos = addToArena(made);
    const std::uint32_t v = readValue(n, pos, raw);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 Line(pos, made.size(), LineKind::value, v));
  }

  void removeValue(std::uint32_t v) {
    unlinkValue(v);
    keepLines([&](const Line& l) { return l.kind() != LineKind::value || l.ref() != v; });
  }

  // Writes the store into its text (a header first when the file had none),
  // every line then a span of it. A line without a line break that is no
  // longer the last one gets the file's line break. The text is rewritten in
  // place when it has room, else written anew with room for later changes:
  // never two texts in memory while it has room.
  void serialise() {
    if (format != Format::ours) {
      const std::string header = std::string(kHeaderWord) + std::to_string(kVersion) + eol;
      auto at = lines.begin();
      if (at != lines.end() && at->kind() == LineKind::mark) ++at;
      lines.insert(at, Line(addToArena(header), header.size(), LineKind::header));
    }
    format = Format::ours;
    std::size_t size = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) size += lines[i].size + breakAfter(i);
    if (size <= text.capacity()) {
      rewriteInPlace(size);
    } else {
      std::string out;
      out.reserve(withRoom(size));
      for (std::size_t i = 0; i < lines.size(); ++i) {
        Line& l = lines[i];
        const std::size_t added = breakAfter(i);
        const auto at = static_cast<std::uint32_t>(out.size());
        out += bytes(l);
        out.append(eol, 0, added);
        l.at = at;
        l.size += static_cast<std::uint32_t>(added);
      }
      text = std::move(out);
    }
    std::string().swap(arena_);
    // A value is set by its last line, its name is on its first.
    for (const Line& l : lines)
      if (l.kind() == LineKind::value) values_[l.ref()].line = l.at;
    for (std::size_t i = lines.size(); i-- > 0;)
      if (lines[i].kind() == LineKind::value) values_[lines[i].ref()].name = lines[i].at + 2;
  }

 private:
  static std::string valueLine(std::string_view rawName, const RegistryValue& v) {
    std::string line = v.type == RegistryType::number ? "N\t" : "S\t";
    line += rawName;
    line += '\t';
    line += v.type == RegistryType::number ? std::to_string(v.number) : escape(v.text);
    return line;
  }

  std::uint32_t addName(std::string_view raw) {
    const auto at = static_cast<std::uint32_t>(names_.size());
    std::size_t size = raw.size();
    do {
      char b = static_cast<char>(size & 0x7F);
      size >>= 7;
      if (size) b = static_cast<char>(b | 0x80);
      names_ += b;
    } while (size);
    names_ += raw;
    return at;
  }

  template <typename Match>
  std::uint32_t findChild(std::uint32_t n, std::uint64_t hash, Match match) const {
    return keyIndex_.find(nodes_, hash, [&](std::uint32_t c) {
      return nodes_[c].parent == n && match(rawName(c));
    });
  }

  // The bytes of the line break that serialise() adds after line `i`: one
  // without a break that is no longer the last.
  std::size_t breakAfter(std::size_t i) const {
    const bool adds = lines[i].kind() != LineKind::mark && i + 1 < lines.size() &&
                      lineBreak(bytes(lines[i])).empty();
    return adds ? eol.size() : 0;
  }

  // Moves the lines of the text to where they go in a text of `size` bytes,
  // within its capacity, and puts the lines of the arena and the breaks
  // added between them. The lines of the text keep their order, so a line
  // moving towards the start only lands on bytes of lines before it already
  // moved or of gaps, and one moving towards the end only on bytes after it
  // likewise: the first are moved first to last, the others last to first.
  void rewriteInPlace(std::size_t size) {
    if (size > text.size()) text.resize(size);  // within capacity: no copy
    char* const d = text.data();
    std::size_t at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Line& l = lines[i];
      if (!(l.at & kArena) && at < l.at) {
        std::memmove(d + at, d + l.at, l.size);
        l.at = static_cast<std::uint32_t>(at);
      }
      at += l.size + breakAfter(i);
    }
    for (std::size_t i = lines.size(); i-- > 0;) {
      Line& l = lines[i];
      at -= l.size + breakAfter(i);
      if (!(l.at & kArena) && at > l.at) {
        std::memmove(d + at, d + l.at, l.size);
        l.at = static_cast<std::uint32_t>(at);
      }
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
      Line& l = lines[i];
      const std::size_t added = breakAfter(i);
      if (l.at & kArena) {
        std::memcpy(d + at, bytes(l).data(), l.size);
        l.at = static_cast<std::uint32_t>(at);
      }
      std::memcpy(d + at + l.size, eol.data(), added);
      l.size += static_cast<std::uint32_t>(added);
      at += l.size;
    }
    text.resize(size);
  }

  // Keeps the lines that `keep`, called for each in order, accepts.
  template <typename Keep>
  void keepLines(Keep keep) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (keep(lines[i])) lines[kept++] = lines[i];
    lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(kept), lines.end());
  }

  // The last key line of `n` (lines.size() when it has none).
  std::size_t lastKeyLine(std::uint32_t n) const {
    for (std::size_t i = lines.size(); i-- > 0;)
      if (lines[i].kind() == LineKind::key && lines[i].ref() == n) return i;
    return lines.size();
  }

  void unlinkKey(std::uint32_t n) {
    keyIndex_.erase(nodes_, n, keyHash(n));
    nodes_[n].parent = kGone;
  }
  void unlinkValue(std::uint32_t v) {
    valueIndex_.erase(values_, v, valueHash(v));
    values_[v].key = kGone;
  }

  std::uint64_t keyHash(std::uint32_t n) const { return rawHash(nodes_[n].parent, rawName(n)); }
  std::uint64_t valueHash(std::uint32_t v) const {
    return rawHash(values_[v].key, rawValueName(v));
  }

  std::vector<Node> nodes_;
  std::string names_;  // the keys' names as the file holds them, each after its size
  std::vector<Value> values_;
  std::string arena_;  // lines made or changed since the text was written
  HashIndex keyIndex_, valueIndex_;
};

// Reads every line of `text`, which the store keeps; what is not understood
// is kept as it is. False when the file holds more than kMaxRecords keys,
// key lines and value lines.
bool parse(std::string text, Store& s) {
  s.text = std::move(text);
  const std::string_view all = s.text;

  // What the lines may need at most, so that nothing grows by copying: a
  // key part follows a separator of two backslashes (but the first), a
  // record line may follow a run of lines kept as they are.
  std::size_t keyLines = 0, keyParts = 0, keyBytes = 0, valueLines = 0;
  for (std::size_t pos = 0; pos < all.size();) {
    std::size_t end = all.find('\n', pos);
    end = end == std::string_view::npos ? all.size() : end + 1;
    if (all[pos] == 'K') {
      ++keyLines;
      keyParts += static_cast<std::size_t>(std::count(&all[pos], &all[end - 1], '\\')) / 2 + 1;
      keyBytes += end - pos;
    } else if (all[pos] == 'S' || all[pos] == 'N') {
      ++valueLines;
    }
    pos = end;
  }
  const std::size_t cap = kMaxRecords + 1;
  s.reserve(std::min(keyParts, cap), keyBytes + keyParts, std::min(valueLines, cap),
            2 * std::min(keyLines + valueLines, cap) + 3);

  std::uint32_t current = kNone;
  std::size_t pos = 0, count = 0;
  bool first = true;
  s.format = all.empty() ? Format::fresh : Format::damaged;
  if (all.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    s.lines.emplace_back(0, kByteOrderMark.size(), LineKind::mark);
    pos = kByteOrderMark.size();
  }
  // Appends the line at [at, end) of `kind`; a line kept as it is joins a
  // run of such lines before it.
  auto add = [&](std::size_t at, std::size_t end, LineKind kind, std::uint32_t ref = 0) {
    if ((kind == LineKind::other || kind == LineKind::foreignKey) && !s.lines.empty()) {
      Line& last = s.lines.back();
      if ((last.kind() == LineKind::other && kind == LineKind::other) ||
          last.kind() == LineKind::foreignKey) {
        last.size = static_cast<std::uint32_t>(end - last.at);
        return;
      }
    }
    s.lines.emplace_back(static_cast<std::uint32_t>(at), end - at, kind, ref);
  };
  while (pos < all.size()) {
    std::size_t end = all.find('\n', pos);
    end = end == std::string_view::npos ? all.size() : end + 1;
    const std::size_t at = pos;
    pos = end;
    std::string_view line = all.substr(at, end - at);
    const std::string_view br = lineBreak(line);
    line.remove_suffix(br.size());

    if (first) {
      first = false;
      if (!br.empty()) s.eol = br;
      if (line.substr(0, kHeaderWord.size()) == kHeaderWord) {
        auto version = parseNumber(line.substr(kHeaderWord.size()));
        if (version) {
          add(at, end, LineKind::header);
          s.format = *version <= kVersion ? Format::ours : Format::newer;
          continue;
        }
      }
    }
    if (line.empty() || (line[0] != 'K' && line[0] != 'S' && line[0] != 'N')) {
      add(at, end, LineKind::other);
      continue;
    }

    auto f = splitTabs(line);
    if (f[0] == "K") {
      if (f.size() == 3 && (f[1] == "M" || f[1] == "U")) {
        std::uint32_t n = s.root(f[1] == "M" ? RegistryRoot::machine : RegistryRoot::user);
        const bool read = forEachPart(f[2], [&](std::string_view raw) {
          std::uint32_t c = s.rawChild(n, raw);
          if (c == kNone) {
            if (++count > kMaxRecords) return false;
            c = s.addChild(n, raw);
          }
          n = c;
          return true;
        });
        if (!read || ++count > kMaxRecords) return false;
        add(at, end, LineKind::key, n);
        current = n;
      } else {
        add(at, end, LineKind::foreignKey);
        current = kNone;
      }
    } else if (current != kNone && f.size() == 3 && (f[0] == "S" || f[0] == "N")) {
      if (f[0] == "N" && !parseNumber(f[2])) {  // kept as a line not understood
        add(at, end, LineKind::other);
        continue;
      }
      if (++count > kMaxRecords) return false;
      add(at, end, LineKind::value, s.readValue(current, static_cast<std::uint32_t>(at), f[1]));
    } else {
      add(at, end, LineKind::other);
    }
  }
  return true;
}

// ---- transactions ----------------------------------------------------------

fs::path registryFolder() {
  if (const char* dir = std::getenv("QB_REGISTRY_DIR"); dir && *dir) return fs::path(dir);
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".config" / "quorbel" / "registry";
  return fs::path(".quorbel-registry");
}

long long nanoseconds(const timespec& t) {
  return static_cast<long long>(t.tv_sec) * 1'000'000'000LL + t.tv_nsec;
}

// Identifies one version of the file.
struct Stamp {
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtime = 0, ctime = 0;
  bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st) {
  return {st.st_dev, st.st_ino, st.st_size, nanoseconds(st.st_mtim), nanoseconds(st.st_ctim)};
}

long long now() {
  timespec t{};
  clock_gettime(CLOCK_REALTIME, &t);
  return nanoseconds(t);
}

// The store as last read or written, kept while the file stays the same, so
// a batch of operations reads the file once.
struct Cache {
  fs::path file;
  std::optional<Stamp> stamp;  // none: nothing kept
  long long seenAt = 0;        // when the stamp was taken
  std::unique_ptr<Store> store;  // with the file's content

  void drop() {
    stamp.reset();
    store.reset();
  }
};

std::mutex g_mutex;
Cache g_cache;

std::string describe(const fs::path& file) { return "registry store " + file.string(); }

// Whether `file` is a regular file holding exactly `text`, read in pieces
// (never a second copy of the store in memory). Opened without waiting, so
// a FIFO never blocks.
bool holds(const fs::path& file, std::string_view text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0) return false;
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      st.st_size != static_cast<off_t>(text.size()))
    return false;
  char buffer[1 << 16];
  for (std::size_t done = 0;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n == 0 && done == text.size();
    const auto got = static_cast<std::size_t>(n);
    if (got > text.size() - done || std::memcmp(buffer, text.data() + done, got) != 0) return false;
    done += got;
  }
}

// Makes g_cache hold the store as `file` holds it now; false (said) when the
// file cannot be read.
bool load(const fs::path& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 && errno == ENOENT) {
    g_cache.drop();
    g_cache.file = file;
    g_cache.store = std::make_unique<Store>();
    return true;
  }
  const long long seen = now();
  if (g_cache.store && g_cache.file == file && g_cache.stamp &&
      *g_cache.stamp == stampOf(st) && seen - g_cache.stamp->mtime >= kRacyNs)
    return true;

  // The stamp of what was read: taken again after the read, which a
  // replacement by another program (a new file) would change.
  struct stat after {};
  bool stamped = false;
  if (g_cache.store && g_cache.file == file && holds(file, g_cache.store->text)) {
    stamped = ::stat(file.c_str(), &after) == 0;
  } else {
    g_cache.drop();  // before the file is read: never two stores in memory
    std::string bytes;
    bytes.reserve(withRoom(std::min(static_cast<std::size_t>(std::max<off_t>(st.st_size, 0)),
                                    kMaxFileBytes)));
    switch (read_regular_file(file, bytes, kMaxFileBytes)) {
      case RegularRead::ok:
        break;
      case RegularRead::missing:
        g_cache.file = file;
        g_cache.store = std::make_unique<Store>();
        return true;
      case RegularRead::not_regular:
        notice(describe(file) + " is not a regular file; it is neither read nor written");
        return false;
      case RegularRead::too_large:
        notice(describe(file) + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
               " MB; it is neither read nor written");
        return false;
      case RegularRead::failed:
        notice(describe(file) + " cannot be read");
        return false;
    }
    stamped = ::stat(file.c_str(), &after) == 0;
    auto store = std::make_unique<Store>();
    if (!parse(std::move(bytes), *store)) {
      notice(describe(file) + " holds more than " + std::to_string(kMaxRecords) +
             " keys and values; it is neither read nor written");
      return false;
    }
    g_cache.store = std::move(store);
    g_cache.file = file;
  }
  g_cache.stamp.reset();
  if (stamped && after.st_size == static_cast<off_t>(g_cache.store->text.size()))
    g_cache.stamp = stampOf(after);
  g_cache.seenAt = seen;
  return true;
}

// What an operation did to the store.
enum class Outcome { unchanged, changed, refused };

// Runs `op` on the store as the file holds it now, under a lock that other
// processes honour too, and writes the store back when `op` changed it.
// False when the store could not be read, locked or written, or `op` refused.
bool transact(const std::function<Outcome(Store&)>& op) {
  std::lock_guard guard(g_mutex);
  fs::path folder = registryFolder();
  fs::path file = folder / "registry.txt";
  std::error_code ec;
  fs::create_directories(folder, ec);
  const FileLock lock(folder / "registry.lock");
  const bool locked = lock.locked();

  if (!load(file)) return false;
  Store& store = *g_cache.store;
  Outcome outcome;
  try {
    outcome = op(store);
  } catch (...) {
    g_cache.drop();  // may be half changed
    throw;
  }
  if (outcome != Outcome::changed) return outcome == Outcome::unchanged;

  // From here the store in memory is ahead of the file: dropped unless written.
  auto refuse = [&](const std::string& why) {
    notice(describe(file) + why);
    g_cache.drop();
    return false;
  };
  if (!locked) return refuse(": its lock file cannot be taken; nothing was written");
  if (store.format == Format::newer)
    return refuse(" was written by a newer version of the format; nothing was written");
  if (store.format == Format::damaged) {
    auto kept = keep_aside(file);
    if (!kept)
      return refuse(" has no header and cannot be kept aside; nothing was written");
    notice(describe(file) + " had no header; the file as it was is kept as " + kept->string() +
           ", every line of it stays in the store");
  }
  store.serialise();
  if (!write_file(file, store.text)) {
    g_cache.drop();
    return false;
  }
  struct stat st {};
  g_cache.stamp.reset();
  if (::stat(file.c_str(), &st) == 0) g_cache.stamp = stampOf(st);
  g_cache.seenAt = now();
  return true;
}

// ---- keys ------------------------------------------------------------------

std::vector<std::wstring> splitPath(std::wstring_view path) {
  std::vector<std::wstring> parts;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find(L'\\', start);
    if (end == std::wstring_view::npos) end = path.size();
    if (end > start) parts.emplace_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

std::wstring joinPath(const std::vector<std::wstring>& parts) {
  std::wstring out;
  for (const auto& p : parts) {
    if (!out.empty()) out += L'\\';
    out += p;
  }
  return out;
}

// Finds the key at `parts` (kNone when missing); fills `stored` with the
// names as stored.
std::uint32_t findNode(const Store& s, RegistryRoot root, const std::vector<std::wstring>& parts,
                       std::vector<std::wstring>* stored = nullptr) {
  std::uint32_t n = s.root(root);
  for (const auto& p : parts) {
    n = s.child(n, p);
    if (n == kNone) return kNone;
    if (stored) stored->push_back(s.name(n));
  }
  return n;
}

// Finds or makes the node at `parts`. A key beyond the registry's limits is
// refused with a notice (null).
std::uint32_t ensureNode(Store& s, RegistryRoot root, const std::vector<std::wstring>& parts,
                         bool& created, std::vector<std::wstring>& stored) {
  std::uint32_t n = s.root(root);
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    const std::uint32_t c = s.child(n, parts[i]);
    if (c == kNone) break;
    stored.push_back(s.name(c));
    n = c;
  }
  if (i == parts.size()) return n;
  if (parts.size() > kMaxDepth) {
    notice("registry: a key " + std::to_string(parts.size()) + " levels deep was refused (at most " +
           std::to_string(kMaxDepth) + ")");
    return kNone;
  }
  for (size_t j = i; j < parts.size(); ++j) {
    if (utf16Units(parts[j]) > kMaxNameUnits) {
      notice("registry: a key name of " + std::to_string(utf16Units(parts[j])) +
             " characters was refused (at most " + std::to_string(kMaxNameUnits) + ")");
      return kNone;
    }
  }
  for (; i < parts.size(); ++i) {
    n = s.addChild(n, escape(parts[i]));
    stored.push_back(parts[i]);
  }
  s.ensureKeyLine(n);  // the keys above it are implied by its path
  created = true;
  return n;
}

template <typename F>
auto guarded(F f, decltype(f()) failure) noexcept -> decltype(f()) {
  try {
    return f();
  } catch (...) {
    return failure;
  }
}

std::wstring truncateAtZero(std::wstring_view text) {
  size_t z = text.find(L'\0');
  return std::wstring(z == std::wstring_view::npos ? text : text.substr(0, z));
}

std::wstring subPath(const std::wstring& base, std::wstring_view rel) {
  std::wstring p = base;
  if (!p.empty()) p += L'\\';
  p += rel;
  return p;
}

// Reads the store (no change) through `f`.
bool inspect(const std::function<void(Store&)>& f) {
  return transact([&](Store& s) {
    f(s);
    return Outcome::unchanged;
  });
}

}  // namespace

fs::path registry_file() {
  return guarded([] { return registryFolder() / "registry.txt"; }, fs::path());
}

std::optional<RegistryKey> RegistryKey::open(RegistryRoot root, std::wstring_view path) {
  return guarded(
      [&]() -> std::optional<RegistryKey> {
        std::vector<std::wstring> stored;
        bool found = false;
        auto parts = splitPath(path);
        if (!inspect([&](Store& s) { found = findNode(s, root, parts, &stored) != kNone; }) ||
            !found)
          return std::nullopt;
        return RegistryKey(root, joinPath(stored));
      },
      std::nullopt);
}

std::optional<RegistryKey> RegistryKey::create(RegistryRoot root, std::wstring_view path) {
  return guarded(
      [&]() -> std::optional<RegistryKey> {
        std::vector<std::wstring> stored;
        auto parts = splitPath(path);
        if (!transact([&](Store& s) {
              stored.clear();
              bool created = false;
              if (ensureNode(s, root, parts, created, stored) == kNone) return Outcome::refused;
              return created ? Outcome::changed : Outcome::unchanged;
            }))
          return std::nullopt;
        return RegistryKey(root, joinPath(stored));
      },
      std::nullopt);
}

bool RegistryKey::remove(RegistryRoot root, std::wstring_view path) {
  return guarded(
      [&] {
        auto parts = splitPath(path);
        if (parts.empty()) return false;
        return transact([&](Store& s) {
          const std::uint32_t n = findNode(s, root, parts);
          if (n == kNone) return Outcome::refused;
          s.removeKey(n);
          return Outcome::changed;
        });
      },
      false);
}

bool RegistryKey::exists() const { return open(root_, path_).has_value(); }

std::optional<RegistryKey> RegistryKey::open_subkey(std::wstring_view path) const {
  return guarded([&] { return open(root_, subPath(path_, path)); }, std::nullopt);
}

std::optional<RegistryKey> RegistryKey::create_subkey(std::wstring_view path) const {
  return guarded(
      [&]() -> std::optional<RegistryKey> {
        if (!exists()) return std::nullopt;
        return create(root_, subPath(path_, path));
      },
      std::nullopt);
}

bool RegistryKey::remove_subkey(std::wstring_view path) const {
  return guarded([&] { return !splitPath(path).empty() && remove(root_, subPath(path_, path)); },
                 false);
}

std::vector<std::wstring> RegistryKey::subkeys() const {
  return guarded(
      [&] {
        std::vector<std::wstring> names;
        inspect([&](Store& s) {
          const std::uint32_t n = findNode(s, root_, splitPath(path_));
          if (n != kNone)
            for (std::uint32_t c : s.children(n)) names.push_back(s.name(c));
        });
        std::sort(names.begin(), names.end(), [](const auto& a, const auto& b) {
          return detail::less_nocase(a, b);
        });
        return names;
      },
      {});
}

std::vector<RegistryValue> RegistryKey::values() const {
  return guarded(
      [&] {
        std::vector<RegistryValue> out;
        inspect([&](Store& s) {
          const std::uint32_t n = findNode(s, root_, splitPath(path_));
          if (n != kNone)
            for (std::uint32_t v : s.valuesOf(n)) out.push_back(s.get(v));
        });
        return out;
      },
      {});
}

std::optional<RegistryValue> RegistryKey::get_value(std::wstring_view name) const {
  return guarded(
      [&]() -> std::optional<RegistryValue> {
        std::optional<RegistryValue> out;
        inspect([&](Store& s) {
          const std::uint32_t n = findNode(s, root_, splitPath(path_));
          const std::uint32_t v = n == kNone ? kNone : s.value(n, name);
          if (v != kNone) out = s.get(v);
        });
        return out;
      },
      std::nullopt);
}

std::optional<std::wstring> RegistryKey::get_text(std::wstring_view name) const {
  auto v = get_value(name);
  if (!v || v->type != RegistryType::text) return std::nullopt;
  return std::move(v->text);
}

std::optional<std::uint32_t> RegistryKey::get_number(std::wstring_view name) const {
  auto v = get_value(name);
  if (!v || v->type != RegistryType::number) return std::nullopt;
  return v->number;
}

namespace {

bool setValue(RegistryRoot root, const std::wstring& path, const RegistryValue& value) {
  return transact([&](Store& s) {
    const std::uint32_t n = findNode(s, root, splitPath(path));
    if (n == kNone) return Outcome::refused;
    const std::uint32_t v = s.value(n, value.name);
    if (v == kNone) {
      s.add(n, value);
      return Outcome::changed;
    }
    const RegistryValue old = s.get(v);
    if (old.type == value.type && old.text == value.text && old.number == value.number)
      return Outcome::unchanged;
    s.set(v, value);
    return Outcome::changed;
  });
}

}  // namespace

bool RegistryKey::set_text(std::wstring_view name, std::wstring_view text) const {
  return guarded(
      [&] {
        RegistryValue v;
        v.name = name;
        v.type = RegistryType::text;
        v.text = truncateAtZero(text);
        return setValue(root_, path_, v);
      },
      false);
}

bool RegistryKey::set_number(std::wstring_view name, std::uint32_t number) const {
  return guarded(
      [&] {
        RegistryValue v;
        v.name = name;
        v.type = RegistryType::number;
        v.number = number;
        return setValue(root_, path_, v);
      },
      false);
}

bool RegistryKey::remove_value(std::wstring_view name) const {
  return guarded(
      [&] {
        return transact([&](Store& s) {
          const std::uint32_t n = findNode(s, root_, splitPath(path_));
          const std::uint32_t v = n == kNone ? kNone : s.value(n, name);
          if (v == kNone) return Outcome::refused;
          s.removeValue(v);
          return Outcome::changed;
        });
      },
      false);
}

}  // namespace os
