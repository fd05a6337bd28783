#pragma once
// The callbacks of the tool commands, one per row of the command table.

namespace tessary {

// Visibility, lock and set-current commands.
void cmdShowAllEntities();
void cmdShowSelectedEntities();
void cmdHideSelectedEntities();
void cmdShowBySelectedLayers();
void cmdHideBySelectedLayers();
void cmdShowBySelectedColors();
void cmdHideBySelectedColors();
void cmdShowBySelectedLineTypes();
void cmdHideBySelectedLineTypes();
void cmdShowBySelectedTypes();
void cmdHideBySelectedTypes();
void cmdLockSelectedLayers();
void cmdSetCurrentLayer();
void cmdSetCurrentDimStyle();
void cmdSetCurrentTextStyle();
void cmdSetCurrentLineType();
void cmdSetCurrentLineTypeScale();

// Member end symbols.
void cmdSDBByTwoPts();
void cmdSDBByLines();
void cmdSDBByThreePtsArc();
void cmdSDBByArcs();

// Curve editing commands.
void cmdMakeZCoordZero();
void cmdSplitCurve();
void cmdPointsSplitCurve();
void cmdSplitCurveAtIntersects();
void cmdDualOffsetCurve();
void cmdDualExtendLine();
void cmdZoomDrawingNode();
void cmdLinkIntersectionWithLineSeg();
void cmdPropStatistics();
void cmdPolylineMerge();

// Alignment and arrangement commands.
void cmdTextAlignCurve();
void cmdEntityAlign();
void cmdEntityArrange();

// The pipe intersection curve command.
void cmdDrawPerforation();

// Line-segment checks and clean-up commands.
void cmdMoveDupLineSeg();
void cmdShowEndPointsNearNotEqual();
void cmdShowEndPointsNearOtherCurve();
void cmdMergeLineSegNearEndPoints();
void cmdMakeLineSegEndPointsInt();

// Text editing commands.
void cmdSingleLineTextMerge();
void cmdTextAccumulate();
void cmdPointsSplitText();
void cmdTextNumberAccumulate();
void cmdTextStatistics();

// Triangle-mesh generation commands.
void cmdGenTriMeshByCurves();
void cmdGenTriMeshBySweep();
void cmdGenTriMeshBySweep2();
void cmdCurveEndPointTangent();
void cmdPlaneMeshFigure();

// The text coordinate table command.
void cmdTextCoordTable();

// Rotated copy and paste commands.
void cmdCopyRotationSource();
void cmdPasteRotationSource1();
void cmdPasteRotationSource2();
void cmdPasteRotationSource3();
// Frees the copied rotation source.
void clearRotationSource();

// Developer test commands.
void cmdMyTest();
void cmdMyTest2();
void cmdMyTest3();
void cmdMyTest4();

// Registration and the menu-bar command runner.
void cmdExecuteCommand();

}  // namespace tessary
