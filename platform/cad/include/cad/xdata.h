#pragma once
// Extended data: what other applications attach to an object of a drawing,
// kept as the DXF groups they wrote so that a save writes them again.
#include <cstddef>
#include <memory>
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

// An entity's extended data as it holds it: nothing at all when it has none,
// as most have none (8 bytes where the groups' vector took 24; a drawing
// holds many entities). Read as the groups (empty when none).
class XDataSlot {
 public:
  XDataSlot() = default;
  XDataSlot(const XDataSlot& o) : data_(o.data_ ? std::make_unique<XData>(*o.data_) : nullptr) {}
  XDataSlot& operator=(const XDataSlot& o) { return *this = static_cast<const XData&>(o); }
  XDataSlot& operator=(XData data) {
    if (data.empty()) data_.reset();
    else data_ = std::make_unique<XData>(std::move(data));
    return *this;
  }
  operator const XData&() const { return data_ ? *data_ : none(); }
  // The groups to change in place; null when there are none.
  XData* get() { return data_.get(); }
  const XData* get() const { return data_.get(); }

 private:
  static const XData& none() {
    static const XData empty;
    return empty;
  }
  std::unique_ptr<XData> data_;
};

// Most an object keeps, as xDataSize counts it.
constexpr std::size_t kMaxXDataBytes = 16384;

// Two bytes for each group's code plus the bytes of its value.
QBCAD_API std::size_t xDataSize(const XData& data);
// Whether the groups can be an object's extended data: empty, or starting
// with an application name, every code 1000..1071, names not empty, the
// braces (1002) balanced within each application, at most kMaxXDataBytes.
QBCAD_API bool isValidXData(const XData& data);

}  // namespace cad
