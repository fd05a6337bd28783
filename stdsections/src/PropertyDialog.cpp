// The section property dialog.
#include "PropertyDialog.h"

#include <cmath>

#include "SectionDialog.h"
#include "SectionDimensions.h"
#include "TemplateInterpreter.h"
#include "morvask/xExpression.h"
#include "os/message_box.h"

namespace {

// One grid row: the shown caption, the key under which the item is named and stored, its
// description, whether the user may type into it, and its starting value.
struct Row {
  const wchar_t* name;
  const wchar_t* key;
  const wchar_t* desc;
  bool input;
  double initial;
};

struct Group {
  const wchar_t* caption;
  std::vector<Row> rows;
};

// The table is built once, on the first call. Its keys are the ones refreshProperties,
// acceptInputs and onInit look up with item(), so a key changed here must be changed there too.
// Only newX, newY and density are inputs, and density starts at 7850.
const std::vector<Group>& groups() {
  static const std::vector<Group> g = {
      {L"基本特性",
       {{L"中和轴X", L"NeutralAxisY", L"截面绕此轴Y的面积矩为0,mm", false, 0},
        {L"中和轴Y", L"NeutralAxisX", L"截面绕此轴X的面积矩为0,mm", false, 0},
        {L"面积", L"Area", L"截面的面积,mm^2", false, 0},
        {L"绕X轴惯性矩", L"Ix", L"截面绕X(中和轴)轴惯性矩,mm^4", false, 0},
        {L"绕Y轴惯性矩", L"Iy", L"截面绕Y(中和轴)轴惯性矩,mm^4", false, 0},
        {L"绕X轴回转半径", L"ix", L"截面绕X(中和轴)回转半径,mm", false, 0},
        {L"绕Y轴回转半径", L"iy", L"截面绕Y(中和轴)回转半径,mm", false, 0},
        {L"绕X轴截面抵抗矩(+)", L"Wx1", L"截面绕X(中和轴)抵抗矩(+),mm^3", false, 0},
        {L"绕X轴截面抵抗矩(-)", L"Wx2", L"截面绕X(中和轴)抵抗矩(-),mm^3", false, 0},
        {L"绕Y轴截面抵抗矩(+)", L"Wy1", L"截面绕Y(中和轴)抵抗矩(+),mm^3", false, 0},
        {L"绕Y轴截面抵抗矩(-)", L"Wy2", L"截面绕Y(中和轴)抵抗矩(-),mm^3", false, 0},
        {L"最大惯性矩", L"Ix0", L"截面主惯性矩,mm^4", false, 0},
        {L"最小惯性矩", L"Iy0", L"截面最小惯性矩,mm^4", false, 0},
        {L"主惯轴线夹角", L"Alpha", L"主惯轴与原坐标轴的夹角", false, 0}}},
      {L"塑性特性",
       {{L"中和轴X(塑性)", L"CntY", L"此轴等分面积,mm", false, 0},
        {L"中和轴Y(塑性)", L"CntX", L"此轴等分面积,mm", false, 0},
        {L"绕X轴截面塑性抵抗矩", L"Wpx", L"截面绕X轴截面塑性抵抗矩,mm^3", false, 0},
        {L"绕Y轴截面塑性抵抗矩", L"Wpy", L"", false, 0}}},
      {L"面积矩",
       {{L"指定点坐标X", L"newX", L"指定点关于当前坐标系的坐标X,mm", true, 0},
        {L"指定点坐标Y", L"newY", L"指定点关于当前坐标系的坐标Y,mm", true, 0},
        {L"面积矩X", L"Sx", L"指定点以外部分(X+)关于中和(X)轴的面积矩,mm^3", false, 0},
        {L"面积矩Y", L"Sy", L"指定点以外部分(Y+)关于中和(Y)轴的面积矩,mm^3", false, 0}}},
      {L"每米重量",
       {{L"密度", L"density", L"材料密度,kg/m^3", true, 7850}, {L"重量", L"weight", L"构件每米重量,kg/m", false, 0}}},
  };
  return g;
}

}  // namespace

