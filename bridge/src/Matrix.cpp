// Transformation matrices: bridge-owned cad::Matrix3d objects behind handles.
#include <cmath>

#include "Bridge.h"
#include "DunvaleMatrix.h"
#include "cad/geometry.h"

namespace {

// M casts the handle to a cad::Matrix3d with no check. Handles passed here are expected to be
// matrices such as those from CreateMatrix.
cad::Matrix3d& M(MatrixHandle h) { return *static_cast<cad::Matrix3d*>(h); }
// V reads three doubles from p into a Vec3.
cad::Vec3 V(const double* p) { return cad::Vec3::from(p); }

// Assigns in place and returns the same handle. The MatrixSet* calls therefore allocate nothing
// and can be chained.
MatrixHandle set(MatrixHandle h, const cad::Matrix3d& value) {
  M(h) = value;
  return h;
}

}  // namespace

extern "C" {

DUNVALE_API MatrixHandle CreateMatrix(const double* source) {
  // Allocates a new matrix, filled by cad::Matrix3d::from(source), which the caller releases with
  // FreeMatrix.
  return new cad::Matrix3d(cad::Matrix3d::from(source));
}

// Also frees matrices from MatrixVecRoToVec, MatrixInvese and MatrixTranspose, which each allocate
// a new one.
DUNVALE_API void FreeMatrix(MatrixHandle matrix) { delete static_cast<cad::Matrix3d*>(matrix); }

DUNVALE_API MatrixHandle MatrixIdentity(MatrixHandle m) { return set(m, cad::Matrix3d::identity()); }

DUNVALE_API MatrixHandle MatrixSetToTranslation(MatrixHandle m, const double vector[3]) {
  return set(m, cad::Matrix3d::translation(V(vector)));
}

DUNVALE_API MatrixHandle MatrixSetToScaling(MatrixHandle m, double factor) {
  return set(m, cad::Matrix3d::scaling(factor));
}

DUNVALE_API MatrixHandle MatrixSetCoordSystem(MatrixHandle m, const double origin[3],
                                              const double xAxis[3], const double yAxis[3],
                                              const double zAxis[3]) {
  return set(m, cad::Matrix3d::coordSystem(V(origin), V(xAxis), V(yAxis), V(zAxis)));
}

DUNVALE_API MatrixHandle MatrixSetToAlignCoordSys(MatrixHandle m, const double fromOrigin[3],
                                                  const double fromXAxis[3],
                                                  const double fromYAxis[3],
                                                  const double fromZAxis[3],
                                                  const double toOrigin[3],
                                                  const double toXAxis[3],
                                                  const double toYAxis[3],
                                                  const double toZAxis[3]) {
  return set(m, cad::Matrix3d::alignCoordSys(V(fromOrigin), V(fromXAxis), V(fromYAxis),
                                             V(fromZAxis), V(toOrigin), V(toXAxis), V(toYAxis),
                                             V(toZAxis)));
}

// Returns a pointer into the matrix's own storage, valid until FreeMatrix. row and column are not
// checked; the 4×4 loops in MatrixIsEqual show their range is 0..3.
DUNVALE_API double* MatrixAt(MatrixHandle m, int row, int column) { return &M(m).m[row][column]; }

DUNVALE_API MatrixHandle MatrixVecRoToVec(const double from[3], const double to[3]) {
  // Unlike the MatrixSet* calls, this returns a newly allocated matrix.
  return new cad::Matrix3d(cad::Matrix3d::rotateVecToVec(V(from), V(to)));
}

DUNVALE_API MatrixHandle MatrixPreMultBy(MatrixHandle m, MatrixHandle other) {
  // The product other × m replaces m. MatrixPostMultBy below computes m × other instead.
  return set(m, M(other) * M(m));
}

DUNVALE_API MatrixHandle MatrixPostMultBy(MatrixHandle m, MatrixHandle other) {
  return set(m, M(m) * M(other));
}

DUNVALE_API MatrixHandle MatrixProduct(MatrixHandle m, MatrixHandle a, MatrixHandle b) {
  // m may be the same handle as a or b, because the product is formed as a value before set
  // assigns it.
  return set(m, M(a) * M(b));
}

// Inverts in place. MatrixInvese returns a new matrix, and MatrixInverse writes into out and
// reports success using a tolerance.
DUNVALE_API MatrixHandle MatrixInvert(MatrixHandle m) { return set(m, M(m).inverse()); }

DUNVALE_API MatrixHandle MatrixInvese(MatrixHandle m) { return new cad::Matrix3d(M(m).inverse()); }

DUNVALE_API bool MatrixInverse(MatrixHandle m, MatrixHandle out, double tolerance) {
  // Returns invert's result for the given tolerance. m itself is left unchanged.
  return M(m).invert(M(out), tolerance);
}

DUNVALE_API bool MatrixIsSingular(MatrixHandle m) { return M(m).isSingular(); }

// Transposes in place. MatrixTranspose below returns a new matrix instead.
DUNVALE_API MatrixHandle MatrixTransposeIt(MatrixHandle m) { return set(m, M(m).transposed()); }

DUNVALE_API MatrixHandle MatrixTranspose(MatrixHandle m) {
  return new cad::Matrix3d(M(m).transposed());
}

DUNVALE_API bool MatrixIsEqual(MatrixHandle m, MatrixHandle other) {
  if (!other) return true;
  // All 16 entries must differ by no more than cad::kTol.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (std::fabs(M(m).m[r][c] - M(other).m[r][c]) > cad::kTol) return false;
  return true;
}

DUNVALE_API bool MatrixIsUniScaledOrtho(MatrixHandle m) { return M(m).isUniScaledOrtho(); }

DUNVALE_API bool MatrixIsScaledOrtho(MatrixHandle m) { return M(m).isScaledOrtho(); }

DUNVALE_API double MatrixDet(MatrixHandle m) { return M(m).det(); }

DUNVALE_API void MatrixTranslation(MatrixHandle m, double out[3]) {
  M(m).translationPart().to(out);
}

DUNVALE_API void MatrixGetCoordSystem(MatrixHandle m, double origin[3], double xAxis[3],
                                      double yAxis[3], double zAxis[3]) {
  cad::Point3 o;
  cad::Vec3 x, y, z;
  // Splits the matrix into an origin and three axes, then writes each as three doubles.
  M(m).getCoordSystem(o, x, y, z);
  o.to(origin);
  x.to(xAxis);
  y.to(yAxis);
  z.to(zAxis);
}

DUNVALE_API MatrixHandle MatrixSetToRotation(MatrixHandle m, double angle, const double axis[3]) {
  return set(m, cad::Matrix3d::rotation(angle, V(axis)));
}

DUNVALE_API MatrixHandle MatrixSetToMirroring1(MatrixHandle m, const double planePoint[3],
                                               const double planeNormal[3]) {
  return set(m, cad::Matrix3d::mirroringInPlane(V(planePoint), V(planeNormal)));
}

DUNVALE_API MatrixHandle MatrixSetToMirroring2(MatrixHandle m, const double point[3]) {
  return set(m, cad::Matrix3d::mirroringInPoint(V(point)));
}

DUNVALE_API MatrixHandle MatrixSetToMirroring3(MatrixHandle m, const double linePoint1[3],
                                               const double linePoint2[3]) {
  return set(m, cad::Matrix3d::mirroringInLine(V(linePoint1), V(linePoint2)));
}

DUNVALE_API MatrixHandle MatrixSetToProjection(MatrixHandle m, const double planePoint[3],
                                               const double planeNormal[3],
                                               const double direction[3]) {
  return set(m, cad::Matrix3d::projection(V(planePoint), V(planeNormal), V(direction)));
}

DUNVALE_API MatrixHandle MatrixSetToWorldToPlane1(MatrixHandle m, const double normal[3]) {
  return set(m, cad::Matrix3d::worldToPlane(V(normal)));
}

DUNVALE_API MatrixHandle MatrixSetToWorldToPlane2(MatrixHandle m, const double planePoint[3],
                                                  const double planeNormal[3]) {
  // cad::Matrix3d::worldToPlane takes the normal before the point, the reverse of this function's
  // parameter order.
  return set(m, cad::Matrix3d::worldToPlane(V(planeNormal), V(planePoint)));
}

DUNVALE_API MatrixHandle MatrixSetToPlaneToWorld1(MatrixHandle m, const double normal[3]) {
  return set(m, cad::Matrix3d::planeToWorld(V(normal)));
}

DUNVALE_API MatrixHandle MatrixSetToPlaneToWorld2(MatrixHandle m, const double planePoint[3],
                                                  const double planeNormal[3]) {
  // planeToWorld takes the normal first as well, so the two arguments are swapped relative to the
  // parameters.
  return set(m, cad::Matrix3d::planeToWorld(V(planeNormal), V(planePoint)));
}

DUNVALE_API double MatrixScale(MatrixHandle m) { return M(m).scale(); }

DUNVALE_API double MatrixNorm(MatrixHandle m) { return M(m).norm(); }

}  // extern "C"
