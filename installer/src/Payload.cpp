// The payload archive: reading a ZIP from memory with minizip, the entry
// name check and the packer used by the build.
#include "Payload.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <fstream>
#include <system_error>

#include "os/codepage.h"
#include "os/file.h"
#include "InstallPaths.h"
#include "Journal.h"
#include "os/zip_in_memory.h"
#include "unzip.h"
#include "zip.h"

namespace kestrum {

namespace {

// Entry names may use either '/' or '\'.
bool isSeparator(wchar_t c) { return c == L'/' || c == L'\\'; }

}  // namespace

// bytes holds the archive memory that zip reads from, so it must outlive zip. positions records
// each entry's directory position in walk order, so an index reaches its entry without walking the
// directory again.
struct Payload::Impl {
  std::string bytes;
  unzFile zip = nullptr;
  std::vector<unz64_file_pos> positions;

  bool goTo(int index) const {
    // A closed archive or an index out of range fails instead of seeking.
    if (!zip || index < 0 || index >= static_cast<int>(positions.size())) return false;
    unz64_file_pos pos = positions[static_cast<std::size_t>(index)];
    return unzGoToFilePos64(zip, &pos) == UNZ_OK;
  }
};

Payload::Payload() : impl_(std::make_unique<Impl>()) {}

Payload::~Payload() { close(); }

bool Payload::open(std::string bytes) {
  // The previous archive is closed first so that its positions are not mixed with the new ones.
  close();
  impl_->bytes = std::move(bytes);
  impl_->zip = os::openZipInMemory(impl_->bytes);
  if (!impl_->zip) return false;
  for (int rc = unzGoToFirstFile(impl_->zip); rc == UNZ_OK; rc = unzGoToNextFile(impl_->zip)) {
    unz64_file_pos pos;
    // A failed position query ends the walk while the archive stays open, so count() can report
    // more entries than goTo reaches; those entries then fail to read.
    if (unzGetFilePos64(impl_->zip, &pos) != UNZ_OK) break;
    impl_->positions.push_back(pos);
  }
  return true;
}

void Payload::close() {
  // The archive is closed before its bytes are cleared, because it reads from them.
  if (impl_->zip) unzClose(impl_->zip);
  impl_->zip = nullptr;
  impl_->positions.clear();
  impl_->bytes.clear();
}

// The entry count comes from the central directory and is capped at 2^30 so that it fits an int.
bool Payload::count(int& entries) const {
  if (!impl_->zip) return false;
  unz_global_info64 info;
  if (unzGetGlobalInfo64(impl_->zip, &info) != UNZ_OK) return false;
  // Entries the directory promised but that could not be walked count as
  // unreadable, so reading them fails and is reported.
  entries = static_cast<int>(std::min<ZPOS64_T>(info.number_entry, 1u << 30));
  return true;
}

bool Payload::entryName(int index, std::wstring& name) const {
  PayloadEntry e;
  if (!entry(index, e)) return false;
  name = std::move(e.name);
  return true;
}

bool Payload::entry(int index, PayloadEntry& entry) const {
  if (!impl_->goTo(index)) return false;
  unz_file_info64 info;
  // The header is read twice: first for the name length, then into a buffer of exactly that
  // length.
  if (unzGetCurrentFileInfo64(impl_->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
  // The whole name: a cut name would be another name.
  std::string raw(info.size_filename, '\0');
  if (!raw.empty() &&
      unzGetCurrentFileInfo64(impl_->zip, nullptr, raw.data(), static_cast<uLong>(raw.size()), nullptr, 0,
                              nullptr, 0) != UNZ_OK)
    return false;
  // General-purpose flag bit 11 marks a UTF-8 name; without it the name is decoded as GBK.
  entry.name = (info.flag & (1u << 11)) ? os::from_utf8(raw) : os::from_gbk(raw);
  entry.size = info.uncompressed_size;
  entry.packedSize = info.compressed_size;
  entry.crc = static_cast<std::uint32_t>(info.crc);
  entry.method = static_cast<int>(info.compression_method);
  // Flag bit 0 marks an encrypted entry.
  entry.encrypted = (info.flag & 1u) != 0;
  entry.folder = !entry.name.empty() && (entry.name.back() == L'/' || entry.name.back() == L'\\');
  return true;
}

// The entry is opened raw (last argument 1), so stored bytes pass straight through and deflated
// ones are inflated here. Each chunk is counted, checksummed and handed to sink, and the first
// failure sets status and ends the loop.
ReadStatus Payload::read(int index, const std::function<bool(std::string_view)>& sink) const {
  PayloadEntry e;
  if (!entry(index, e) || e.encrypted || (e.method != 0 && e.method != Z_DEFLATED)) return ReadStatus::damaged;
  if (!impl_->goTo(index)) return ReadStatus::damaged;
  // The packed bytes as they are, inflated here: minizip would cut a stream
  // at the header's size, hiding an entry that yields more.
  int method = 0, level = 0;
  if (unzOpenCurrentFile2(impl_->zip, &method, &level, 1) != UNZ_OK) return ReadStatus::damaged;
  z_stream z{};
  const bool deflated = e.method == Z_DEFLATED;
  if (deflated && inflateInit2(&z, -MAX_WBITS) != Z_OK) {
    unzCloseCurrentFile(impl_->zip);
    return ReadStatus::damaged;
  }
  ReadStatus status = ReadStatus::ok;
  std::uint64_t produced = 0;
  uLong crc = crc32(0L, Z_NULL, 0);
  // A stored entry has no stream end to wait for, so it counts as ended from the start.
  bool streamEnded = !deflated;
  auto deliver = [&](const char* bytes, std::size_t n) {
    if (n == 0) return true;
    // No byte beyond the header size is delivered: with size 100 and 80 already produced, a
    // 30-byte chunk gives longer and sink never sees it.
    if (produced + n > e.size) {
      status = ReadStatus::longer;
      return false;
    }
    produced += n;
    crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes), static_cast<uInt>(n));
    if (!sink(std::string_view(bytes, n))) {
      status = ReadStatus::sinkFailed;
      return false;
    }
    return true;
  };
  char packed[65536];
  char out[65536];
  while (status == ReadStatus::ok) {
    // 0 means the packed bytes are used up; a negative count is a read error.
    const int n = unzReadCurrentFile(impl_->zip, packed, sizeof packed);
    if (n < 0) {
      status = ReadStatus::damaged;
      break;
    }
    if (n == 0) break;
    if (!deflated) {
      // deliver's result is not checked here: a failure has already set status, and the loop
      // condition ends the read.
      deliver(packed, static_cast<std::size_t>(n));
      continue;
    }
    if (streamEnded) {  // packed bytes after the end of the stream
      status = ReadStatus::damaged;
      break;
    }
    z.next_in = reinterpret_cast<Bytef*>(packed);
    z.avail_in = static_cast<uInt>(n);
    // Inflating continues while input is left or the last call filled the output buffer, since a
    // full buffer can mean more output is waiting even with no input left.
    while (status == ReadStatus::ok && (z.avail_in > 0 || z.avail_out == 0)) {
      z.next_out = reinterpret_cast<Bytef*>(out);
      z.avail_out = sizeof out;
      const int rc = inflate(&z, Z_NO_FLUSH);
      // Z_BUF_ERROR is not fatal; it only means no progress was possible with the current buffers.
      if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
        status = ReadStatus::damaged;
        break;
      }
      if (!deliver(out, sizeof out - z.avail_out)) break;
      if (rc == Z_STREAM_END) {
        streamEnded = true;
        // Packed bytes left after the stream end are refused as trailing data.
        if (z.avail_in > 0) status = ReadStatus::damaged;
        break;
      }
      if (rc == Z_BUF_ERROR && z.avail_out != 0) break;  // needs more input
    }
  }
  if (deflated) inflateEnd(&z);
  if (unzCloseCurrentFile(impl_->zip) != UNZ_OK && status == ReadStatus::ok) status = ReadStatus::damaged;
  // A good read still needs an ended stream, exactly the recorded size and a matching CRC-32, so
  // an entry that comes out short is damaged, not longer.
  if (status == ReadStatus::ok && (!streamEnded || produced != e.size || crc != e.crc))
    status = ReadStatus::damaged;
  return status;
}

