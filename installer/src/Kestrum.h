#pragma once
// The installer's process-wide state, the host discovery, the product
// registry key and the text helpers every installer step shares.
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrum {

// The machine-root key holding one key per host release (as qbhost reads it).
inline constexpr const wchar_t* kAcadRootKey = L"SOFTWARE\\Autodesk\\AutoCAD";
// The product registry key that records an install.
inline constexpr const wchar_t* kProductKey = L"SOFTWARE\\砺衡信息\\qbKestrum";
inline constexpr const wchar_t* kInstallerVersion = L"V2011.09.20";
// The list of installed files in the install folder.
inline constexpr const char* kInstalledList = "Installed";

// One installed host product.
struct AcadProductEntry {
  std::wstring productName;
  std::wstring releaseText;     // "15", "16.2"
  std::wstring hostFolder;      // AcadLocation, trimmed, ending in '/'
  std::wstring productKeyPath;  // below the machine root
};

struct KestrumState {
  std::vector<AcadProductEntry> products;
  std::wstring exeFolder;         // the installer's folder, ending in '/'
  std::wstring installedPath;     // InstallPath of the product key, trimmed
  std::wstring installedVersion;  // Version of the product key
  std::wstring installFolder;     // chosen in the wizard, ending in '/'
  std::atomic<bool> installBusy{false};
  std::atomic<bool> uninstallBusy{false};
  // Pauses of the workers, so a person can follow the progress; tests set
  // them to zero.
  std::chrono::milliseconds entryPause{30};
  std::chrono::milliseconds finishPause{500};
  // Called by the install worker after each file it wrote (its index among
  // the files); tests stop the process there as a kill would.
  std::function<void(std::size_t)> fileWritten;
};

KestrumState& state();
// Back to the state at program start (keeps the exe folder and the pauses).
void resetState();

// --- text helpers ---------------------------------------------------------

std::wstring trimText(std::wstring_view text);
// The text with a '/' appended when it does not end in one (empty stays empty).
std::wstring withSlash(std::wstring text);
// A wide path text as a file-system path (UTF-8 bytes).
std::filesystem::path toPath(const std::wstring& text);
// A file-system path as wide text.
std::wstring fromPath(const std::filesystem::path& path);
// "%f", then trailing zeros and a trailing point removed (15.0 -> "15").
std::wstring formatReleaseNumber(double number);
// An optional sign and the leading digits; 0 when nothing parses.
int textToInt(const std::wstring& text);
std::wstring intToText(int number);

// --- registry ---------------------------------------------------------------

// Fills the product list; false only when the host root key is missing.
bool discoverAcadProducts();
// Reads InstallPath and Version of the product key into the state; the
// installed path (trimmed; empty when there is none).
std::wstring readInstallInfo();
// Creates or opens the product key and sets InstallPath and Version; false
// when the key cannot be created or written.
bool writeInstallInfo(const std::wstring& installFolder);
// The proposed install folder: the registered one, else qbKestrum under the
// program-files folder.
std::wstring defaultInstallFolder();

// Keys an install makes on its way to its own (the vendor key above the
// product key, a host's Applications key above the demand-load key) are
// its own as well: it records them before it makes them, and once
// installed remembers them as the value names of this subkey of the product
// key, so that the uninstall takes them out again. Only a key that nothing
// else is in goes: another program's value or subkey keeps it.
inline constexpr const wchar_t* kMadeKeysName = L"MadeKeys";
// The keys above `path` (below the machine root, from the root down) that
// are not there: those that making `path` makes.
std::vector<std::wstring> missingKeysAbove(const std::wstring& path);
// Deletes each of the keys that is there and holds no value and no subkey,
// the deepest first (a key emptied by the deletion of one below it goes
// too when it is listed).
void removeEmptyKeys(std::vector<std::wstring> keys);
// Adds the keys to those the product key remembers; false when they could
// not be written.
bool rememberMadeKeys(const std::vector<std::wstring>& keys);
// The keys the product key remembers.
std::vector<std::wstring> rememberedMadeKeys();

}  // namespace kestrum
