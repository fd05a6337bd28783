// The settings store: one XML file per user,
//   <settings><section name="..."><entry key="..." value="..."/></section></settings>
// kept in memory and read again whenever another process replaced the file;
// changes are written in batches. A file that cannot be read is kept aside
// before the first write replaces it; one that is no regular file is left
// alone (both through os::StoreFile, the guard every store of a user's file
// shares).
#include "morvask/AppConfig.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>

#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/file_lock.h"

namespace {

using Section = std::map<std::wstring, std::wstring>;

// Identifies one version of the file on disk.
struct FileStamp {
  bool exists = false;
  bool regular = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  long long mtimeNs = 0;
  bool operator==(const FileStamp&) const = default;
};

FileStamp stampOf(const std::string& path) {
  FileStamp stamp;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return stamp;
  stamp.exists = true;
  stamp.regular = S_ISREG(st.st_mode);
  stamp.device = st.st_dev;
  stamp.inode = st.st_ino;
  stamp.size = st.st_size;
  stamp.mtimeNs = static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  return stamp;
}

// A larger file is not read (nor replaced): settings take a few KB.
constexpr std::size_t kMaxFileBytes = std::size_t(16) << 20;

std::string configFolder() {
  const char* dir = std::getenv("QB_CONFIG_DIR");
  if (dir != nullptr && *dir != '\0') return dir;
  const char* home = std::getenv("HOME");
  std::string base = (home != nullptr && *home != '\0') ? home : ".";
  return base + "/.config/quorbel";
}

// Values are changed in memory; the file is written once per batch of
// changes: when the store is next read after some writes, when asked to
// (AppConfigFlush), and when the library unloads or the process exits. A
// write that changes nothing writes nothing.
class Store {
 public:
  ~Store() { flush(); }

  bool read(const std::wstring& section, const std::wstring& key, std::wstring& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A read ends a batch of writes.
    if (!m_pending.empty()) flushLocked();
    refresh();
    auto s = m_sections.find(section);
    if (s == m_sections.end()) return false;
    auto k = s->second.find(key);
    if (k == s->second.end()) return false;
    value = k->second;
    return true;
  }

  // False when the last attempt to write the file failed (the value is kept
  // and written with the next batch).
  bool write(const std::wstring& section, const std::wstring& key, const std::wstring& value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    const std::string path = configFolder() + "/settings.xml";
    if (path != m_path && !m_pending.empty()) flushLocked();  // changes belong to their folder
    refresh();
    auto s = m_sections.find(section);
    if (s != m_sections.end()) {
      auto k = s->second.find(key);
      if (k != s->second.end() && k->second == value) return !m_failed;  // nothing changes
    }
    m_sections[section][key] = value;
    m_pending[{section, key}] = value;
    return !m_failed;
  }

  bool flush() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pending.empty() ? !m_failed : flushLocked();
  }

  int saves() const { return m_saves; }

 private:
  // Writes the pending changes over what the file holds now.
  bool flushLocked() {
    std::string folder = m_path.empty() ? configFolder() : m_path.substr(0, m_path.rfind('/'));
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = folder + "/settings.xml";
    // Other processes write the same file: hold its lock while reading,
    // changing and replacing it.
    const os::FileLock lock(path + ".lock");
    if (!lock.locked()) {  // said by the lock; the changes stay pending
      m_failed = true;
      return false;
    }
    load(path);
    bool ok = m_file && m_file->prepare_write() && save(path);
    m_failed = !ok;
    if (ok) m_pending.clear();
    return ok;
  }

  // Reads the file again when it is another one than the one last read.
  void refresh() {
    std::string path = configFolder() + "/settings.xml";
    if (path == m_path && stampOf(path) == m_stamp) return;
    load(path);
  }

  // The file's values with the pending changes over them.
  void load(const std::string& path) {
    FileStamp stamp = stampOf(path);
    m_path = path;
    m_stamp = stamp;
    m_sections.clear();
    // Looked at without waiting: a FIFO, a device, a folder or a file over
    // the limit is neither read nor written.
    m_file.emplace(path, "settings file", kMaxFileBytes);
    XmlNode root;
    if (m_file->look() != os::StoreFile::State::readable) {
      // missing: no values; refused: said by the guard
    } else if (!root.ReadFile(os::from_utf8(path)) || root.name != L"settings") {
      m_file->damaged();  // kept aside before the next write replaces it
    } else {
      // The texts move from the document into the map, and each element is
      // let go once read: the document and the map are never held whole at
      // once.
      for (XmlNode& s : root.children) {
        if (s.name == L"section") {
          Section& entries = m_sections[takeAttribute(s, L"name")];
          for (XmlNode& e : s.children) {
            if (e.name == L"entry") {
              std::wstring key = takeAttribute(e, L"key");
              entries[std::move(key)] = takeAttribute(e, L"value");
            }
            e = XmlNode();
          }
        }
        s = XmlNode();
      }
    }
    for (const auto& [where, value] : m_pending) m_sections[where.first][where.second] = value;
  }

