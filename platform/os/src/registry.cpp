// The registry store: keys and typed values under two roots, kept in one text
// file that every program of the toolbox shares. The file is kept line by
// line: a change rewrites only the lines of what it changes, so lines of other
// programs (and lines this code does not understand) stay byte for byte.
#include "os/registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <unordered_map>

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
// memory of its own, however few bytes its line has.
constexpr std::size_t kMaxRecords = 500'000;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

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

std::wstring unescape(std::string_view field) {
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

// One part of a key path: its bytes as the file holds them, and its name.
struct Segment {
  std::string raw;
  std::wstring name;
};

// Splits an escaped path field at its separators (empty parts ignored).
std::vector<Segment> splitField(std::string_view field) {
  std::vector<Segment> out;
  std::string raw;
  auto finish = [&] {
    if (!raw.empty()) out.push_back({raw, unescape(raw)});
    raw.clear();
  };
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      raw += field[i];
      continue;
    }
    if (i + 1 == field.size() || field[i + 1] == '\\') {  // a separator
      finish();
      ++i;
      continue;
    }
    raw += field[i];
    raw += field[++i];
  }
  finish();
  return out;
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

std::wstring folded(std::wstring_view name) {
  std::wstring f(name);
  for (wchar_t& c : f) c = detail::fold(c);
  return f;
}

// ---- the store in memory ---------------------------------------------------

enum class LineKind {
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
// of their own. The bytes are a span of the store's text, or a text of their
// own for a line made or changed here.
struct Line {
  std::uint32_t at = 0, size = 0;
  LineKind kind = LineKind::other;
  std::unique_ptr<std::string> own;

  Line(std::uint32_t at, std::uint32_t size, LineKind kind) : at(at), size(size), kind(kind) {}
  Line(std::string text, LineKind kind)
      : kind(kind), own(std::make_unique<std::string>(std::move(text))) {}
};
using Lines = std::list<Line>;
using LineIt = Lines::iterator;

struct Value {
  RegistryValue value;
  std::string rawName;        // the name field as the file holds it
  std::vector<LineIt> lines;  // the lines that set it; the last one holds it
};
using Values = std::list<Value>;  // in the order first set

struct Node {
  std::wstring name;  // as first stored
  std::string raw;    // the name as the file holds it
  Node* parent = nullptr;
  char root = 'M';
  std::vector<Node*> children;
  Values values;
  std::vector<LineIt> keyLines;  // its key lines; a key without one is implied by a subkey's
};

// A name under an owner (a key's subkeys, a key's values), without case.
struct NameKey {
  const void* owner;
  std::wstring name;
  bool operator==(const NameKey&) const = default;
};
struct NameKeyHash {
  std::size_t operator()(const NameKey& k) const noexcept {
    return std::hash<std::wstring>{}(k.name) ^
           (std::hash<const void*>{}(k.owner) * 0x9E3779B97F4A7C15ull);
  }
};

enum class Format {
  fresh,    // no file, or an empty one
  ours,     // our header
  newer,    // the header of a later version: read, never written
  damaged,  // no header: read what can be read; kept aside before a write
};

// The store as parsed from the file, with every line of the file. Nodes live
// in one deque, so freeing a store of any depth never recurses; a deleted key
// is unlinked and stays in the deque until the store goes.
class Store {
 public:
  Store() {
    nodes_.emplace_back().root = 'M';
    nodes_.emplace_back().root = 'U';
  }
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  Format format = Format::fresh;
  Lines lines;
  std::string text;        // the file as read or last written
  std::string eol = "\n";  // the line break of the file's first line, for lines made here

  std::string_view bytes(const Line& l) const {
    return l.own ? std::string_view(*l.own) : std::string_view(text).substr(l.at, l.size);
  }

  Node* root(RegistryRoot r) { return r == RegistryRoot::machine ? &nodes_[0] : &nodes_[1]; }

  Node* child(Node* n, std::wstring_view name) {
    auto it = children_.find({n, folded(name)});
    return it == children_.end() ? nullptr : it->second;
  }

  Node* addChild(Node* n, std::wstring name, std::string raw) {
    Node& c = nodes_.emplace_back();
    c.name = std::move(name);
    c.raw = std::move(raw);
    c.parent = n;
    c.root = n->root;
    children_.emplace(NameKey{n, folded(c.name)}, &c);
    n->children.push_back(&c);
    return &c;
  }

