// The standard and custom section libraries and the section templates.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "morvask/XmlNode.h"

struct SectionParam {
  std::wstring name;
  double value = 0;
};

struct LibrarySection {
  std::wstring type, detailType, name, libName;
  std::vector<SectionParam> params;
};

using SectionMap = std::map<std::wstring, std::vector<LibrarySection>>;

extern SectionMap standardSections;
extern SectionMap customSections;
extern std::map<std::wstring, XmlNode> templatesByType;
// False when an existing custom library file did not read (no permission,
// damaged): it is then never written over, and the custom sections go to the
// side file instead, which is read too when it exists. The side file is not
// written either when it exists and does not read.
extern bool customLibraryWritable;
extern std::wstring customLibraryProblem;  // why the custom library did not read
extern std::wstring customLibraryFile;
extern std::wstring customSideFile;
extern bool customSideFileWritable;

// What the user is told about a custom library that will not be written
// (file, reason, where new sections go); empty when it is written as usual.
std::wstring customLibraryNotice();

// Folder of the library file itself, ending in a separator.
std::wstring getLibraryFolder();
// The user's documents folder + "QuorbelInfo/", created on the way.
std::wstring getDataFolder();

void loadSectionLibraries();
// Loads from the given folders (library folder, data folder); the entry
// point passes the two above.
void loadSectionLibrariesFrom(const std::wstring& libraryFolder, const std::wstring& dataFolder);
void saveCustomSections();
bool saveCustomSectionsTo(const std::wstring& dataFolder);

void sectionFromXml(LibrarySection& out, const XmlNode& element);
XmlNode sectionToXml(const LibrarySection& section);
void addLibrarySection(SectionMap& map, const LibrarySection& section);

// True when the text may stand as an XML element name.
bool isXmlElementName(const std::wstring& text);