// The dialog holds a single property grid that fills it but for a one-unit margin.
ui::DialogTemplate sectionPropertiesTemplate() {
  ui::DialogTemplate t;
  t.id = IDD_SECTION_PROPERTIES;
  t.caption = L"截面特性";
  t.width = 224;
  t.height = 367;
  ui::ControlTemplate grid;
  grid.id = IDC_PROPERTY_GRID;
  grid.kind = ui::Kind::PropertyGrid;
  grid.rect = {1, 1, 222, 365};
  t.controls = {grid};
  return t;
}

CSectionPropDlg::CSectionPropDlg(CSteelSectionDlg* source)
    : ui::Dialog(sectionPropertiesTemplate()), source_(source) {
  grid_ = attach<CPropList>(IDC_PROPERTY_GRID);
  // Every value the user changes in the grid leads to a full recalculation.
  handleMessage(kPropertyChangedMessage, [this](ui::Param, ui::Param) {
    refreshProperties();
    return ui::Param(0);
  });
}

CRealProp* CSectionPropDlg::item(const std::wstring& key) const {
  const auto it = items_.find(key);
  // Unknown keys give null. This file calls item() only with keys from groups() and only after
  // onInit filled items_, so its calls use the result unchecked.
  return it == items_.end() ? nullptr : it->second;
}

bool CSectionPropDlg::onInit() {
  // Without a source dialog the grid stays empty; refreshProperties also returns at once then.
  if (!source_) return true;
  grid_->showHeader(true, L"特性", L"值");
  grid_->showDescription(true);
  grid_->setBooleanTexts(L"是", L"否");
  grid_->setMarkModified(true);
  for (const Group& g : groups()) {
    auto group = std::make_unique<ui::PropertyItem>(g.caption);
    for (const Row& r : g.rows) {
      auto prop = std::make_unique<CRealProp>(r.name, r.initial, r.desc);
      prop->setName(r.key);
      prop->readOnly = !r.input;
      // The grid owns the item once it is added. items_ keeps a plain pointer to it, cast back
      // from the base pointer addSubItem returns.
      items_[r.key] = static_cast<CRealProp*>(group->addSubItem(std::move(prop)));
    }
    grid_->addProperty(std::move(group));
  }
  // The starting inputs (0, 0 and 7850) become the values a first refused entry is set back to.
  for (const wchar_t* key : {L"newX", L"newY", L"density"}) accepted_[key] = item(key)->realValue();
  refreshProperties();
  return true;
}

bool CSectionPropDlg::acceptInputs() {
  // A refused value is named and the item goes back to the value in use.
  auto refuse = [this](const wchar_t* key, const std::wstring& problem) {
    os::message_box(nullptr, problem, L"提示", os::box_ok);
    item(key)->setRealValue(accepted_[key]);
    return false;
  };
  // Inputs are checked in the order newX, newY, density. The first one refused is reported and
  // reverted, and the rest are not looked at.
  for (const wchar_t* key : {L"newX", L"newY"}) {
    const std::wstring problem = checkPlacementValue(item(key)->caption(), item(key)->realValue());
    if (!problem.empty()) return refuse(key, problem);
  }
  const double density = item(L"density")->realValue();
  // The finiteness test comes first because NaN fails both later comparisons (NaN <= 0 and NaN >
  // 1e6 are false), so it would otherwise be accepted.
  if (!std::isfinite(density)) return refuse(L"density", L"“密度”不是有效的数。");
  if (density <= 0) return refuse(L"density", L"“密度”必须大于0。");
  if (density > kMaxDensity) return refuse(L"density", L"“密度”不能大于1e+06。");
  // The accepted values are only replaced once all three have passed.
  for (const wchar_t* key : {L"newX", L"newY", L"density"}) accepted_[key] = item(key)->realValue();
  return true;
}

