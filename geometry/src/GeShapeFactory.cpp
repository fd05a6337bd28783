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
    for (std::size_t i = 0; i < texts.size(); ++i)
        if (texts[i] == typeText) return static_cast<GeShapeType>(i + 1);
    return GeShapeType::None;
}

GeRegion* GeShapeFactory::Create(GeShapeType type)
{
    const GeVecPt3D origin(0, 0, 0);
    switch (type) {
    case GeShapeType::Rect:
        return new (std::nothrow) GeRectRegion(120, 80);
    case GeShapeType::AngleIron: {
        auto* angle = new (std::nothrow) GeAngleIronRegion();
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
    return nullptr;
}

GeRegion* GeShapeFactory::Create(std::wstring_view typeText) { return Create(TypeOf(typeText)); }

void getSectionParam(const std::map<std::wstring, double>& params, const std::wstring& name,
                     double& out)
{
    const auto it = params.find(name);
    if (it != params.end()) out = it->second;
}
