#pragma once
// The slice folder (registry), and the slice files: name.txt, the slice layer
// file <slice>.txt and the number lists bar.<slice> and sphere.<slice>. Texts
// are stored as UTF-16LE in fixed blocks, whatever the width of wchar_t.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarnet {

// Longest path (characters) and longest text of a 512-byte block.
constexpr std::size_t kMaxPathChars = 259;
constexpr std::size_t kNameBlockBytes = 520;
constexpr std::size_t kLayerBlockBytes = 512;
constexpr std::size_t kNumberRecordBytes = 60;
// Longest slice number: what a reader of name.txt's first 512 bytes gets.
constexpr std::size_t kMaxSliceChars = 255;
// A number text read from an entity through a buffer of 30 units.
constexpr int kNumberTextBuffer = 30;

// `text` as UTF-16LE units, a zero unit and zero fill to `bytes`; a text too
// long for the block is cut so that the zero unit still fits.
std::string utf16Block(std::wstring_view text, std::size_t bytes);
// The text of a UTF-16LE block up to its first zero unit.
std::wstring textOfUtf16Block(std::string_view block);

// The slice folder stored under HKEY_CURRENT_USER\Software\SKARNET.
std::optional<std::wstring> readSliceFolderValue();
bool writeSliceFolderValue(std::wstring_view folder);

// <folder>/<file>, or nothing when the path is longer than kMaxPathChars or
// the file is not a plain name in the folder ("..", a separator, a zero).
std::optional<std::filesystem::path> slicePath(std::wstring_view folder, std::wstring_view file);

// Replaces files with new contents, all or none. Each file is first written
// whole to a temporary file beside it (written, flushed to disk and closed);
// only when every one is complete are they renamed over the old files, the
// first file last, so a failure (a full disk, a folder in the way) leaves the
// old files whole. `file` is the index of the file that failed.
struct FileContent {
  std::filesystem::path path;
  std::string bytes;
};
struct SaveOutcome {
  enum Failure { none, cannotCreate, cannotWrite } failure = none;
  std::size_t file = 0;
  explicit operator bool() const { return failure == none; }
};
SaveOutcome replaceFiles(const std::vector<FileContent>& files);

// The layer names of a list "4;5;6;" (split at ';', empty pieces dropped).
std::vector<std::wstring> splitLayerList(std::wstring_view list);

// name.txt: 520 bytes holding the slice number.
std::string nameFileBytes(std::wstring_view slice);
// The slice number of name.txt bytes (the first 512 bytes are read); nothing
// when fewer than 512 bytes are there.
std::optional<std::wstring> sliceOfNameFile(std::string_view bytes);

// <slice>.txt: the bar-number and sphere-number layer lists, 512 bytes each.
std::string layerFileBytes(std::wstring_view barLayers, std::wstring_view sphereLayers);
struct LayerLists {
  std::wstring bar;
  std::wstring sphere;
};
std::optional<LayerLists> layerListsOfFile(std::string_view bytes);

// One 60-byte record of a number list; a text that does not fit the bridge's
// 30-unit buffer is recorded empty.
std::string numberRecord(std::wstring_view text);
// The texts of every complete record (a trailing short record is dropped).
std::vector<std::wstring> numberRecords(std::string_view bytes);

}  // namespace skarnet