void CSectionPropDlg::refreshProperties() {
  // Nothing is shown until the section dialog has a template.
  if (!source_ || !source_->currentTemplate()) return;
  if (!acceptInputs()) return;
  try {
    xExpression context;
    entityOutput output(context);
    // The template runs in a fresh expression context each time. When the run fails, the previous
    // results stay in the grid.
    if (!runTemplate(*source_->currentTemplate(), source_->parameterValues(), context, output)) return;
    props_.reset();
    // The template's entities become curves placed with the section dialog's angle and offsets, so
    // the properties follow the placement shown there.
    props_.curves = entitiesToCurves(output.container(), source_->placement(L"angle"),
                                     source_->placement(L"offsetX"), source_->placement(L"offsetY"));
    props_.calculate();
    // Sx is computed from the newY input and Sy from newX, crosswise to the order of the input
    // rows.
    const double sx = props_.area_moment_above(item(L"newY")->realValue());
    const double sy = props_.area_moment_right(item(L"newX")->realValue());
    const quorbel::SectionProperties& p = props_;
    // The radius of gyration is sqrt(|I/A|): Ix = 8e6 mm^4 and Area = 2000 mm^2 give ix = 63.2 mm.
    // Alpha goes from radians to degrees. Weight is density times area over 1e6, since 1 m^2 = 1e6
    // mm^2: 7850 * 2000 / 1e6 = 15.7 kg/m.
    const std::pair<const wchar_t*, double> results[] = {
        {L"NeutralAxisY", p.cy}, {L"NeutralAxisX", p.cx}, {L"Area", p.Area}, {L"Ix", p.Ix}, {L"Iy", p.Iy},
        {L"ix", std::sqrt(std::abs(p.Ix / p.Area))}, {L"iy", std::sqrt(std::abs(p.Iy / p.Area))},
        {L"Wx1", p.Wx1}, {L"Wx2", p.Wx2}, {L"Wy1", p.Wy1}, {L"Wy2", p.Wy2}, {L"Ix0", p.Ix0}, {L"Iy0", p.Iy0},
        {L"Alpha", p.Alpha * 180 / 3.141592653589793}, {L"CntY", p.CntY}, {L"CntX", p.CntX}, {L"Wpx", p.Wpx},
        {L"Wpy", p.Wpy}, {L"Sx", sx}, {L"Sy", sy},
        {L"weight", item(L"density")->realValue() * p.Area / 1000000}};
    for (const auto& [key, value] : results) item(key)->setRealValue(value);

    // The template's own properties: the group is updated in place while it
    // has as many rows; otherwise the old group is hidden and a new one made
    // (the grid item being edited may be the caller, so none is deleted).
    const std::vector<TemplateProperty>& extra = output.properties();
    // The existing group is reused only when the row counts match; rows are matched by position.
    if (others_ && others_->subItemCount() == static_cast<int>(extra.size())) {
      for (std::size_t i = 0; i < extra.size(); ++i) {
        auto* prop = static_cast<CRealProp*>(others_->subItem(static_cast<int>(i)));
        prop->setCaption(extra[i].caption);
        prop->setDescription(extra[i].desc);
        prop->setRealValue(extra[i].value);
      }
    } else {
      // The old group is hidden and left to the grid, and only this dialog's pointer to it is
      // dropped.
      if (others_) others_->show(false);
      others_ = nullptr;
      if (!extra.empty()) {
        auto group = std::make_unique<ui::PropertyItem>(L"其它");
        for (const TemplateProperty& tp : extra) {
          auto prop = std::make_unique<CRealProp>(tp.caption, tp.value, tp.desc);
          // The template's own properties are results only, so typing into them is refused.
          prop->readOnly = true;
          group->addSubItem(std::move(prop));
        }
        others_ = grid_->addProperty(std::move(group));
      }
    }
  } catch (...) {
    // Any exception in running the template, converting curves or calculating ends in this one
    // notice. Inputs accepted before it stay accepted.
    os::message_box(nullptr, L"图形输入有误，可能计算不准确!", L"提示", os::box_ok);
  }
}
