// Dimension checks of the section templates.
#include "SectionDimensions.h"

#include <cmath>
#include <cwchar>
#include <initializer_list>
#include <map>

#include "TemplateInterpreter.h"
#include "morvask/TextFunctions.h"
#include "morvask/XmlNode.h"

namespace {

// thin * factor must stay below thick.
struct Relation {
  const wchar_t* type;
  const wchar_t* thin;
  int factor;
  const wchar_t* thick;
};

// Walls and flanges against the outside they sit in; webs against the flange
// width. Types without a row only get the checks of single values.
const Relation kRelations[] = {
    {L"矩形管", L"t", 2, L"b"},      {L"矩形管", L"t", 2, L"h"},      {L"圆管", L"t", 2, L"d"},
    {L"焊接H型钢", L"t", 2, L"h"},   {L"焊接H型钢", L"tw", 1, L"b"},  {L"热轧H型钢", L"t", 2, L"h"},
    {L"热轧H型钢", L"tw", 1, L"b"},  {L"工字钢", L"t", 2, L"h"},      {L"工字钢", L"tw", 1, L"b"},
    {L"槽钢", L"t", 2, L"h"},        {L"槽钢", L"tw", 1, L"b"},       {L"热轧T型钢", L"t", 1, L"h"},
    {L"热轧T型钢", L"tw", 1, L"b"},  {L"角钢", L"t", 1, L"b1"},       {L"角钢", L"t", 1, L"b2"},
};

std::wstring numberText(double value) {
  wchar_t text[32];
  std::swprintf(text, 32, L"%g", value);
  return text;
}

// The values of a section by input name, and the captions that name them.
struct Dimensions {
  std::map<std::wstring, double> value;
  std::map<std::wstring, std::wstring> caption;

  bool has(std::initializer_list<const wchar_t*> names) const {
    for (const wchar_t* n : names)
      if (!value.count(n)) return false;
    return true;
  }
  double operator[](const wchar_t* name) const { return value.at(name); }
  std::wstring named(const wchar_t* name) const {
    const auto it = caption.find(name);
    return L"“" + (it == caption.end() ? std::wstring(name) : it->second) + L"”";
  }
};

std::wstring tooLarge(const Dimensions& d, const wchar_t* radius, const wchar_t* part) {
  return d.named(radius) + L"过大，圆弧超出了" + part + L"。";
}

// A fillet r at the root of a web tw between flanges t (depth h, flange
// width b; the web's root at the depth's middle for an H, at its foot for
// a T, whose depth has one flange): the fillet's quarter circle must leave
// some of the web straight and end within the flange's outstand.
std::wstring checkRootFillet(const Dimensions& d, double webHeight) {
  if (!d.has({L"b", L"tw", L"t", L"r"})) return {};
  if (d[L"r"] >= webHeight) return tooLarge(d, L"r", L"腹板高度");
  if (d[L"tw"] / 2 + d[L"r"] >= d[L"b"] / 2) return tooLarge(d, L"r", L"翼缘外伸宽度");
  return {};
}

// A flange whose inner face has the given slope (1 : slope), measured t
// thick at the face's middle: the root fillet r leaves some of the web
// straight, the face runs from the root fillet to the tip rounding r1, and
// the tip rounding stays within the flange's thickness at its tip. The
// same sums as the templates' declarations; the web face at webFace, the tip
// at tip, both from the section's axis of symmetry or web back.
std::wstring checkSlopedFlange(const Dimensions& d, double slope, double webFace, double tip, double x0) {
  if (!d.has({L"h", L"t", L"r", L"r1"})) return {};
  const double n = std::sqrt(slope * slope + 1), sc = slope / n, ss = 1 / n;
  const double h = d[L"h"], t = d[L"t"], r = d[L"r"], r1 = d[L"r1"];
  const double hh = h / 2, y0 = hh - t;
  const double lam = (webFace + r - x0 - r * ss) / sc;
  const double ry = y0 + lam * ss - r * sc;
  const double mu = (tip - r1 - x0 + r1 * ss) / sc;
  const double ty = y0 + mu * ss + r1 * sc;
  if (!(ry > 0)) return tooLarge(d, L"r", L"腹板高度");
  if (!(mu > lam)) return d.named(L"r") + L"与" + d.named(L"r1") + L"之和过大，圆弧超出了翼缘内侧斜面。";
  if (!(ty < hh)) return tooLarge(d, L"r1", L"翼缘端部厚度");
  return {};
}

// The radii against the parts they round, by section type.
std::wstring checkRadii(const std::wstring& type, const Dimensions& d) {
  if (type == L"热轧H型钢") {
    if (!d.has({L"h", L"t"})) return {};
    return checkRootFillet(d, d[L"h"] / 2 - d[L"t"]);
  }
  if (type == L"热轧T型钢") {
    if (!d.has({L"h", L"t"})) return {};
    return checkRootFillet(d, d[L"h"] - d[L"t"]);
  }
  if (type == L"工字钢") {
    if (!d.has({L"b", L"tw"})) return {};
    const double b = d[L"b"], tw = d[L"tw"];
    return checkSlopedFlange(d, 6, tw / 2, b / 2, (b + tw) / 4);
  }
  if (type == L"槽钢") {
    if (!d.has({L"b", L"tw"})) return {};
    const double b = d[L"b"], tw = d[L"tw"];
    return checkSlopedFlange(d, 10, tw, b, (b + tw) / 2);
  }
  if (type == L"角钢") {
    if (!d.has({L"b1", L"b2", L"t", L"r", L"r1"})) return {};
    const double t = d[L"t"], r = d[L"r"], r1 = d[L"r1"];
    if (r1 >= t) return d.named(L"r1") + L"必须小于" + d.named(L"t") + L"。";
    for (const wchar_t* leg : {L"b2", L"b1"})
      if (t + r + r1 >= d[leg])
        return d.named(L"r") + L"与" + d.named(L"r1") + L"之和过大，圆弧超出了" + d.named(leg) + L"。";
  }
  return {};
}

}  // namespace

std::wstring checkSectionDimensions(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values) {
  Dimensions d;
  for (const TemplateInput& in : templateInputs(templ)) d.caption[in.name] = in.caption.empty() ? in.name : in.caption;
  for (const auto& [name, value] : values) {
    const std::wstring caption = d.named(name.c_str());
    if (!std::isfinite(value)) return caption + L"不是有效的数。";
    if (value <= 0) return caption + L"必须大于0。";
    if (value < kMinSectionDimension) return caption + L"不能小于" + numberText(kMinSectionDimension) + L"。";
    if (value > kMaxSectionDimension) return caption + L"不能大于" + numberText(kMaxSectionDimension) + L"。";
    d.value[name] = value;
  }
  std::wstring type = templ.GetProperty(L"type");
  trim(type);
  for (const Relation& r : kRelations) {
    if (type != r.type || !d.has({r.thin, r.thick})) continue;
    if (d[r.thin] * r.factor < d[r.thick]) continue;
    return d.named(r.thin) + L"必须小于" + d.named(r.thick) + (r.factor == 2 ? L"的一半。" : L"。");
  }
  return checkRadii(type, d);
}

std::wstring checkPlacementValue(const std::wstring& caption, double value) {
  if (!std::isfinite(value)) return L"“" + caption + L"”不是有效的数。";
  if (std::abs(value) > kMaxSectionDimension)
    return L"“" + caption + L"”的绝对值不能大于" + numberText(kMaxSectionDimension) + L"。";
  return {};
}
