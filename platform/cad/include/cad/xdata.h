#pragma once
// Extended data: what other applications attach to an object of a drawing,
// kept as the DXF groups they wrote so that a save writes them again.
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "QbcadApi.h"

namespace cad {

// Groups in file order: each application's part starts with its name
// (1001), then its values (1000 ... 1071), texts in GBK, numbers as
// written.
using XDataGroup = std::pair<int, std::string>;
using XData = std::vector<XDataGroup>;

// Most an object keeps, as xDataSize counts it.
constexpr std::size_t kMaxXDataBytes = 16384;

// Two bytes for each group's code plus the bytes of its value.
QBCAD_API std::size_t xDataSize(const XData& data);
// Whether the groups can be an object's extended data: empty, or starting
// with an application name, every code 1000..1071, names not empty, the
// braces (1002) balanced within each application, at most kMaxXDataBytes.
QBCAD_API bool isValidXData(const XData& data);

}  // namespace cad
