#pragma once
// Which applications the host loads at start-up, as the installer registers
// them: release 15 reads its start-up list file in the host folder, every
// later release the demand-load keys under its product key.
#include <filesystem>
#include <string>
#include <vector>

namespace qbhost {

// The machine-root key that holds one key per host release.
inline constexpr const wchar_t* kHostRootKey = L"SOFTWARE\\Autodesk\\AutoCAD";
// The start-up list file of a release-15 host, in its host folder.
inline constexpr const char* kStartupListFile = "acad.rx";

struct HostProduct {
  std::wstring keyPath;             // below the machine root
  std::filesystem::path hostFolder; // its AcadLocation value
};

// The first product of the release (release keys R<major>[.<minor>] in key
// order, then their product keys); empty keyPath when there is none.
HostProduct findProduct(int release);
// The product at a given key path (below the machine root).
HostProduct productAt(const std::wstring& keyPath);

// The paths named by a start-up list file: one path per line (GBK), blank
// lines skipped.
std::vector<std::filesystem::path> readStartupList(const std::filesystem::path& file);

// The loaders of the demand-load keys (<product>\Applications\<name>) whose
// LOADCTRLS asks for loading at start-up (bit 2), in key order.
std::vector<std::filesystem::path> demandLoadApplications(const std::wstring& productKey);

// The applications a host of the release loads at start-up.
std::vector<std::filesystem::path> startupApplications(int release, const HostProduct& product);

// A wide path text as a file-system path (UTF-8 bytes).
std::filesystem::path widePath(const std::wstring& text);

}  // namespace qbhost
