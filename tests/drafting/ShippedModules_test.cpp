// Every module the toolbox ships is drawn with its default inputs, as the
// module dialog would hand them over: it draws entities and no statement
// fails. The pictures land in the test's folder for a person to look at.
#include <gtest/gtest.h>

#include <set>

#include "DraftingTestSupport.h"
#include "DrawModule.h"
#include "ModuleLibrary.h"
#include "cad/cad.h"
#include "Bridge.h"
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
        cad::host().reset();
        dunvale::initGlobals();
        tessary::InputItems items;
        std::vector<XmlNode> declarations{tessary::blockScaleDeclaration(*module)};
        if (XmlNode* input = tessary::childNamed(*module, L"Input"))
            for (const XmlNode& d : input->children) declarations.push_back(d);
        for (const XmlNode& d : declarations) {
            auto item = std::make_unique<tessary::InputItem>();
            item->section = L"shipped test " + name;  // defaults, not a user's stored values
            item->storeOnRelease = false;
            ASSERT_TRUE(tessary::parseInputItem(d, *item)) << os::to_utf8(d.GetContent());
            items.push_back(std::move(item));
        }
        int points = 0;
        for (const auto& item : items) points += item->type == L"point";
        ASSERT_GE(points, 1);
        if (points == 1) {
            answer({L"point 0,0", L"cancel"});  // one copy dragged to the origin
        } else {
            for (int i = 0; i < points; ++i) answer({L"point 0," + std::to_wstring(3000 * i)});
            answer({L"cancel"});
        }
        tessary::drawModule(module, tessary::recordsOf(items));
        for (const std::wstring& line : prints()) ADD_FAILURE() << os::to_utf8(line);
        const int drawn = static_cast<int>(modelSpace().size());
        EXPECT_GT(drawn, 0);
        cad::host().workingDatabase()->saveDxf(os::to_utf8(os::from_utf8(QB_TEST_ENV_DIR "/modules/") + category + L"_" + name + L".dxf"));
        cad::host().workingDatabase()->renderPng(
            os::to_utf8(os::from_utf8(QB_TEST_ENV_DIR "/modules/") + category + L"_" + name + L".png"), 1600, 1200);
        EXPECT_TRUE(cad::host().errors().empty());
    }
}

}  // namespace