  Value* value(Node* n, std::wstring_view name) {
    auto it = values_.find({&n->values, folded(name)});
    return it == values_.end() ? nullptr : &*it->second;
  }

  Value& addValue(Node* n, Value v) {
    n->values.push_back(std::move(v));
    auto it = std::prev(n->values.end());
    values_.emplace(NameKey{&n->values, folded(it->value.name)}, it);
    return *it;
  }

  void removeValue(Node* n, std::wstring_view name) {
    auto it = values_.find({&n->values, folded(name)});
    if (it == values_.end()) return;
    for (LineIt l : it->second->lines) lines.erase(l);
    n->values.erase(it->second);
    values_.erase(it);
  }

  // Deletes `n` with everything below it, lines and all.
  void removeKey(Node* n) {
    Node* parent = n->parent;
    auto& kids = parent->children;
    kids.erase(std::find(kids.begin(), kids.end(), n));
    children_.erase({parent, folded(n->name)});
    std::vector<Node*> todo{n};
    while (!todo.empty()) {
      Node* x = todo.back();
      todo.pop_back();
      for (LineIt k : x->keyLines) eraseBlock(k);
      x->keyLines.clear();
      todo.insert(todo.end(), x->children.begin(), x->children.end());
    }
    // A key stands in the file through its own line or a subkey's path: the
    // parent may have stood there only through the key deleted.
    if (parent->parent && parent->children.empty()) ensureKeyLine(parent);
  }

  // The key line of `n`, appended at the end when it has none.
  void ensureKeyLine(Node* n) {
    if (!n->keyLines.empty()) return;
    std::vector<const Node*> chain;
    for (const Node* x = n; x->parent; x = x->parent) chain.push_back(x);
    std::string text = "K\t";
    text += n->root;
    text += '\t';
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
      if (it != chain.rbegin()) text += "\\\\";
      text += (*it)->raw;
    }
    text += eol;
    n->keyLines.push_back(lines.insert(lines.end(), Line(std::move(text), LineKind::key)));
  }

  // Where a new value line of `n` goes: after its last block's last value.
  LineIt valueInsertPoint(Node* n) {
    ensureKeyLine(n);
    LineIt after = n->keyLines.back();
    for (LineIt it = std::next(after);
         it != lines.end() && it->kind != LineKind::key && it->kind != LineKind::foreignKey; ++it)
      if (it->kind == LineKind::value) after = it;
    return std::next(after);
  }

 private:
  // A key line and the lines up to the next key line.
  void eraseBlock(LineIt k) {
    LineIt end = std::next(k);
    while (end != lines.end() && end->kind != LineKind::key && end->kind != LineKind::foreignKey)
      ++end;
    lines.erase(k, end);
  }

  std::deque<Node> nodes_;
  std::unordered_map<NameKey, Node*, NameKeyHash> children_;
  std::unordered_map<NameKey, Values::iterator, NameKeyHash> values_;
};

std::string valueLine(const Value& v) {
  if (v.value.type == RegistryType::number)
    return "N\t" + v.rawName + '\t' + std::to_string(v.value.number);
  return "S\t" + v.rawName + '\t' + escape(v.value.text);
}

// The line break that ends `line` ("" for none).
std::string_view lineBreak(std::string_view line) {
  if (line.empty() || line.back() != '\n') return {};
  return line.size() > 1 && line[line.size() - 2] == '\r' ? "\r\n" : "\n";
}

