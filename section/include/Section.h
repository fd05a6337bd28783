#pragma once

// The section library: section records, the process-wide section library and
// the section-definition script entry points and the section dialogs.
#include "SectionApi.h"
#include "SectionFunctions.h"
#include "SectionManager.h"
#include "SectionRecord.h"
#include "SectionDialogs.h"
