/*
 * Maps display texts to shape kinds and creates each shape with fixed default dimensions, which a
 * name-to-value map can then overwrite. TypeOf turns a text into a GeShapeType by its position in
 * TypeTexts, and Create(type) allocates the matching region. The map overload then runs
 * applyParams, which casts the region back to its concrete class and reads only the keys that
 * class uses. Every Create returns a raw heap pointer that the caller owns, or nullptr for None,
 * an unknown text or a failed allocation.
 */
#include "GeShapeFactory.h"

#include <new>

#include "GeAngleIronRegion.h"
#include "GeC2ShapeRegion.h"
#include "GeCShapeRegion.h"
#include "GeCircleRegion.h"
#include "GeCommonRollingIShapeRegion.h"
#include "GePipeRegion.h"
#include "GeRectRegion.h"
#include "GeRollingHShape.h"
#include "GeSlotWareRegion.h"
#include "GeTShapeRegion.h"
#include "GeTubeRegion.h"
#include "GeWeldHShape.h"
#include "GeZ2ShapeRegion.h"
#include "GeZShapeRegion.h"

const std::array<std::wstring_view, GeShapeFactory::kTypeCount>& GeShapeFactory::TypeTexts()
{
    // The array is built once, on the first call. The order of its entries is the enum's order,
    // because TypeOf maps index i to enum value i + 1.
    static const std::array<std::wstring_view, kTypeCount> texts = {
        L"矩形截面", L"角钢",     L"工字钢",    L"槽钢",      L"圆管",
        L"圆钢",     L"热轧H型钢", L"热轧T型钢", L"矩形管",    L"C型钢",
        L"卷边C型钢", L"卷边Z型钢", L"斜卷边Z型钢", L"焊接H型钢",
    };
    return texts;
}

GeShapeType GeShapeFactory::TypeOf(std::wstring_view typeText)
{
    const auto& texts = TypeTexts();
    // This is a linear, exact comparison: the first equal entry wins, and any text that equals no
    // entry gives None.
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == typeText) return static_cast<GeShapeType>(i + 1);
    return GeShapeType::None;
}

GeRegion* GeShapeFactory::Create(GeShapeType type)
{
    const GeVecPt3D origin(0, 0, 0);
    // Every case uses std::nothrow, so a failed allocation returns nullptr instead of throwing.
    switch (type) {
    case GeShapeType::Rect:
        return new (std::nothrow) GeRectRegion(120, 80);
    case GeShapeType::AngleIron: {
        auto* angle = new (std::nothrow) GeAngleIronRegion();
        // The fields are set only once the object exists, since nothrow new may have returned
        // nullptr.
        if (angle) {
            angle->B = 25;
            angle->b = 16;
            angle->t = 3;
            angle->r1 = 1;
            angle->r = 3.5;
        }
        return angle;
    }
    case GeShapeType::CommonRollingIShape:
        return new (std::nothrow) GeCommonRollingIShapeRegion(50, 37, 4.5, 7, 7, 3.5);
    case GeShapeType::SlotWare:
        return new (std::nothrow) GeSlotWareRegion(true, 50, 37, 4.5, 7, 7, 3.5);
    case GeShapeType::Pipe:
        return new (std::nothrow) GePipeRegion(origin, 48, 3.5);
    case GeShapeType::Circle:
        return new (std::nothrow) GeCircleRegion(origin, 1);
    case GeShapeType::RollingHShape:
        return new (std::nothrow) GeRollingHShape(80, 46, 3.8, 5.2, 5);
    case GeShapeType::TShape:
        return new (std::nothrow) GeTShapeRegion(50, 37, 4.5, 7, 2.333);
    case GeShapeType::Tube:
        return new (std::nothrow) GeTubeRegion(origin, 120, 80, 3);
    // Which constructor the C shape gets depends on GEOMETRY_SECTION_BUILD: the three-argument one
    // when it is defined, the four-argument one otherwise.
    case GeShapeType::CShape:
#if defined(GEOMETRY_SECTION_BUILD)
        return new (std::nothrow) GeCShapeRegion(150, 50, 2);
#else
        return new (std::nothrow) GeCShapeRegion(150, 50, 20, 2);
#endif
    case GeShapeType::C2Shape:
        return new (std::nothrow) GeC2ShapeRegion(150, 60, 20, 3);
    case GeShapeType::ZShape:
        return new (std::nothrow) GeZShapeRegion(150, 60, 20, 5);
    case GeShapeType::Z2Shape:
        return new (std::nothrow) GeZ2ShapeRegion(150, 60, 20, 3);
    case GeShapeType::WeldHShape:
        return new (std::nothrow) GeWeldHShape(300, 200, 200, 6, 10, 10);
    case GeShapeType::None:
        break;
    }
    // None, and any value outside the listed cases, end here.
    return nullptr;
}

GeRegion* GeShapeFactory::Create(std::wstring_view typeText) { return Create(TypeOf(typeText)); }

