// The section dialog.
#include "SectionDialog.h"

#include <cmath>

#include "DrawSection.h"
#include "PropertyDialog.h"
#include "SectionDimensions.h"
#include "SectionLibraries.h"
#include "TemplateInterpreter.h"
#include "morvask/TextFunctions.h"
#include "morvask/xExpression.h"
#include "os/message_box.h"
#include "os/profile.h"

namespace {

// Profile section for the dialog's own choices (type, list index, library radio); the next two
// sections hold parameter values by input name and placement values by key, and the last constant
// is the message shown when drawing the preview throws.
const wchar_t* const kSection = L"CSteelSectionDlg";
const wchar_t* const kParamSection = L"template_param_map";
const wchar_t* const kPlacementSection = L"section_rot_trans_map";
const wchar_t* const kBadInput = L"图形输入有误，可能计算不准确!";

// Every read and write of the dialog's settings goes through this one profile object.
const os::AppProfile& profile() { return rostemiProfile(); }

// Statics and group boxes get id -1 because no handler or lookup ever addresses them; text
// defaults to empty and style to none.
ui::ControlTemplate control(int id, ui::Kind kind, int x, int y, int w, int h, const std::wstring& text = {},
                            unsigned style = ui::style_none) {
  ui::ControlTemplate c;
  c.id = id;
  c.kind = kind;
  c.rect = {x, y, w, h};
  c.text = text;
  c.style = style;
  return c;
}

// Takes the string by value, so the caller's text is left as it was while trim works in place on
// the copy.
std::wstring trimmed(std::wstring text) {
  trim(text);
  return text;
}

void showBadInput() { os::message_box(nullptr, kBadInput, L"提示", os::box_ok); }

}  // namespace

// Finiteness is checked before the zero test, so {0, 0, NaN} reports an invalid number, while {0,
// 0, 0} reports the zero vector.
std::wstring upDirectionProblem(const double up[3]) {
  for (int i = 0; i < 3; ++i)
    if (!std::isfinite(up[i])) return L"截面竖直方向必须是有效的数。";
  if (up[0] == 0 && up[1] == 0 && up[2] == 0) return L"截面竖直方向不能为零向量。";
  return {};
}

// A function-local static, built on the first call and kept until exit, so the returned reference
// stays valid for every caller.
const os::AppProfile& rostemiProfile() {
  static const os::AppProfile p(L"", L"Rostemi");
  return p;
}

// The Cancel button carries ui::kIdCancel, so closing through it ends with a code other than
// kIdOk, which onDestroy uses to skip saving; the standard-library radio carries the group style
// ahead of its partner.
ui::DialogTemplate steelSectionTemplate() {
  using ui::Kind;
  ui::DialogTemplate t;
  t.id = IDD_STEEL_SECTION;
  t.caption = L"型钢";
  t.width = 450;
  t.height = 353;
  t.controls = {
      control(-1, Kind::Static, 6, 7, 17, 8, L"类型"),
      control(IDC_SECTION_TYPE, Kind::ComboBox, 28, 5, 149, 30),
      control(-1, Kind::GroupBox, 6, 23, 171, 61, L"可选截面"),
      control(IDC_STANDARD_LIBRARY, Kind::RadioButton, 14, 43, 40, 10, L"标准库", ui::style_group),
      control(IDC_CUSTOM_LIBRARY, Kind::RadioButton, 79, 43, 40, 10, L"自定义"),
      control(IDC_ADD_SECTION, Kind::Button, 121, 41, 24, 14, L"+"),
      control(IDC_REMOVE_SECTION, Kind::Button, 147, 41, 24, 14, L"-"),
      control(IDC_SECTION_LIST, Kind::ComboBox, 14, 60, 157, 30),
      control(IDC_PARAMETER_GRID, Kind::PropertyGrid, 6, 93, 172, 180),
      control(IDC_PREVIEW, Kind::Custom, 180, 3, 266, 270),
      control(-1, Kind::GroupBox, 3, 274, 275, 74, L"3D实体"),
      control(-1, Kind::GroupBox, 7, 289, 244, 35, L"截面竖直方向"),
      control(-1, Kind::Static, 15, 306, 8, 8, L"X:"),
      control(-1, Kind::Static, 82, 306, 8, 8, L"Y:"),
      control(-1, Kind::Static, 145, 306, 8, 8, L"z:"),
      control(IDC_UP_X, Kind::Edit, 24, 303, 40, 14),
      control(IDC_UP_Y, Kind::Edit, 91, 303, 40, 14),
      control(IDC_UP_Z, Kind::Edit, 154, 303, 40, 14),
      control(IDC_PICK_DIRECTION, Kind::Button, 200, 302, 25, 14, L"-->"),
      control(IDC_DRAW_BETWEEN_POINTS, Kind::Button, 79, 329, 72, 14, L"两点实体（&T）"),
      control(IDC_DRAW_ALONG_CURVES, Kind::Button, 178, 329, 72, 14, L"曲线实体（&D）"),
      control(IDC_PROPERTIES, Kind::DefaultButton, 360, 285, 72, 14, L"截面特性（&P）"),
      control(IDC_DRAW_OUTLINE, Kind::Button, 360, 305, 72, 14, L"截面图（&S）"),
      control(ui::kIdCancel, Kind::Button, 360, 333, 72, 14, L"关闭（&C）"),
  };
  return t;
}

