#pragma once
// A test dialog holding one control of every kind, recording every
// notification and message it receives as a line "<id> <code>".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ui/ui.h"

namespace uitest {

enum ProbeIds {
  kCheck = 101,
  kRadioA = 102,
  kRadioB = 103,
  kEdit = 104,
  kReadOnly = 105,
  kCombo = 106,
  kComboEdit = 107,
  kList = 108,
  kCheckList = 109,
  kView = 110,
  kTree = 111,
  kTabs = 112,
  kSpin = 113,
  kCanvas = 114,
  kGrid = 115,
  kData = 116,
  kMenu = 117,
  kApply = 118,
  kHidden = 119,
  kDisabled = 120,
  kSpinEdit = 121,
  kLabel = 122,
};

constexpr unsigned kRefresh = 3006;

ui::DialogTemplate probeTemplate();

class ProbeDialog : public ui::Dialog {
 public:
  ProbeDialog();
  std::vector<std::string> events;

 protected:
  bool onInit() override;
  bool onNotify(const ui::Notification& n) override;
};

// Resets the layer before and after each test.
class UiTest : public ::testing::Test {
 protected:
  void SetUp() override { ui::resetDialogLayer(); }
  void TearDown() override { ui::resetDialogLayer(); }
  static void script(const std::vector<std::wstring>& lines) {
    for (const auto& l : lines) ASSERT_TRUE(ui::scriptedUser().add(l)) << "bad action";
  }
};

}  // namespace uitest
