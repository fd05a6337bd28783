#pragma once
// Shared helpers of the converter tests: a fresh host and a side database
// with the toolbox's text style for every test, conversion into it, and
// reading the host entities back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Dunvale.h"
#include "cad/cad.h"

class qbEntityBase;

namespace todrawing_test {

// The converter's pi, and the full turn and right angle it gives.
inline constexpr double kConverterPi = 3.141592653589193;
inline constexpr double kConverterTwoPi = 6.283185307178386;
inline constexpr double kConverterHalfPi = 1.5707963267945966;

class ConverterTest : public ::testing::Test {
 protected:
  // Resets the host, fills the bridge's globals and makes a database (with
  // "qb_文字样式" unless withTextStyle is false).
  void SetUp() override;
  // Frees the database; no discipline error, no object open, no id cell left.
  void TearDown() override;

  void makeDatabase(bool withTextStyle);
  cad::Database* db() const { return static_cast<cad::Database*>(database_); }

  // Converts the entity with AddPliskowDataBase; the id of the appended
  // entity (its cell freed), or the null id when nothing was made.
  cad::ObjectId add(qbEntityBase& entity);
  // Ids of the model-space entities in order (erased ones too when asked).
  std::vector<cad::ObjectId> modelSpace(bool withErased = false) const;

  // Opens the object for read as a T, hands it to the check and closes it.
  template <class T, class F>
  void inspect(const cad::ObjectId& id, F check) const {
    T* object = nullptr;
    ASSERT_EQ(db()->openAs(id, cad::OpenMode::Read, object), cad::Status::Ok);
    check(*object);
    object->close();
  }
  // The one entity in model space, which must be a T.
  template <class T, class F>
  void inspectOnly(F check) const {
    const std::vector<cad::ObjectId> ids = modelSpace();
    ASSERT_EQ(ids.size(), 1u);
    inspect<T>(ids[0], check);
  }

  // The record of a named linetype or layer, as the host holds it.
  static std::string gbk(const std::wstring& text);

  DataBaseHandle database_ = nullptr;
  std::size_t cellsAtStart_ = 0;
};

// The vertices of a 2-D polyline, with their bulges and widths.
struct Vertex2d {
  cad::Point3 position;
  double bulge, startWidth, endWidth;
};
std::vector<Vertex2d> verticesOf(const cad::Polyline2d& polyline);

}  // namespace todrawing_test
