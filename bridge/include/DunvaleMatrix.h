/*
 * Declares the exported C interface for 4 x 4 transformation matrices held behind opaque handles.
 * It covers creating and freeing them, filling them as translations, scalings, rotations,
 * mirrorings, projections and coordinate-system changes, combining and inverting them, and reading
 * back their parts. A matrix comes from CreateMatrix, is reworked by the Set calls and is given
 * back with FreeMatrix, so the Set calls can be chained on their returned handle.
 */
#pragma once
// Transformation matrices: 4 x 4 doubles, row-major (the translation is the
// last column). Setters change the matrix in place and return it.
#include "DunvaleApi.h"

// A short name for the export prefix, undefined at the end of the header so it does not leak into
// the files that include it.
#define DUNVALE_M DUNVALE_EXTERN_C DUNVALE_API

// Pairs with FreeMatrix, which is also how the entity bridge's new matrices are freed.
DUNVALE_M MatrixHandle CreateMatrix(const double* source);
DUNVALE_M void FreeMatrix(MatrixHandle matrix);
DUNVALE_M MatrixHandle MatrixIdentity(MatrixHandle matrix);
DUNVALE_M MatrixHandle MatrixSetToTranslation(MatrixHandle matrix, const double vector[3]);
DUNVALE_M MatrixHandle MatrixSetToScaling(MatrixHandle matrix, double factor);
DUNVALE_M MatrixHandle MatrixSetCoordSystem(MatrixHandle matrix, const double origin[3],
                                            const double xAxis[3], const double yAxis[3],
                                            const double zAxis[3]);
DUNVALE_M MatrixHandle MatrixSetToAlignCoordSys(MatrixHandle matrix, const double fromOrigin[3],
                                                const double fromXAxis[3],
                                                const double fromYAxis[3],
                                                const double fromZAxis[3],
                                                const double toOrigin[3], const double toXAxis[3],
                                                const double toYAxis[3], const double toZAxis[3]);
// Row and column index the row-major layout, so row 0, column 3 addresses the x translation. The
// call hands back a pointer rather than a copied value.
DUNVALE_M double* MatrixAt(MatrixHandle matrix, int row, int column);
DUNVALE_M MatrixHandle MatrixVecRoToVec(const double from[3], const double to[3]);
DUNVALE_M MatrixHandle MatrixPreMultBy(MatrixHandle matrix, MatrixHandle other);
DUNVALE_M MatrixHandle MatrixPostMultBy(MatrixHandle matrix, MatrixHandle other);
DUNVALE_M MatrixHandle MatrixProduct(MatrixHandle matrix, MatrixHandle a, MatrixHandle b);
DUNVALE_M MatrixHandle MatrixInvert(MatrixHandle matrix);
DUNVALE_M MatrixHandle MatrixInvese(MatrixHandle matrix);
// Of the three inversions, only this one reports failure: it writes into out instead of returning
// a handle. The other two give no signal, so MatrixIsSingular can be checked before calling them.
DUNVALE_M bool MatrixInverse(MatrixHandle matrix, MatrixHandle out, double tolerance);
DUNVALE_M bool MatrixIsSingular(MatrixHandle matrix);
DUNVALE_M MatrixHandle MatrixTransposeIt(MatrixHandle matrix);
DUNVALE_M MatrixHandle MatrixTranspose(MatrixHandle matrix);
// Element-wise comparison with the host's tolerance; a null other compares
// the matrix with itself.
DUNVALE_M bool MatrixIsEqual(MatrixHandle matrix, MatrixHandle other);
DUNVALE_M bool MatrixIsUniScaledOrtho(MatrixHandle matrix);
DUNVALE_M bool MatrixIsScaledOrtho(MatrixHandle matrix);
DUNVALE_M double MatrixDet(MatrixHandle matrix);
// Reads the top three entries of the last column, where the translation sits.
DUNVALE_M void MatrixTranslation(MatrixHandle matrix, double out[3]);
DUNVALE_M void MatrixGetCoordSystem(MatrixHandle matrix, double origin[3], double xAxis[3],
                                    double yAxis[3], double zAxis[3]);
DUNVALE_M MatrixHandle MatrixSetToRotation(MatrixHandle matrix, double angle, const double axis[3]);
// The numbered forms differ in what the mirror is: a plane through a point with a normal, a single
// point, or the line through two points.
DUNVALE_M MatrixHandle MatrixSetToMirroring1(MatrixHandle matrix, const double planePoint[3],
                                             const double planeNormal[3]);
DUNVALE_M MatrixHandle MatrixSetToMirroring2(MatrixHandle matrix, const double point[3]);
DUNVALE_M MatrixHandle MatrixSetToMirroring3(MatrixHandle matrix, const double linePoint1[3],
                                             const double linePoint2[3]);
DUNVALE_M MatrixHandle MatrixSetToProjection(MatrixHandle matrix, const double planePoint[3],
                                             const double planeNormal[3],
                                             const double direction[3]);
// Form 1 takes only a plane's normal and form 2 adds a point on the plane; the PlaneToWorld pair
// below follows the same split.
DUNVALE_M MatrixHandle MatrixSetToWorldToPlane1(MatrixHandle matrix, const double normal[3]);
DUNVALE_M MatrixHandle MatrixSetToWorldToPlane2(MatrixHandle matrix, const double planePoint[3],
                                                const double planeNormal[3]);
DUNVALE_M MatrixHandle MatrixSetToPlaneToWorld1(MatrixHandle matrix, const double normal[3]);
DUNVALE_M MatrixHandle MatrixSetToPlaneToWorld2(MatrixHandle matrix, const double planePoint[3],
                                                const double planeNormal[3]);
DUNVALE_M double MatrixScale(MatrixHandle matrix);
DUNVALE_M double MatrixNorm(MatrixHandle matrix);

#undef DUNVALE_M
