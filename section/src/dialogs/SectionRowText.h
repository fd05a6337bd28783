#pragma once
// The text a section-valued grid row shows for its section.
#include <string>

#include "SectionRecord.h"

// The section's name; for a nameless section its type, ":" and the type's
// parameters in compact-text order joined by "x" (a missing or nested
// parameter leaves its place empty), so that the text reads back as a compact
// section text; "(未定义)" for a section with neither name nor type.
std::wstring sectionRowText(const section& record);
