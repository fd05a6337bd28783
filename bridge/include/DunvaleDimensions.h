/*
 * Declares the C-linkage functions that build and edit dimension entities and leaders behind
 * opaque DbObjectHandle values. Each dimension kind has a Create1 with no arguments and a Create2
 * that takes its definition points as three-double arrays, the text and a dimension-style id,
 * followed by paired getters and setters. Getters copy into a caller's out[3] and setters answer
 * with a bool. The functions under "Every dimension" take a handle of any of the kinds above. A
 * created entity can be passed to AppendEntityToDbs1/2 or AppendEntityToCurDbs1/2, after which it
 * belongs to the database, or is deleted when the append fails.
 */
#pragma once
// Dimensions (aligned, rotated, two-line and three-point angular, radial,
// diametric, ordinate, and the functions common to all) and leaders.
// Definition points are world coordinates. Dimension-style data goes through
// dimension-style records (DunvaleDimStyles.h).
#include "DunvaleApi.h"

// Shorthand for C linkage plus the library's export attribute; it is undefined at the end of the
// file, so no other header can rely on it.
#define DUNVALE_DM DUNVALE_EXTERN_C DUNVALE_API

// Aligned ----------------------------------------------------------------------------
DUNVALE_DM DbObjectHandle AlignedDimensionCreate1(void);
// Takes the two extension-line origins and a point the dimension line passes through; the
// XLine1Point, XLine2Point and DimLinePoint functions below read back and replace these same three
// points.
DUNVALE_DM DbObjectHandle AlignedDimensionCreate2(const double xLine1Point[3],
                                                  const double xLine2Point[3],
                                                  const double dimLinePoint[3],
                                                  const wchar_t* text, ObjectIdHandle dimStyle);
