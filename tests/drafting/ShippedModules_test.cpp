// Every module the toolbox ships is drawn with its default inputs, as the
// module dialog would hand them over: it draws entities and no statement
// fails. The pictures land in the test's folder for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "DraftingTestSupport.h"
#include "ModuleLibrary.h"
#include "cad/cad.h"
#include "os/codepage.h"

namespace {


using ShippedModules = drafting_test::InstalledPluginTest;

struct Drawn {
    std::wstring category;
    std::wstring name;
    int entities = 0;
};

TEST_F(ShippedModules, EveryModuleDrawsWithItsDefaultsAndNoStatementFails) {
    std::vector<std::pair<std::wstring, XmlNode*>> modules;
    std::set<std::wstring> categories;
    for (const auto& file : tessary::moduleLibrary()) {
        for (XmlNode& module : file->children) {
            if (module.GetProperty(L"Name").empty()) continue;
            modules.emplace_back(file->GetProperty(L"TypeName"), &module);
            categories.insert(file->GetProperty(L"TypeName"));
        }
    }
    EXPECT_GE(modules.size(), 16u);
    EXPECT_GE(categories.size(), 4u);
    std::filesystem::create_directories(QB_TEST_ENV_DIR "/modules");
    for (auto& [category, module] : modules) {
        const std::wstring name = module->GetProperty(L"Name");
        SCOPED_TRACE(os::to_utf8(category + L"/" + name));
        // Defaults, not a user's stored values.
        ASSERT_TRUE(drawWithDefaults(*module, L"shipped test " + name));
        const int drawn = static_cast<int>(modelSpace().size());
        EXPECT_GT(drawn, 0);
        cad::host().workingDatabase()->saveDxf(os::to_utf8(os::from_utf8(QB_TEST_ENV_DIR "/modules/") + category + L"_" + name + L".dxf"));
        cad::host().workingDatabase()->renderPng(
            os::to_utf8(os::from_utf8(QB_TEST_ENV_DIR "/modules/") + category + L"_" + name + L".png"), 1600, 1200);
        EXPECT_TRUE(cad::host().errors().empty());
    }
}

}  // namespace
