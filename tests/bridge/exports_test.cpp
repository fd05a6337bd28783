// Both builds export the flat interface under its exact names.
#include <cstdio>
#include <set>
#include <string>

#include "BridgeTestSupport.h"

namespace {

// Lists the names a shared library exports dynamically by running nm -D --defined-only on it and
// reading the output through a pipe. If the pipe cannot be opened the set comes back empty, and
// the test below treats that as a failure rather than as a library with no forbidden names.
std::set<std::string> dynamicSymbols(const char* library) {
  std::set<std::string> names;
  const std::string command = std::string("nm -D --defined-only '") + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    // Line endings are trimmed first so that a trailing newline or carriage return does not become
    // part of the name.
    std::string s(line);
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    // An nm line reads address, type letter, name, so the text after the last blank is the name; a
    // line with no blank is dropped.
    const auto blank = s.rfind(' ');
    if (blank != std::string::npos) names.insert(s.substr(blank + 1));
  }
  pclose(pipe);
  return names;
}

// These are the flat names both builds must export under exactly this spelling, grouped as in the
// interface. The whole list goes to the shared helper, and a name left out of it is not checked
// here.
const char* const kExports[] = {
    // host entry
    "qbcadAppEntry",
    // objects and conventions
    "typeDbLine", "typeDbCircle", "typeDbArc", "typeDbText", "typeDbMText", "typeDbEllipse",
    "typeDbPoint", "typeDb2dPolyline", "typeDb3dPolyline", "typeDbPolyline", "typeDbSpline",
    "typeDbHatch", "typeDbRegion", "typeDb3dSolid", "typeDbBlockReference",
    "typeDbAlignedDimension", "typeDbRotatedDimension", "typeDb3PointAngularDimension",
    "typeDb2LineAngularDimension", "typeDbRadialDimension", "typeDbDiametricDimension",
    "typeDbOrdinateDimension", "typeDbFace", "nullObjectId", "bArxIsUnicode", "GetObjectId",
    "FreeObjectId", "ObjectIdEqual", "ObjectIdNotEqual", "ObjectIdLess", "ObjectIdGreater",
    "OpenDbObject", "OpenDbEntity", "CloseDbObject", "EraseDbObject", "FreeDbObject",
    "DbObjectId", "DbObjectClone", "IsA", "IsKindOf", "FreePointArray", "FreeCurves",
    "FreeRegions", "GetWStringFromTString",
    // editor, commands, documents
    "qbAddCommand", "qbRemoveGroup", "qbInitGet", "qbGetPoint", "qbGetDist", "qbGetAngle",
    "qbGetReal", "qbGetInt", "qbGetString", "qbGetKword", "qbGetInput", "qbEntSel", "qbGetVar",
    "qbSSGet", "qbSSFree", "qbSSName", "qbSSLength", "qbSSAdd", "qbTrans", "qbRedraw",
    "qbNewRb", "qbRelRb", "qbDragGen", "qbGetAdsName", "qbPrintf", "qbGetCurrentViewInfo",
    "qbGetTextExtents", "qbGetTextExtentsById", "qbGetTextStyleId", "qbSetWorkingDatabase",
    "GetDocManager", "GetCurDocument", "GetActiveDocument", "GetDatabaseDocument",
    "LockDocument", "UnLockDocument", "DocManagerSendStringToExecute", "qbBulidStringList",
    // databases
    "CurrentDataBase", "CreateDataBase", "DataBaseReadDwgFile", "FreeDataBase", "TextStyleAdd",
    "AppendEntityToDbs1", "AppendEntityToDbs2", "AppendEntityToCurDbs1",
    "AppendEntityToCurDbs2", "DataBaseSetClayer", "DataBaseSetDimstyle",
    "DataBaseSetTextstyle", "DataBaseSetCeltype", "DataBaseSetCeltscale", "DataBaseTilemode",
    // matrices
    "CreateMatrix", "FreeMatrix", "MatrixIdentity", "MatrixSetToTranslation",
    "MatrixSetToScaling", "MatrixSetCoordSystem", "MatrixSetToAlignCoordSys", "MatrixAt",
    "MatrixVecRoToVec", "MatrixPreMultBy", "MatrixPostMultBy", "MatrixProduct", "MatrixInvert",
    "MatrixInvese", "MatrixInverse", "MatrixIsSingular", "MatrixTransposeIt",
    "MatrixTranspose", "MatrixIsEqual", "MatrixIsUniScaledOrtho", "MatrixIsScaledOrtho",
    "MatrixDet", "MatrixTranslation", "MatrixGetCoordSystem", "MatrixSetToRotation",
    "MatrixSetToMirroring1", "MatrixSetToMirroring2", "MatrixSetToMirroring3",
    "MatrixSetToProjection", "MatrixSetToWorldToPlane1", "MatrixSetToWorldToPlane2",
    "MatrixSetToPlaneToWorld1", "MatrixSetToPlaneToWorld2", "MatrixScale", "MatrixNorm",
};

TEST(Exports, BothBuildsExportEveryNameUnmangled) {
  bridge_test::expectBothBuildsExport(kExports);
  // Internal classes stay hidden: no exported name carries the bridge's namespace.
  for (const char* library : {DUNVALE16_FILE, DUNVALE15_FILE}) {
    SCOPED_TRACE(library);
    const std::set<std::string> names = dynamicSymbols(library);
    // An empty set would let the loop below pass without checking anything, so a failed nm run
    // stops the check for that build.
    ASSERT_FALSE(names.empty());
    // A C++ name declared in a namespace keeps that namespace's identifier inside its mangled
    // form. A class or function of the bridge's namespace that reached the dynamic table would
    // therefore show "dunvale" in its raw nm name, and none of the names in kExports contain it.
    for (const std::string& n : names) EXPECT_EQ(n.find("dunvale"), std::string::npos) << n;
  }
}

}  // namespace
