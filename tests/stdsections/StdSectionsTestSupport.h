// Helpers of the Rostemi tests: running a shipped template into curves, the
// entities drawn into the working drawing, the fixture of the dialog tests.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SectionProperties.h"
#include "cad/cad.h"
#include "morvask/XmlNode.h"

namespace rostemi_test {

using Values = std::vector<std::pair<std::wstring, double>>;

// A fresh folder of this test process (removed with the process's test
// folder), by name.
std::filesystem::path scratchFolder(const std::string& name);

// The template file of data/Templates/V2 (the source tree's copy).
XmlNode shippedTemplate(const std::wstring& file);
// Runs the template with the values into a fresh record and calculates it;
// the result of calculate.
bool calculateTemplate(const XmlNode& templ, const Values& values, quorbel::SectionProperties& out,
                       double angle = 0, double offsetX = 0, double offsetY = 0);
// The sections of a type in the shipped standard library, by detail type.
Values standardSection(const std::wstring& type, const std::wstring& detailType);

// The live model-space entities of class T in the working drawing, by their
// extents, in drawing order.
template <class T>
std::vector<cad::Extents3d> entitiesOf() {
  cad::Database* db = cad::host().workingDatabase();
  std::vector<cad::Extents3d> out;
  cad::BlockTableRecord* ms = nullptr;
  if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return out;
  const std::vector<cad::ObjectId> ids = ms->entityIds(true);
  ms->close();
  for (const cad::ObjectId& id : ids) {
    cad::Entity* e = nullptr;
    if (db->openAs(id, cad::OpenMode::Read, e) != cad::Status::Ok) continue;
    if (e->isKindOf(T::desc())) {
      cad::Extents3d x;
      e->geomExtents(x);
      out.push_back(x);
    }
    e->close();
  }
  return out;
}

// A fresh dialog layer, no profile, the shipped standard library and an
// empty custom library in a scratch folder of its own; pictures of the
// dialogs in another. At the end every scripted action was used and none
// was refused.
class DialogFixture : public ::testing::Test {
 protected:
  explicit DialogFixture(std::string folder) : folder_(std::move(folder)) {}
  void SetUp() override;
  void TearDown() override;
  // Queues the scripted user's actions.
  static void act(const std::vector<std::wstring>& lines);
  // Whether a message box showed exactly this text.
  static bool told(const std::wstring& text);
  // The folder of the custom library.
  const std::filesystem::path& data() const { return data_; }

 private:
  std::string folder_;
  std::filesystem::path data_;
};

}  // namespace rostemi_test