// Reads every line of `text`, which the store keeps; what is not understood
// is kept as it is. False when the file holds more than kMaxRecords keys,
// key lines and value lines.
bool parse(std::string text, Store& s) {
  s.text = std::move(text);
  const std::string_view all = s.text;
  Node* current = nullptr;
  std::size_t pos = 0, records = 0;
  bool first = true;
  s.format = all.empty() ? Format::fresh : Format::damaged;
  if (all.substr(0, kByteOrderMark.size()) == kByteOrderMark) {
    s.lines.emplace_back(0, static_cast<std::uint32_t>(kByteOrderMark.size()), LineKind::mark);
    pos = kByteOrderMark.size();
  }
  // Appends the line at [at, end) of `kind`; a line kept as it is joins a
  // run of such lines before it.
  auto add = [&](std::size_t at, std::size_t end, LineKind kind) -> Line& {
    if ((kind == LineKind::other || kind == LineKind::foreignKey) && !s.lines.empty()) {
      Line& last = s.lines.back();
      if ((last.kind == LineKind::other && kind == LineKind::other) ||
          last.kind == LineKind::foreignKey) {
        last.size = static_cast<std::uint32_t>(end - last.at);
        return last;
      }
    }
    return s.lines.emplace_back(static_cast<std::uint32_t>(at),
                                static_cast<std::uint32_t>(end - at), kind);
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
        Node* n = s.root(f[1] == "M" ? RegistryRoot::machine : RegistryRoot::user);
        for (Segment& seg : splitField(f[2])) {
          Node* c = s.child(n, seg.name);
          if (!c && ++records > kMaxRecords) return false;
          n = c ? c : s.addChild(n, std::move(seg.name), std::move(seg.raw));
        }
        if (++records > kMaxRecords) return false;
        add(at, end, LineKind::key);
        n->keyLines.push_back(std::prev(s.lines.end()));
        current = n;
      } else {
        add(at, end, LineKind::foreignKey);
        current = nullptr;
      }
    } else if (current && f.size() == 3 && (f[0] == "S" || f[0] == "N")) {
      RegistryValue v;
      v.name = unescape(f[1]);
      if (f[0] == "N") {
        auto n = parseNumber(f[2]);
        if (!n) {  // kept as a line not understood
          add(at, end, LineKind::other);
          continue;
        }
        v.type = RegistryType::number;
        v.number = *n;
      } else {
        v.type = RegistryType::text;
        v.text = unescape(f[2]);
      }
      if (++records > kMaxRecords) return false;
      add(at, end, LineKind::value);
      LineIt it = std::prev(s.lines.end());
      if (Value* old = s.value(current, v.name)) {
        old->value.type = v.type;
        old->value.text = std::move(v.text);
        old->value.number = v.number;
        old->lines.push_back(it);
      } else {
        s.addValue(current, Value{std::move(v), std::string(f[1]), {it}});
      }
    } else {
      add(at, end, LineKind::other);
    }
  }
  return true;
}

