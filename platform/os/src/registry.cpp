#include "os/registry.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>

#include "case_fold.h"
#include "os/codepage.h"
#include "os/file.h"

namespace os {

namespace fs = std::filesystem;

namespace {

// ---- in-memory store -------------------------------------------------------

struct Node {
  std::wstring name;
  std::vector<RegistryValue> values;  // in the order first set
  std::vector<std::unique_ptr<Node>> children;

  Node* child(std::wstring_view n) const {
    for (const auto& c : children)
      if (detail::equal_nocase(c->name, n)) return c.get();
    return nullptr;
  }
  RegistryValue* value(std::wstring_view n) {
    for (auto& v : values)
      if (detail::equal_nocase(v.name, n)) return &v;
    return nullptr;
  }
};

struct Store {
  Node machine, user;
  Node& root(RegistryRoot r) { return r == RegistryRoot::machine ? machine : user; }
};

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
Node* findNode(Node& root, const std::vector<std::wstring>& parts,
               std::vector<std::wstring>* stored = nullptr) {
  Node* n = &root;
  for (const auto& p : parts) {
    n = n->child(p);
    if (!n) return nullptr;
    if (stored) stored->push_back(n->name);
  }
  return n;
}

Node* ensureNode(Node& root, const std::vector<std::wstring>& parts, bool& created,
                 std::vector<std::wstring>* stored = nullptr) {
  Node* n = &root;
  for (const auto& p : parts) {
    Node* c = n->child(p);
    if (!c) {
      auto fresh = std::make_unique<Node>();
      fresh->name = p;
      c = fresh.get();
      n->children.push_back(std::move(fresh));
      created = true;
    }
    if (stored) stored->push_back(c->name);
    n = c;
  }
  return n;
}

// ---- file format -----------------------------------------------------------
// UTF-8 text, one record a line, fields separated by tabs:
//   K <root M|U> <path>              a key (values below belong to it)
//   S <name> <text>                  a text value
//   N <name> <decimal number>        a 32-bit number value
// Backslash, tab, CR and LF inside fields are escaped as \\ \t \r \n.

constexpr std::string_view kHeader = "quorbel-registry 1";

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

void writeNode(std::string& out, char root, const Node& n, std::vector<std::wstring>& path) {
  out += "K\t";
  out += root;
  out += '\t';
  out += escape(joinPath(path));
  out += '\n';
  for (const auto& v : n.values) {
    if (v.type == RegistryType::number) {
      out += "N\t" + escape(v.name) + '\t' + std::to_string(v.number) + '\n';
    } else {
      out += "S\t" + escape(v.name) + '\t' + escape(v.text) + '\n';
    }
  }
  for (const auto& c : n.children) {
    path.push_back(c->name);
    writeNode(out, root, *c, path);
    path.pop_back();
  }
}

std::string serialise(const Store& s) {
  std::string out(kHeader);
  out += '\n';
  std::vector<std::wstring> path;
  writeNode(out, 'M', s.machine, path);
  writeNode(out, 'U', s.user, path);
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

// Reads what it can; malformed lines are skipped.
void parse(std::string_view text, Store& s) {
  Node* current = nullptr;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(pos, end - pos);
    pos = end + 1;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    auto f = splitTabs(line);
    if (f.size() == 3 && f[0] == "K" && (f[1] == "M" || f[1] == "U")) {
      bool created = false;
      current = ensureNode(s.root(f[1] == "M" ? RegistryRoot::machine : RegistryRoot::user),
                           splitPath(unescape(f[2])), created);
    } else if (current && f.size() == 3 && (f[0] == "S" || f[0] == "N")) {
      RegistryValue v;
      v.name = unescape(f[1]);
      if (f[0] == "N") {
        char* stop = nullptr;
        std::string digits(f[2]);
        unsigned long long n = std::strtoull(digits.c_str(), &stop, 10);
        if (digits.empty() || *stop != '\0' || n > 0xFFFFFFFFull) continue;
        v.type = RegistryType::number;
        v.number = static_cast<std::uint32_t>(n);
      } else {
        v.type = RegistryType::text;
        v.text = unescape(f[2]);
      }
      if (RegistryValue* old = current->value(v.name))
        *old = std::move(v);
      else
        current->values.push_back(std::move(v));
    }
  }
}

// ---- transactions ----------------------------------------------------------

fs::path registryFolder() {
  if (const char* dir = std::getenv("QB_REGISTRY_DIR"); dir && *dir) return fs::path(dir);
  if (const char* home = std::getenv("HOME"); home && *home)
    return fs::path(home) / ".config" / "quorbel" / "registry";
  return fs::path(".quorbel-registry");
}

std::mutex g_mutex;

// Runs `op` on the store as the file holds it now, under a lock that other
// processes honour too; writes the store back when `op` returns true (a
// change). Returns false when the store could not be locked or written.
bool transact(const std::function<bool(Store&)>& op, bool* changed = nullptr) {
  std::lock_guard guard(g_mutex);
  fs::path folder = registryFolder();
  std::error_code ec;
  fs::create_directories(folder, ec);
  int lock = ::open((folder / "registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (lock >= 0) ::flock(lock, LOCK_EX);  // best effort when the folder is read-only
  struct Unlock {
    int fd;
    ~Unlock() {
      if (fd >= 0) ::close(fd);  // closing releases the lock
    }
  } unlock{lock};

  Store store;
  if (auto bytes = read_file(folder / "registry.txt")) parse(*bytes, store);
  bool dirty = op(store);
  if (changed) *changed = dirty;
  if (!dirty) return true;
  return write_file(folder / "registry.txt", serialise(store));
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
        if (!transact([&](Store& s) {
              found = findNode(s.root(root), parts, &stored) != nullptr;
              return false;
            }) ||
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
              ensureNode(s.root(root), parts, created, &stored);
              return created;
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
        bool removed = false;
        std::wstring last = parts.back();
        parts.pop_back();
        return transact([&](Store& s) {
                 Node* parent = findNode(s.root(root), parts);
                 if (!parent) return false;
                 auto& kids = parent->children;
                 auto it = std::find_if(kids.begin(), kids.end(), [&](const auto& c) {
                   return detail::equal_nocase(c->name, last);
                 });
                 if (it == kids.end()) return false;
                 kids.erase(it);
                 removed = true;
                 return true;
               }) &&
               removed;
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
        transact([&](Store& s) {
          if (Node* n = findNode(s.root(root_), splitPath(path_)))
            for (const auto& c : n->children) names.push_back(c->name);
          return false;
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
        transact([&](Store& s) {
          if (Node* n = findNode(s.root(root_), splitPath(path_))) out = n->values;
          return false;
        });
        return out;
      },
      {});
}

std::optional<RegistryValue> RegistryKey::get_value(std::wstring_view name) const {
  return guarded(
      [&]() -> std::optional<RegistryValue> {
        std::optional<RegistryValue> out;
        transact([&](Store& s) {
          if (Node* n = findNode(s.root(root_), splitPath(path_)))
            if (RegistryValue* v = n->value(name)) out = *v;
          return false;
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
  bool found = false;
  return transact([&](Store& s) {
           Node* n = findNode(s.root(root), splitPath(path));
           if (!n) return false;
           found = true;
           if (RegistryValue* old = n->value(value.name)) {
             value.name = old->name;  // keep the name as first stored
             *old = std::move(value);
           } else {
             n->values.push_back(std::move(value));
           }
           return true;
         }) &&
         found;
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
        bool removed = false;
        return transact([&](Store& s) {
                 Node* n = findNode(s.root(root_), splitPath(path_));
                 if (!n) return false;
                 auto it = std::find_if(n->values.begin(), n->values.end(), [&](const auto& v) {
                   return detail::equal_nocase(v.name, name);
                 });
                 if (it == n->values.end()) return false;
                 n->values.erase(it);
                 removed = true;
                 return true;
               }) &&
               removed;
      },
      false);
}

}  // namespace os
