#pragma once

// Helpers shared by the section library's sources.

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "SectionFunctions.h"
#include "SectionManager.h"
#include "SectionRecord.h"
#include "morvask/XmlNode.h"

// Text to number without throwing: false (and value untouched) for text that
// is not a finite number.
bool parseNumber(const std::wstring& text, double& value);

// An attribute's text, empty when absent, without adding a placeholder.
const std::wstring& attributeOf(const XmlNode& node, const std::wstring& name);

// What CreateSection reports of the section, without drawing it: the
// template's drawing statements and the outline are left out (a record's
// properties, computed for every section of a library it reads).
void computeSectionProperties(XmlNode& sectionTemplate, XmlNode& sectionXml, SectionPropertyCallback callback);

// The parameter names of a base section type in the order of its compact
// size text, or null for any other type.
const std::vector<std::wstring>* parameterNamesOf(const std::wstring& type);

// Reads a record from its element form as section::fromXml does; false when
// a numeric child, its own or one of an attached section, was not a finite
// number (that child is skipped). Without `withProperties` no properties are
// computed (a library record, read before any template).
bool readSectionElement(section& record, XmlNode& node, bool withProperties = true);

// Loading of the section library from a given folder (the folder of the
// library file in normal use) and emptying it again, so that a test can load
// fixtures of its own.
namespace section_library {
// The collections behind section_manager's members, made at their first use:
// code that may run while the library is being loaded uses these.
SectionLibrary& gbSections();
SectionLibrary& userSections();
std::map<std::wstring, XmlNode>& sectionTemplates();
std::vector<std::wstring>& baseSectionTypes();

void loadFrom(const std::filesystem::path& folder);
// Writes the user sections to the user library under `folder` (what
// saveUserSections does with the library's own folder).
void saveUserSectionsTo(const std::filesystem::path& folder);
void reset();
std::filesystem::path libraryFolder();
}  // namespace section_library