// Writes the store into its text (a header first when the file had none),
// every line then a span of it. A line without a line break that is no
// longer the last one gets the file's line break.
void serialise(Store& s) {
  if (s.format != Format::ours) {
    auto at = s.lines.begin();
    if (at != s.lines.end() && at->kind == LineKind::mark) ++at;
    s.lines.insert(at, Line(std::string(kHeaderWord) + std::to_string(kVersion) + s.eol,
                            LineKind::header));
  }
  s.format = Format::ours;
  std::string out;
  out.reserve(s.text.size() + s.text.size() / 8 + 4096);
  for (auto it = s.lines.begin(); it != s.lines.end(); ++it) {
    const std::size_t at = out.size();
    const std::string_view b = s.bytes(*it);
    out += b;
    if (it->kind != LineKind::mark && lineBreak(b).empty() && std::next(it) != s.lines.end())
      out += s.eol;
    it->at = static_cast<std::uint32_t>(at);
    it->size = static_cast<std::uint32_t>(out.size() - at);
    it->own.reset();
  }
  s.text = std::move(out);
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

  std::string bytes;
  switch (read_regular_file(file, bytes, kMaxFileBytes)) {
    case RegularRead::ok:
      break;
    case RegularRead::missing:
      g_cache.drop();
      g_cache.file = file;
      g_cache.store = std::make_unique<Store>();
      return true;
    case RegularRead::not_regular:
      notice(describe(file) + " is not a regular file; it is neither read nor written");
      g_cache.drop();
      return false;
    case RegularRead::too_large:
      notice(describe(file) + " is larger than " + std::to_string(kMaxFileBytes >> 20) +
             " MB; it is neither read nor written");
      g_cache.drop();
      return false;
    case RegularRead::failed:
      notice(describe(file) + " cannot be read");
      g_cache.drop();
      return false;
  }
  // The stamp of what was read: taken again after the read, which a
  // replacement by another program (a new file) would change.
  struct stat after {};
  const bool stamped = ::stat(file.c_str(), &after) == 0;
  if (!(g_cache.store && g_cache.file == file && bytes == g_cache.store->text)) {
    g_cache.drop();  // before the new store is made: never two in memory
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
  serialise(store);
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

// Finds the node at `parts`; fills `stored` with the names as stored.
Node* findNode(Store& s, RegistryRoot root, const std::vector<std::wstring>& parts,
               std::vector<std::wstring>* stored = nullptr) {
  Node* n = s.root(root);
  for (const auto& p : parts) {
    n = s.child(n, p);
    if (!n) return nullptr;
    if (stored) stored->push_back(n->name);
  }
  return n;
}

// Finds or makes the node at `parts`. A key beyond the registry's limits is
// refused with a notice (null).
Node* ensureNode(Store& s, RegistryRoot root, const std::vector<std::wstring>& parts,
                 bool& created, std::vector<std::wstring>& stored) {
  Node* n = s.root(root);
  size_t i = 0;
  for (; i < parts.size(); ++i) {
    Node* c = s.child(n, parts[i]);
    if (!c) break;
    stored.push_back(c->name);
    n = c;
  }
  if (i == parts.size()) return n;
  if (parts.size() > kMaxDepth) {
    notice("registry: a key " + std::to_string(parts.size()) + " levels deep was refused (at most " +
           std::to_string(kMaxDepth) + ")");
    return nullptr;
  }
  for (size_t j = i; j < parts.size(); ++j) {
    if (utf16Units(parts[j]) > kMaxNameUnits) {
      notice("registry: a key name of " + std::to_string(utf16Units(parts[j])) +
             " characters was refused (at most " + std::to_string(kMaxNameUnits) + ")");
      return nullptr;
    }
  }
  for (; i < parts.size(); ++i) {
    n = s.addChild(n, parts[i], escape(parts[i]));
    stored.push_back(n->name);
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
        if (!inspect([&](Store& s) { found = findNode(s, root, parts, &stored) != nullptr; }) ||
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
              if (!ensureNode(s, root, parts, created, stored)) return Outcome::refused;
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
          Node* n = findNode(s, root, parts);
          if (!n) return Outcome::refused;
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
          if (Node* n = findNode(s, root_, splitPath(path_)))
            for (const Node* c : n->children) names.push_back(c->name);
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
          if (Node* n = findNode(s, root_, splitPath(path_)))
            for (const Value& v : n->values) out.push_back(v.value);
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
          if (Node* n = findNode(s, root_, splitPath(path_)))
            if (Value* v = s.value(n, name)) out = v->value;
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

bool setValue(RegistryRoot root, const std::wstring& path, RegistryValue value) {
  return transact([&](Store& s) {
    Node* n = findNode(s, root, splitPath(path));
    if (!n) return Outcome::refused;
    if (Value* old = s.value(n, value.name)) {
      RegistryValue& v = old->value;
      if (v.type == value.type && v.text == value.text && v.number == value.number)
        return Outcome::unchanged;
      v.type = value.type;
      v.text = std::move(value.text);
      v.number = value.number;
      // The name as first stored, the line break the line had.
      Line& line = *old->lines.back();
      line.own = std::make_unique<std::string>(valueLine(*old) +
                                               std::string(lineBreak(s.bytes(line))));
      return Outcome::changed;
    }
    LineIt at = s.valueInsertPoint(n);
    Value fresh{std::move(value), {}, {}};
    fresh.rawName = escape(fresh.value.name);
    LineIt line = s.lines.insert(at, Line(valueLine(fresh) + s.eol, LineKind::value));
    fresh.lines.push_back(line);
    s.addValue(n, std::move(fresh));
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
        return setValue(root_, path_, std::move(v));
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
        return setValue(root_, path_, std::move(v));
      },
      false);
}

bool RegistryKey::remove_value(std::wstring_view name) const {
  return guarded(
      [&] {
        return transact([&](Store& s) {
          Node* n = findNode(s, root_, splitPath(path_));
          if (!n || !s.value(n, name)) return Outcome::refused;
          s.removeValue(n, name);
          return Outcome::changed;
        });
      },
      false);
}

}  // namespace os
