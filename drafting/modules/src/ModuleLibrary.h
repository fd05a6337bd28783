#pragma once
// The module library: every module file of the plug-in's Modules folder
// (loose *.xml files, then the entries of the *.qbb module archives), the
// categories that came from pack archives, and the start-up that converts
// *.zip archives into module archives.
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Morvask.h"

namespace tessary {

// The folder of the plug-in library; Modules/ and Vantrel.xml are looked up
// in it. Taken from the library's own file name unless a test set another.
std::filesystem::path pluginFolder();
void setPluginFolder(const std::filesystem::path& folder);

// Module files in load order. The nodes stay where they are until
// clearModules, so readers may hold pointers into them while a command runs.
using ModuleFiles = std::vector<std::unique_ptr<XmlNode>>;
const ModuleFiles& moduleLibrary();
// TypeName values of module files read from an archive with a folder entry.
const std::set<std::wstring>& packCategories();

// Writes <zip minus its extension>.qbb: the archive's bytes with every byte at
// an even offset complemented. Archives of 10 bytes or less are left alone.
void convertZipToArchive(const std::filesystem::path& zip);
// Appends every module file of Modules/ to the library; a file or archive
// entry that cannot be read or parsed is skipped with a line naming it.
void loadModules();
void clearModules();
// Changes at every load and clear: a module node of another generation may
// stand at the address of an old one (the previews' cache tells them apart).
unsigned long libraryGeneration();

// The plug-in's start-up: converts Modules/*.zip, initialises the section
// library and loads the module library when it is empty.
void startUp();

// The module named `name` in the first module file of `category` that has
// one (module files of one category may be several); null when none has.
XmlNode* findModule(const std::wstring& category, const std::wstring& name);

// The child element of `node` named `name`; the last one when several are.
XmlNode* childNamed(XmlNode& node, const wchar_t* name);

}  // namespace tessary
