#pragma once
// The flat interface of the host bridge that the converter calls.
#include "Dunvale.h"
#include "DunvaleCurveEntities.h"
#include "DunvaleDimStyles.h"
#include "DunvaleDimensions.h"
#include "DunvaleEntityCurve.h"
#include "DunvaleHatches.h"
#include "DunvalePolylines.h"
#include "DunvaleSymbolTables.h"
#include "DunvaleTextsBlocks.h"
