// The built plug-in: loaded after the built bridge as the bridge's folder
// scan loads it, its entry registers the ten script-drawing commands with
// their flags and the unload message removes every group again. A program of
// its own: the other plug-in tests link the bridge's code, and a second copy
// of it loaded into their process would clash with the one they link.
#include <gtest/gtest.h>
#include <dlfcn.h>

#include <iterator>
#include <string>
#include <vector>

#include "HostTranscript.h"
#include "InstallTreeGuard.h"
#include "cad/cad.h"

namespace {

// A fresh stand-in host (shared with the bridge the test loads); no
// discipline error may be left when the test ends.
class TessaryLibrary : public ::testing::Test {
protected:
    void SetUp() override { cad::host().reset(); }
    void TearDown() override {
        EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
    }

    static std::vector<std::wstring> prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
};

struct Registered {
    const char* name;
    const char* group;
    int flags;
};

const Registered kCommands[] = {
    {"qbDrawScript", "MyGroup2", 0},    {"qbDrawMultiScript", "MyGroup2", 0},
    {"qbOptions", "MyGroup2", 0},       {"qbScriptQuickDraw", "MyGroup2", 0},
    {"qbSectionDraw", "MyGroup2", 0},   {"qbReloadModules", "MyGroup2", 0},
    {"qbDevelopTriMesh", "qbGroup2", 2}, {"qbExprEval", "qbGroup2", 2},
    {"qbHelp", "qbGroup2", 2},          {"qbAbout", "qbGroup2", 2},
};

// The tool commands follow in group qbGroup1, in this order; all but two
// take the pick-first selection.
const char* const kToolCommands[] = {
    "qbShowAllEntities",
    "qbShowSelectedEntities",
    "qbHideSelectedEntities",
    "qbShowBySelectedLayers",
    "qbHideBySelectedLayers",
    "qbShowBySelectedColors",
    "qbHideBySelectedColors",
    "qbShowBySelectedLineTypes",
    "qbHideBySelectedLineTypes",
    "qbShowBySelectedTypes",
    "qbHideBySelectedTypes",
    "qbLockSelectedLayers",
    "qbSetCurrentLayer",
    "qbSetCurrentDimStyle",
    "qbSetCurrentTextStyle",
    "qbSetCurrentLineType",
    "qbSetCurrentLineTypeScale",
    "qbSDBByTwoPts",
    "qbSDBByLines",
    "qbSDBByThreePtsArc",
    "qbSDBByArcs",
    "qbMakeZCoordZero",
    "qbSplitCurve",
    "qbPointsSplitCurve",
    "qbSplitCurveAtIntersects",
    "qbDualOffsetCurve",
    "qbDualExtendLine",
    "qbZoomDrawingNode",
    "qbExecuateCommand",
    "qbTextAlignCurve",
    "qbLinkIntersectionWithLineSeg",
    "qbDrawPerforation",
    "qbPropStatistics",
    "qbMoveDupLineSeg",
    "qbShowEndPointsNearNotEqual",
    "qbShowEndPointsNearOtherCurve",
    "qbMergeLineSegNearEndPoints",
    "qbMakeLineSegEndPointsInt",
    "qbEntityAlign",
    "qbEntityArrange",
    "qbSingleLineTextMerge",
    "qbTextAccumulate",
    "qbPointsSplitText",
    "qbPolylineMerge",
    "qbTextNumberAccumulate",
    "qbGenTriMeshByCurves",
    "qbGenTriMeshBySweep",
    "qbGenTriMeshBySweep2",
    "qbTextCoordTable",
    "qbCurveEndPointTangent",
    "qbPlaneMeshFigure",
    "qbCopyRotationSource",
    "qbPasteRotationSource1",
    "qbPasteRotationSource2",
    "qbPasteRotationSource3",
    "qbTextStatistics",
    "qbMyTest",
    "qbMyTest2",
    "qbMyTest3",
    "qbMyTest4"};

int toolCommandFlags(const std::string& name) {
    return name == "qbShowAllEntities" || name == "qbDrawPerforation" ? 0 : 2;
}

TEST_F(TessaryLibrary, EntryRegistersTheCommandsInOrderAndUnloadRemovesThem) {
    // The plug-in's bridge (soname Dunvale.so) is loaded first with global
    // scope, as in the host; the plug-in's bridge calls bind to it.
    const drafting_test::InstallTreeGuard guard;  // loading runs the start-up in the install tree
    void* bridge = dlopen(DUNVALE16_FILE, RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(bridge, nullptr) << dlerror();
    void* library = dlopen(TESSARY_FILE, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    using Entry = int (*)(int, int);
    auto entry = reinterpret_cast<Entry>(dlsym(library, "DunvaleEntry"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry(3, 0), 1);
    EXPECT_TRUE(cad::host().commands().commands().empty()) << "a drawing message registers nothing";
    EXPECT_EQ(entry(1, 0), 1);
    const std::vector<cad::CommandEntry> registered = cad::host().commands().commands();
    ASSERT_EQ(registered.size(), std::size(kCommands) + std::size(kToolCommands));
    for (std::size_t i = 0; i < std::size(kCommands); ++i) {
        SCOPED_TRACE(kCommands[i].name);
        EXPECT_EQ(registered[i].globalName, kCommands[i].name);
        EXPECT_EQ(registered[i].localName, kCommands[i].name);
        EXPECT_EQ(registered[i].group, kCommands[i].group);
        EXPECT_EQ(registered[i].flags, kCommands[i].flags);
    }
    for (std::size_t i = 0; i < std::size(kToolCommands); ++i) {
        const cad::CommandEntry& command = registered[std::size(kCommands) + i];
        SCOPED_TRACE(kToolCommands[i]);
        EXPECT_EQ(command.globalName, kToolCommands[i]);
        EXPECT_EQ(command.localName, kToolCommands[i]);
        EXPECT_EQ(command.group, "qbGroup1");
        EXPECT_EQ(command.flags, toolCommandFlags(kToolCommands[i]));
    }
    ASSERT_EQ(prints().size(), 1u);
    EXPECT_EQ(prints()[0], L"\n砺衡工具条显示命令：qbMenu");
    EXPECT_EQ(entry(4, 0), 1);
    EXPECT_EQ(entry(2, 0), 1);
    EXPECT_TRUE(cad::host().commands().commands().empty());
    dlclose(library);
    dlclose(bridge);
}

}  // namespace
