// Id cells, opened objects, class descriptors and the string-out convention.
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include "Bridge.h"
#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

// appendLine returns an id cell for a new unit line. Each cell the calls hand out has to be
// released with FreeObjectId, or liveIdCells stays above zero.
class ObjectsTest : public HostTest {
 protected:
  // A line appended to model space of the working database; its id cell.
  ObjectIdHandle appendLine() {
    return AppendEntityToCurDbs2(new cad::Line(cad::Point3(0, 0, 0), cad::Point3(1, 0, 0)));
  }
};

TEST_F(ObjectsTest, StringOutConvention) {
  const std::string host = os::to_gbk(L"钢梁ab");
  // A null buffer, or a size of zero or below, returns the size needed. For "钢梁ab" that is four
  // characters plus the terminator, giving 5.
  const int needed = GetWStringFromTString(host.c_str(), nullptr, 0, false);
  EXPECT_EQ(needed, 5);
  EXPECT_EQ(GetWStringFromTString(host.c_str(), nullptr, -3, false), 5);

  wchar_t exact[5];
  EXPECT_EQ(GetWStringFromTString(host.c_str(), exact, 5, false), 5);
  EXPECT_STREQ(exact, L"钢梁ab");

  // One short: 0, the buffer holds the empty text and nothing beyond it is touched.
  wchar_t small[6];
  // The '#' fill shows which characters the call writes.
  std::wmemset(small, L'#', 6);
  EXPECT_EQ(GetWStringFromTString(host.c_str(), small, 4, false), 0);
  EXPECT_EQ(small[0], L'\0');
  EXPECT_EQ(small[4], L'#');
  EXPECT_EQ(small[5], L'#');

  wchar_t empty[2] = {L'#', L'#'};
  // A null host string counts as empty text: the result is 1, the terminator alone.
  EXPECT_EQ(GetWStringFromTString(nullptr, empty, 2, false), 1);
  EXPECT_EQ(empty[0], L'\0');
}

TEST_F(ObjectsTest, StringOutFreesTheHostStringWhenAsked) {
  char* host = static_cast<char*>(std::malloc(4));
  std::strcpy(host, "abc");
  wchar_t out[8];
  // Passing true makes the call release the host string, so it is taken from malloc. "abc" plus
  // the terminator gives 4.
  EXPECT_EQ(GetWStringFromTString(host, out, 8, true), 4);
  EXPECT_STREQ(out, L"abc");
}

TEST_F(ObjectsTest, IdCellsOfOneObjectCompareEqual) {
  ObjectIdHandle id = appendLine();
  ASSERT_NE(id, nullptr);
  DbObjectHandle line = OpenDbObject(id, false);
  ASSERT_NE(line, nullptr);
  // DbObjectId gives a second cell holding a different pointer. The equality and order calls
  // compare the objects the cells refer to, not the cells.
  ObjectIdHandle again = DbObjectId(line);
  EXPECT_EQ(CloseDbObject(line), 0);
  EXPECT_NE(again, id);
  EXPECT_TRUE(ObjectIdEqual(id, again));
  EXPECT_FALSE(ObjectIdNotEqual(id, again));
  EXPECT_FALSE(ObjectIdEqual(id, nullObjectId));
  EXPECT_TRUE(ObjectIdEqual(nullObjectId, nullObjectId));

  ObjectIdHandle other = appendLine();
  // The line appended later is expected to order after the first one.
  EXPECT_TRUE(ObjectIdLess(id, other));
  EXPECT_TRUE(ObjectIdGreater(other, id));
  EXPECT_FALSE(ObjectIdLess(other, id));
  for (ObjectIdHandle h : {id, again, other}) FreeObjectId(h);
  EXPECT_EQ(cad::host().liveIdCells(), 0u);
}

TEST_F(ObjectsTest, EntityNamesAndIdCellsConvertBothWays) {
  ObjectIdHandle id = appendLine();
  long name[2] = {0, 0};
  ASSERT_TRUE(qbGetAdsName(name, id));
  ObjectIdHandle back = nullptr;
  ASSERT_TRUE(GetObjectId(&back, name));
  EXPECT_TRUE(ObjectIdEqual(id, back));
  const std::size_t cells = cad::host().liveIdCells();
  const long bogus[2] = {987654, 0};
  ObjectIdHandle none = nullptr;
  // An entity name matching no object gives false, leaves the cell null and allocates no cell.
  EXPECT_FALSE(GetObjectId(&none, bogus));
  EXPECT_EQ(none, nullptr);
  EXPECT_EQ(cad::host().liveIdCells(), cells);
  FreeObjectId(id);
  FreeObjectId(back);
}

