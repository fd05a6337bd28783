#pragma once
// ScalePara.xml beside the library: the drawing scale and the rows per table
// page of the output tables.
#include <filesystem>

namespace skarnet {

constexpr int kDefaultScale = 100;
constexpr int kDefaultRows = 30;

// The file's path: the folder of the library, or the folder set for tests.
std::filesystem::path scaleSettingsPath();
void setScaleSettingsFolder(const std::filesystem::path& folder);

// Reads both values; a missing file is created with the defaults. A file
// that cannot be read or holds a value that is not a positive integer shows
// a message; the values read stay, the others keep their defaults.
void readScaleSettings(int& rows, int& scale);
// Writes both values; a file that cannot be read is replaced by one with the
// given values. False (and a message) when it cannot be written.
bool writeScaleSettings(int scale, int rows);

}  // namespace skarnet
