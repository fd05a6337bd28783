// Computed values of every standard shape, pinned to the last bit: properties,
// closed-form values and the assembled outline, for the default dimensions,
// turned about a moved base point, and clockwise. A faster outline assembly or
// integral must give exactly these. Also the point-on-segment test against its
// plain form on random points.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "GeRegion.h"
#include "GeShapeFactory.h"
#include "SectionProperties.h"

namespace {

// Builds one standard shape and flattens everything it computes into a single vector of 34
// numbers, in a fixed order that every row of the pinned table follows: 22 section properties, 4
// closed-form values, then a count and a weighted sum for each of the three line lists and for the
// arcs. Inserting, removing or reordering any push here shifts every later index and breaks every
// row, so a change here means rebuilding the whole table.
std::vector<double> shapeValues(int type, int variant) {
  // The plain int from the table is cast straight to the shape enum. The unique_ptr takes
  // ownership, so the shape is deleted when this function returns, on every path.
  std::unique_ptr<GeRegion> r(GeShapeFactory::Create(static_cast<GeShapeType>(type)));
  // When the factory gives no shape, an empty vector comes back. The size assertion in the test
  // then fails against the 34-value row instead of the code crashing on a null pointer.
  if (!r) return {};
  // Variant 1 keeps the default orientation and turns the shape by 0.3 while moving its base point
  // off the origin to (12.5, -7.25). This exercises the code paths that rotate and translate about
  // a point other than the origin.
  if (variant == 1) {
    r->angle = 0.3;
    r->SetBasePoint(GeVecPt3D(12.5, -7.25, 0));
  } else if (variant == 2) {
    r->isCCW = false;
    r->angle = -2.0;
  }
  // Fills the region's property fields in place. It must run before they are read on the next
  // line; otherwise the vector would hold whatever the fields held before.
  calcSectionProperties(*r);
  // Column order is taken as written: centroidY comes before centroidX, and plasticAxisY before
  // plasticAxisX. These pairs are easy to swap by mistake when adding a value.
  std::vector<double> v = {r->minX, r->maxX, r->minY, r->maxY, r->centroidY, r->centroidX,
                           r->perimeter, r->area, r->Ix, r->Iy, r->WxTop, r->WxBottom,
                           r->WyRight, r->WyLeft, r->Ixy, r->principalAngle, r->Imax, r->Imin,
                           r->plasticAxisY, r->plasticAxisX, r->Zpx, r->Zpy};
  // All four outputs start at zero so they hold a defined value before each getter runs. A getter
  // that reports false does not contribute its output, because -1 is pushed in its place.
  double w = 0, sx = 0, sy = 0, t = 0;
  // Each closed-form getter returns whether the shape provides that value. When it does not, -1 is
  // pinned, so a shape that gains or loses one of these values changes the pinned number and is
  // caught.
  v.push_back(r->GetWarpingConstant(w) ? w : -1);
  v.push_back(r->GetShearAreaX(sx) ? sx : -1);
  v.push_back(r->GetShearAreaY(sy) ? sy : -1);
  v.push_back(r->GetTorsionConstant(t) ? t : -1);
  // The three lists are visited in this fixed order through their addresses, which avoids copying
  // them. Each list adds two values: its size, then its checksum.
  for (const auto* list : {&r->outlineLines, &r->overlapLines, &r->drawnLines}) {
    double sum = 0;
    // The weights 1, 3, 7 and 11 make the sum change when a line is reversed or x and y are
    // swapped. For example, the line (1,0)->(0,0) adds 1, while (0,0)->(1,0) adds 7. The sum
    // ignores z, and it does not depend on the order of the lines within the list; the exact bits
    // can still move with that order, because floating-point addition is not associative.
    for (const auto& l : *list) sum += l.start.x + 3 * l.start.y + 7 * l.end.x + 11 * l.end.y;
    // The count is pushed before the sum, so each list's pair has the count at the lower index.
    v.push_back(static_cast<double>(list->size()));
    v.push_back(sum);
  }
  // Arcs get the same treatment as lines. The centre y carries weight 3 so it is not confused with
  // the centre x. The radius and both angles are added unweighted, so an arc's start and end
  // angles can trade places without changing the sum.
  double arcSum = 0;
  for (const auto& a : r->arcs) arcSum += a.center.x + 3 * a.center.y + a.radius + a.startAngle + a.endAngle;
  v.push_back(static_cast<double>(r->arcs.size()));
  v.push_back(arcSum);
  return v;
}

// One pinned row, with shape type and variant as the key and the 34 expected numbers laid out in
// the order that shapeValues pushes them.
struct Pinned {
  int type;
  int variant;  // 0 default, 1 turned 0.3 about (12.5, -7.25), 2 clockwise turned -2
  std::vector<double> values;
};

// Hexadecimal floats: exact bits.
const std::vector<Pinned>& pinned() {
  // The function-local static is built once, on the first call. That first call comes from
  // ValuesIn while the suite is instantiated. The table holds shape types 1 through 14, each with
  // variants 0, 1 and 2, giving 42 rows. Values are compared with exact equality, so a row only
  // changes when a computation changes bit for bit.
  static const std::vector<Pinned> table = {
    {1, 0, {-0x1.4p+5, 0x1.4p+5, -0x1.ep+5, 0x1.ep+5, 0x0p+0, 0x0p+0, 0x1.9p+8, 0x1.2cp+13, 0x1.5f9p+23, 0x1.388p+22, 0x1.77p+17, 0x1.77p+17, 0x1.f4p+16, 0x1.f4p+16, 0x0p+0, -0x0p+0, 0x1.5f9p+23, 0x1.388p+22, 0x0p+0, 0x0p+0, 0x1.194p+18, 0x1.77p+17, -0x1p+0, 0x1.f400000000001p+12, 0x1.f400000000001p+12, 0x1.6ed22c3f35ba7p+23, 0x1p+2, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+2, 0x0p+0, 0x0p+0, 0x0p+0}},
    {1, 1, {-0x1.5b8eb02cced5cp+5, 0x1.11c75816676aep+6, -0x1.319061adb39a7p+6, 0x1.ef20c35b6734ep+5, -0x1.dp+2, 0x1.9p+3, 0x1.9p+8, 0x1.2bfffffffffffp+13, 0x1.4e8163ef77cfcp+23, 0x1.5a9d3821105ffp+22, 0x1.35a218af5ea55p+17, 0x1.35a218af5ea55p+17, 0x1.8c85af60859b9p+16, 0x1.8c85af60859b9p+16, -0x1.b9207ea3488c4p+20, 0x1.13050dca24128p+4, 0x1.5f8fffffffffcp+23, 0x1.388p+22, -0x1.dp+2, 0x1.9p+3, 0x1.107f525e2be8ep+18, 0x1.7ff630e8a308cp+17, -0x1p+0, 0x1.f400000000001p+12, 0x1.f400000000001p+12, 0x1.6ed22c3f35ba7p+23, 0x1p+2, -0x1.8p+2, 0x0p+0, 0x0p+0, 0x1p+2, -0x1.8p+2, 0x0p+0, 0x0p+0}},
    {1, 2, {-0x1.1cd09bbb75652p+6, 0x1.1cd09bbb75652p+6, -0x1.eab9c4bb22e1ep+5, 0x1.eab9c4bb22e1ep+5, 0x0p+0, 0x0p+0, 0x1.9p+8, 0x1.2c00000000001p+13, 0x1.7c25d1a727744p+22, 0x1.3dbd172c6c46p+23, 0x1.8ca0d22c98af2p+16, 0x1.8ca0d22c98af2p+16, 0x1.1d97c49f3b832p+17, 0x1.1d97c49f3b832p+17, 0x1.27a03fe140027p+21, 0x1.89770698f07ddp+4, 0x1.5f90000000001p+23, 0x1.3880000000002p+22, 0x0p+0, 0x0p+0, 0x1.8a8d26877f607p+17, 0x1.07ace9212175bp+18, -0x1p+0, 0x1.f400000000001p+12, 0x1.f400000000001p+12, 0x1.6ed22c3f35ba7p+23, 0x1p+2, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+2, 0x0p+0, 0x0p+0, 0x0p+0}},
    {2, 0, {0x0p+0, 0x1p+4, 0x0p+0, 0x1.9p+4, 0x1.13655fef8p+3, 0x1.0d4ec0eap+2, 0x1.3e8eb993ddbdfp+6, 0x1.d0cc75fc08a63p+6, 0x1.b80f28051e3b1p+12, 0x1.15844bd4e4e53p+11, 0x1.ad7c881acb9a7p+8, 0x1.9910e9b489bb3p+9, 0x1.788c0b71af938p+7, 0x1.07cdb24f24315p+9, -0x1.1728dc903d375p+11, 0x1.568642fae27fap+4, 0x1.eec823adc56a4p+12, 0x1.5024a9072d0d6p+10, 0x1.64c5c20a8p+2, 0x1.29802eb8p+1, 0x1.81c6b243a6734p+9, 0x1.61ef8aeb60eb3p+8, 0x1.014p+6, 0x1.4p+5, 0x1.f400000000001p+5, 0x1.8af3e24264e59p+8, 0x1.cp+2, 0x1.0f4p+10, 0x1.8p+1, 0x1.ccp+7, 0x1.cp+2, 0x1.1d4p+10, 0x1.8p+1, 0x1.12fdbbe9bba77p+7}},
    {2, 1, {0x0p+0, 0x1.bc90eea1784ddp+4, -0x1.dp+2, 0x1.144e4cbd11d1ep+4, 0x1.1b8e18cc00d5p+1, 0x1.bf412ee5f3b9ep+3, 0x1.3e8eb993ddbdfp+6, 0x1.d0cc75fc08a6ap+6, 0x1.4eeee9db46ffdp+12, 0x1.e7c4c828935b4p+11, 0x1.63fbfdc425ecfp+8, 0x1.1b157631089a6p+9, 0x1.1a9636b640c43p+8, 0x1.1730814202647p+8, -0x1.90871169682c7p+11, 0x1.34c5a86283497p+5, 0x1.eec823adc56a2p+12, 0x1.5024a9072d0dap+10, -0x1.9d9aed88a050dp-1, 0x1.894278f5337a8p+3, 0x1.43855a3210e2p+9, 0x1.0c0aa34e822d8p+9, 0x1.014p+6, 0x1.4p+5, 0x1.f400000000001p+5, 0x1.8af3e24264e59p+8, 0x1.cp+2, 0x1.031887f40f3fep+10, 0x1.8p+1, 0x1.ddbceec076fd6p+7, 0x1.cp+2, 0x1.157e8f9ca96dap+10, 0x1.8p+1, 0x1.d57bf6738d6f8p+6}},
    {2, 2, {-0x1.aa22657537205p+2, 0x1.6bb80e773d4d7p+4, -0x1.ef189e199d022p+3, 0x0p+0, -0x1.da1751072b824p+2, 0x1.84c320ed080d8p+2, 0x1.3e8eb993ddbdfp+6, 0x1.d0cc75fc08a67p+6, 0x1.55360a490c4p+10, 0x1.ed83cb5d4d9e5p+12, 0x1.707ea8ce999e8p+7, 0x1.527fe7bfe6211p+7, 0x1.da051d77a0b8bp+8, 0x1.36135deb62eefp+9, 0x1.6c6f37b7d5447p+8, 0x1.97861cf06ff1dp+1, 0x1.eec823adc56aep+12, 0x1.5024a9072d0d8p+10, -0x1.d1160abcd23d8p+2, 0x1.1bbc8fa8f8af2p+2, 0x1.4ede6a014385ap+8, 0x1.a093f19a7819dp+9, 0x1.014p+6, 0x1.4p+5, 0x1.f400000000001p+5, 0x1.8af3e24264e59p+8, 0x1.cp+2, -0x1.e358401148064p+8, 0x1.8p+1, -0x1.50ea4629c048ep+7, 0x1.cp+2, -0x1.1c3d972857548p+9, 0x1.8p+1, -0x1.ba3ae3568646ap+5}},
    {3, 0, {-0x1.2800000000001p+4, 0x1.28p+4, -0x1.9p+4, 0x1.9000000000001p+4, 0x1p-49, -0x1p-49, 0x1.b1e231da400a6p+7, 0x1.5e9b35d04ca16p+9, 0x1.004849dead2a2p+18, 0x1.9a8a421535421p+15, 0x1.480a9bfe4e4a6p+13, 0x1.480a9bfe4e4a6p+13, 0x1.630fca7334faep+11, 0x1.630fca7334faep+11, -0x1.ep-39, 0x1.0c5ba179fc7afp-50, 0x1.004849dead2a2p+18, 0x1.9a8a42153542p+15, 0x1p-49, -0x1p-49, 0x1.92554bb5b1e94p+13, 0x1.264d275e20131p+12, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.ap+4, -0x1.4p-44, 0x0p+0, 0x0p+0, 0x1.ap+4, -0x1.4p-44, 0x1p+3, 0x1.0c87ed5110b48p+6}},
    {3, 1, {-0x1.91f9b1a5044b4p+3, 0x1.2c7e6c694112ep+5, -0x1.24cde5d865cb6p+5, 0x1.619bcbb0cb96cp+4, -0x1.dp+2, 0x1.9000000000002p+3, 0x1.b1e231da400a5p+7, 0x1.5e9b35d04ca13p+9, 0x1.dcc3c2d4d1909p+17, 0x1.14dec2dbac281p+16, 0x1.03e6ab0d90574p+13, 0x1.03e6ab0d90574p+13, 0x1.618558fb3a202p+11, 0x1.618558fb3a202p+11, -0x1.ceed6f61c6a4fp+15, 0x1.13050dca2412dp+4, 0x1.004849dead2ap+18, 0x1.9a8a421535424p+15, -0x1.dp+2, 0x1.9000000000002p+3, 0x1.8062a0dcea63p+13, 0x1.53a3f8105bbeap+12, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.ap+4, -0x1.37fffffffffcep+5, 0x0p+0, 0x0p+0, 0x1.ap+4, -0x1.37fffffffffcep+5, 0x1p+3, -0x1.089bef77830ap+1}},
    {3, 2, {-0x1.e6e5ffcb1f3ccp+4, 0x1.e6e5ffcb1f3ccp+4, -0x1.b39c5b9ddd4c2p+4, 0x1.b39c5b9ddd4c2p+4, 0x0p+0, 0x0p+0, 0x1.b1e231da400a6p+7, 0x1.5e9b35d04ca17p+9, 0x1.5b4076ed9104bp+16, 0x1.b992e8cbdf22dp+17, 0x1.98257480f6ba9p+11, 0x1.98257480f6ba9p+11, 0x1.d056b971467a3p+12, 0x1.d056b971467a3p+12, -0x1.363c6081ac48dp+16, -0x1.89770698f07dfp+4, 0x1.004849dead2a3p+18, 0x1.9a8a42153542ep+15, 0x0p+0, 0x0p+0, 0x1.7f84450e5e641p+12, 0x1.6de2bef94ed98p+13, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.ap+4, 0x1.1p-42, 0x0p+0, 0x0p+0, 0x1.ap+4, 0x1.1p-42, 0x1p+3, 0x1.5597c7f3321dp+6}},
    {4, 0, {0x0p+0, 0x1.28p+5, -0x1.9p+4, 0x1.9p+4, 0x0p+0, 0x1.aed02d728p+3, 0x1.c36ab2c2d76e3p+7, 0x1.5a39f03b45bfp+9, 0x1.fc17d76efefa2p+17, 0x1.4595422911165p+16, 0x1.452dfa847a39bp+13, 0x1.452dfa847a39bp+13, 0x1.baa60626da0f4p+11, 0x1.82f0701676e1p+12, 0x1.ap-38, -0x1.141b61903bc0ap-49, 0x1.fc17d76efefa2p+17, 0x1.4595422911164p+16, 0x0p+0, 0x1.596ef98adp+3, 0x1.8deac75b020e4p+13, 0x1.97a86f1d1e6aap+12, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, 0x1.effa445a381dbp+10, 0x0p+0, 0x0p+0, 0x1p+4, 0x1.effa445a381dbp+10, 0x1p+2, 0x1.ee43f6a8885a2p+6}},
    {4, 1, {0x0p+0, 0x1.b9e2365e9a9fep+5, -0x1.f22274dc4bf99p+4, 0x1.b91522854b33ep+4, -0x1.a2be75bb4eb76p+1, 0x1.95c928fc7220ap+4, 0x1.c36ab2c2d76e1p+7, 0x1.5a39f03b45becp+9, 0x1.ddefeb4ec7548p+17, 0x1.81e51a698060bp+16, 0x1.efedb7d21ac32p+12, 0x1.1275bc4785ee2p+13, 0x1.9d5c09c2551b1p+11, 0x1.e6e7198cc31fp+11, -0x1.85f1a42641c41p+15, 0x1.13050dca24131p+4, 0x1.fc17d76efef9ap+17, 0x1.4595422911168p+16, -0x1.a571f16f2856cp+2, 0x1.721f61b5c9832p+4, 0x1.7c2a9aae37a6p+13, 0x1.ae978d3006deap+12, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, 0x1.6b739538c3c8bp+11, 0x0p+0, 0x0p+0, 0x1p+4, 0x1.6b739538c3c8bp+11, 0x1p+2, 0x1.49796689f113ap+7}},
    {4, 2, {-0x1.3109f88f80961p+5, 0x1.6bb80e773d4d7p+4, -0x1.6061a3ccf887dp+5, 0x1.4ceadf4393114p+3, -0x1.87bcc18b81db9p+3, -0x1.669026fc8f196p+2, 0x1.c36ab2c2d76e1p+7, 0x1.5a39f03b45bf2p+9, 0x1.bd2e326302d94p+16, 0x1.c04b5f5206186p+17, 0x1.3a8a0dd65fc67p+12, 0x1.bfe5bfa5213f4p+11, 0x1.fa478d4dfec6ep+12, 0x1.b906df893d8b6p+12, 0x1.05533b19ab075p+16, 0x1.89770698f07e5p+4, 0x1.fc17d76efefap+17, 0x1.459542291115fp+16, -0x1.5142241db8ac4p+3, -0x1.df66b22708e74p-1, 0x1.c8e64cc449bd2p+12, 0x1.69dec5109a254p+13, -0x1p+0, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, -0x1.f5c84ff986f61p+11, 0x0p+0, 0x0p+0, 0x1p+4, -0x1.f5c84ff986f61p+11, 0x1p+2, -0x1.e087609360eb7p+7}},
    {5, 0, {-0x1.8p+4, 0x1.8p+4, -0x1.8p+4, 0x1.8p+4, 0x0p+0, 0x0p+0, 0x1.2d97c7f3321d3p+7, 0x1.e94d95108f4d8p+8, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x0p+0, 0x1.68p+5, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, 0x0p+0, 0x0p+0, 0x1.b212aaaaaaaaap+12, 0x1.b212aaaaaaaa8p+12, 0x0p+0, 0x1.07e4cef4cbd98p+8, 0x1.07e4cef4cbd98p+8, 0x1.dc0b0ad66c6bcp+17, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+2, 0x1.64p+6}},
    {5, 1, {-0x1.7p+3, 0x1.24p+5, -0x1.f4p+4, 0x1.0cp+4, -0x1.dp+2, 0x1.9p+3, 0x1.2d97c7f3321d3p+7, 0x1.e94d95108f4ep+8, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x0p+0, 0x1.68p+5, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, -0x1.dp+2, 0x1.9p+3, 0x1.b212aaaaaaaa8p+12, 0x1.b212aaaaaaaa8p+12, 0x0p+0, 0x1.07e4cef4cbd98p+8, 0x1.07e4cef4cbd98p+8, 0x1.dc0b0ad66c6bcp+17, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+2, 0x1.ap+5}},
    {5, 2, {-0x1.8p+4, 0x1.8p+4, -0x1.8p+4, 0x1.8p+4, 0x0p+0, 0x0p+0, 0x1.2d97c7f3321d3p+7, 0x1.e94d95108f4d8p+8, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x1.3d5cb1e44847dp+12, 0x0p+0, 0x1.68p+5, 0x1.dc0b0ad66c6bcp+16, 0x1.dc0b0ad66c6bcp+16, 0x0p+0, 0x0p+0, 0x1.b212aaaaaaaaap+12, 0x1.b212aaaaaaaa8p+12, 0x0p+0, 0x1.07e4cef4cbd98p+8, 0x1.07e4cef4cbd98p+8, 0x1.dc0b0ad66c6bcp+17, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+2, 0x1.64p+6}},
    {6, 0, {-0x1p-1, 0x1p-1, -0x1p-1, 0x1p-1, 0x0p+0, 0x0p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d17p-1, 0x1.921fb54442d18p-5, 0x1.921fb54442d17p-5, 0x1.921fb54442d18p-4, 0x1.921fb54442d18p-4, 0x1.921fb54442d17p-4, 0x1.921fb54442d17p-4, 0x0p+0, 0x1.68p+5, 0x1.921fb54442d18p-5, 0x1.921fb54442d18p-5, 0x0p+0, 0x0p+0, 0x1.5555555555555p-3, 0x1.5555555555554p-3, -0x1p+0, 0x1.69e9565708efcp-1, 0x1.69e9565708efcp-1, 0x1.921fb54442d18p-4, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+1, 0x1p+0}},
    {6, 1, {0x0p+0, 0x1.ap+3, -0x1.fp+2, 0x0p+0, -0x1.cffffffe8p+2, 0x1.90000003p+3, 0x1.921fb54442d18p+1, 0x1.921fb54442d18p-1, 0x1.921fb54442d18p-5, 0x1.921fb54442d2p-5, 0x1.bbb90ea50865dp-8, 0x1.921fb5316955p-4, 0x1.921fb58fa8c41p-4, 0x1.015bf91f8450bp-8, 0x1p-57, 0x1.68p+5, 0x1.921fb54442d2p-5, 0x1.921fb54442d18p-5, -0x1.d00000008p+2, 0x1.8fffffffcp+3, 0x1.555555555555p-3, 0x1.5555555555554p-3, -0x1p+0, 0x1.69e9565708efcp-1, 0x1.69e9565708efcp-1, 0x1.921fb54442d18p-4, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+1, -0x1.18p+4}},
    {6, 2, {-0x1p-1, 0x1p-1, -0x1p-1, 0x1p-1, 0x0p+0, 0x0p+0, 0x1.921fb54442d18p+1, 0x1.921fb54442d17p-1, 0x1.921fb54442d18p-5, 0x1.921fb54442d17p-5, 0x1.921fb54442d18p-4, 0x1.921fb54442d18p-4, 0x1.921fb54442d17p-4, 0x1.921fb54442d17p-4, 0x0p+0, 0x1.68p+5, 0x1.921fb54442d18p-5, 0x1.921fb54442d18p-5, 0x0p+0, 0x0p+0, 0x1.5555555555555p-3, 0x1.5555555555554p-3, -0x1p+0, 0x1.69e9565708efcp-1, 0x1.69e9565708efcp-1, 0x1.921fb54442d18p-4, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x0p+0, 0x1p+1, 0x1p+0}},
    {7, 0, {-0x1.7p+4, 0x1.7p+4, 0x0p+0, 0x1.4p+6, 0x1.4p+5, 0x0p+0, 0x1.47d0e08fbb9eap+8, 0x1.7e2b8b235fb71p+9, 0x1.874c162ab2c4ep+19, 0x1.4b9a4d976ef7ep+16, 0x1.3909ab555bd0bp+14, 0x1.3909ab555bd0bp+14, 0x1.cd5c3f6e84213p+11, 0x1.cd5c3f6e84213p+11, -0x1.cp-37, 0x1.257b98648cf27p-50, 0x1.874c162ab2c4ep+19, 0x1.4b9a4d976ef8p+16, 0x1.4p+5, 0x0p+0, 0x1.6ac3d5d158e68p+14, 0x1.6b99912329204p+12, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.68f3b645a1cadp+12, 0x1.4p+3, 0x1.5ep+12, 0x1.4p+3, 0x1.59p+12, 0x1.8p+3, 0x1.a4p+12, 0x1p+2, 0x1.00487ed5110b4p+9}},
    {7, 1, {-0x1.08ea335d59bdfp+5, 0x1.13c82b840e77fp+5, -0x1.c180bc39e35d4p+3, 0x1.2fe541d112ccfp+6, 0x1.ef6a5493acc29p+4, 0x1.5bbf04d6974p-1, 0x1.47d0e08fbb9e9p+8, 0x1.7e2b8b235fb74p+9, 0x1.68be8bb12cfb1p+19, 0x1.200350b1cea2ep+17, 0x1.00784a2e1467dp+14, 0x1.00784a2e1467dp+14, 0x1.10ba1fb68f363p+12, 0x1.10ba1fb68f363p+12, -0x1.8b13a96b8ba93p+17, 0x1.13050dca24124p+4, 0x1.874c162ab2c4ep+19, 0x1.4b9a4d976ef7p+16, 0x1.ef6a5493acc29p+4, 0x1.5bbf04d6974p-1, 0x1.5a91b425b759ap+14, 0x1.fef8de463b9b6p+12, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.68f3b645a1cadp+12, 0x1.4p+3, 0x1.125383ccdaf48p+12, 0x1.4p+3, 0x1.0ea8622f798bep+12, 0x1.8p+3, 0x1.4931048f6d257p+12, 0x1p+2, 0x1.993ea188f73d6p+8}},
    {7, 2, {-0x1.3248b8ec3f9f4p+3, 0x1.4942bc49b8feap+6, -0x1.b1a50b2f7840cp+5, 0x1.4e9f178c6b992p+4, -0x1.0a557f6942743p+4, 0x1.22f9a52c310acp+5, 0x1.47d0e08fbb9e9p+8, 0x1.7e2b8b235fb74p+9, 0x1.98250f3801364p+17, 0x1.4ab61c0fa0563p+19, 0x1.5bbad50a24917p+12, 0x1.5bbad50a24917p+12, 0x1.ccb0323ca505p+13, 0x1.ccb0323ca504ep+13, 0x1.08c3d60027613p+18, 0x1.89770698f07dfp+4, 0x1.874c162ab2c4cp+19, 0x1.4b9a4d976ef8p+16, -0x1.0a557f6942743p+4, 0x1.22f9a52c310acp+5, 0x1.389495db99938p+13, 0x1.49dff794badc2p+14, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.68f3b645a1cadp+12, 0x1.4p+3, 0x1.21aa2c7072795p+9, 0x1.4p+3, 0x1.17081ceae2078p+9, 0x1.8p+3, 0x1.5b990220895e4p+9, 0x1p+2, -0x1.920a7f4e61c4cp+3}},
    {8, 0, {-0x1.28p+4, 0x1.28p+4, -0x1.9p+5, 0x0p+0, -0x1.c500d65b8p+3, 0x0p+0, 0x1.57fea2c79cc18p+7, 0x1.c6d60b2bb440ap+8, 0x1.876638c37086cp+16, 0x1.d31200d6ba4cdp+14, 0x1.ba5f80e95b129p+12, 0x1.5d6d97e9bd6fep+11, 0x1.93f3e50cbcccdp+10, 0x1.93f3e50cbcccdp+10, -0x1p-46, 0x1.ab44fd6b24559p-57, 0x1.876638c37086cp+16, 0x1.d31200d6ba4ccp+14, -0x1.895f2c418p+2, 0x0p+0, 0x1.3b102966b942ap+12, 0x1.477d27f8d62ccp+11, 0x1.aad0b871c71c7p+18, 0x1.afaaaaaaaaaabp+7, 0x1.c2p+7, 0x1.a1e00a302ed87p+11, 0x1.cp+2, -0x1.aaep+10, 0x1.4p+2, -0x1.05947ae147ae2p+9, 0x1p+3, -0x1.c4aa7ef9db22ep+10, 0x1p+1, -0x1.6863f8f529d2ep+5}},
    {8, 1, {-0x1.4b1e4faacc68p+2, 0x1.01f05dd85ceffp+5, -0x1.bd7436ae687dfp+5, 0x0p+0, -0x1.4c62a183c9bcep+4, 0x1.0aef9140a045ep+4, 0x1.57fea2c79cc18p+7, 0x1.c6d60b2bb4407p+8, 0x1.6f6a44dba297ep+16, 0x1.1980e83af904p+15, 0x1.1afaca4479b54p+12, 0x1.50cf99ff217f8p+11, 0x1.217c1308317e7p+11, 0x1.9c2273e465f5dp+10, -0x1.3623313a982f3p+14, 0x1.13050dca2412ap+4, 0x1.876638c370867p+16, 0x1.d31200d6ba4dcp+14, -0x1.da9d5d0f22c3p+3, 0x1.27888a341c6e8p+4, 0x1.39a52b31d949ap+12, 0x1.910b9bb722b3ep+11, 0x1.aad0b871c71c7p+18, 0x1.afaaaaaaaaaabp+7, 0x1.c2p+7, 0x1.a1e00a302ed87p+11, 0x1.cp+2, -0x1.543f8affdc8bcp+10, 0x1.4p+2, -0x1.a33a93b08fb91p+8, 0x1p+3, -0x1.650991b7836ep+10, 0x1p+1, -0x1.b2a70cb8bccf9p+5}},
    {8, 2, {-0x1.7335a93fccc58p+5, 0x1.ecb7c54f87bd6p+2, -0x1.0d26ebfc13c38p+4, 0x1.6da6f50bbefc1p+4, 0x1.79082122f57bcp+2, -0x1.9bea2a53df497p+3, 0x1.57fea2c79cc18p+7, 0x1.c6d60b2bb4409p+8, 0x1.48a7d62934d77p+15, 0x1.57d6cde484ae4p+16, 0x1.36036ad96d7p+11, 0x1.cf090dfb821efp+10, 0x1.0b6f6ff3ad0b5p+12, 0x1.482917fc5c205p+11, 0x1.9faf170d0c22dp+14, 0x1.89770698f07e5p+4, 0x1.876638c37086cp+16, 0x1.d31200d6ba4cep+14, 0x1.de1ef641add48p+2, -0x1.0a8165becce06p+3, 0x1.bd31d820a41ebp+11, 0x1.33e0f8a9e71ecp+12, 0x1.aad0b871c71c7p+18, 0x1.afaaaaaaaaaabp+7, 0x1.c2p+7, 0x1.a1e00a302ed87p+11, 0x1.cp+2, -0x1.32860edaba97ep+7, 0x1.4p+2, -0x1.aa12f3dbd37dap+5, 0x1p+3, -0x1.a71f172f8d775p+7, 0x1p+1, 0x1.5d8938091fd38p+4}},
    {9, 0, {-0x1.4p+5, 0x1.4p+5, -0x1.ep+5, 0x1.ep+5, 0x0p+0, 0x0p+0, 0x1.9p+8, 0x1.23p+10, 0x1.22fe2p+21, 0x1.36264p+20, 0x1.3664666666666p+15, 0x1.3664666666666p+15, 0x1.f03d333333333p+14, 0x1.f03d333333333p+14, 0x0p+0, -0x0p+0, 0x1.22fe2p+21, 0x1.36264p+20, 0x0p+0, 0x0p+0, 0x1.73acp+15, 0x1.18bcp+15, 0x0p+0, 0x1.ep+8, 0x1.68p+9, 0x1.518p+21, 0x1p+3, 0x0p+0, 0x1p+2, 0x1.bcp+8, 0x1p+3, 0x0p+0, 0x0p+0, 0x0p+0}},
    {9, 1, {-0x1.5b8eb02cced5cp+5, 0x1.11c75816676aep+6, -0x1.319061adb39a7p+6, 0x1.ef20c35b6734ep+5, -0x1.dp+2, 0x1.9p+3, 0x1.9p+8, 0x1.22ffffffffff8p+10, 0x1.171f66bf8df98p+21, 0x1.4de3b280e40bcp+20, 0x1.025e50cd0a393p+15, 0x1.025e50cd0a393p+15, 0x1.7df71ef75358dp+14, 0x1.7df71ef75358dp+14, -0x1.32faf07f9b43p+18, 0x1.13050dca24117p+4, 0x1.22fe1fffffff9p+21, 0x1.36263fffffffap+20, -0x1.dp+2, 0x1.9p+3, 0x1.696d2dfac71ep+15, 0x1.1add17077bb02p+15, 0x0p+0, 0x1.ep+8, 0x1.68p+9, 0x1.518p+21, 0x1p+3, -0x1.7ffffffffffcp+3, 0x1p+2, 0x1.288f05c485f0bp+9, 0x1p+3, -0x1.7ffffffffffcp+3, 0x0p+0, 0x0p+0}},
    {9, 2, {-0x1.1cd09bbb75652p+6, 0x1.1cd09bbb75652p+6, -0x1.eab9c4bb22e1ep+5, 0x1.eab9c4bb22e1ep+5, 0x0p+0, 0x0p+0, 0x1.9p+8, 0x1.2300000000008p+10, 0x1.6539b85fd1248p+20, 0x1.0b7463d0176ecp+21, 0x1.74b652d825fap+14, 0x1.74b652d825fap+14, 0x1.e0cacfa667f0bp+14, 0x1.e0cacfa667f0bp+14, 0x1.9b73c573b7a78p+18, 0x1.89770698f07d8p+4, 0x1.22fe200000008p+21, 0x1.362640000001p+20, 0x0p+0, 0x0p+0, 0x1.1dd46ca2fa38cp+15, 0x1.5f3320eb4ca28p+15, 0x0p+0, 0x1.ep+8, 0x1.68p+9, 0x1.518p+21, 0x1p+3, 0x1p-44, 0x1p+2, -0x1.698960fafd372p+9, 0x1p+3, 0x1p-44, 0x0p+0, 0x0p+0}},
    {10, 0, {0x0p+0, 0x1.9p+5, -0x1.2cp+6, 0x1.2cp+6, 0x0p+0, 0x1.f46cefab8p+3, 0x1.1cp+9, 0x1.1ap+9, 0x1.d281cp+20, 0x1.8a931b3bea36p+17, 0x1.8e15f92c5f92cp+14, 0x1.8e15f92c5f92cp+14, 0x1.6f748c2138d8ap+12, 0x1.93b36aeb67379p+13, 0x0p+0, -0x0p+0, 0x1.d281cp+20, 0x1.8a931b3bea36p+17, 0x0p+0, 0x1.e147ae108p+0, 0x1.d5c8p+14, 0x1.030eb851eb852p+13, 0x1.bf08ebp+28, 0x1.4d55555555556p+7, 0x1.2cp+8, -0x1p+0, 0x1p+4, 0x1.f48p+11, 0x1p+2, 0x1.9ep+9, 0x1p+4, 0x1.f2p+11, 0x0p+0, 0x0p+0}},
    {10, 1, {-0x1.353f9d6eda468p+3, 0x1.49b92e1c0145ap+6, -0x1.3b99d7a538fb3p+6, 0x1.3cb47a1920811p+6, -0x1.5074e20c91a38p+1, 0x1.b70992158e9eap+4, 0x1.1cp+9, 0x1.19ffffffffff8p+9, 0x1.ae12ba42b0fb7p+20, 0x1.5705a4933125fp+18, 0x1.5077be9d59325p+14, 0x1.68e07af39b139p+14, 0x1.8f37dd8bc27aap+12, 0x1.27d65cb7dda22p+13, -0x1.d71ee957de0d5p+18, 0x1.13050dca2412dp+4, 0x1.d281bffffffdap+20, 0x1.8a931b3bea39cp+17, -0x1.bd16326a09168p+2, 0x1.7692e81c7b461p+4, 0x1.c0ccd4d03272bp+14, 0x1.5f9ab01a94bep+13, 0x1.bf08ebp+28, 0x1.4d55555555556p+7, 0x1.2cp+8, -0x1p+0, 0x1p+4, 0x1.6f15ae0ba37f2p+12, 0x1p+2, 0x1.2eeffc9521894p+10, 0x1p+4, 0x1.6de3f8e159a8cp+12, 0x0p+0, 0x0p+0}},
    {10, 2, {-0x1.6404c2aa52be6p+6, 0x1.10ca0ad96dfa1p+6, -0x1.32b41af4f5cd3p+6, 0x1.f3604ee55c99ep+4, -0x1.c7092045c0216p+3, -0x1.a08041c7db17fp+2, 0x1.1cp+9, 0x1.19ffffffffff2p+9, 0x1.e646d567fc464p+18, 0x1.8a426e0d7e346p+20, 0x1.5684639ce1f04p+13, 0x1.f24c482cdd968p+12, 0x1.51c33fb2c4f62p+14, 0x1.31dc9028cbe28p+14, 0x1.3bba05ffbc4a3p+19, 0x1.89770698f07e5p+4, 0x1.d281bfffffff5p+20, 0x1.8a931b3bea358p+17, -0x1.4bcb126fcc716p+3, -0x1.aa2265659e082p-2, 0x1.a6bf43a1d302ep+13, 0x1.ab2c40ecd49cp+14, 0x1.bf08ebp+28, 0x1.4d55555555556p+7, 0x1.2cp+8, -0x1p+0, 0x1p+4, -0x1.f6a3ed87613fbp+12, 0x1p+2, -0x1.9e66158b7f9e8p+10, 0x1p+4, -0x1.f61ec2c7ac9e8p+12, 0x0p+0, 0x0p+0}},
    {11, 0, {0x0p+0, 0x1.ep+5, -0x1.2cp+6, 0x1.2cp+6, 0x0p+0, 0x1.37ad87bd2p+4, 0x1.2dp+9, 0x1.bfp+9, 0x1.7b115p+21, 0x1.b0d008ce2cabcp+18, 0x1.4378962fc963p+15, 0x1.4378962fc963p+15, 0x1.55ce348a1a2adp+13, 0x1.637ed0c2c08b1p+14, 0x0p+0, -0x0p+0, 0x1.7b115p+21, 0x1.b0d008ce2cacp+18, 0x0p+0, 0x1.7d70a3dd8p+1, 0x1.7ad2p+15, 0x1.f697851eb850fp+13, 0x1.34b4c9f854aeep+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, 0x1.2c6p+12, 0x1p+2, 0x1.f5p+9, 0x1p+4, 0x1.2a8p+12, 0x0p+0, 0x0p+0}},
    {11, 1, {-0x1.353f9d6eda468p+3, 0x1.6fefd3653c11cp+6, -0x1.3b99d7a538fb3p+6, 0x1.48869a96b5357p+6, -0x1.7e494dfc06c65p+0, 0x1.f1c1d981bfafap+4, 0x1.2dp+9, 0x1.bf00000000008p+9, 0x1.5eb0087cca543p+21, 0x1.49ed2273ed007p+19, 0x1.0c63b7e591623p+15, 0x1.21f2c4139b9e1p+15, 0x1.5addd4247298cp+13, 0x1.02ee866e27e44p+14, -0x1.6efab12a7d852p+19, 0x1.13050dca2410ep+4, 0x1.7b114ffffffe6p+21, 0x1.b0d008ce2caf4p+18, -0x1.b3a14b9e22a02p+2, 0x1.9d787968b4036p+4, 0x1.69e7088d95fb6p+15, 0x1.34b640c51a966p+14, 0x1.34b4c9f854aeep+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, 0x1.b8f0948c171p+12, 0x1p+2, 0x1.6ece6da833c22p+10, 0x1p+4, 0x1.b72604cca84e7p+12, 0x0p+0, 0x0p+0}},
    {11, 2, {-0x1.74aa1aa0e6e5ap+6, 0x1.10ca0ad96dfa1p+6, -0x1.57134f9a7bee8p+6, 0x1.f3604ee55c99ep+4, -0x1.1b686a1db3feap+4, -0x1.03685234a0199p+3, 0x1.2dp+9, 0x1.bf00000000008p+9, 0x1.b983b2a0c8dap+19, 0x1.42ca6471935f7p+21, 0x1.20c8aa28a59ep+14, 0x1.9f33af18a5b39p+13, 0x1.0ebdcebffcecap+15, 0x1.e5be6f0b9977ap+14, 0x1.ebdec77e1df8p+19, 0x1.89770698f07d8p+4, 0x1.7b11500000006p+21, 0x1.b0d008ce2caccp+18, -0x1.aa15f8f763faap+3, -0x1.3f99cc2251d4p-1, 0x1.66bff1eae5358p+14, 0x1.5876b3f0feccep+15, 0x1.34b4c9f854aeep+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, -0x1.2db3bd4ecdfc4p+13, 0x1p+2, -0x1.f527322ce11b5p+10, 0x1p+4, -0x1.2d4fdd3f06836p+13, 0x0p+0, 0x0p+0}},
    {12, 0, {-0x1.ccp+5, 0x1.ccp+5, -0x1.2cp+6, 0x1.2cp+6, 0x0p+0, 0x0p+0, 0x1.27p+9, 0x1.6a8p+10, 0x1.2a48ad5555555p+22, 0x1.09ef6d5555559p+20, 0x1.fd1238e38e38ep+15, 0x1.fd1238e38e38ep+15, 0x1.27ff5cc0ed734p+14, 0x1.27ff5cc0ed734p+14, -0x1.a1f03p+20, 0x1.50475bd7b3cafp+4, 0x1.526d9f776450cp+22, 0x1.a56e9334659e8p+18, 0x0p+0, 0x0p+0, 0x1.2e3fp+16, 0x1.915ep+14, 0x1.50e5a10c6318dp+32, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, 0x0p+0, 0x1p+2, 0x0p+0, 0x1p+4, 0x0p+0, 0x0p+0, 0x0p+0}},
    {12, 1, {-0x1.02622a12ed5ecp+6, 0x1.66622a12ed5ebp+6, -0x1.3e8e5fc49e284p+6, 0x1.048e5fc49e284p+6, -0x1.dp+2, 0x1.8fffffffffffcp+3, 0x1.27p+9, 0x1.6a7fffffffff7p+10, 0x1.b61675a74cfa6p+21, 0x1.23729bae085b7p+21, 0x1.83518aa7ffa9fp+15, 0x1.83518aa7ffa9fp+15, 0x1.e3e1cda005f6ap+14, 0x1.e3e1cda005f6ap+14, -0x1.2f5a94385bc75p+21, 0x1.31a634d0ebeedp+5, 0x1.526d9f7764516p+22, 0x1.a56e933465978p+18, -0x1.dp+2, 0x1.8fffffffffffcp+3, 0x1.042dfcebbb4f8p+16, 0x1.6b9d3fa929806p+15, 0x1.50e5a10c6318dp+32, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, -0x1.800000000008p+4, 0x1p+2, -0x1.8p+2, 0x1p+4, -0x1.800000000002p+4, 0x0p+0, 0x0p+0}},
    {12, 2, {-0x1.7080c4a341dbdp+6, 0x1.7080c4a341dbdp+6, -0x1.0bdfc1c5715dap+5, 0x1.0bdfc1c5715dap+5, 0x0p+0, 0x0p+0, 0x1.27p+9, 0x1.6a8000000000cp+10, 0x1.b8d676b42efccp+18, 0x1.5137213f67bafp+22, 0x1.a54bf70779f97p+13, 0x1.a54bf70779f97p+13, 0x1.d4875ddcd52fdp+15, 0x1.d4875ddcd52fdp+15, 0x1.36af34272811ep+18, 0x1.c97d5609e597bp+1, 0x1.526d9f776450ep+22, 0x1.a56e9334659ep+18, 0x0p+0, 0x0p+0, 0x1.5c6694215dc91p+14, 0x1.3b1281a9314acp+16, 0x1.50e5a10c6318dp+32, -0x1p+0, -0x1p+0, -0x1p+0, 0x1p+4, -0x1p-41, 0x1p+2, 0x0p+0, 0x1p+4, 0x1p-41, 0x0p+0, 0x0p+0}},
    {13, 0, {-0x1.22918c003e158p+6, 0x1.22918c003e158p+6, -0x1.2cp+6, 0x1.2cp+6, 0x0p+0, 0x0p+0, 0x1.30446ee5b685ep+9, 0x1.ca1967f3437f2p+9, 0x1.8bf35d860bc98p+21, 0x1.c1e16f48379c4p+19, 0x1.51e0bd0892977p+15, 0x1.51e0bd0892977p+15, 0x1.8c5be2687a41ap+13, 0x1.8c5be2687a41ap+13, -0x1.3a18d9c931954p+20, 0x1.7f76b136072d3p+4, 0x1.d1c359c0505cap+21, 0x1.5542fcbe4a9f4p+18, 0x0p+0, 0x0p+0, 0x1.88ccd20dcc144p+15, 0x1.22fedbb88f1e9p+14, 0x1.9446c14210842p+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.cp+3, -0x1p-44, 0x1p+1, 0x0p+0, 0x1.cp+3, -0x1.4p-42, 0x0p+0, 0x0p+0}},
    {13, 1, {-0x1.2b8796df1e27bp+6, 0x1.8f8796df1e27bp+6, -0x1.3d5fc2eb427cap+6, 0x1.035fc2eb427cap+6, -0x1.dp+2, 0x1.9p+3, 0x1.30446ee5b685ep+9, 0x1.ca1967f3437e2p+9, 0x1.1a84743ac8f0dp+21, 0x1.c3ce8a3aa17e2p+20, 0x1.f59a05ac40003p+14, 0x1.f59a05ac40003p+14, 0x1.4ae8baab38911p+14, 0x1.4ae8baab38911p+14, -0x1.a34cf600ea2f2p+20, 0x1.493ddf8015a09p+5, 0x1.d1c359c0505c6p+21, 0x1.5542fcbe4a9bcp+18, -0x1.dp+2, 0x1.9p+3, 0x1.4d0a1e92b0dfp+15, 0x1.f93ae457c47c4p+14, 0x1.9446c14210842p+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.cp+3, -0x1.500000000004p+4, 0x1p+1, -0x1.80000000001p+1, 0x1.cp+3, -0x1.500000000006p+4, 0x0p+0, 0x0p+0}},
    {13, 2, {-0x1.722ae708b712fp+6, 0x1.722ae708b712fp+6, -0x1.45d1eb2225353p+5, 0x1.45d1eb2225353p+5, 0x0p+0, 0x0p+0, 0x1.30446ee5b685ep+9, 0x1.ca1967f3437f4p+9, 0x1.55aa1e470d31ep+18, 0x1.d1b6758f380b1p+21, 0x1.0c72ff133fd55p+13, 0x1.0c72ff133fd55p+13, 0x1.4213b50a38163p+15, 0x1.4213b50a38163p+15, 0x1.2765f87e2f268p+15, 0x1.400aac5d2a278p-1, 0x1.d1c359c0505d8p+21, 0x1.5542fcbe4a9e4p+18, 0x0p+0, 0x0p+0, 0x1.e0ed24b10e452p+13, 0x1.a0a06a77306bp+15, 0x1.9446c14210842p+31, -0x1p+0, -0x1p+0, -0x1p+0, 0x1.cp+3, 0x0p+0, 0x1p+1, 0x0p+0, 0x1.cp+3, 0x0p+0, 0x0p+0, 0x0p+0}},
    {14, 0, {-0x1.9p+6, 0x1.9p+6, 0x0p+0, 0x1.2cp+8, 0x1.2cp+7, 0x0p+0, 0x1.5bp+10, 0x1.63p+12, 0x1.6ad0355555555p+26, 0x1.970e0aaaaaaa6p+23, 0x1.3599c71c71c71p+19, 0x1.3599c71c71c71p+19, 0x1.0483ddddddddbp+17, 0x1.0483ddddddddbp+17, 0x0p+0, -0x0p+0, 0x1.6ad0355555555p+26, 0x1.970e0aaaaaaa8p+23, 0x1.2cp+7, 0x0p+0, 0x1.54ap+19, 0x1.8b8cp+17, 0x1.174a8c1a84036p+38, 0x1.a0aaaaaaaaaabp+11, 0x1.c2p+10, 0x1.2e9aaaaaaaaabp+17, 0x1.4p+3, 0x1.482p+14, 0x1p+1, 0x1.068p+12, 0x1.8p+3, 0x1.89cp+14, 0x0p+0, 0x0p+0}},
    {14, 1, {-0x1.576121c9dc8e6p+7, 0x1.b02274dc4bf99p+6, -0x1.266a89cf9e178p+5, 0x1.34e728df2cbe2p+8, 0x1.1019d7a538fb3p+7, -0x1.fd3f9d6eda466p+4, 0x1.5bp+10, 0x1.62ffffffffffbp+12, 0x1.4f9258070a6adp+26, 0x1.387e7a8e81018p+24, 0x1.f0fe01cb4ebeap+18, 0x1.f0fe01cb4ebeap+18, 0x1.1dfdcd32c3bp+17, 0x1.1dfdcd32c3bp+17, -0x1.60426e8d9acep+24, 0x1.13050dca2413dp+4, 0x1.6ad0355555562p+26, 0x1.970e0aaaaaa84p+23, 0x1.1019d7a538fb3p+7, -0x1.fd3f9d6eda466p+4, 0x1.45698c2b4da5p+19, 0x1.0222d6b71eeap+18, 0x1.6bce074a5e33ep+37, 0x1.a0aaaaaaaaaabp+11, 0x1.c2p+10, 0x1.2e9aaaaaaaaabp+17, 0x1.4p+3, 0x1.01d34b900d454p+14, 0x1p+1, 0x1.9c8545b3486ebp+11, 0x1.8p+3, 0x1.3563f44676531p+14, 0x0p+0, 0x0p+0}},
    {14, 2, {-0x1.4ceadf4393114p+5, 0x1.3a6766c1e05c4p+8, -0x1.af8c2eae4cf3ap+7, 0x1.6bb80e773d4d7p+6, -0x1.f3604ee55c99dp+5, 0x1.10ca0ad96dfa2p+7, 0x1.5bp+10, 0x1.630000000001p+12, 0x1.a39b3825380dap+24, 0x1.34cb28a15ca7ep+26, 0x1.5e3cea9c64527p+17, 0x1.5e3cea9c64527p+17, 0x1.bc159da7220a9p+18, 0x1.bc159da7220a8p+18, 0x1.d82419492e47ep+24, 0x1.89770698f07dbp+4, 0x1.6ad035555555fp+26, 0x1.970e0aaaaaaa8p+23, -0x1.f3604ee55c99dp+5, 0x1.10ca0ad96dfa2p+7, 0x1.2fa9cf31d2981p+18, 0x1.35bb2a04f08a3p+19, 0x1.702a1cc8b1243p+35, 0x1.a0aaaaaaaaaabp+11, 0x1.c2p+10, 0x1.2e9aaaaaaaaabp+17, 0x1.4p+3, 0x1.0f8f89a96b51cp+11, 0x1p+1, 0x1.b27f42a8abb68p+8, 0x1.8p+3, 0x1.45df71fe80c8ap+11, 0x0p+0, 0x0p+0}},
  };
  // Returns a reference to the static, so repeated calls share one table and never rebuild it.
  return table;
}

// The fixture is empty; each test instance gets one Pinned row through GetParam.
class ShapeValuesPinned : public ::testing::TestWithParam<Pinned> {};

// Recomputes the row's shape and compares every value exactly. Exact comparison with == treats
// -0.0 and +0.0 as equal, so the sign of a zero in the table is not enforced.
TEST_P(ShapeValuesPinned, EveryValueToTheLastBit) {
  const Pinned& p = GetParam();
  std::vector<double> got = shapeValues(p.type, p.variant);
  // An assertion rather than an expectation, so the loop below never indexes past the end. This
  // happens when the factory returned nothing or when the value layout changed.
  ASSERT_EQ(got.size(), p.values.size());
  for (size_t i = 0; i < got.size(); ++i) {
    // NaN never compares equal to itself, so a NaN in the table is matched by checking that the
    // computed value is also NaN.
    if (std::isnan(p.values[i])) {
      EXPECT_TRUE(std::isnan(got[i])) << "value " << i;
    } else {
      // std::hexfloat prints both numbers in the same notation as the table. A changed value can
      // therefore be read bit for bit, and the new one pasted in directly.
      EXPECT_EQ(got[i], p.values[i]) << "value " << i << ": " << std::hexfloat << got[i]
                                     << " instead of " << p.values[i];
    }
  }
}

// Every table row becomes its own test. The name generator turns a row such as type 3, variant 2
// into "Type3_Variant2". Names must be unique, so the table may hold each type and variant pair
// only once.
INSTANTIATE_TEST_SUITE_P(Shapes, ShapeValuesPinned, ::testing::ValuesIn(pinned()),
                         [](const ::testing::TestParamInfo<Pinned>& info) {
                           return "Type" + std::to_string(info.param.type) + "_Variant" +
                                  std::to_string(info.param.variant);
                         });

// The point-on-segment test in its plain form: directions s->p and s->e equal
// or opposite within the tolerance per axis, and s->p equal to p->e.
GeVecPt3D unitOf(GeVecPt3D v) {
  // The vector is taken by value, so only the copy is normalized and the caller's vector is left
  // unchanged.
  v.Normalize();
  return v;
}

// Reference answer for isPointOnSegment. A point within tolerance of either end is on the segment.
// A segment whose ends are within tolerance of each other accepts nothing else. Otherwise the
// point must lie on the segment's line, in the same direction from the start as the end is, with
// no reversal on the way to the end. Because the tolerance is applied to unit directions rather
// than distances, a point farther from both ends may sit farther off the line and still be
// accepted.
bool plainPointOnSegment(const GeOutlineLine& segment, const GeVecPt3D& p, double tolerance) {
  const GeVecPt3D& s = segment.start;
  const GeVecPt3D& e = segment.end;
  // The end checks come first, so points at or very near an end are accepted before any
  // normalization. Near an end, the direction from s or to e would be short and unstable.
  if (p.IsNear(s, tolerance) || p.IsNear(e, tolerance)) return true;
  // Reached only when p is near neither end. A segment shorter than the tolerance then rejects p,
  // and the zero-length direction e - s is never normalized.
  if (s.IsNear(e, tolerance)) return false;
  // a points from the start to p, d along the segment, and b from p to the end. All three are unit
  // vectors, so the later checks compare directions only.
  const GeVecPt3D a = unitOf(p - s);
  const GeVecPt3D d = unitOf(e - s);
  const GeVecPt3D b = unitOf(e - p);
  // The first test rejects points off the segment's line. It accepts a in either sense along d, so
  // points behind s also pass here. For example, with s=(0,0), e=(10,0) and p=(-2,0), a is (-1,0),
  // which is the opposite of d=(1,0).
  if (!a.IsNear(d, tolerance) && !a.IsNear(d * -1.0, tolerance)) return false;
  // The second test rejects points beyond either end. In the example above, b is (1,0) and does
  // not match a=(-1,0), so the point is rejected. For p=(12,0), a is (1,0) and b is (-1,0), so it
  // is also rejected. For p=(5,0), a and b are both (1,0), so it is accepted.
  return a.IsNear(b, tolerance);
}

// One randomized comparison setting. The tolerance is passed unchanged to both forms. The length
// scales every segment, and the offset bounds how far points are pushed off the line.
struct SegmentCase {
  const char* name;
  double tolerance;
  double length;  // of the segments
  double offset;  // largest distance of the points from the segment's line
};

// The fixture is empty; each instance runs 20000 random trials for one SegmentCase.
class PointOnSegmentAgainstPlainForm : public ::testing::TestWithParam<SegmentCase> {};

// Generates segments and nearby points, then requires the production test to give exactly the
// reference answer for each one. The fixed seed 11 makes the sequence the same on every run, so a
// failure can be reproduced from its printed points.
TEST_P(PointOnSegmentAgainstPlainForm, SameAnswer) {
  const SegmentCase& c = GetParam();
  // The engine is created inside the test, so every case starts from the same seed. The cases
  // still see different points, because length, offset and tolerance scale the draws.
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> unit(-1, 1);
  int accepted = 0;
  // Each trial draws from the engine in the same fixed order, so changing which draws happen in
  // one trial changes all later trials.
  for (int i = 0; i < 20000; ++i) {
    // Every third trial gives s and the direction a z component in [-1, 1); the other trials stay
    // in the z = 0 plane.
    GeVecPt3D s(unit(rng) * 100, unit(rng) * 100, i % 3 == 0 ? unit(rng) : 0);
    GeVecPt3D dir(unit(rng), unit(rng), i % 3 == 0 ? unit(rng) : 0);
    // Every fifth trial replaces the direction with an axis: odd i gives the x axis and even i
    // gives the y axis. For example, i = 5 gives (1,0,0) and i = 10 gives (0,1,0). This forces the
    // exact-zero components that the random directions almost never produce.
    if (i % 5 == 0) dir = GeVecPt3D(i % 2 ? 1 : 0, i % 2 ? 0 : 1, 0);  // axis-parallel
    dir.Normalize();
    // The segment length ranges from 0.5 to 1.5 times the case length, because |unit| lies in [0,
    // 1]. With length 1 and a draw of -0.25, e lies 0.75 from s.
    GeVecPt3D e = s + dir * (c.length * (0.5 + std::abs(unit(rng))));
    // Along the line from before s to beyond e, then off it sideways.
    double t = unit(rng) * 0.7 + 0.5;
    // The sideways vector is perpendicular to the direction's xy part and has no z. Its length is
    // at most 1, and less when the direction has a z component, so the actual offset can fall
    // below c.offset.
    GeVecPt3D side(-dir.y, dir.x, 0);
    // t lies in [-0.2, 1.2), so the foot of p can fall before s, between the ends or beyond e. The
    // sideways push can be up to c.offset in either direction.
    GeVecPt3D p = s + (e - s) * t + side * (c.offset * unit(rng));
    // Every seventh trial replaces p with a point within 1.5 tolerances of s on each of x and y,
    // with z left at 0. Some of these points fall inside the end tolerance and some outside, which
    // exercises the end checks directly.
    if (i % 7 == 0) p = s + GeVecPt3D(unit(rng), unit(rng), 0) * c.tolerance * 1.5;  // near an end
    // The segment's start and end are set in that order, matching the start and end members read
    // by the reference form.
    const GeOutlineLine segment{s, e};
    // The reference is computed first. Its answer is also the one counted below.
    const bool expected = plainPointOnSegment(segment, p, c.tolerance);
    // Stops at the first disagreement and prints s, e and p in hexfloat, so the exact failing
    // inputs can be copied into a fixed test.
    ASSERT_EQ(isPointOnSegment(segment, p, c.tolerance), expected)
        << std::hexfloat << "s " << s.x << "," << s.y << "," << s.z << " e " << e.x << ","
        << e.y << "," << e.z << " p " << p.x << "," << p.y << "," << p.z;
    // Counts the trials the reference accepts.
    accepted += expected ? 1 : 0;
  }
  // Fails the case when the reference accepts no trial at all.
  EXPECT_GT(accepted, 0);  // the cases reach both answers
}

// Five settings covering a short segment with a tight offset, long segments far off and near the
// acceptance bound, a coarse tolerance and a fine tolerance. Each instance is named by its name
// field, so names must stay unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, PointOnSegmentAgainstPlainForm,
    ::testing::Values(SegmentCase{"ShortSegmentsCloseOff", 1e-4, 1, 3e-4},
                      SegmentCase{"LongSegmentsFarOff", 1e-4, 5000, 2},
                      SegmentCase{"LongSegmentsAtTheBound", 1e-4, 5000, 0.9},
                      SegmentCase{"CoarseTolerance", 1e-2, 50, 1},
                      SegmentCase{"FineTolerance", 1e-8, 10, 1e-7}),
    [](const ::testing::TestParamInfo<SegmentCase>& info) { return std::string(info.param.name); });

