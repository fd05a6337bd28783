// Transformation matrices.
#include <cmath>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"

namespace {

// Entry (r, c) is checked against expected[r * 4 + c], so each expected table is written row by
// row. A mismatch reports its row and column, and each entry may differ by up to 1e-12.
void expectMatrix(MatrixHandle m, const double (&expected)[16]) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(*MatrixAt(m, r, c), expected[r * 4 + c], 1e-12) << r << "," << c;
}

// Reads the handle as a cad::Matrix3d so a point can be mapped directly. This holds only for
// handles that the Matrix calls hand out.
cad::Point3 apply(MatrixHandle m, const cad::Point3& p) {
  return static_cast<cad::Matrix3d*>(m)->apply(p);
}

TEST(Matrix, CreateGivesTheIdentityOrACopyInRows) {
  MatrixHandle id = CreateMatrix(nullptr);
  expectMatrix(id, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  const double rows[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0, 0, 0, 1};
  MatrixHandle m = CreateMatrix(rows);
  // Entry (0, 3) reads 4, which is rows[3]. So the 16 values are taken row by row, and the last
  // column holds the translation.
  EXPECT_EQ(*MatrixAt(m, 0, 3), 4);
  *MatrixAt(m, 0, 3) = 40;
  EXPECT_EQ(*MatrixAt(m, 0, 3), 40);
  // MatrixIdentity resets the matrix in place, overwriting the 40 just written, and returns the
  // same handle.
  EXPECT_EQ(MatrixIdentity(m), m);
  expectMatrix(m, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
  FreeMatrix(id);
  FreeMatrix(m);
}

TEST(Matrix, TranslationMovesALine) {
  MatrixHandle m = CreateMatrix(nullptr);
  const double v[3] = {10, 0, 0};
  // A translation by (10, 0, 0) moves both ends of the unit line along x. MatrixTranslation then
  // reads the vector back.
  EXPECT_EQ(MatrixSetToTranslation(m, v), m);
  cad::Line line({0, 0, 0}, {1, 0, 0});
  ASSERT_EQ(line.transformBy(*static_cast<cad::Matrix3d*>(m)), cad::Status::Ok);
  EXPECT_TRUE(line.startPointValue().isEqualTo({10, 0, 0}));
  EXPECT_TRUE(line.endPointValue().isEqualTo({11, 0, 0}));
  double t[3];
  MatrixTranslation(m, t);
  EXPECT_EQ(t[0], 10);
  FreeMatrix(m);
}

// Turning the x axis onto the y axis is a quarter turn about z. x goes to y, y goes to -x and z
// stays, which matches MatrixSetToRotation with pi/2 about z.
TEST(Matrix, VecRoToVecIsARightAngleAboutZ) {
  const double x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
  MatrixHandle m = MatrixVecRoToVec(x, y);
  EXPECT_TRUE(apply(m, {1, 0, 0}).isEqualTo({0, 1, 0}));
  EXPECT_TRUE(apply(m, {0, 1, 0}).isEqualTo({-1, 0, 0}));
  EXPECT_TRUE(apply(m, {0, 0, 1}).isEqualTo({0, 0, 1}));
  MatrixHandle r = CreateMatrix(nullptr);
  const double z[3] = {0, 0, 1};
  MatrixSetToRotation(r, M_PI / 2, z);
  EXPECT_TRUE(MatrixIsEqual(m, r));
  FreeMatrix(m);
  FreeMatrix(r);
}

TEST(Matrix, ProductsInverseAndTranspose) {
  MatrixHandle t = CreateMatrix(nullptr), s = CreateMatrix(nullptr);
  const double v[3] = {1, 2, 3};
  MatrixSetToTranslation(t, v);
  MatrixSetToScaling(s, 2);
  // A uniform scale of 2 in three dimensions has determinant 2 * 2 * 2 = 8, while MatrixScale
  // reports the factor 2.
  EXPECT_EQ(MatrixDet(s), 8);
  EXPECT_EQ(MatrixScale(s), 2);

  // Pre: other x matrix (the matrix first); post: matrix x other.
  MatrixHandle pre = CreateMatrix(nullptr), post = CreateMatrix(nullptr), prod = CreateMatrix(nullptr);
  MatrixSetToTranslation(pre, v);
  MatrixPreMultBy(pre, s);  // scale after translating
  // pre is s times T(1, 2, 3). The origin first moves to (1, 2, 3), then doubles to (2, 4, 6).
  EXPECT_TRUE(apply(pre, {0, 0, 0}).isEqualTo({2, 4, 6}));
  MatrixSetToTranslation(post, v);
  MatrixPostMultBy(post, s);  // translate after scaling
  // post is T times s. (1, 0, 0) first doubles to (2, 0, 0), then moves to (3, 2, 3).
  EXPECT_TRUE(apply(post, {1, 0, 0}).isEqualTo({3, 2, 3}));
  // MatrixProduct(prod, t, s) forms t times s, the same order as post, so it matches post and not
  // pre.
  MatrixProduct(prod, t, s);
  EXPECT_TRUE(MatrixIsEqual(prod, post));
  EXPECT_FALSE(MatrixIsEqual(prod, pre));

  // MatrixInvese returns a new handle rather than changing prod. prod times its inverse must give
  // the identity.
  MatrixHandle inv = MatrixInvese(prod);
  MatrixHandle back = CreateMatrix(nullptr);
  MatrixProduct(back, prod, inv);
  MatrixHandle idm = CreateMatrix(nullptr);
  EXPECT_TRUE(MatrixIsEqual(back, idm));
  MatrixHandle out = CreateMatrix(nullptr);
  // The three inverse forms agree. MatrixInverse writes into out and reports success, and
  // MatrixInvert replaces prod itself.
  EXPECT_TRUE(MatrixInverse(prod, out, 1e-10));
  EXPECT_TRUE(MatrixIsEqual(out, inv));
  MatrixInvert(prod);
  EXPECT_TRUE(MatrixIsEqual(prod, inv));

  MatrixHandle zero = CreateMatrix(nullptr);
  MatrixSetToScaling(zero, 0);
  // A scale of 0 has determinant 0. It is reported singular, and MatrixInverse refuses it.
  EXPECT_TRUE(MatrixIsSingular(zero));
  EXPECT_FALSE(MatrixInverse(zero, out, 1e-10));
  EXPECT_TRUE(MatrixIsEqual(out, inv));  // left alone

  // MatrixTranspose returns a new matrix, so t keeps its translation x of 1 at (0, 3) while tr has
  // it at (3, 0). MatrixTransposeIt transposes in place and restores t.
  MatrixHandle tr = MatrixTranspose(t);
  EXPECT_EQ(*MatrixAt(tr, 3, 0), 1);
  EXPECT_EQ(*MatrixAt(t, 3, 0), 0);
  MatrixTransposeIt(tr);
  EXPECT_TRUE(MatrixIsEqual(tr, t));
  for (MatrixHandle h : {t, s, pre, post, prod, inv, back, idm, out, zero, tr}) FreeMatrix(h);
}

TEST(Matrix, CoordinateSystemsMirrorsAndPlanes) {
  const double o[3] = {1, 2, 0}, x[3] = {0, 1, 0}, y[3] = {-1, 0, 0}, z[3] = {0, 0, 1};
  const double wo[3] = {0, 0, 0}, wx[3] = {1, 0, 0}, wy[3] = {0, 1, 0};
  MatrixHandle cs = CreateMatrix(nullptr);
  MatrixSetCoordSystem(cs, o, x, y, z);
  // With origin (1, 2, 0) and x axis along world y, the local point (1, 0, 0) lands at o + x = (1,
  // 3, 0).
  EXPECT_TRUE(apply(cs, {1, 0, 0}).isEqualTo({1, 3, 0}));
  double go[3], gx[3], gy[3], gz[3];
  MatrixGetCoordSystem(cs, go, gx, gy, gz);
  EXPECT_EQ(go[1], 2);
  EXPECT_NEAR(gx[1], 1, 1e-12);
  // The axes are unit length and at right angles, so both orthogonality tests pass.
  EXPECT_TRUE(MatrixIsUniScaledOrtho(cs));
  EXPECT_TRUE(MatrixIsScaledOrtho(cs));

  MatrixHandle align = CreateMatrix(nullptr);
  // Aligning the world system onto (o, x, y, z) gives the same matrix as setting that coordinate
  // system directly.
  MatrixSetToAlignCoordSys(align, wo, wx, wy, z, o, x, y, z);
  EXPECT_TRUE(MatrixIsEqual(align, cs));

  MatrixHandle m = CreateMatrix(nullptr);
  MatrixSetToMirroring1(m, wo, wx);
  // Mirroring1 through the origin with normal x negates x. Mirroring2 about o sends a point p to
  // 2o - p, so the origin goes to (2, 4, 0). Mirroring3 here negates y.
  EXPECT_TRUE(apply(m, {2, 3, 0}).isEqualTo({-2, 3, 0}));
  MatrixSetToMirroring2(m, o);
  EXPECT_TRUE(apply(m, {0, 0, 0}).isEqualTo({2, 4, 0}));
  MatrixSetToMirroring3(m, wo, wx);
  EXPECT_TRUE(apply(m, {2, 3, 0}).isEqualTo({2, -3, 0}));
  MatrixSetToProjection(m, wo, z, z);
  // Projecting along z onto the plane through the origin with normal z drops the z coordinate.
  EXPECT_TRUE(apply(m, {2, 3, 7}).isEqualTo({2, 3, 0}));

  MatrixHandle w2p = CreateMatrix(nullptr), p2w = CreateMatrix(nullptr), both = CreateMatrix(nullptr);
  const double n[3] = {0, 0, 1};
  MatrixSetToWorldToPlane2(w2p, o, n);
  MatrixSetToPlaneToWorld2(p2w, o, n);
  // Plane-to-world times world-to-plane for the same plane must give the identity, both with an
  // origin and with only a normal.
  MatrixProduct(both, p2w, w2p);
  MatrixHandle idm = CreateMatrix(nullptr);
  EXPECT_TRUE(MatrixIsEqual(both, idm));
  MatrixSetToWorldToPlane1(w2p, n);
  MatrixSetToPlaneToWorld1(p2w, n);
  MatrixProduct(both, p2w, w2p);
  EXPECT_TRUE(MatrixIsEqual(both, idm));
  EXPECT_EQ(MatrixNorm(idm), 1);
  for (MatrixHandle h : {cs, align, m, w2p, p2w, both, idm}) FreeMatrix(h);
}

}  // namespace
