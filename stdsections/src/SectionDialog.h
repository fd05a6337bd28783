// The section dialog: section type, library and section, parameters,
// rotation and offset, the preview, the custom library's + and -, and the
// drawing buttons whose id the command reads.
#pragma once

#include <map>
#include <string>

#include "GridItems.h"
#include "SectionProperties.h"
#include "ui/Dialog.h"
#include "ui/Lists.h"

class XmlNode;

// Control ids of the section dialog.
enum SectionDialogIds {
  IDD_STEEL_SECTION = 2000,
  IDC_SECTION_TYPE = 2000,
  IDC_STANDARD_LIBRARY = 2001,
  IDC_CUSTOM_LIBRARY = 2002,
  IDC_ADD_SECTION = 2003,
  IDC_REMOVE_SECTION = 2004,
  IDC_SECTION_LIST = 2005,
  IDC_PARAMETER_GRID = 2006,
  IDC_PREVIEW = 2007,
  IDC_PROPERTIES = 2008,
  IDC_DRAW_OUTLINE = 2009,
  IDC_DRAW_ALONG_CURVES = 2010,
  IDC_UP_X = 2011,
  IDC_UP_Y = 2012,
  IDC_UP_Z = 2013,
  IDC_PICK_DIRECTION = 2014,
  IDC_DRAW_BETWEEN_POINTS = 2015,
};

class CSteelSectionDlg : public ui::Dialog {
 public:
  CSteelSectionDlg();
  ~CSteelSectionDlg() override;

  // After the run: the button that closed the dialog, the up direction, the
  // section's curves and properties.
  int action() const { return action_; }
  const double* upDirection() const { return up_; }
  quorbel::SectionProperties& properties() { return props_; }

  // For the property dialog: the current template, parameter values by input
  // name, and the placement values.
  const XmlNode* currentTemplate() const { return template_; }
  std::vector<std::pair<std::wstring, double>> parameterValues() const;
  double placement(const wchar_t* key) const;
  // Empty when the parameter and placement values make a section; else the
  // message naming the wrong value. Nothing is drawn or calculated then.
  std::wstring dimensionProblem() const;

  // Handlers (public for tests and the property dialog).
  void OnSelChangeType();
  void OnSelChangeSection();
  void OnLibraryRadio();
  void OnAddSection();
  void OnRemoveSection();
  void OnSectionProperties();
  void OnDrawButton(int id);
  void fillSectionList();
  void updatePreview();

 protected:
  bool onInit() override;
  void onDestroy() override;

 private:
  ui::ComboBox* types_ = nullptr;
  ui::ComboBox* sections_ = nullptr;
  CPropList* grid_ = nullptr;
  CSectionCanvas* canvas_ = nullptr;
  const XmlNode* template_ = nullptr;
  std::map<std::wstring, CRealProp*> params_;
  std::map<std::wstring, CRealProp*> placements_;
  std::vector<std::wstring> paramOrder_;
  quorbel::SectionProperties props_;
  int library_ = IDC_STANDARD_LIBRARY;
  bool firstFill_ = true;
  bool libraryNoticeShown_ = false;
  double up_[3] = {0, 0, 1};
  int action_ = 0;
};

namespace os {
class AppProfile;
}
// The plug-in's application profile, where the dialog keeps its settings.
const os::AppProfile& rostemiProfile();

// The template of the section dialog (ids and places as the resource).
ui::DialogTemplate steelSectionTemplate();

// Empty when the up direction can place a section (every component finite,
// not all zero); else the message that says what is wrong with it.
std::wstring upDirectionProblem(const double up[3]);
