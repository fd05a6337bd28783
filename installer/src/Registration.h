#pragma once
// Host registration: the bridge in a release-15 host's start-up list or in
// the demand-load key of a later release, and taking it out again.
#include <string>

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

// Registers the bridge with the product; true when it is registered (or
// already was), false when nothing could be registered.
bool registerBridge(const std::wstring& installFolder, const AcadProductEntry& product);

// Takes the bridge out of every product of the product list.
void unregisterBridge();

}  // namespace kestrum
