#pragma once
// The drawing core: a module evaluated with its inputs, its entities put into
// the current drawing and placed by a drag (one point input) or at points
// asked on the command line (two or more), pass after pass.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "DunvaleApi.h"
#include "InputItem.h"
#include "Morvask.h"

namespace tessary {

// What a dialog hands to drawModule for one input.
struct InputRecord {
    std::unique_ptr<xVariant> value;
    std::wstring name;
    std::wstring type;
    std::wstring caption;
    bool disabled = false;
};
using InputRecords = std::vector<InputRecord>;

InputRecords recordsOf(const InputItems& items);

// Draws the module (null: nothing but the text style) into the current drawing.
void drawModule(XmlNode* module, const InputRecords& records);

// The drag callback: undraws the dragged entities and gives the translation
// from the base point to the cursor (both in world coordinates).
int dragTranslateSampler(const double cursor[3], double matrix[4][4]);

// Adds the text style qb_文字样式 (romans.shx, hztxt.shx) when it is missing.
void ensureModuleTextStyle(DataBaseHandle database);

// A point-pick request left by a module dialog's points button.
struct PointPickRequest {
    bool pending = false;
    std::wstring name;
    int count = 0;
    std::wstring category;  // the single-category dialog's category
};
PointPickRequest& moduleDialogPickRequest();
PointPickRequest& singleDialogPickRequest();

// Picked points by input name, put into the next dialog.
using PointPreset = std::map<std::wstring, std::vector<xPoint3D>>;

// Asks `count` points ("\n输入第i个点:"), each converted to world
// coordinates; false when a prompt was not answered with a point.
bool pickPoints(int count, std::vector<xPoint3D>& points);

}  // namespace tessary
