#pragma once
// ScalePara.xml beside the library: the drawing scale and the rows per table
// page of the output tables.
#include <filesystem>
#include <optional>
#include <string>

namespace skarnet {

constexpr int kDefaultScale = 100;
constexpr int kDefaultRows = 30;
// The largest scale and row count the file holds.
constexpr int kMaxSetting = 1000000000;

// The file's path: the folder of the library, or the folder set for tests.
std::filesystem::path scaleSettingsPath();
void setScaleSettingsFolder(const std::filesystem::path& folder);

// Reads both values. A missing file, a file that cannot be read or one that
// holds a value out of range (a scale that is not a positive number, rows
// that are not a positive integer, either beyond kMaxSetting) shows a
// message; the values read stay, the others keep their defaults, and a
// missing file is created with the defaults. The scale is written as an
// integer when it is one, else as the shortest decimal that reads back.
void readScaleSettings(int& rows, double& scale);
// Sets the values given in the file as it is now, under its lock
// (ScalePara.xml.lock beside it), so a value another run of the host wrote
// since this one read the file stays unless it is given here; a file that
// cannot be read is replaced by one with the given values (defaults for
// the others). False (and a message) when it cannot be locked or written.
bool changeScaleSettings(std::optional<double> scale, std::optional<int> rows);
// Sets both values.
bool writeScaleSettings(double scale, int rows);
// The same for whole scales (a stored scale that is not a whole number
// reads as a failure).
void readScaleSettings(int& rows, int& scale);
bool writeScaleSettings(int scale, int rows);
// The scale as the file holds it and as the prompt shows it.
std::wstring scaleText(double scale);

}  // namespace skarnet