// A direction left by a pick is taken once and the flag cleared, so a later dialog starts from the
// {0, 0, 1} default unless a new pick sets the flag again.
CSteelSectionDlg::CSteelSectionDlg() : ui::Dialog(steelSectionTemplate()) {
  types_ = control<ui::ComboBox>(IDC_SECTION_TYPE);
  sections_ = control<ui::ComboBox>(IDC_SECTION_LIST);
  grid_ = attach<CPropList>(IDC_PARAMETER_GRID);
  canvas_ = attach<CSectionCanvas>(IDC_PREVIEW);
  if (directionPicked) {
    for (int i = 0; i < 3; ++i) up_[i] = pickedDirection[i];
    directionPicked = false;
  }
  handleCommand(IDC_SECTION_TYPE, ui::Notify::SelChange, [this] { OnSelChangeType(); });
  handleCommand(IDC_SECTION_LIST, ui::Notify::SelChange, [this] { OnSelChangeSection(); });
  handleCommand(IDC_STANDARD_LIBRARY, ui::Notify::Clicked, [this] { OnLibraryRadio(); });
  handleCommand(IDC_CUSTOM_LIBRARY, ui::Notify::Clicked, [this] { OnLibraryRadio(); });
  handleCommand(IDC_ADD_SECTION, ui::Notify::Clicked, [this] { OnAddSection(); });
  handleCommand(IDC_REMOVE_SECTION, ui::Notify::Clicked, [this] { OnRemoveSection(); });
  handleCommand(IDC_PROPERTIES, ui::Notify::Clicked, [this] { OnSectionProperties(); });
  // The four drawing buttons share one handler, which keeps the clicked id as the action the
  // caller reads after the run.
  for (int id : {IDC_DRAW_OUTLINE, IDC_DRAW_ALONG_CURVES, IDC_PICK_DIRECTION, IDC_DRAW_BETWEEN_POINTS})
    handleCommand(id, ui::Notify::Clicked, [this, id] { OnDrawButton(id); });
  // Each edit in the property grid arrives as this message and redraws the preview and the
  // properties.
  handleMessage(kPropertyChangedMessage, [this](ui::Param, ui::Param) {
    updatePreview();
    return ui::Param(0);
  });
}

CSteelSectionDlg::~CSteelSectionDlg() = default;