  // The attribute's text, moved out of the element; empty when absent.
  static std::wstring takeAttribute(XmlNode& element, const std::wstring& name) {
    const auto found = element.properties.find(name);
    return found == element.properties.end() ? std::wstring() : std::move((*found).second);
  }

  // Writes the values as the document <settings> of sections and entries,
  // element by element: no tree of them all is made beside the map.
  bool save(const std::string& path) {
    os::AtomicFile file{std::filesystem::path(path)};
    XmlWriter writer(file);
    writer.Open(XmlNode(L"settings"));
    XmlNode section(L"section");
    XmlNode entry(L"entry");
    for (const auto& [name, entries] : m_sections) {
      section.SetProperty(L"name", name);
      writer.Open(section);
      for (const auto& [key, value] : entries) {
        entry.SetProperty(L"key", key);
        entry.SetProperty(L"value", value);
        writer.Write(entry);
      }
      writer.Close();
    }
    const bool ok = writer.Finish() && file.commit();
    ++m_saves;
    m_stamp = stampOf(path);
    // Not written, or written without what XML cannot hold: the values are
    // read from the file again next time, as another run reads them.
    if (!ok || writer.LeftOut() != 0) m_stamp = FileStamp{};
    return ok;
  }

  std::mutex m_mutex;
  std::string m_path;
  FileStamp m_stamp;
  std::map<std::wstring, Section> m_sections;
  // Changes not yet in the file, by section and key.
  std::map<std::pair<std::wstring, std::wstring>, std::wstring> m_pending;
  bool m_failed = false;
  // The file last read: whether it is refused or damaged.
  std::optional<os::StoreFile> m_file;
  int m_saves = 0;
};

// Made when this library loads; written out and freed by the library's own
// finaliser, which the loader runs when the library unloads or the process
// exits, after every library that uses it has shut down. It is not a static
// object: a static object's destructor can be run by an exit handler after
// the library's code is gone (seen under the address sanitizer).
Store* g_store = new Store;

__attribute__((destructor)) void releaseStore() {
  delete g_store;  // writes what is pending
  g_store = nullptr;
}

Store& store() { return *g_store; }

}  // namespace

bool AppConfigFlush() { return store().flush(); }

int AppConfigFileWrites() { return store().saves(); }

bool AppConfigReadBoolean(const std::wstring& section, const std::wstring& key,
                          bool defaultValue) {
  std::wstring text;
  if (!store().read(section, key, text)) return defaultValue;
  return lexical_cast<bool>(text, defaultValue);
}

int AppConfigReadInt(const std::wstring& section, const std::wstring& key, int defaultValue) {
  std::wstring text;
  if (!store().read(section, key, text)) return defaultValue;
  return lexical_cast<int>(text, defaultValue);
}

double AppConfigReadDouble(const std::wstring& section, const std::wstring& key,
                           double defaultValue) {
  std::wstring text;
  if (!store().read(section, key, text)) return defaultValue;
  return lexical_cast<double>(text, defaultValue);
}

std::wstring AppConfigReadString(const std::wstring& section, const std::wstring& key,
                                 const std::wstring& defaultValue) {
  std::wstring text;
  if (!store().read(section, key, text)) return defaultValue;
  return text;
}

bool AppConfigWriteBoolean(const std::wstring& section, const std::wstring& key, bool value) {
  return store().write(section, key, value ? L"true" : L"false");
}

bool AppConfigWriteInt(const std::wstring& section, const std::wstring& key, int value) {
  return store().write(section, key, lexical_cast<std::wstring>(value));
}

bool AppConfigWriteDouble(const std::wstring& section, const std::wstring& key, double value) {
  return store().write(section, key, lexical_cast<std::wstring>(value));
}

bool AppConfigWriteString(const std::wstring& section, const std::wstring& key,
                          const std::wstring& value) {
  return store().write(section, key, value);
}