// Parent folders are made first. If the read or the close fails, the new file is unlinked, so no
// partial file stays behind.
ReadStatus Payload::extract(int index, const std::filesystem::path& target) const {
  std::error_code ec;
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ec);
  if (ec) return ReadStatus::sinkFailed;
  // A new file only: O_EXCL with O_NOFOLLOW never writes through a file or a
  // link already there.
  const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return ReadStatus::sinkFailed;
  const ReadStatus status = read(index, [fd](std::string_view bytes) {
    while (!bytes.empty()) {
      const ssize_t n = ::write(fd, bytes.data(), bytes.size());
      // A write interrupted by a signal is retried; a zero or failed write makes the read end with
      // sinkFailed.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
  });
  const bool closed = ::close(fd) == 0;
  if (status != ReadStatus::ok || !closed) {
    ::unlink(target.c_str());
    return status != ReadStatus::ok ? status : ReadStatus::sinkFailed;
  }
  return ReadStatus::ok;
}

// Refuses absolute names, drive prefixes, ".." anywhere and any ':' in a part; empty and "." parts
// are dropped and separators become '/'. "a\.\b//c/" gives "a/b/c/", "a/../b" is refused, and "./"
// gives nothing because no part remains.
std::optional<std::wstring> safeEntryName(const std::wstring& name) {
  if (name.empty() || isSeparator(name[0])) return std::nullopt;
  if (name.size() >= 2 && name[1] == L':') return std::nullopt;  // drive letter
  std::wstring out;
  std::size_t start = 0;
  // start may equal the size, so a trailing separator yields one last empty part, which is
  // dropped.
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
  // The trailing separator comes back as '/', so a folder entry stays marked as one.
  if (isSeparator(name.back())) out += L'/';
  return out;
}