// Order matters: the grid is set up, the library is restored before the type so that
// fillSectionList reads the right library, the list index is restored during the first fill, and
// stored parameter values are applied last. Any exception is swallowed and the dialog still opens.
bool CSteelSectionDlg::onInit() {
  try {
    grid_->showHeader(true, L"参数", L"值");
    grid_->showDescription(true);
    grid_->setBooleanTexts(L"是", L"否");
    grid_->setMarkModified(true);
    for (int i = 0; i < 3; ++i)
      control<ui::Edit>(IDC_UP_X + i)->setText(lexical_cast<std::wstring>(up_[i]));

    // Any stored value other than the custom id, including a missing key, falls back to the
    // standard library.
    library_ = profile().get_int(kSection, L"CheckDlgButton", IDC_STANDARD_LIBRARY) == IDC_CUSTOM_LIBRARY
                   ? IDC_CUSTOM_LIBRARY
                   : IDC_STANDARD_LIBRARY;
    control<ui::Button>(library_)->setCheck(1);
    // + and - work on the custom library only; a restored custom library
    // has them enabled at once (a click on its checked radio button changes
    // nothing, so it could not enable them).
    control<ui::Button>(IDC_ADD_SECTION)->enable(library_ == IDC_CUSTOM_LIBRARY);
    control<ui::Button>(IDC_REMOVE_SECTION)->enable(library_ == IDC_CUSTOM_LIBRARY);

    for (const auto& [type, node] : templatesByType) types_->addString(type);
    // A stored index outside 0..count-1 is rejected by OnSelChangeType's range check, which leaves
    // template_ null and the grid empty.
    types_->setCurSel(profile().get_int(kSection, L"m_cbSectionType", 0));
    OnSelChangeType();
    // After the first fill, later fills select index 0 instead of the stored list index.
    firstFill_ = false;

    // The last parameter values win over those of the restored section.
    bool changed = false;
    // Values are compared as text, and the current value is the default, so a missing key counts
    // as unchanged; parseNumber falls back to the current value. Example: current 10 and stored
    // "12" set the item to 12 and mark a change.
    auto restore = [&](const wchar_t* section, const std::wstring& key, CRealProp* item) {
      const std::wstring current = lexical_cast<std::wstring>(item->realValue());
      const std::wstring stored = profile().get_string(section, key, current);
      if (stored != current) {
        item->setRealValue(parseNumber(stored, item->realValue()));
        changed = true;
      }
    };
    for (const auto& [name, item] : params_) restore(kParamSection, name, item);
    for (const auto& [key, item] : placements_) restore(kPlacementSection, key, item);
    if (changed) updatePreview();
  } catch (...) {
  }
  return true;
}

// Only a run ended by a drawing button (kIdOk) writes the list index, type, library and every
// parameter and placement value.
void CSteelSectionDlg::onDestroy() {
  // Closed without a drawing button: the settings stay as the dialog found
  // them, so a value typed (and perhaps refused) in this run is forgotten.
  if (endCode() != ui::kIdOk) return;
  profile().write_int(kSection, L"m_cbSectionList", sections_->curSel());
  profile().write_int(kSection, L"m_cbSectionType", types_->curSel());
  profile().write_int(kSection, L"CheckDlgButton",
                      control<ui::Button>(IDC_STANDARD_LIBRARY)->isChecked() ? IDC_STANDARD_LIBRARY
                                                                             : IDC_CUSTOM_LIBRARY);
  for (const auto& [name, item] : params_)
    profile().write_string(kParamSection, name, lexical_cast<std::wstring>(item->realValue()));
  for (const auto& [key, item] : placements_)
    profile().write_string(kPlacementSection, key, lexical_cast<std::wstring>(item->realValue()));
}

// paramOrder_ keeps template input order; every name in it was inserted into params_ by
// OnSelChangeType, so at() finds it.
std::vector<std::pair<std::wstring, double>> CSteelSectionDlg::parameterValues() const {
  std::vector<std::pair<std::wstring, double>> out;
  for (const std::wstring& name : paramOrder_) out.emplace_back(name, params_.at(name)->realValue());
  return out;
}

// An unknown key, or one asked for before any type is chosen, yields 0.
double CSteelSectionDlg::placement(const wchar_t* key) const {
  const auto it = placements_.find(key);
  return it == placements_.end() ? 0 : it->second->realValue();
}