TEST_F(ObjectsTest, ClassDescriptorsAnswerIsAAndIsKindOf) {
  ObjectIdHandle id = appendLine();
  DbObjectHandle line = OpenDbEntity(id, false);
  ASSERT_NE(line, nullptr);
  // IsA returns the exact descriptor, and IsKindOf answers 1 or 0.
  EXPECT_EQ(IsA(line), typeDbLine);
  EXPECT_EQ(IsKindOf(line, typeDbLine), 1);
  EXPECT_EQ(IsKindOf(line, typeDbCircle), 0);
  EXPECT_EQ(IsKindOf(line, typeDbText), 0);
  CloseDbObject(line);
  FreeObjectId(id);

  const ClassDescriptor all[] = {
      typeDbLine, typeDbCircle, typeDbArc, typeDbText, typeDbMText, typeDbEllipse, typeDbPoint,
      typeDb2dPolyline, typeDb3dPolyline, typeDbPolyline, typeDbSpline, typeDbHatch,
      typeDbRegion, typeDb3dSolid, typeDbBlockReference, typeDbAlignedDimension,
      typeDbRotatedDimension, typeDb3PointAngularDimension, typeDb2LineAngularDimension,
      typeDbRadialDimension, typeDbDiametricDimension, typeDbOrdinateDimension, typeDbFace};
  // Every descriptor must be present and differ from each one listed before it.
  for (std::size_t i = 0; i < std::size(all); ++i) {
    EXPECT_NE(all[i], nullptr) << i;
    for (std::size_t j = 0; j < i; ++j) EXPECT_NE(all[i], all[j]) << i << " " << j;
  }
  EXPECT_FALSE(bArxIsUnicode);
}

TEST_F(ObjectsTest, OpenCloseDiscipline) {
  ObjectIdHandle id = appendLine();
  DbObjectHandle writer = OpenDbObject(id, true);
  ASSERT_NE(writer, nullptr);
  // One writer excludes everyone else.
  EXPECT_EQ(OpenDbObject(id, false), nullptr);
  EXPECT_EQ(OpenDbObject(id, true), nullptr);
  EXPECT_EQ(CloseDbObject(writer), 0);

  DbObjectHandle r1 = OpenDbObject(id, false);
  DbObjectHandle r2 = OpenDbObject(id, false);
  ASSERT_NE(r1, nullptr);
  ASSERT_NE(r2, nullptr);
  EXPECT_EQ(OpenDbObject(id, true), nullptr);
  EXPECT_EQ(CloseDbObject(r1), 0);
  EXPECT_EQ(CloseDbObject(r2), 0);

  // Erased objects do not open.
  DbObjectHandle w = OpenDbObject(id, true);
  // The erase happens under a write open. Afterwards even a read open fails, and no open object
  // remains.
  EXPECT_EQ(EraseDbObject(w), 0);
  EXPECT_EQ(CloseDbObject(w), 0);
  EXPECT_EQ(OpenDbObject(id, false), nullptr);
  FreeObjectId(id);
  EXPECT_TRUE(cad::host().workingDatabase()->openObjects().empty());
}

TEST_F(ObjectsTest, ClosingTwiceIsReportedByTheHost) {
  ObjectIdHandle id = appendLine();
  DbObjectHandle line = OpenDbObject(id, false);
  EXPECT_EQ(CloseDbObject(line), 0);
  // A second close returns WasNotOpen as an int, and the host records an error.
  EXPECT_EQ(CloseDbObject(line), cad::toInt(cad::Status::WasNotOpen));
  EXPECT_FALSE(cad::host().errors().empty());
  cad::host().clearErrors();
  FreeObjectId(id);
}

TEST_F(ObjectsTest, OpenDbEntityOpensOnlyEntities) {
  cad::Database* db = cad::host().workingDatabase();
  // Layer zero's record is an object but not an entity, so only OpenDbObject opens it. A null id
  // opens nothing.
  ObjectIdHandle layer = cad::host().newIdCell(db->layerZeroId());
  EXPECT_EQ(OpenDbEntity(layer, false), nullptr);
  DbObjectHandle record = OpenDbObject(layer, false);
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(CloseDbObject(record), 0);
  EXPECT_EQ(OpenDbObject(nullObjectId, false), nullptr);
  FreeObjectId(layer);
}

TEST_F(ObjectsTest, CloneIsANewObjectThatFreeDbObjectDeletes) {
  ObjectIdHandle id = appendLine();
  DbObjectHandle line = OpenDbObject(id, false);
  // The clone is a new object outside the database that the test must delete with FreeDbObject,
  // which also accepts null.
  DbObjectHandle copy = DbObjectClone(line);
  CloseDbObject(line);
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(static_cast<cad::Object*>(copy)->isNewObject());
  EXPECT_EQ(IsA(copy), typeDbLine);
  FreeDbObject(copy);
  FreeDbObject(nullptr);
  FreeObjectId(id);
}

TEST_F(ObjectsTest, RepliesAreCutToTheCallersBufferAndTerminated) {
  // A full narrow reply buffer of the host (255 bytes) into the caller's 133 characters.
  const std::string reply(255, 'r');
  wchar_t out[DUNVALE_REPLY_CHARS + 2];
  std::wmemset(out, L'#', DUNVALE_REPLY_CHARS + 2);
  // 255 characters are cut to 132 plus a terminator at index 132, and index 133 keeps its '#'. GBK
  // text is converted to wide, and a null reply gives the empty text.
  dunvale::copyReply(reply.c_str(), out, DUNVALE_REPLY_CHARS);
  EXPECT_EQ(std::wcslen(out), 132u);
  EXPECT_EQ(out[DUNVALE_REPLY_CHARS], L'#');
  dunvale::copyReply(os::to_gbk(L"钢").c_str(), out, DUNVALE_REPLY_CHARS);
  EXPECT_STREQ(out, L"钢");
  dunvale::copyReply(nullptr, out, DUNVALE_REPLY_CHARS);
  EXPECT_STREQ(out, L"");
}

}  // namespace
