// World transform: the order of prepended and appended steps, save/restore.
#include <gtest/gtest.h>

#include "gfx/RecordingSurface.h"

namespace {

using gfx::Matrix;
using gfx::MatrixOrder;
using gfx::PointF;

void ExpectPoint(PointF actual, double x, double y) {
  EXPECT_NEAR(actual.x, x, 1e-9);
  EXPECT_NEAR(actual.y, y, 1e-9);
}

TEST(GfxTransform, PrependAppliesNewStepFirstAppendLast) {
  gfx::RecordingSurface s(100, 100);
  s.TranslateTransform(10, 0);
  s.ScaleTransform(2, 2);  // prepended: scale, then translate
  ExpectPoint(s.GetTransform().Apply({1, 0}), 12, 0);

  s.ResetTransform();
  s.TranslateTransform(10, 0);
  s.ScaleTransform(2, 2, MatrixOrder::Append);  // translate, then scale
  ExpectPoint(s.GetTransform().Apply({1, 0}), 22, 0);

  s.ResetTransform();
  s.RotateTransform(90);
  ExpectPoint(s.GetTransform().Apply({1, 0}), 0, 1);  // +x turns towards +y
  s.TranslateTransform(5, 0, MatrixOrder::Append);
  ExpectPoint(s.GetTransform().Apply({1, 0}), 5, 1);
}

TEST(GfxTransform, FittingTransformMapsWorldYUpToPixels) {
  // A box of x 0..100, y -10..10 fitted into 400 x 300 pixels with a margin:
  // units per pixel 0.3, both steps prepended.
  gfx::RecordingSurface s(400, 300);
  const double o = 0.3, cx = 50, cy = 0;
  ASSERT_TRUE(s.ScaleTransform(1 / o, -1 / o));
  ASSERT_TRUE(s.TranslateTransform(400 * o / 2 - cx, -300 * o / 2 - cy));
  s.DrawLine(gfx::Pen(gfx::Color::FromRgb(255, 0, 0)), {0, 0}, {100, 0});

  ASSERT_EQ(s.Records().size(), 1u);
  const Matrix& m = s.Records()[0].transform;
  EXPECT_NEAR(m.a, 3.33333333, 1e-6);
  EXPECT_NEAR(m.d, -3.33333333, 1e-6);
  ExpectPoint(m.Apply({50, 0}), 200, 150);    // centre of the box, centre of the pixels
  ExpectPoint(m.Apply({100, 10}), 366.6666666666667, 116.66666666666667);  // y up
}

TEST(GfxTransform, ArcIdiomTranslateFlipRestore) {
  // Save, move to a centre, flip y, draw, restore: the draw sees the combined
  // transform and the surface gets its previous transform back.
  gfx::RecordingSurface s(100, 100);
  s.ScaleTransform(2, -2);
  const Matrix outer = s.GetTransform();
  const gfx::SavedState state = s.Save();
  s.TranslateTransform(10, 20);
  s.ScaleTransform(1, -1);
  s.DrawArc(gfx::Pen(), {-5, -5, 10, 10}, 30, 90);
  EXPECT_TRUE(s.Restore(state));
  EXPECT_EQ(s.GetTransform(), outer);

  const gfx::Record& arc = s.Records().at(0);
  // The arc's local (5, 0) is the drawing point (15, 20).
  ExpectPoint(arc.transform.Apply({5, 0}), 30, -40);
  // Local +y (down on a y-down page) is drawing -y: below the centre.
  ExpectPoint(arc.transform.Apply({0, 5}), 20, -30);
}

TEST(GfxTransform, SaveRestoreNestsAndDropsLaterStates) {
  gfx::RecordingSurface s(10, 10);
  s.TranslateTransform(1, 0);
  const Matrix m1 = s.GetTransform();
  const gfx::SavedState outer = s.Save();
  s.TranslateTransform(2, 0);
  const Matrix m2 = s.GetTransform();
  const gfx::SavedState inner = s.Save();
  s.ScaleTransform(3, 3);

  EXPECT_TRUE(s.Restore(inner));
  EXPECT_EQ(s.GetTransform(), m2);
  s.RotateTransform(45);
  const gfx::SavedState again = s.Save();
  EXPECT_NE(again, inner);

  EXPECT_TRUE(s.Restore(outer));  // drops `again` as well
  EXPECT_EQ(s.GetTransform(), m1);
  EXPECT_FALSE(s.Restore(again));
  EXPECT_FALSE(s.Restore(outer));
  EXPECT_FALSE(s.Restore(12345));
  EXPECT_EQ(s.GetTransform(), m1);
}

TEST(GfxTransform, GetSetRoundTripsAndInverseUndoes) {
  gfx::RecordingSurface s(10, 10);
  const Matrix m{0.5, 1.5, -2, 0.25, 7, -3};
  ASSERT_TRUE(s.SetTransform(m));
  EXPECT_EQ(s.GetTransform(), m);
  const Matrix id = Matrix::Then(m, m.Inverted());
  ExpectPoint(id.Apply({3, 4}), 3, 4);
  s.ResetTransform();
  EXPECT_TRUE(s.GetTransform().IsIdentity());
}

}  // namespace