// The first failing check wins: the dimensions first, then the placements in map key order (angle,
// offsetX, offsetY).
std::wstring CSteelSectionDlg::dimensionProblem() const {
  if (!template_) return {};
  std::wstring problem = checkSectionDimensions(*template_, parameterValues());
  for (const auto& [key, item] : placements_)
    if (problem.empty()) problem = checkPlacementValue(item->caption(), item->realValue());
  return problem;
}

// The selection index walks templatesByType in iteration order, the order in which onInit added
// the type names. The grid and all three maps are rebuilt from scratch, so the old item pointers
// are gone.
void CSteelSectionDlg::OnSelChangeType() {
  const int sel = types_->curSel();
  if (sel < 0 || sel >= static_cast<int>(templatesByType.size())) return;
  template_ = &std::next(templatesByType.begin(), sel)->second;
  grid_->removeAll();
  params_.clear();
  placements_.clear();
  paramOrder_.clear();
  auto* basic = grid_->add<ui::PropertyItem>(L"基本参数");
  for (const TemplateInput& in : templateInputs(*template_)) {
    auto item = std::make_unique<CRealProp>(in.caption, in.defaultValue, in.desc);
    item->setName(in.name);
    CRealProp* p = static_cast<CRealProp*>(basic->addSubItem(std::move(item)));
    // A repeated input name keeps its first place in paramOrder_, while params_ points at the
    // later item.
    if (!params_.count(in.name)) paramOrder_.push_back(in.name);
    params_[in.name] = p;
  }
  auto* place = grid_->add<ui::PropertyItem>(L"偏移和旋转");
  const struct {
    const wchar_t* key;
    const wchar_t* caption;
    const wchar_t* desc;
  } placementItems[] = {{L"angle", L"旋转角度", L"设置截面旋转角度"},
                        {L"offsetX", L"X向偏移", L"设置截面X向偏移"},
                        {L"offsetY", L"Y向偏移", L"设置截面Y向偏移"}};
  // Placements always start at 0 here; only onInit's restore step gives them stored values.
  for (const auto& pi : placementItems) {
    auto item = std::make_unique<CRealProp>(pi.caption, 0, pi.desc);
    item->setName(pi.key);
    placements_[pi.key] = static_cast<CRealProp*>(place->addSubItem(std::move(item)));
  }
  fillSectionList();
}

// An empty type returns before the list is cleared; a type the library lacks leaves the list empty
// and redraws the preview from the current grid values.
void CSteelSectionDlg::fillSectionList() {
  if (!template_) return;
  const std::wstring type = trimmed(template_->GetProperty(L"type"));
  if (type.empty()) return;
  sections_->resetContent();
  const SectionMap& lib = library_ == IDC_STANDARD_LIBRARY ? standardSections : customSections;
  const auto it = lib.find(type);
  if (it == lib.end()) {
    updatePreview();
    return;
  }
  for (const LibrarySection& s : it->second) sections_->addString(s.name);
  sections_->setCurSel(firstFill_ ? profile().get_int(kSection, L"m_cbSectionList", 0) : 0);
  OnSelChangeSection();
}

// The section's values are copied onto grid items of the same name; names the template lacks are
// ignored, and items the section lacks keep their values.
void CSteelSectionDlg::OnSelChangeSection() {
  const int sel = sections_->curSel();
  if (!template_ || sel < 0) {
    updatePreview();
    return;
  }
  const std::wstring type = trimmed(template_->GetProperty(L"type"));
  if (type.empty()) return;
  const SectionMap& lib = library_ == IDC_STANDARD_LIBRARY ? standardSections : customSections;
  const auto it = lib.find(type);
  // The index must fit the chosen library's list for this type, because the combo and the list are
  // filled in the same order.
  if (it == lib.end() || sel >= static_cast<int>(it->second.size())) return;
  for (const SectionParam& p : it->second[sel].params) {
    const auto item = params_.find(p.name);
    if (item != params_.end()) item->second->setRealValue(p.value);
  }
  updatePreview();
}

