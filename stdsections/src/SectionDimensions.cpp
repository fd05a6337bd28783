// Dimension checks of the section templates.
#include "SectionDimensions.h"

#include <cmath>
#include <cwchar>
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

std::wstring limitText() {
  wchar_t text[32];
  std::swprintf(text, 32, L"%g", kMaxSectionDimension);
  return text;
}

}  // namespace

std::wstring checkSectionDimensions(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values) {
  std::map<std::wstring, std::wstring> captions;
  for (const TemplateInput& in : templateInputs(templ)) captions[in.name] = in.caption.empty() ? in.name : in.caption;
  std::map<std::wstring, double> byName;
  for (const auto& [name, value] : values) {
    const auto it = captions.find(name);
    const std::wstring caption = it == captions.end() ? name : it->second;
    if (!std::isfinite(value)) return L"“" + caption + L"”不是有效的数。";
    if (value <= 0) return L"“" + caption + L"”必须大于0。";
    if (value > kMaxSectionDimension) return L"“" + caption + L"”不能大于" + limitText() + L"。";
    byName[name] = value;
  }
  std::wstring type = templ.GetProperty(L"type");
  trim(type);
  for (const Relation& r : kRelations) {
    if (type != r.type) continue;
    const auto thin = byName.find(r.thin), thick = byName.find(r.thick);
    if (thin == byName.end() || thick == byName.end()) continue;
    if (thin->second * r.factor < thick->second) continue;
    auto captionOf = [&](const wchar_t* name) {
      const auto it = captions.find(name);
      return it == captions.end() ? std::wstring(name) : it->second;
    };
    return L"“" + captionOf(r.thin) + L"”必须小于“" + captionOf(r.thick) + (r.factor == 2 ? L"”的一半。" : L"”。");
  }
  return {};
}

std::wstring checkPlacementValue(const std::wstring& caption, double value) {
  if (!std::isfinite(value)) return L"“" + caption + L"”不是有效的数。";
  if (std::abs(value) > kMaxSectionDimension) return L"“" + caption + L"”的绝对值不能大于" + limitText() + L"。";
  return {};
}
