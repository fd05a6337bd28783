// Triangle-mesh generation commands. (not built yet: each command does nothing.)
#include "ToolCommandList.h"

namespace tessary {

void cmdGenTriMeshByCurves() {}
void cmdGenTriMeshBySweep() {}
void cmdGenTriMeshBySweep2() {}
void cmdCurveEndPointTangent() {}
void cmdPlaneMeshFigure() {}

}  // namespace tessary