// The list is refilled only when the checked radio differs from library_, so clicking the radio
// that is already checked changes nothing but the + and - enabling.
void CSteelSectionDlg::OnLibraryRadio() {
  const bool standard = control<ui::Button>(IDC_STANDARD_LIBRARY)->isChecked();
  if (standard && library_ != IDC_STANDARD_LIBRARY) {
    library_ = IDC_STANDARD_LIBRARY;
    fillSectionList();
  } else if (!standard && control<ui::Button>(IDC_CUSTOM_LIBRARY)->isChecked() && library_ != IDC_CUSTOM_LIBRARY) {
    library_ = IDC_CUSTOM_LIBRARY;
    fillSectionList();
  }
  control<ui::Button>(IDC_ADD_SECTION)->enable(library_ == IDC_CUSTOM_LIBRARY);
  control<ui::Button>(IDC_REMOVE_SECTION)->enable(library_ == IDC_CUSTOM_LIBRARY);
}

// The name joins the values in template input order with "x"; for example h=200 and b=100 give
// "200x100".
void CSteelSectionDlg::OnAddSection() {
  if (!template_) return;
  const std::wstring type = trimmed(template_->GetProperty(L"type"));
  if (type.empty()) return;
  if (const std::wstring problem = dimensionProblem(); !problem.empty()) {
    os::message_box(nullptr, problem, L"提示", os::box_ok);
    return;
  }
  LibrarySection s;
  s.libName = L"自定义";
  s.type = type;
  for (const TemplateInput& in : templateInputs(*template_)) {
    const auto item = params_.find(in.name);
    if (item == params_.end()) continue;
    s.params.push_back({in.name, item->second->realValue()});
    if (!s.name.empty()) s.name += L"x";
    s.name += lexical_cast<std::wstring>(item->second->realValue());
  }
  // A custom library that will not be written is named again before the
  // first section of this dialog run is added to it.
  if (!customLibraryWritable && !libraryNoticeShown_) {
    libraryNoticeShown_ = true;
    os::message_box(nullptr, customLibraryNotice(), L"提示", os::box_ok);
  }
  // operator[] creates an empty list when the type has no custom sections yet.
  std::vector<LibrarySection>& list = customSections[type];
  for (std::size_t i = 0; i < list.size(); ++i)
    if (list[i].name == s.name) {
      // Replaced in place: written over the element it was read from.
      s.origin = list[i].origin;
      list[i] = s;
      // The combo already shows this name, so only the selection moves.
      sections_->setCurSel(static_cast<int>(i));
      return;
    }
  list.push_back(s);
  // The new section is the one selected, so that "-" removes it.
  sections_->setCurSel(sections_->addString(s.name));
}

// sel indexes both the combo and the custom list for the type. Removing index 2 selects index 1
// and loads its values; removing index 0 selects -1, so OnSelChangeSection only redraws the
// preview.
void CSteelSectionDlg::OnRemoveSection() {
  if (!template_) return;
  const std::wstring type = trimmed(template_->GetProperty(L"type"));
  const int sel = sections_->curSel();
  if (type.empty() || sel < 0) return;
  const auto it = customSections.find(type);
  if (it == customSections.end() || sel >= static_cast<int>(it->second.size())) return;
  it->second.erase(it->second.begin() + sel);
  sections_->deleteString(sel);
  sections_->setCurSel(sel - 1);
  OnSelChangeSection();
}

void CSteelSectionDlg::OnSectionProperties() {
  if (const std::wstring problem = dimensionProblem(); !problem.empty()) {
    os::message_box(nullptr, problem, L"提示", os::box_ok);
    return;
  }
  // The property dialog gets this dialog and reads the template, values and placements through the
  // public accessors.
  CSectionPropDlg dlg(this);
  dlg.runModal(this);
}

