#pragma once
// Host registration: the bridge in a release-15 host's start-up list or in
// the demand-load key of a later release, and taking it out again.
#include <cstdint>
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

class Journal;

// The product's host folder (AcadLocation) as a path, when it is valid text
// (no replaced or control character), a full path and an existing folder;
// nothing otherwise. The installer never makes a host folder.
std::optional<std::filesystem::path> hostFolder(const AcadProductEntry& product);

// Registers the bridge with the product; true when it is registered (or
// already was), false when it could not be (a host folder that is not there
// fails). Each write is recorded in `journal` (when given) before it is
// made, so it can be taken back; a step that cannot be recorded is not
// taken. Every write is checked; the start-up list is replaced through a
// temporary file, from what it holds on disk, and ends with a line break.
bool registerBridge(const std::wstring& installFolder, const AcadProductEntry& product,
                    Journal* journal = nullptr);

// Takes back a line appended to the start-up list `list`: `appended` the
// bytes added, `before` the list's size before (-1: the list was made).
// The list as it was when nothing changed it since, else the list as it is
// now without that line. False when the list could not be rewritten.
bool takeBackStartupLine(const std::filesystem::path& list, const std::string& appended, std::int64_t before);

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