namespace {

using Params = std::map<std::wstring, double>;

// The shapes whose record names h, b, t are their members of the same name.
template <class Shape>
void readHBT(Shape& shape, const Params& p)
{
    // A read leaves its member unchanged when the key is absent, so the defaults set by Create
    // survive a partial map.
    getSectionParam(p, L"h", shape.h);
    getSectionParam(p, L"b", shape.b);
    getSectionParam(p, L"t", shape.t);
}

// The lipped cold-formed shapes: h, b, t and the lip depth a.
template <class Shape>
void readHBTA(Shape& shape, const Params& p)
{
    readHBT(shape, p);
    getSectionParam(p, L"a", shape.a);
}

// The rolled I and channel: h, b, t, web tw, root radius r, toe radius r1.
template <class Shape>
void readRolled(Shape& shape, const Params& p)
{
    readHBT(shape, p);
    getSectionParam(p, L"tw", shape.tw);
    getSectionParam(p, L"r", shape.r);
    getSectionParam(p, L"r1", shape.r1);
}

// Overwrites the shape's dimensions that the map names.
void applyParams(GeRegion& region, GeShapeType type, const Params& p)
{
    // Each static_cast holds only because type matches the class that Create(type) built; the one
    // caller passes the same type to both.
    switch (type) {
    case GeShapeType::Rect: {
        auto& s = static_cast<GeRectRegion&>(region);
        getSectionParam(p, L"w", s.B);
        getSectionParam(p, L"h", s.H);
        break;
    }
    case GeShapeType::AngleIron: {
        auto& s = static_cast<GeAngleIronRegion&>(region);
        // The map's b1 and b2 go to the members B and b; here the record names differ from the
        // member names.
        getSectionParam(p, L"b1", s.B);
        getSectionParam(p, L"b2", s.b);
        getSectionParam(p, L"t", s.t);
        getSectionParam(p, L"r", s.r);
        getSectionParam(p, L"r1", s.r1);
        break;
    }
    case GeShapeType::CommonRollingIShape:
        readRolled(static_cast<GeCommonRollingIShapeRegion&>(region), p);
        break;
    case GeShapeType::SlotWare:
        readRolled(static_cast<GeSlotWareRegion&>(region), p);
        break;
    case GeShapeType::Pipe: {
        auto& s = static_cast<GePipeRegion&>(region);
        getSectionParam(p, L"d", s.D);
        // R is recomputed whether or not d was present, so after this case R equals D / 2.
        s.R = s.D / 2;
        getSectionParam(p, L"t", s.t);
        break;
    }
    case GeShapeType::Circle: {
        auto& s = static_cast<GeCircleRegion&>(region);
        getSectionParam(p, L"d", s.D);
        s.R = s.D / 2;
        break;
    }
    case GeShapeType::RollingHShape: {
        // One flange width and thickness for both flanges.
        auto& s = static_cast<GeRollingHShape&>(region);
        getSectionParam(p, L"h", s.H);
        getSectionParam(p, L"b", s.B1);
        // B2 and tf2 are copied right after their partners, so the shape is consistent before any
        // BuildOutline runs.
        s.B2 = s.B1;
        getSectionParam(p, L"t", s.tf1);
        s.tf2 = s.tf1;
        getSectionParam(p, L"tw", s.tw);
        getSectionParam(p, L"r", s.r);
        break;
    }
    case GeShapeType::TShape: {
        auto& s = static_cast<GeTShapeRegion&>(region);
        readHBT(s, p);
        getSectionParam(p, L"tw", s.tw);
        getSectionParam(p, L"r", s.r);
        break;
    }
    case GeShapeType::Tube: {
        auto& s = static_cast<GeTubeRegion&>(region);
        getSectionParam(p, L"h", s.H);
        getSectionParam(p, L"w", s.B);
        getSectionParam(p, L"t", s.t);
        break;
    }
    case GeShapeType::CShape:  // its lip keeps the default
        readHBT(static_cast<GeCShapeRegion&>(region), p);
        break;
    case GeShapeType::C2Shape:
        readHBTA(static_cast<GeC2ShapeRegion&>(region), p);
        break;
    case GeShapeType::ZShape:
        readHBTA(static_cast<GeZShapeRegion&>(region), p);
        break;
    case GeShapeType::Z2Shape:
        readHBTA(static_cast<GeZ2ShapeRegion&>(region), p);
        break;
    // Only this case reads separate keys for each flange, b1/b2 and tf1/tf2.
    case GeShapeType::WeldHShape: {
        auto& s = static_cast<GeWeldHShape&>(region);
        getSectionParam(p, L"h", s.H);
        getSectionParam(p, L"b1", s.B1);
        getSectionParam(p, L"b2", s.B2);
        getSectionParam(p, L"tf1", s.tf1);
        getSectionParam(p, L"tf2", s.tf2);
        getSectionParam(p, L"tw", s.tw);
        break;
    }
    case GeShapeType::None:
        break;
    }
}

}  // namespace

GeRegion* GeShapeFactory::Create(GeShapeType type, const std::map<std::wstring, double>& params)
{
    GeRegion* region = Create(type);
    // Parameters apply only to a region that was allocated; on nullptr the map is ignored and
    // nullptr is returned.
    if (region) applyParams(*region, type, params);
    return region;
}

void getSectionParam(const std::map<std::wstring, double>& params, const std::wstring& name,
                     double& out)
{
    // Lookup uses the exact key, case included. Keys the map holds but nobody asks for are
    // ignored, and a missing key leaves out untouched.
    const auto it = params.find(name);
    if (it != params.end()) out = it->second;
}
