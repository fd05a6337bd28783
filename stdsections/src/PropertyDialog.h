// The section property dialog: every computed property of the section shown
// in the section dialog, the area moments at a point and the weight.
#pragma once

#include <map>
#include <string>

#include "GridItems.h"
#include "SectionProperties.h"
#include "ui/Dialog.h"

class CSteelSectionDlg;

enum PropertyDialogIds { IDD_SECTION_PROPERTIES = 2002, IDC_PROPERTY_GRID = 2006 };

// Largest material density accepted, kg/m^3 (far above any metal's).
constexpr double kMaxDensity = 1e6;

class CSectionPropDlg : public ui::Dialog {
 public:
  explicit CSectionPropDlg(CSteelSectionDlg* source);
  // The item of a result or input key ("Area", "newY", ...), or null.
  CRealProp* item(const std::wstring& key) const;
  void refreshProperties();

 protected:
  bool onInit() override;

 private:
  // Checks the three inputs; a wrong one is named and set back to the value
  // last used, and nothing is calculated.
  bool acceptInputs();

  CSteelSectionDlg* source_;
  std::map<std::wstring, double> accepted_;
  CPropList* grid_ = nullptr;
  std::map<std::wstring, CRealProp*> items_;
  ui::PropertyItem* others_ = nullptr;
  quorbel::SectionProperties props_;
};

ui::DialogTemplate sectionPropertiesTemplate();
