// qbStartDrag: the caller's picture follows the acquired point.
#include <vector>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"

using bridge_test::HostTest;

namespace {

struct Call {
  double x, y, z;
  void* context;
};
std::vector<Call> calls;

void record(const double position[3], void* context) {
  calls.push_back({position[0], position[1], position[2], context});
  // The context takes the picture's geometry.
  static_cast<cad::DrawContext*>(context)->polyline({{0, 0, 0}, {1, 1, 0}}, false);
}

class DragJigTest : public HostTest {
 protected:
  void SetUp() override {
    HostTest::SetUp();
    calls.clear();
  }
};

TEST_F(DragJigTest, PickedPointIsDrawnAndEndsTheDrag) {
  answer({L"point 1,2,3"});
  EXPECT_TRUE(qbStartDrag(&record));
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_DOUBLE_EQ(calls[0].x, 1);
  EXPECT_DOUBLE_EQ(calls[0].y, 2);
  EXPECT_DOUBLE_EQ(calls[0].z, 3);
  EXPECT_NE(calls[0].context, nullptr);
}

TEST_F(DragJigTest, CancelledDragGivesFalse) {
  answer({L"cancel"});
  EXPECT_FALSE(qbStartDrag(&record));
  EXPECT_TRUE(calls.empty());
  // An empty script cancels too.
  EXPECT_FALSE(qbStartDrag(&record));
}

TEST_F(DragJigTest, UnchangedPointIsNotRedrawn) {
  // The entity starts at the origin: a point there is no change.
  answer({L"point 0,0,0"});
  EXPECT_TRUE(qbStartDrag(&record));
  EXPECT_TRUE(calls.empty());
}

TEST(DragJigExports, ReleaseBuildsExportTheDrag) {
  const char* const names[] = {"qbStartDrag"};
  bridge_test::expectBothBuildsExport(names);
}

}  // namespace
