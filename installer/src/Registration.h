#pragma once
// Host registration: the bridge in a release-15 host's start-up list or in
// the demand-load key of a later release, and taking it out again.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Kestrum.h"

namespace kestrum {

// The bridge build of each release folder, and release 15's geometry library.
inline constexpr const wchar_t* kBridgeFile = L"Dunvale.so";
inline constexpr const wchar_t* kGeometryLibrary = L"acgex15.so";
inline constexpr const char* kStartupList = "acad.rx";
inline constexpr const wchar_t* kDemandLoadName = L"qbKestrum";
inline constexpr const wchar_t* kDemandLoadDescription = L"砺衡绘匠宝 V2011.06.06";

// The bridge path for a product: install folder + R<major>.x/Dunvale.so.
std::wstring bridgePath(const std::wstring& installFolder, const AcadProductEntry& product);

// What one registration wrote, so a failed install can take it back.
struct RegistrationRecord {
  std::filesystem::path geometryCopy;     // the geometry library copied beside the host
  std::filesystem::path startupList;      // acad.rx, when a line was added
  std::optional<std::string> listBefore;  // its bytes before (nothing: it did not exist)
  std::wstring demandKey;                 // the demand-load key written
};

// Registers the bridge with the product; true when it is registered (or
// already was), false when it could not be (what was written on the way is
// in `record`, when given). Every write is checked; the start-up list is
// replaced through a temporary file and ends with a line break.
bool registerBridge(const std::wstring& installFolder, const AcadProductEntry& product,
                    RegistrationRecord* record = nullptr);

// Takes back what a registration wrote; false when something stayed.
bool undoRegistration(const RegistrationRecord& record);

// Takes the bridge out of every product of the product list; the names of
// the products it stayed in (a start-up list that could not be rewritten, a
// demand-load key that could not be deleted). A list that cannot be read is
// left as it is and not counted: nothing is known to be in it.
std::vector<std::wstring> unregisterBridge();

// The start-up list without its bridge lines (lines ending in the bridge's
// file name, without case, after trimming) and without empty lines; every
// other line keeps its own line end (CR LF, LF or none). Nothing when no
// bridge line was there.
std::optional<std::string> withoutBridgeLines(const std::string& bytes);

// The start-up list with `line` appended as a line of its own, ending with a
// line break (CR LF when the list uses them).
std::string withLineAppended(const std::string& bytes, const std::string& line);

}  // namespace kestrum