// safeName must already have passed safeEntryName, so '/' is its only separator. Comparisons are
// made on lowercased text: the first part against the list and journal names, and every part
// against the kept-file prefix.
bool installerOwnsName(const std::wstring& safeName) {
  const std::wstring first = safeName.substr(0, safeName.find(L'/'));
  std::wstring lower;
  for (wchar_t c : first) lower += static_cast<wchar_t>(std::towlower(c));
  // The list and the temporary files it is written through (".Installed.tmp…").
  if (lower == L"installed" || lower.rfind(L".installed.", 0) == 0) return true;
  // The journal of an install and its temporary files.
  const std::wstring journal = os::from_utf8(kJournalName);
  if (lower == journal || lower.rfind(L"." + journal + L".", 0) == 0) return true;
  // The names files replaced by an install are kept under, in any folder.
  const std::wstring kept = os::from_utf8(kKeptPrefix);
  for (std::size_t at = 0; at <= safeName.size();) {
    std::size_t end = safeName.find(L'/', at);
    if (end == std::wstring::npos) end = safeName.size();
    std::wstring part;
    for (std::size_t i = at; i < end; ++i) part += static_cast<wchar_t>(std::towlower(safeName[i]));
    if (part.rfind(kept, 0) == 0) return true;
    at = end + 1;
  }
  return false;
}

namespace {

// Whole megabytes, rounded down: 1610612736 bytes gives "1536 MB".
std::wstring megabytes(std::uint64_t bytes) { return std::to_wstring(bytes >> 20) + L" MB"; }

}  // namespace