void CSteelSectionDlg::OnDrawButton(int id) {
  // Picking the up direction draws nothing; every other button draws the
  // section, which needs sound dimensions.
  if (id != IDC_PICK_DIRECTION)
    if (const std::wstring problem = dimensionProblem(); !problem.empty()) {
      os::message_box(nullptr, problem, L"提示", os::box_ok);
      return;
    }
  // The edits are read for every button, so a picked-direction click also needs three numbers.
  double up[3];
  for (int i = 0; i < 3; ++i) {
    std::wstring text = control<ui::Edit>(IDC_UP_X + i)->text();
    trim(text);
    if (!readNumber(text, up[i])) {
      os::message_box(nullptr, L"请输入一个数。", L"提示", os::box_ok);
      return;
    }
  }
  // The up direction places the section on its path: it must be a
  // direction (finite, not all zero). A picked direction is checked when
  // the dialog that shows it draws.
  if (id != IDC_PICK_DIRECTION) {
    if (const std::wstring problem = upDirectionProblem(up); !problem.empty()) {
      os::message_box(nullptr, problem, L"提示", os::box_ok);
      return;
    }
  }
  // up_ changes only after every check passes; ending with kIdOk makes onDestroy save the
  // settings.
  for (int i = 0; i < 3; ++i) up_[i] = up[i];
  action_ = id;
  endDialog(ui::kIdOk);
}

// A value error clears the curves and the canvas and shows the message. Because this runs on every
// grid edit, each wrong keystroke value shows a message.
void CSteelSectionDlg::updatePreview() {
  if (!template_) return;
  if (const std::wstring problem = dimensionProblem(); !problem.empty()) {
    // Wrong dimensions show no outline and leave no properties behind.
    props_.reset();
    {
      std::lock_guard<std::recursive_mutex> guard(canvas_->lock());
      canvas_->container().clear();
    }
    canvas_->invalidate();
    os::message_box(nullptr, problem, L"提示", os::box_ok);
    return;
  }
  try {
    xExpression context;
    entityOutput output(context);
    // When the template does not run, the previous properties and picture stay as they were.
    if (!runTemplate(*template_, parameterValues(), context, output)) return;
    props_.reset();
    const double angle = placement(L"angle"), dx = placement(L"offsetX"), dy = placement(L"offsetY");
    props_.curves = entitiesToCurves(output.container(), angle, dx, dy);
    props_.calculate();

    // The picture shows the entities placed as the curves are: points turned
    // and moved, arc angles turned by the same angle in radians.
    const double a = angle * quorbel::kPi / 180;
    const quorbel::Point3 origin{0, 0, 0};
    // Borrows section_line::rotate to turn one point about the origin by a, then adds the offsets,
    // so the picture matches the placed curves.
    auto place = [&](quorbel::Point3& p) {
      quorbel::section_line l;
      l.start = p;
      l.rotate(origin, a);
      p = {l.start.x + dx, l.start.y + dy, l.start.z};
    };
    // The container is cleared and refilled under the canvas lock, which is held until the
    // function returns.
    std::lock_guard<std::recursive_mutex> guard(canvas_->lock());
    canvas_->container().clear();
    for (const auto& e : output.container()) {
      qbEntity* copy = e->Clone();
      // Only the three kinds cast here are moved; entities of any other kind are pushed unmoved.
      if (copy->IsKindOf(1)) {
        auto* l = static_cast<qbLine*>(copy);
        place(l->start), place(l->end);
      } else if (copy->IsKindOf(3)) {
        auto* arc = static_cast<qbArc2d*>(copy);
        place(arc->center), place(arc->first), place(arc->second), place(arc->third);
        arc->startAngle += a;
        arc->endAngle += a;
        // Turning both angles can push start past 2pi; normalizing brings it back and keeps the
        // sweep.
        quorbel::normalize_angles(arc->startAngle, arc->endAngle);
      } else if (copy->IsKindOf(2)) {
        place(static_cast<qbCircle2d*>(copy)->center);
      }
      canvas_->container().pushEntity(copy);
    }
    canvas_->invalidate();
  } catch (...) {
    showBadInput();
  }
}