// The getters return nothing, so out must point to three writable doubles, and the call itself
// gives no status.
DUNVALE_DM void AlignedDimensionXLine1Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void AlignedDimensionXLine2Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void AlignedDimensionDimLinePoint(DbObjectHandle dimension, double out[3]);
// Each setter takes the replacement point as a three-element array and answers with a bool.
DUNVALE_DM bool AlignedDimensionSetXLine1Point(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool AlignedDimensionSetXLine2Point(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool AlignedDimensionSetDimLinePoint(DbObjectHandle dimension, const double point[3]);
// Reads the oblique angle that AlignedDimensionSetOblique writes.
DUNVALE_DM double AlignedDimensionOblique(DbObjectHandle dimension);
DUNVALE_DM bool AlignedDimensionSetOblique(DbObjectHandle dimension, double angle);

// Rotated ----------------------------------------------------------------------------
DUNVALE_DM DbObjectHandle RotatedDimensionCreate1(void);
// Unlike the aligned form, the rotation comes first and the points follow in the aligned order;
// the rotation is the dimension line's angle that RotatedDimension reads back.
DUNVALE_DM DbObjectHandle RotatedDimensionCreate2(double rotation, const double xLine1Point[3],
                                                  const double xLine2Point[3],
                                                  const double dimLinePoint[3],
                                                  const wchar_t* text, ObjectIdHandle dimStyle);
DUNVALE_DM void RotatedDimensionXLine1Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void RotatedDimensionXLine2Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void RotatedDimensionDimLinePoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool RotatedDimensionSetXLine1Point(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool RotatedDimensionSetXLine2Point(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool RotatedDimensionSetDimLinePoint(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM double RotatedDimensionOblique(DbObjectHandle dimension);
DUNVALE_DM bool RotatedDimensionSetOblique(DbObjectHandle dimension, double angle);
// The dimension line's angle.
DUNVALE_DM double RotatedDimension(DbObjectHandle dimension);
// The getter for this value is RotatedDimension above, whose name lacks the word Rotation, so a
// search for RotatedDimensionRotation finds nothing.
DUNVALE_DM bool RotatedDimensionSetRotation(DbObjectHandle dimension, double angle);

// Two-line angular ----------------------------------------------------------------------
DUNVALE_DM DbObjectHandle Line2AngularDimensionCreate1(void);
// Each measured line is given by a start and an end point, four points in all, followed by
// arcPoint; the five points match one-to-one the getters and setters below.
DUNVALE_DM DbObjectHandle Line2AngularDimensionCreate2(const double xLine1Start[3],
                                                       const double xLine1End[3],
                                                       const double xLine2Start[3],
                                                       const double xLine2End[3],
                                                       const double arcPoint[3],
                                                       const wchar_t* text,
                                                       ObjectIdHandle dimStyle);
DUNVALE_DM void Line2AngularDimensionArcPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Line2AngularDimensionXLine1Start(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Line2AngularDimensionXLine1End(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Line2AngularDimensionXLine2Start(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Line2AngularDimensionXLine2End(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool Line2AngularDimensionSetArcPoint(DbObjectHandle dimension, const double point[3]);
// The end of the first line has no setter under this prefix; it is set through setXLine1End, so a
// search for Line2AngularDimensionSetXLine1End finds nothing.
DUNVALE_DM bool Line2AngularDimensionSetXLine1Start(DbObjectHandle dimension,
                                                    const double point[3]);
// The setter of the first line's end, exported under this short name.
DUNVALE_DM bool setXLine1End(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool Line2AngularDimensionSetXLine2Start(DbObjectHandle dimension,
                                                    const double point[3]);
// The second line's end keeps the full prefix, unlike the first line's.
DUNVALE_DM bool Line2AngularDimensionSetXLine2End(DbObjectHandle dimension,
                                                  const double point[3]);

// Three-point angular --------------------------------------------------------------------
DUNVALE_DM DbObjectHandle Point3AngularDimensionCreate1(void);
// Here the angle is given by a center point, one point on each extension line and arcPoint; the
// center is the first parameter, but its getter and setter come last in the lists below.
DUNVALE_DM DbObjectHandle Point3AngularDimensionCreate2(const double centerPoint[3],
                                                        const double xLine1Point[3],
                                                        const double xLine2Point[3],
                                                        const double arcPoint[3],
                                                        const wchar_t* text,
                                                        ObjectIdHandle dimStyle);
DUNVALE_DM void Point3AngularDimensionArcPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Point3AngularDimensionXLine1Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Point3AngularDimensionXLine2Point(DbObjectHandle dimension, double out[3]);
DUNVALE_DM void Point3AngularDimensionCenterPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool Point3AngularDimensionSetArcPoint(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool Point3AngularDimensionSetXLine1Point(DbObjectHandle dimension,
                                                     const double point[3]);
DUNVALE_DM bool Point3AngularDimensionSetXLine2Point(DbObjectHandle dimension,
                                                     const double point[3]);
DUNVALE_DM bool Point3AngularDimensionSetCenterPoint(DbObjectHandle dimension,
                                                     const double point[3]);

// Radial and diametric ----------------------------------------------------------------------
DUNVALE_DM DbObjectHandle RadialDimensionCreate1(void);
// A radial dimension is defined by the center, a chord point and leaderLength, with no separate
// dimension-line point; leaderLength can later be read and changed through the LeaderLength pair.
DUNVALE_DM DbObjectHandle RadialDimensionCreate2(const double center[3], const double chordPoint[3],
                                                 double leaderLength, const wchar_t* text,
                                                 ObjectIdHandle dimStyle);
DUNVALE_DM double RadialDimensionLeaderLength(DbObjectHandle dimension);
DUNVALE_DM bool RadialDimensionSetLeaderLength(DbObjectHandle dimension, double length);
DUNVALE_DM void RadialDimensionCenter(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool RadialDimensionSetCenter(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM void RadialDimensionChordPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool RadialDimensionSetChordPoint(DbObjectHandle dimension, const double point[3]);

DUNVALE_DM DbObjectHandle DiametricDimensionCreate1(void);
// The diametric form takes two chord points, chordPoint and farChordPoint, instead of a center,
// and shares the leaderLength parameter with the radial form.
DUNVALE_DM DbObjectHandle DiametricDimensionCreate2(const double chordPoint[3],
                                                    const double farChordPoint[3],
                                                    double leaderLength, const wchar_t* text,
                                                    ObjectIdHandle dimStyle);
DUNVALE_DM double DiametricDimensionLeaderLength(DbObjectHandle dimension);
DUNVALE_DM bool DiametricDimensionSetLeaderLength(DbObjectHandle dimension, double length);
DUNVALE_DM void DiametricDimensionChordPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool DiametricDimensionSetChordPoint(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM void DiametricDimensionFarChordPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool DiametricDimensionSetFarChordPoint(DbObjectHandle dimension,
                                                   const double point[3]);

// Ordinate ----------------------------------------------------------------------------------
DUNVALE_DM DbObjectHandle OrdinateDimensionCreate1(void);
// useXAxis picks the measured axis at creation; the origin is not a parameter here and is set
// afterwards through OrdinateDimensionSetOrigin.
DUNVALE_DM DbObjectHandle OrdinateDimensionCreate2(bool useXAxis, const double definingPoint[3],
                                                   const double leaderEndPoint[3],
                                                   const wchar_t* text, ObjectIdHandle dimStyle);
// IsUsingXAxis and IsUsingYAxis query the axis; UseXAxis and UseYAxis below switch it and return a
// bool.
DUNVALE_DM bool OrdinateDimensionIsUsingXAxis(DbObjectHandle dimension);
DUNVALE_DM bool OrdinateDimensionIsUsingYAxis(DbObjectHandle dimension);
DUNVALE_DM bool OrdinateDimensionUseXAxis(DbObjectHandle dimension);
DUNVALE_DM bool OrdinateDimensionUseYAxis(DbObjectHandle dimension);
DUNVALE_DM void OrdinateDimensionOrigin(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool OrdinateDimensionSetOrigin(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM void OrdinateDimensionDefiningPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool OrdinateDimensionSetDefiningPoint(DbObjectHandle dimension,
                                                  const double point[3]);
DUNVALE_DM void OrdinateDimensionLeaderEndPoint(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool OrdinateDimensionSetLeaderEndPoint(DbObjectHandle dimension,
                                                   const double point[3]);

// Every dimension ---------------------------------------------------------------------------
DUNVALE_DM void DimensionTextPosition(DbObjectHandle dimension, double out[3]);
// Text placement has two parts: the stored position written here and whether that position is
// used. UseSetTextPosition and UseDefaultTextPosition switch between the two, and
// IsUsingDefaultTextPosition reports which one applies.
DUNVALE_DM bool DimensionSetTextPosition(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool DimensionIsUsingDefaultTextPosition(DbObjectHandle dimension);
DUNVALE_DM bool DimensionUseSetTextPosition(DbObjectHandle dimension);
DUNVALE_DM bool DimensionUseDefaultTextPosition(DbObjectHandle dimension);
DUNVALE_DM void DimensionNormal(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool DimensionSetNormal(DbObjectHandle dimension, const double normal[3]);
// A dimension lies in the plane of its normal: always true.
DUNVALE_DM bool DimensionIsPlanar(DbObjectHandle dimension);
DUNVALE_DM double DimensionElevation(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetElevation(DbObjectHandle dimension, double elevation);
// The user text ("" shows the measurement); string-out convention.
DUNVALE_DM int DimensionDimensionText(DbObjectHandle dimension, wchar_t* buffer, int bufferLength);
// Passing an empty string returns the dimension to showing its measurement, as the getter's note
// describes.
DUNVALE_DM bool DimensionSetDimensionText(DbObjectHandle dimension, const wchar_t* text);
DUNVALE_DM double DimensionTextRotation(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetTextRotation(DbObjectHandle dimension, double angle);
// Returns the style as an id handle; DimensionSetDimensionStyle takes the same kind of handle,
// such as one written by DimStyleTableAt2.
DUNVALE_DM ObjectIdHandle DimensionDimensionStyle(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetDimensionStyle(DbObjectHandle dimension, ObjectIdHandle dimStyle);
DUNVALE_DM int DimensionTextAttachment(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetTextAttachment(DbObjectHandle dimension, int attachment);
DUNVALE_DM int DimensionTextLineSpacingStyle(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetTextLineSpacingStyle(DbObjectHandle dimension, int style);
DUNVALE_DM double DimensionTextLineSpacingFactor(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetTextLineSpacingFactor(DbObjectHandle dimension, double factor);
// Fills the caller's dimension-style record with the effective values.
DUNVALE_DM bool DimensionGetDimstyleData(DbObjectHandle dimension, DbObjectHandle record);
// Applies a record's values (1) or a style's values (2) as overrides.
DUNVALE_DM bool DimensionSetDimstyleData1(DbObjectHandle dimension, DbObjectHandle record);
// Variant 2 takes a style id, such as one from DimStyleTableAt2. Variant 1 takes an open record,
// such as one from CreateDimStyleTableRecord or DimStyleTableAt1.
DUNVALE_DM bool DimensionSetDimstyleData2(DbObjectHandle dimension, ObjectIdHandle dimStyle);
// Notifications of the dimension: the host has none, so they do nothing.
DUNVALE_DM void DimensionErased(DbObjectHandle dimension, DbObjectHandle object, bool erasing);
DUNVALE_DM void DimensionObjectClosed(DbObjectHandle dimension, ObjectIdHandle id);
DUNVALE_DM double DimensionHorizontalRotation(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetHorizontalRotation(DbObjectHandle dimension, double angle);
// The dimension's block is read and replaced by id; its position is handled separately by the
// DimBlockPosition pair below.
DUNVALE_DM ObjectIdHandle DimensionDimBlockId(DbObjectHandle dimension);
DUNVALE_DM bool DimensionSetDimBlockId(DbObjectHandle dimension, ObjectIdHandle block);
DUNVALE_DM void DimensionDimBlockPosition(DbObjectHandle dimension, double out[3]);
DUNVALE_DM bool DimensionSetDimBlockPosition(DbObjectHandle dimension, const double point[3]);
DUNVALE_DM bool DimensionRecomputeDimBlock(DbObjectHandle dimension, bool forceUpdate);
// Rebuilds the dimension's picture; true on success.
DUNVALE_DM bool DimensionGenerateLayout(DbObjectHandle dimension);
// Writes the measured value through out and reports through the bool result.
DUNVALE_DM bool DimensionMeasurement(DbObjectHandle dimension, double* out);
// The host offers no object snaps: false, nothing written.
DUNVALE_DM bool DimensionGetOsnapPoints(DbObjectHandle dimension, int osnapMode,
                                        int selectionMarker, const double pickPoint[3],
                                        const double lastPoint[3], MatrixHandle viewTransform,
                                        const double* snapPoints, int snapCount,
                                        const int* geometryIds, int idCount);

// Leaders ------------------------------------------------------------------------------------
DUNVALE_DM DbObjectHandle LeaderCreate(void);
// True when appended (false: the point is not in the leader's plane).
DUNVALE_DM bool LeaderAppendVertex(DbObjectHandle leader, const double point[3]);
// Takes the arrow block by name, as the _2 setters of dimension-style records do; no id form of
// this setter is declared for leaders.
DUNVALE_DM bool LeaderSetDimldrblk(DbObjectHandle leader, const wchar_t* blockName);
// Sets the arrow size on the leader itself, not through a dimension-style record.
DUNVALE_DM bool LeaderSetDimasz(DbObjectHandle leader, double size);
// The point and normal set here define the plane that LeaderAppendVertex tests each new point
// against, so the plane must be set before appending vertices that lie in it.
DUNVALE_DM void LeaderSetPlane(DbObjectHandle leader, const double point[3],
                               const double normal[3]);
// Reads back the normal of the plane that LeaderSetPlane sets.
DUNVALE_DM void LeaderNormal(DbObjectHandle leader, double out[3]);
// The number of vertices.
DUNVALE_DM int LeaderNormalNumVertices(DbObjectHandle leader);
// Write the vertex; true on success (the array is untouched otherwise).
DUNVALE_DM bool LeaderFirstVertex(DbObjectHandle leader, double out[3]);
// The last vertex and indexed access follow the same rule as LeaderFirstVertex;
// LeaderNormalNumVertices gives the vertex count, despite the Normal in its name.
DUNVALE_DM bool LeaderLastVertex(DbObjectHandle leader, double out[3]);
DUNVALE_DM bool LeaderVertexAt(DbObjectHandle leader, int index, double out[3]);
// Replaces the vertex at index; the bool tells whether it was written.
DUNVALE_DM bool LeaderSetVertexAt(DbObjectHandle leader, int index, const double point[3]);
DUNVALE_DM bool LeaderHasArrowHead(DbObjectHandle leader);
// Takes no on/off argument; LeaderHasArrowHead above reads the resulting state.
DUNVALE_DM bool LeaderEnableArrowHead(DbObjectHandle leader);
DUNVALE_DM bool LeaderHasHookLine(DbObjectHandle leader);
// Switch the leader path between spline and straight; each returns a bool.
DUNVALE_DM bool LeaderSetToSplineLeader(DbObjectHandle leader);
DUNVALE_DM bool LeaderSetToStraightLeader(DbObjectHandle leader);
// Host status, 0 = ok. GetDimstyleData fills the record *record points to.
DUNVALE_DM int LeaderGetDimstyleData(DbObjectHandle leader, DbObjectHandle* record);
// Unlike the dimension functions of the same names, the three leader style-data functions return
// an int host status rather than a bool; Set1 takes a record and Set2 takes a style id.
DUNVALE_DM int LeaderSetDimstyleData1(DbObjectHandle leader, DbObjectHandle record);
DUNVALE_DM int LeaderSetDimstyleData2(DbObjectHandle leader, ObjectIdHandle dimStyle);

#undef DUNVALE_DM
