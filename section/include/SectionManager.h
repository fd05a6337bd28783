#pragma once

#include <map>
#include <string>
#include <vector>

#include "SectionApi.h"
#include "SectionRecord.h"

#include "morvask/XmlNode.h"

using SectionLibrary = std::map<std::wstring, std::vector<section>>;

// The section library of the process: standard and user sections, the
// section templates and the base section types that have a template. Filled
// once by init from the files beside the library. The collections live in
// function-local statics that the members refer to, so loading the library
// fills them whatever order its objects were linked in.
class SECTION_API section_manager {
public:
    static SectionLibrary& gbSections;
    static SectionLibrary& userSections;
    static std::map<std::wstring, XmlNode>& sectionTemplates;
    static std::vector<std::wstring>& baseSectionTypes;

    section_manager& operator=(const section_manager&);

    // Loads the libraries and templates once per process.
    static void init();
    // Writes userSections to the user library file.
    static void saveUserSections();
    // Appends a copy of the record to the list of its type in the map.
    static void addSection(const section& record, SectionLibrary& library);
    static bool isBaseSectionType(const std::wstring& type);
};
