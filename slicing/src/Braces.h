#pragma once
// The polygon library callbacks of the brace commands.
namespace skarnet {

// The height of the running qbBraces (negated for downward braces).
extern double braceHeight;
// Draws a pyramid over each cell reported (event 1 per vertex, 0 at the end).
void braceCellCallback(int event, double x, double y, double z, int tag);
// Collects the cells of chord layer 1.
void chordCellCallback(int event, double x, double y, double z, int tag);

}  // namespace skarnet
