// The payload archive: reading a ZIP from memory with minizip, the entry
// name check and the packer used by the build.
#include "Payload.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <system_error>

#include "os/codepage.h"
#include "os/file.h"
#include "os/zip_in_memory.h"
#include "unzip.h"
#include "zip.h"

namespace kestrum {

namespace {

bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

struct Payload::Impl {
  std::string bytes;
  unzFile zip = nullptr;
  std::vector<unz64_file_pos> positions;

  bool goTo(int index) const {
    if (!zip || index < 0 || index >= static_cast<int>(positions.size())) return false;
    unz64_file_pos pos = positions[static_cast<std::size_t>(index)];
    return unzGoToFilePos64(zip, &pos) == UNZ_OK;
  }
};

Payload::Payload() : impl_(std::make_unique<Impl>()) {}

Payload::~Payload() { close(); }

bool Payload::open(std::string bytes) {
  close();
  impl_->bytes = std::move(bytes);
  impl_->zip = os::openZipInMemory(impl_->bytes);
  if (!impl_->zip) return false;
  for (int rc = unzGoToFirstFile(impl_->zip); rc == UNZ_OK; rc = unzGoToNextFile(impl_->zip)) {
    unz64_file_pos pos;
    if (unzGetFilePos64(impl_->zip, &pos) != UNZ_OK) break;
    impl_->positions.push_back(pos);
  }
  return true;
}

void Payload::close() {
  if (impl_->zip) unzClose(impl_->zip);
  impl_->zip = nullptr;
  impl_->positions.clear();
  impl_->bytes.clear();
}

bool Payload::count(int& entries) const {
  if (!impl_->zip) return false;
  unz_global_info64 info;
  if (unzGetGlobalInfo64(impl_->zip, &info) != UNZ_OK) return false;
  // Entries the directory promised but that could not be walked count as
  // unreadable, so reading them fails and is reported.
  entries = static_cast<int>(info.number_entry);
  return true;
}

bool Payload::entryName(int index, std::wstring& name) const {
  if (!impl_->goTo(index)) return false;
  unz_file_info64 info;
  char buffer[4096];
  if (unzGetCurrentFileInfo64(impl_->zip, &info, buffer, sizeof buffer, nullptr, 0, nullptr, 0) != UNZ_OK)
    return false;
  const std::string raw(buffer, std::min<std::size_t>(info.size_filename, sizeof buffer - 1));
  name = (info.flag & (1u << 11)) ? os::from_utf8(raw) : os::from_gbk(raw);
  return true;
}

bool Payload::extract(int index, const std::filesystem::path& target) const {
  if (!impl_->goTo(index)) return false;
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return false;
  if (unzOpenCurrentFile(impl_->zip) != UNZ_OK) return false;
  std::ofstream out(target, std::ios::binary | std::ios::trunc);
  bool ok = static_cast<bool>(out);
  char buffer[65536];
  while (ok) {
    const int n = unzReadCurrentFile(impl_->zip, buffer, sizeof buffer);
    if (n < 0) ok = false;
    if (n <= 0) break;
    out.write(buffer, n);
    ok = static_cast<bool>(out);
  }
  // A closing CRC mismatch is a damaged entry.
  if (unzCloseCurrentFile(impl_->zip) != UNZ_OK) ok = false;
  out.close();
  return ok && !out.fail();
}

std::optional<std::wstring> safeEntryName(const std::wstring& name) {
  if (name.empty() || isSeparator(name[0])) return std::nullopt;
  if (name.size() >= 2 && name[1] == L':') return std::nullopt;  // drive letter
  std::wstring out;
  std::size_t start = 0;
  while (start <= name.size()) {
    std::size_t end = start;
    while (end < name.size() && !isSeparator(name[end])) ++end;
    const std::wstring part = name.substr(start, end - start);
    if (part == L"..") return std::nullopt;
    if (part.find(L':') != std::wstring::npos) return std::nullopt;  // drive or stream
    if (!part.empty() && part != L".") {
      if (!out.empty()) out += L'/';
      out += part;
    }
    if (end >= name.size()) break;
    start = end + 1;
  }
  if (out.empty()) return std::nullopt;
  if (isSeparator(name.back())) out += L'/';
  return out;
}

bool packEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& archive,
                 int level) {
  std::error_code ec;
  if (archive.has_parent_path()) std::filesystem::create_directories(archive.parent_path(), ec);
  const std::filesystem::path temp = archive.string() + ".part";
  zipFile zf = zipOpen64(temp.c_str(), APPEND_STATUS_CREATE);
  if (!zf) return false;
  bool ok = true;
  for (const PackEntry& e : entries) {
    zip_fileinfo info{};
    const int method = level > 0 ? Z_DEFLATED : 0;
    if (zipOpenNewFileInZip4_64(zf, e.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                                level, 0, -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, 0,
                                1u << 11, 0) != ZIP_OK) {
      ok = false;
      break;
    }
    if (!e.bytes.empty() &&
        zipWriteInFileInZip(zf, e.bytes.data(), static_cast<unsigned>(e.bytes.size())) != ZIP_OK)
      ok = false;
    if (zipCloseFileInZip(zf) != ZIP_OK) ok = false;
    if (!ok) break;
  }
  if (zipClose(zf, nullptr) != ZIP_OK) ok = false;
  if (ok) std::filesystem::rename(temp, archive, ec);
  if (!ok || ec) std::filesystem::remove(temp, ec);
  return ok && !ec;
}

bool packFolder(const std::filesystem::path& folder, const std::filesystem::path& zipFile, int level) {
  std::error_code ec;
  std::vector<std::filesystem::path> found;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
       !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
    found.push_back(it->path());
  if (ec) return false;
  std::vector<PackEntry> entries;
  for (const auto& path : found) {
    std::string name = path.lexically_relative(folder).generic_string();
    if (std::filesystem::is_directory(path, ec)) {
      entries.push_back({name + "/", {}});
    } else {
      auto bytes = os::read_file(path);
      if (!bytes) return false;
      entries.push_back({name, std::move(*bytes)});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  return packEntries(entries, zipFile, level);
}

}  // namespace kestrum
