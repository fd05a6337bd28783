// The command qbShowSectionDlg: the section dialog, then the road of the
// button that closed it.
#include "SectionCommand.h"

#include "DrawSection.h"
#include "SectionDialog.h"

void cmdShowSectionDlg() {
  try {
    for (bool again = true; again;) {
      again = false;
      CSteelSectionDlg dlg;
      if (dlg.runModal() != ui::kIdOk) return;
      const quorbel::CurveList& curves = dlg.properties().curves;
      switch (dlg.action()) {
        case IDC_DRAW_OUTLINE:
          drawOutline(curves);
          break;
        case IDC_DRAW_ALONG_CURVES:
          drawSolidAlongCurves(curves, dlg.upDirection());
          break;
        case IDC_PICK_DIRECTION:
          // The dialog opens again with the picked direction in its fields.
          pickUpDirection();
          again = true;
          break;
        case IDC_DRAW_BETWEEN_POINTS:
          drawSolidBetweenPoints(curves, dlg.upDirection());
          break;
        default:
          break;
      }
    }
  } catch (...) {
  }
}
