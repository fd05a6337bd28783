// The plug-in entry: the fifteen commands of group MyGroupX, and testX.
#include "BridgeHandles.h"
#include "Commands.h"
#include "DunvalePlugin.h"
#include "cad/editor.h"

namespace skarnet {

namespace {

// The name every command is registered under on load and the one name unload removes, so both
// steps must use this same text.
const wchar_t kGroup[] = L"MyGroupX";

// Pairs the name given to the host with the unguarded callback; kGuarded is indexed in parallel
// with the table of these entries.
struct CommandEntry {
  const wchar_t* name;
  CommandFunction callback;
};

// Entry i here and kGuarded[i] must name the same callback: the loader registers the name of one
// with the wrapper of the other.
const CommandEntry kCommands[] = {
    {L"qbGetNodeInfo", cmdGetNodeInfo},
    {L"qbTableColumnTotal", cmdTableColumnTotal},
    {L"qbTableColumnCompute", cmdTableColumnCompute},
    {L"qbGetSingleBarInfo", cmdGetSingleBarInfo},
    {L"qbLoad3D3S", cmdLoad3D3S},
    {L"qbOutputTables", cmdOutputTables},
    {L"qbGetPartInfo", cmdGetPartInfo},
    {L"qbBoltAngle", cmdBoltAngle},
    {L"qbGenerateBraces", cmdGenerateBraces},
    {L"qbTableColumnDel", cmdTableColumnDel},
    {L"qbBraces", cmdBraces},
    {L"qbSkarnet", cmdNewSlice},
    {L"qbBarProcess", cmdBarProcess},
    {L"qbSphereProecess", cmdSphereProcess},
    {L"testX", cmdTestX},
};

// Runs a command callback; nothing it throws reaches the host.
template <void (*Fn)()>
void guarded() {
  // Any exception the command throws is dropped here without a message, so a failing command is
  // silent unless it reports before throwing.
  try {
    Fn();
  } catch (...) {
  }
}

// Each wrapper is its own function instantiated per callback, so it passes as a plain function
// pointer where a capturing lambda could not.
const CommandFunction kGuarded[] = {
    guarded<cmdGetNodeInfo>,    guarded<cmdTableColumnTotal>, guarded<cmdTableColumnCompute>,
    guarded<cmdGetSingleBarInfo>, guarded<cmdLoad3D3S>,       guarded<cmdOutputTables>,
    guarded<cmdGetPartInfo>,    guarded<cmdBoltAngle>,        guarded<cmdGenerateBraces>,
    guarded<cmdTableColumnDel>, guarded<cmdBraces>,           guarded<cmdNewSlice>,
    guarded<cmdBarProcess>,     guarded<cmdSphereProcess>,    guarded<cmdTestX>,
};
// Only the lengths are checked: an entry moved in one table but not the other still compiles and
// binds a name to another command.
static_assert(sizeof kGuarded / sizeof kGuarded[0] == sizeof kCommands / sizeof kCommands[0]);

// The format must hold three %lf conversions, one per component.
void printVector(const wchar_t* fmt, const double v[3]) { qbPrintf(fmt, v[0], v[1], v[2]); }

// Converts from the user coordinate system (code 1) to the world (code 0).
void toWorld(const double in[3], bool displacement, double out[3]) {
  // Both buffers carry coordinate-system codes as short values; if either cannot be made, the
  // input is copied unchanged, so out is always filled.
  HostResultBuffer* from = qbNewRb(cad::kRbShort);
  HostResultBuffer* to = qbNewRb(cad::kRbShort);
  if (from && to) {
    from->value.int16 = 1;
    to->value.int16 = 0;
    // cmdTestX passes the flag as 0 for the origin point and as 1 for the axes and the view
    // vectors.
    qbTrans(in, from, to, displacement ? 1 : 0, out);
  } else {
    for (int k = 0; k < 3; ++k) out[k] = in[k];
  }
  // Each buffer is released on its own, so a half-failed allocation still frees the one that was
  // made.
  if (from) qbRelRb(from);
  if (to) qbRelRb(to);
}

}  // namespace

// Prints the current view vectors, the matrix built below and the axes and view vectors converted
// to world, then appends a line from (0,0,0) to (300,300,0).
void cmdTestX() {
  ViewInfo view;
  qbGetCurrentViewInfo(&view);
  printVector(L"\nhVec:%lf %lf %lf", view.horizontal);
  printVector(L"\nvecUP:%lf %lf %lf", view.up);
  printVector(L"\nvecDIR:%lf %lf %lf", view.direction);
  Matrix m;
  const double o[3] = {1, 1, 1}, x[3] = {1, 0, 0}, y[3] = {0, 1, 0}, z[3] = {0, 0, 1};
  // Source and target systems are given the same origin (1,1,1) and unit axes; the 16 entries of
  // the result are printed below.
  MatrixSetToAlignCoordSys(m.get(), o, x, y, z, o, x, y, z);
  for (int r = 0; r < 4; ++r) {
    // One entry per line, with a dashed separator after each row of four.
    for (int c = 0; c < 4; ++c) qbPrintf(L"\nMatrix current:%lf", *MatrixAt(m.get(), r, c));
    qbPrintf(L"%ls", L"\n-------------------------");
  }
  qbPrintf(L"%ls", L"\n-----------------------------------------------");
  qbPrintf(L"%ls", L"\n-----------------------------------------------");
  double out[3];
  toWorld(o, false, out);
  printVector(L"\nori:%lf %lf %lf", out);
  toWorld(x, true, out);
  printVector(L"\nx:%lf %lf %lf", out);
  toWorld(y, true, out);
  printVector(L"\ny:%lf %lf %lf", out);
  toWorld(z, true, out);
  printVector(L"\nz:%lf %lf %lf", out);
  qbPrintf(L"%ls", L"\n-----------------------------------------------");
  toWorld(view.horizontal, true, out);
  printVector(L"\n horizon:%lf %lf %lf", out);
  toWorld(view.up, true, out);
  printVector(L"\n up:%lf %lf %lf", out);
  toWorld(view.direction, true, out);
  printVector(L"\n dir:%lf %lf %lf", out);
  qbPrintf(L"\n test vec:%lf %lf %lf", 2.0, 2.0, 0.0);
  const double a[3] = {0, 0, 0}, b[3] = {300, 300, 0};
  NewObject line(LineCreate(a, b));
  line.append();
}

}  // namespace skarnet

// Returns 1 for every message, including unknown ones and ones whose handling threw.
DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int) {
  try {
    if (message == DUNVALE_MSG_LOAD) {
      // Each command is added with its name as both name arguments and flag 2, bound to the
      // wrapper at the same index.
      for (std::size_t i = 0; i < sizeof skarnet::kCommands / sizeof skarnet::kCommands[0]; ++i)
        qbAddCommand(skarnet::kGroup, skarnet::kCommands[i].name, skarnet::kCommands[i].name, 2,
                     skarnet::kGuarded[i]);
    } else if (message == DUNVALE_MSG_UNLOAD) {
      // Removing the group removes every command added under kGroup at once.
      qbRemoveGroup(skarnet::kGroup);
    }
  } catch (...) {
  }
  return 1;
}
