// Helpers of the Rostemi tests.
#include "StdSectionsTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "SectionDialog.h"
#include "SectionLibraries.h"
#include "TemplateInterpreter.h"
#include "morvask/xExpression.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/profile.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace rostemi_test {

// With QB_SHELL_ROOT set, the folder goes beside that root, in its parent; otherwise it goes under
// QB_TEST_ENV_DIR. Old contents are removed first, so every call returns an empty folder.
std::filesystem::path scratchFolder(const std::string& name) {
  const char* shell = std::getenv("QB_SHELL_ROOT");
  const std::filesystem::path base = shell ? std::filesystem::path(shell).parent_path() : std::filesystem::path(QB_TEST_ENV_DIR);
  const std::filesystem::path folder = base / name;
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder;
}

XmlNode shippedTemplate(const std::wstring& file) {
  XmlNode node;
  const std::string path = std::string(QB_SOURCE_DIR) + "/data/Templates/V2/";
  // A failed read records a failure but still returns the empty node.
  EXPECT_TRUE(node.ReadFile(std::wstring(path.begin(), path.end()) + file)) << "template missing";
  return node;
}

bool calculateTemplate(const XmlNode& templ, const Values& values, quorbel::SectionProperties& out, double angle,
                       double offsetX, double offsetY) {
  // Inputs without a value take the template's default.
  Values all;
  // Every template input gets a value, in template order; a given name the template lacks is
  // ignored, and for a name given twice the last value wins.
  for (const TemplateInput& in : templateInputs(templ)) {
    double v = in.defaultValue;
    for (const auto& [name, value] : values)
      if (name == in.name) v = value;
    all.emplace_back(in.name, v);
  }
  xExpression context;
  entityOutput output(context);
  // If the template fails to run, out is left untouched.
  if (!runTemplate(templ, all, context, output)) return false;
  out.reset();
  // The curves are built from the drawn entities with the angle and offsets passed on.
  out.curves = entitiesToCurves(output.container(), angle, offsetX, offsetY);
  return out.calculate();
}

Values standardSection(const std::wstring& type, const std::wstring& detailType) {
  XmlNode lib;
  const std::string path = std::string(QB_SOURCE_DIR) + "/data/Sections/";
  EXPECT_TRUE(lib.ReadFile(std::wstring(path.begin(), path.end()) + L"截面库_GB.xml"));
  // Groups, then the sections in them; the first match wins, and its children become name and
  // value pairs.
  for (const XmlNode& group : lib.children)
    for (const XmlNode& s : group.children)
      if (s.GetProperty(L"type") == type && s.GetProperty(L"detailType") == detailType) {
        Values v;
        // std::stod throws on text that is not a number, so the test ends with an exception.
        for (const XmlNode& p : s.children) v.emplace_back(p.name, std::stod(p.text));
        return v;
      }
  ADD_FAILURE() << "no such section in the standard library";
  return {};
}

void DialogFixture::SetUp() {
  ui::resetDialogLayer();
  os::clear_message_box_record();
  os::RegistryKey::remove(os::RegistryRoot::user, rostemiProfile().key_path());
  standardSections.clear();
  customSections.clear();
  templatesByType.clear();
  data_ = scratchFolder(folder_ + "_data");
  loadSectionLibrariesFrom(os::from_utf8(std::string(QB_SOURCE_DIR) + "/data/"),
                           os::from_utf8(data_.string()) + L"/");
  ASSERT_FALSE(templatesByType.empty());
  ui::setPictureFolder(scratchFolder(folder_ + "_pictures").string());
}

void DialogFixture::TearDown() {
  // The message after << is evaluated only on failure, so errors().front() is read only when there
  // is an error.
  EXPECT_EQ(ui::scriptedUser().errorCount(), 0) << os::to_utf8(ui::scriptedUser().errors().front());
  // Every queued action must have been used.
  EXPECT_EQ(ui::scriptedUser().pending(), 0u);
  ui::resetDialogLayer();
}

void DialogFixture::act(const std::vector<std::wstring>& lines) {
  // The first refused line stops the loop and returns from act only.
  for (const std::wstring& l : lines) ASSERT_TRUE(ui::scriptedUser().add(l)) << os::to_utf8(l);
}

bool DialogFixture::told(const std::wstring& text) {
  // Only an exact match of the whole text counts.
  for (const os::MessageBoxCall& call : os::message_box_record())
    if (call.text == text) return true;
  return false;
}

}  // namespace rostemi_test
