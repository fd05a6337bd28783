// The standard and custom section libraries and the section templates.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "morvask/XmlNode.h"

struct SectionParam {
  std::wstring name;
  double value = 0;
  // Equal names and values (two values that are not numbers are equal).
  bool operator==(const SectionParam& other) const;
};

struct LibrarySection {
  std::wstring type, detailType, name, libName;
  std::vector<SectionParam> params;
  // For a section read from the custom library file that is written at
  // unload: its place among that file's section elements (0, 1, ...), so
  // that the writer keeps the element as it was read while the section is
  // unchanged. -1 for every other section.
  int origin = -1;
  bool operator==(const LibrarySection& other) const = default;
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

// The custom library (or its side file) is read with each element let go
// once its section is read; the sections as read are kept packed beside the
// sections in use, for the writer. A library whose sections would take more
// memory than its file's size allows (XmlNode::MemoryAllowed) is refused
// like one that does not read.
void loadSectionLibraries();
// Loads from the given folders (library folder, data folder); the entry
// point passes the two above.
void loadSectionLibrariesFrom(const std::wstring& libraryFolder, const std::wstring& dataFolder);
// Writes the custom library (or its side file) when its sections differ from
// those read: under its lock, the file as it holds the library then, with
// the sections the user removed left out, those the user replaced changed
// in place and the new ones added to the group of their type; every other
// element, attribute and text is kept as the file holds it. True when a file
// was written.
void saveCustomSections();
bool saveCustomSectionsTo(const std::wstring& dataFolder);

// A library document's section elements in document order: each child of
// a group element (a child of the root), and a `section` element with a
// `type` attribute standing directly under the root.
bool isSectionUnderRoot(const XmlNode& rootChild);

void sectionFromXml(LibrarySection& out, const XmlNode& element);
XmlNode sectionToXml(const LibrarySection& section);
void addLibrarySection(SectionMap& map, const LibrarySection& section);

// True when the text may stand as an XML element name.
bool isXmlElementName(const std::wstring& text);