// Works in two passes. The first sorts each directory entry into folders, problems or candidates
// from its name and header alone, then compares the total with available space. The second
// inflates each candidate into a sink that discards the bytes, and only entries that read cleanly
// reach files.
PayloadPlan checkPayload(const Payload& payload, std::uint64_t available, std::uint64_t ceiling) {
  PayloadPlan plan;
  int entries = 0;
  if (!payload.count(entries)) {
    plan.problems.push_back(L"数据文件目录无法读取");
    return plan;
  }
  // First the directory: names and sizes, so a payload that cannot fit is
  // refused before any byte is inflated.
  std::vector<std::pair<PayloadPlan::File, std::wstring>> candidates;  // with the stored name
  for (int i = 0; i < entries; ++i) {
    PayloadEntry e;
    if (!payload.entry(i, e)) {
      plan.problems.push_back(L"数据文件目录已损坏（第 " + std::to_wstring(i + 1) + L" 项起无法读取）");
      // An unreadable directory entry ends the scan, so it and every later entry are reported as
      // one problem.
      break;
    }
    const auto safe = safeEntryName(e.name);
    if (!safe) {
      plan.problems.push_back(e.name + L": 路径不在安装文件夹内");
    } else if (installerOwnsName(*safe)) {
      plan.problems.push_back(e.name + L": 与安装程序自己的文件同名");
    } else if (os::from_gbk(os::to_gbk(*safe)) != *safe) {
      // The Installed list is in code page 936: a name it cannot hold would
      // be listed as something else, and the uninstaller would miss the file
      // or take another.
      plan.problems.push_back(e.name + L": 名称含有GBK以外的字符");
    } else if (e.folder) {
      plan.folders.push_back(*safe);
    } else if (e.encrypted || (e.method != 0 && e.method != Z_DEFLATED)) {
      plan.problems.push_back(e.name + L": 加密或不支持的压缩方式");
    } else if (e.size > ceiling) {
      plan.problems.push_back(e.name + L": 大小超过上限 " + megabytes(ceiling));
    } else {
      // The stored name is kept alongside the safe one, because messages quote what the archive
      // says.
      candidates.push_back({{i, *safe, e.size, e.crc}, e.name});
      plan.total += e.size;
    }
  }
  if (plan.total > available) {
    plan.problems.push_back(L"共需 " + std::to_wstring(plan.total) + L" 字节，目标磁盘只有 " +
                            std::to_wstring(available) + L" 字节可用");
    // Returning here leaves files empty, so the plan carries only its problems.
    return plan;
  }
  // Then every file's bytes, inflated and counted without being written.
  plan.total = 0;
  for (const auto& [file, stored] : candidates) {
    const ReadStatus status = payload.read(file.index, [](std::string_view) { return true; });
    if (status == ReadStatus::ok) {
      plan.files.push_back(file);
      plan.total += file.size;
    } else if (status == ReadStatus::longer) {
      plan.problems.push_back(stored + L": 解压出的数据多于记录的大小");
    } else {
      plan.problems.push_back(stored + L": 数据已损坏");
    }
  }
  return plan;
}

// Entries are written in the given order with flag bit 11 set; level 0 stores and any higher level
// deflates. The first failing entry ends the loop, but zipClose still runs, and only an archive
// that came out fully ok is committed.
bool packEntries(const std::vector<PackEntry>& entries, const std::filesystem::path& archive,
                 int level) {
  std::error_code ec;
  if (archive.has_parent_path()) std::filesystem::create_directories(archive.parent_path(), ec);
  // minizip writes through the stream of a file that replaces the archive
  // only when complete; "closing" it only flushes, the commit closes it.
  os::AtomicFile out(archive);
  if (!out.is_open()) return false;
  zlib_filefunc64_def functions;
  fill_fopen64_filefunc(&functions);
  // The open callback ignores the file name and returns the AtomicFile's stream passed in as
  // opaque, so minizip writes into it.
  functions.zopen64_file = [](voidpf opaque, const void*, int) -> voidpf { return opaque; };
  functions.zclose_file = [](voidpf, voidpf stream) {
    return std::fflush(static_cast<std::FILE*>(stream)) == 0 ? 0 : -1;
  };
  functions.opaque = out.stream();
  zipFile zf = zipOpen2_64(archive.c_str(), APPEND_STATUS_CREATE, nullptr, &functions);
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
  return ok && out.commit();
}

// Each path under folder gets a name relative to folder with '/' separators, and folders get a
// trailing '/'. Any error while walking or reading fails the whole pack.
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
  // Sorting by name gives a stable archive order, and a folder "a/" comes before its files, such
  // as "a/x".
  std::sort(entries.begin(), entries.end(),
            [](const PackEntry& a, const PackEntry& b) { return a.name < b.name; });
  return packEntries(entries, zipFile, level);
}

}  // namespace kestrum
