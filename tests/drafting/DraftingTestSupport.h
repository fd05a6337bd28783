#pragma once
// Shared helpers of the plug-in tests: a fresh host per test, a plug-in folder
// of the test's own with a Modules folder and Vantrel.xml, the command-line
// output as wide texts, scripted answers and the entities of model space.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "FileBytes.h"
#include "InstallTreeGuard.h"
#include "InputItem.h"
#include "TestFolders.h"
#include "cad/cad.h"

class XmlNode;

namespace drafting_test {

using qb_test::TempFolder;

using qb_test::readBytes;
inline void writeText(const std::filesystem::path& file, const std::string& utf8) { qb_test::writeBytes(file, utf8); }

// A fresh host and drawing, the plug-in folder set to a temporary folder
// holding Vantrel.xml (drawingScale 100, the shipped categories) and an empty
// Modules folder, and an empty module library.
class PluginTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    std::filesystem::path modules() const { return folder_.path() / "Modules"; }
    // Writes Modules/<file> (UTF-8).
    void addModuleFile(const std::string& file, const std::string& xml);

    static std::vector<std::wstring> prints();
    static std::vector<std::wstring> prompts();
    static bool printed(const std::wstring& part);
    static void answer(const std::vector<std::wstring>& answers);
    // Model-space entities of the current drawing (not erased).
    static std::vector<cad::ObjectId> modelSpace();
    // Counts model-space entities of a class by its DXF name ("LINE", ...).
    static int count(const char* dxfName);

    TempFolder folder_;
};

// A plug-in test whose modules refer to modules of its own folder: the
// interpreter's library folder is set there for the test and given back after
// it, and the cache of referenced modules starts and ends empty.
class ModuleRunTest : public PluginTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A module's inputs at their defaults, as the module dialog hands them
    // over for the settings section `section` (nothing stored on release).
    static tessary::InputItems itemsOf(XmlNode& module, const std::wstring& section);

private:
    std::filesystem::path savedLibraryFolder_;
};

// A plug-in test over the build's install tree, where the interpreter
// library reads the modules that modules refer to: the plug-in folder set
// there and started up (which turns the shipped ZIP into a module archive);
// the tree is locked and kept as the build laid it out.
class InstalledPluginTest : public PluginTest {
protected:
    void SetUp() override;

    // Draws the module in a fresh drawing with its default inputs, as the
    // module dialog hands them over (the block scale first; `section` keeps a
    // user's stored values out), its points placed on the Y axis 3000 apart
    // (one point: a copy dragged to the origin); every line the run prints is
    // a failure, or handed back in `printed` when given. False when an input
    // cannot be read or there is no point.
    bool drawWithDefaults(XmlNode& module, const std::wstring& section,
                          std::vector<std::wstring>* printed = nullptr);

private:
    InstallTreeGuard guard_;
};

// A module file with one category and the given modules' markup.
std::string moduleFile(const std::string& category, const std::string& modules);

}  // namespace drafting_test
