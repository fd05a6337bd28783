#pragma once
// Drag of a picture of the caller's making: the callback draws it at the
// cursor position each time the drag is redrawn.
#include "DunvaleApi.h"

// Called with the cursor position and the host's drawing context (a
// cad::DrawContext*); draws with the context's geometry functions.
typedef void (*DragDrawFunction)(const double position[3], void* worldDraw);

// Runs the drag until the user picks a point (true) or cancels (false).
DUNVALE_EXTERN_C DUNVALE_API bool qbStartDrag(DragDrawFunction fn);
