#pragma once

#include <array>
#include <map>
#include <string>
#include <string_view>

#include "BrivaneApi.h"
#include "GeRegion.h"

// The standard shape classes, numbered in the order in which the section-type
// texts that select them are tested.
enum class GeShapeType {
    None = 0,
    Rect = 1,             // 矩形截面  GeRectRegion
    AngleIron,            // 角钢      GeAngleIronRegion
    CommonRollingIShape,  // 工字钢    GeCommonRollingIShapeRegion
    SlotWare,             // 槽钢      GeSlotWareRegion
    Pipe,                 // 圆管      GePipeRegion
    Circle,               // 圆钢      GeCircleRegion
    RollingHShape,        // 热轧H型钢 GeRollingHShape
    TShape,               // 热轧T型钢 GeTShapeRegion
    Tube,                 // 矩形管    GeTubeRegion
    CShape,               // C型钢     GeCShapeRegion
    C2Shape,              // 卷边C型钢 GeC2ShapeRegion
    ZShape,               // 卷边Z型钢 GeZShapeRegion
    Z2Shape,              // 斜卷边Z型钢 GeZ2ShapeRegion
    WeldHShape,           // 焊接H型钢 GeWeldHShape
};

// The table that ties a section-type text to the standard shape class it
// selects.
class BRIVANE_API GeShapeFactory {
public:
    static constexpr std::size_t kTypeCount = 14;

    // The fourteen section-type texts, in test order (entry i is type i + 1).
    static const std::array<std::wstring_view, kTypeCount>& TypeTexts();

    // The type selected by a text: exact comparison, in table order; None
    // when no text matches.
    static GeShapeType TypeOf(std::wstring_view typeText);

    // A new shape of the type with the creators' default dimensions
    // (counter-clockwise, base point at the origin, angle 0), or null for
    // None. The caller owns it.
    static GeRegion* Create(GeShapeType type);
    static GeRegion* Create(std::wstring_view typeText);

    // As Create(type), with the dimensions that `params` names (by the
    // parameter names of the section records: "h", "b", "tw" ...) in place
    // of the defaults; the others keep their defaults.
    static GeRegion* Create(GeShapeType type, const std::map<std::wstring, double>& params);
};

// Copies the value of `name` into `out` when the map holds that key (exact,
// case-sensitive); otherwise `out` keeps its value.
BRIVANE_API void getSectionParam(const std::map<std::wstring, double>& params,
                                 const std::wstring& name, double& out);