// Covers NaN and infinite coordinates, and tolerances of zero, negative, large and NaN. Only
// agreement between the two forms is required here, not any particular answer.
TEST(PointOnSegmentEdges, NotFiniteAndOddTolerances) {
  // std::nan("") gives a quiet NaN, and INFINITY comes from <cmath>.
  const double nan = std::nan(""), inf = INFINITY;
  const GeOutlineLine seg{GeVecPt3D(0, 0, 0), GeVecPt3D(10, 0, 0)};
  // Seven inputs: a NaN point, an infinite point, an infinite end, a NaN start, the midpoint, a
  // point 1e-6 off the midpoint, and a point beyond the end on the segment's line.
  const std::vector<std::pair<GeOutlineLine, GeVecPt3D>> cases = {
      {seg, GeVecPt3D(nan, 0, 0)},
      {seg, GeVecPt3D(inf, 0, 0)},
      {{GeVecPt3D(0, 0, 0), GeVecPt3D(inf, 0, 0)}, GeVecPt3D(5, 0, 0)},
      {{GeVecPt3D(nan, 0, 0), GeVecPt3D(10, 0, 0)}, GeVecPt3D(5, 0, 0)},
      {seg, GeVecPt3D(5, 0, 0)},
      {seg, GeVecPt3D(5, 1e-6, 0)},
      {seg, GeVecPt3D(50, 0, 0)}};
  // Six tolerances times seven inputs gives 42 comparisons. EXPECT keeps going after a mismatch,
  // so one run reports every disagreeing combination.
  for (double tolerance : {1e-4, 0.0, -1.0, 0.5, 2.0, nan})
    for (const auto& [segment, p] : cases)
      EXPECT_EQ(isPointOnSegment(segment, p, tolerance), plainPointOnSegment(segment, p, tolerance))
          << "tolerance " << tolerance << " p " << p.x << "," << p.y;
}

}  // namespace
