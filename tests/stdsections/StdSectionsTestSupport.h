// Helpers of the Rostemi tests: running a shipped template into curves.
#pragma once

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "SectionProperties.h"
#include "morvask/XmlNode.h"

namespace rostemi_test {

using Values = std::vector<std::pair<std::wstring, double>>;

// A fresh folder of this test process (removed with the process's test
// folder), by name.
std::filesystem::path scratchFolder(const std::string& name);

// The template file of data/Templates/V2 (the source tree's copy).
XmlNode shippedTemplate(const std::wstring& file);
// Runs the template with the values into a fresh record and calculates it;
// the result of calculate.
bool calculateTemplate(const XmlNode& templ, const Values& values, quorbel::SectionProperties& out,
                       double angle = 0, double offsetX = 0, double offsetY = 0);
// The sections of a type in the shipped standard library, by detail type.
Values standardSection(const std::wstring& type, const std::wstring& detailType);

}  // namespace rostemi_test
