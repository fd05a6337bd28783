// Slice folder value and the byte layouts of the slice files.
#include "PathText.h"
#include "SliceFiles.h"

#include "os/codepage.h"
#include "os/file.h"
#include "os/registry.h"

namespace skarnet {

namespace {

// The same key the new-slice dialog opens or creates before storing the folder.
const wchar_t kSliceKey[] = L"Software\\SKARNET";

}  // namespace

std::string utf16Block(std::wstring_view text, std::size_t bytes) {
  std::string out(bytes, '\0');
  const std::u16string units = os::to_utf16(text);
  // One unit is kept for the closing zero: 512 bytes hold 255 units, 60 hold 29, and fewer than 2
  // bytes hold none.
  const std::size_t room = bytes >= 2 ? bytes / 2 - 1 : 0;
  std::size_t n = std::min(units.size(), room);
  // Never leave the first half of a surrogate pair behind.
  if (n > 0 && n < units.size() && units[n - 1] >= 0xD800 && units[n - 1] < 0xDC00) --n;
  for (std::size_t i = 0; i < n; ++i) {
    // Low byte first, so the block is little-endian whatever the host's byte order.
    out[2 * i] = static_cast<char>(units[i] & 0xFF);
    out[2 * i + 1] = static_cast<char>(units[i] >> 8);
  }
  return out;
}

std::wstring textOfUtf16Block(std::string_view block) {
  std::u16string units;
  // A trailing odd byte is ignored, and reading stops at the first zero unit, so the fill after it
  // is never returned.
  for (std::size_t i = 0; i + 1 < block.size(); i += 2) {
    const char16_t u = static_cast<char16_t>(static_cast<unsigned char>(block[i]) |
                                             (static_cast<unsigned char>(block[i + 1]) << 8));
    if (u == 0) break;
    units.push_back(u);
  }
  return os::from_utf16(units);
}

std::optional<std::wstring> readSliceFolderValue() {
  auto key = os::RegistryKey::open(os::RegistryRoot::user, kSliceKey);
  if (!key) return std::nullopt;
  return key->get_text(L"");
}

bool writeSliceFolderValue(std::wstring_view folder) {
  auto key = os::RegistryKey::open(os::RegistryRoot::user, kSliceKey);
  // Created only when opening fails, so an existing key and its value are kept.
  if (!key) key = os::RegistryKey::create(os::RegistryRoot::user, kSliceKey);
  return key && key->set_text(L"", folder);
}

std::optional<std::filesystem::path> slicePath(std::wstring_view folder, std::wstring_view file) {
  // The file name comes partly from name.txt (the slice number): it must name
  // a file in the slice folder, never a path that leads out of it.
  if (file.empty() || file == L"." || file == L".." || file.find_first_of(L"/\\") != std::wstring_view::npos ||
      file.find(L'\0') != std::wstring_view::npos)
    return std::nullopt;
  std::filesystem::path p = toPath(folder) / toPath(file);
  // Counted in wide characters of the whole joined path, folder included.
  if (pathText(p).size() > kMaxPathChars) return std::nullopt;
  return p;
}

SaveOutcome replaceFiles(const std::vector<FileContent>& files) {
  std::vector<os::AtomicFile> out;
  out.reserve(files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    // The vector was reserved ahead, so adding never reallocates the files already open.
    out.emplace_back(files[i].path);
    // Every failure returns before commit_together, so no file is renamed over an old one.
    if (!out.back().is_open()) return {SaveOutcome::cannotCreate, i};
    // Each file is complete on disk before the next is begun.
    if (!out.back().write(files[i].bytes) || !out.back().finish()) return {SaveOutcome::cannotWrite, i};
  }
  std::size_t failed = 0;
  // commit_together reports which file it could not commit; that index goes back to the caller.
  if (!os::commit_together(out, &failed)) return {SaveOutcome::cannotWrite, failed};
  return {};
}

std::vector<std::wstring> splitLayerList(std::wstring_view list) {
  std::vector<std::wstring> out;
  std::size_t start = 0;
  // The "<=" reads a last piece after the final ';': "4;5;6" gives three names, and "4;;5;" gives
  // 4 and 5.
  while (start <= list.size()) {
    std::size_t end = list.find(L';', start);
    if (end == std::wstring_view::npos) end = list.size();
    if (end > start) out.emplace_back(list.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::string nameFileBytes(std::wstring_view slice) { return utf16Block(slice, kNameBlockBytes); }

std::optional<std::wstring> sliceOfNameFile(std::string_view bytes) {
  // Only the first 512 bytes count, though nameFileBytes writes 520, so a name of up to 255 units
  // reads back whole.
  if (bytes.size() < 512) return std::nullopt;
  return textOfUtf16Block(bytes.substr(0, 512));
}

std::string layerFileBytes(std::wstring_view barLayers, std::wstring_view sphereLayers) {
  return utf16Block(barLayers, kLayerBlockBytes) + utf16Block(sphereLayers, kLayerBlockBytes);
}

std::optional<LayerLists> layerListsOfFile(std::string_view bytes) {
  // Both 512-byte blocks must be complete: fewer than 1024 bytes gives nothing.
  if (bytes.size() < 2 * kLayerBlockBytes) return std::nullopt;
  return LayerLists{textOfUtf16Block(bytes.substr(0, kLayerBlockBytes)),
                    textOfUtf16Block(bytes.substr(kLayerBlockBytes, kLayerBlockBytes))};
}

std::string numberRecord(std::wstring_view text) {
  // The bridge copies nothing into a 30-unit buffer for 30 units or more.
  if (os::to_utf16(text).size() >= static_cast<std::size_t>(kNumberTextBuffer))
    return std::string(kNumberRecordBytes, '\0');
  return utf16Block(text, kNumberRecordBytes);
}

std::vector<std::wstring> numberRecords(std::string_view bytes) {
  std::vector<std::wstring> out;
  // Steps by whole records; e.g. 130 bytes give two records and the last 10 bytes are dropped.
  for (std::size_t at = 0; at + kNumberRecordBytes <= bytes.size(); at += kNumberRecordBytes)
    out.push_back(textOfUtf16Block(bytes.substr(at, kNumberRecordBytes)));
  return out;
}

}  // namespace skarnet
