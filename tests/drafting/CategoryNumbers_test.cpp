// A number of a drawing category that a drawing cannot use (from a settings
// file edited by hand or written by another program) never makes a module's
// statements be refused: each kind of entity that takes it is made as if the
// category gave none, and the run says so once, naming the category and the
// setting. The same holds for the drawing scale, and for a shipped module
// drawn over such a settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "DraftingTestSupport.h"
#include "EntityContainer.h"
#include "ModuleLibrary.h"
#include "ModuleRun.h"
#include "ScriptDeclarations.h"
#include "os/codepage.h"
#include "qbEntities.h"

namespace {

using drafting_test::ModuleRunTest;

const wchar_t kCategory[] =
    L"<category name=\"测试\" layer=\"测试层\" color=\"3\" lineStyle=\"实线\" lineWidthBase=\"0.5\" "
    L"lineWidthType=\"粗\" textHeight=\"3.5\" textWidthFactor=\"0.7\" pointSize=\"2\"/>";

// One kind of statement that may take a category's numbers, and which it takes.
struct Kind {
    const char* name;
    const wchar_t* statements;
    std::vector<std::wstring> takes;
};

const std::vector<std::wstring> kWidth = {L"lineWidthBase"};
const std::vector<std::wstring> kText = {L"textHeight", L"textWidthFactor"};

const Kind kKinds[] = {
    {"line", L"<line propName=\"测试\" startPoint=\"Point(0,0)\" endPoint=\"Point(100,0)\"/>", kWidth},
    {"polyline",
     L"<polyline propName=\"测试\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(100,50)\"/></polyline>",
     kWidth},
    {"arc", L"<arc propName=\"测试\" center=\"Point(0,0)\" radius=\"50\" startAngle=\"0\" endAngle=\"90\"/>", kWidth},
    {"circle", L"<circle propName=\"测试\" center=\"Point(0,0)\" radius=\"50\"/>", kWidth},
    {"leader", L"<dimLead propName=\"测试\"><vertex position=\"Point(0,0)\"/><vertex position=\"Point(50,50)\"/></dimLead>",
     kWidth},
    {"rect", L"<rect propName=\"测试\" center=\"Point(0,0)\" width=\"100\" height=\"50\"/>", kWidth},
    {"sectionEntity",
     L"<sectionEntity propName=\"测试\" from=\"s\" offsetX=\"0\" offsetY=\"0\"/>",
     kWidth},
    {"text", L"<text propName=\"测试\" position=\"Point(0,0)\" textString=\"A\"/>", kText},
    {"dimLen", L"<dimLen propName=\"测试\" startPoint=\"Point(0,0)\" endPoint=\"Point(100,0)\" dimPoint=\"Point(50,20)\"/>",
     kText},
    {"dimAng",
     L"<dimAng propName=\"测试\" center=\"Point(0,0)\" startPoint=\"Point(100,0)\" endPoint=\"Point(0,100)\" "
     L"dimPoint=\"Point(70,70)\"/>",
     kText},
    {"hatchText",
     L"<hatch propName=\"测试\"><boundaryPoint one=\"Point(0,0)\"/><boundaryPoint one=\"Point(100,0)\"/>"
     L"<boundaryPoint one=\"Point(100,100)\"/><xorString><text propName=\"测试\" position=\"Point(50,50)\" "
     L"textString=\"B\"/></xorString></hatch>",
     kText},
    {"point", L"<outPoint propName=\"测试\" postion=\"Point(0,0)\"/>", {L"pointSize"}},
    {"materialTable",
     L"<matTable name=\"T\" insertPoint=\"Point(0,0)\"/><matMember name=\"'M'\"/>"
     L"<matPart name=\"'P'\" spec=\"'-10x200'\" length=\"100\" quantity=\"1\" weight=\"1\"/><endMatMember/><endMatTable/>",
     {}},
    // A module that reads the setting itself and writes it into its statement.
    {"getPropertyHeight",
     L"<real name=\"h\" value=\"GetProperty('测试', 'textHeight')\"/>"
     L"<text position=\"Point(0,0)\" textString=\"A\" textHeight=\"h\"/>",
     {L"textHeight"}},
    {"getPropertyWidth",
     L"<real name=\"w\" value=\"GetProperty('测试', 'lineWidthBase')\"/>"
     L"<line startPoint=\"Point(0,0)\" endPoint=\"Point(100,0)\" lineWidthBase=\"w\"/>",
     kWidth},
};

// The settings dialog's column of a setting.
std::wstring column(const std::wstring& key) {
    if (key == L"lineWidthBase") return L"基础线宽";
    if (key == L"textHeight") return L"文字高度";
    if (key == L"textWidthFactor") return L"文字宽高比";
    return key;
}

// What a run made: its entities as the model writes them, its messages and
// the statements it refused.
struct Made {
    std::vector<std::wstring> entities;
    std::vector<std::wstring> messages;
    std::size_t failures = 0;
};

class CategoryNumbers : public ModuleRunTest {
protected:
    // Runs the statements twice over settings whose test category has `key`
    // set to `value` (absent when null), at the scale `scale`, as the
    // drawing commands do.
    static Made run(const std::wstring& statements, const std::wstring& key, const wchar_t* value,
                    const std::wstring& scale = L"100") {
        XmlNode settings;
        EXPECT_TRUE(settings.ReadMemory(L"<drawingSettings drawingScale=\"" + scale + L"\">" + kCategory +
                                        L"</drawingSettings>"));
        XmlNode& category = settings.children.at(0);
        if (!key.empty()) {
            XmlNode changed;
            changed.name = category.name;
            for (const auto& [name, text] : category.properties)
                if (name != key) changed.SetProperty(name, text);
            if (value) changed.SetProperty(key, value);
            category = changed;
        }
        XmlNode output;
        EXPECT_TRUE(output.ReadMemory(L"<Output>" + statements + statements + L"</Output>"));
        xExpression context;
        context.AddVariant(new xReal(L"drawingScale", tessary::drawingScaleOf(scale)));
        XmlNode section;
        EXPECT_TRUE(section.ReadMemory(L"<section name=\"s\" defaultValue=\"热轧H型钢:350x350x12x19x13\"/>"));
        context.AddVariant(ProcessXmlInput(section));
        tessary::ModuleRun moduleRun(context, settings);
        moduleRun.run(output);
        Made made;
        for (const qbEntityBase& entity : *moduleRun.container) {
            XmlNode node;
            if (const auto* drawn = dynamic_cast<const qbEntity*>(&entity)) drawn->toXmlNode(node);
            made.entities.push_back(node.GetContent());
        }
        made.messages = moduleRun.container->messages;
        made.failures = moduleRun.failures().size() + static_cast<std::size_t>(moduleRun.failuresLeftOut());
        return made;
    }
};

TEST_F(CategoryNumbers, AValueADrawingCannotUseIsDrawnAsIfTheCategoryGaveNoneAndToldOnce) {
    struct Value {
        const wchar_t* text;
        std::vector<std::wstring> toldFor;  // the settings for which it cannot be used
    };
    const Value values[] = {
        {L"0", {L"textHeight", L"textWidthFactor"}},
        {L"-1", {L"lineWidthBase", L"textHeight", L"textWidthFactor"}},
        {L"粗", {L"lineWidthBase", L"textHeight", L"textWidthFactor", L"pointSize"}},
        {L"1e31", {L"lineWidthBase", L"textHeight", L"textWidthFactor", L"pointSize"}},
    };
    for (const Kind& kind : kKinds) {
        const Made installed = run(kind.statements, L"", nullptr);
        ASSERT_EQ(installed.failures, 0u) << kind.name;
        ASSERT_FALSE(installed.entities.empty()) << kind.name;
        EXPECT_TRUE(installed.messages.empty()) << kind.name;
        for (const std::wstring key : {L"lineWidthBase", L"textHeight", L"textWidthFactor", L"pointSize"}) {
            const Made none = run(kind.statements, key, nullptr);
            for (const Value& value : values) {
                SCOPED_TRACE(std::string(kind.name) + " " + os::to_utf8(key) + "=" + os::to_utf8(value.text));
                const Made made = run(kind.statements, key, value.text);
                EXPECT_EQ(made.failures, 0u) << "no statement is refused";
                EXPECT_EQ(made.entities.size(), installed.entities.size());
                const bool takes = std::find(kind.takes.begin(), kind.takes.end(), key) != kind.takes.end();
                const bool unusable =
                    std::find(value.toldFor.begin(), value.toldFor.end(), key) != value.toldFor.end();
                if (!takes || !unusable) {
                    EXPECT_TRUE(made.messages.empty()) << os::to_utf8(made.messages.front());
                    continue;
                }
                EXPECT_EQ(made.entities, none.entities) << "made as if the category gave none";
                ASSERT_EQ(made.messages.size(), 1u) << "told once, though taken by each statement";
                const std::wstring lead =
                    L"绘图设置类别“测试”的“" + column(key) + L"”值“" + value.text + L"”";
                EXPECT_EQ(made.messages[0].rfind(lead, 0), 0u) << os::to_utf8(made.messages[0]);
                EXPECT_NE(made.messages[0].find(L"按此类别未设此值绘制"), std::wstring::npos);
            }
        }
    }
}

// The category's value stays the statement's default when the statement
// writes its own; a value the statement writes itself is checked as before.
TEST_F(CategoryNumbers, AStatementsOwnValueWinsAndIsStillChecked) {
    const Made own = run(L"<text propName=\"测试\" position=\"Point(0,0)\" textString=\"A\" textHeight=\"5\"/>",
                         L"textHeight", L"-1");
    ASSERT_EQ(own.entities.size(), 2u);
    EXPECT_NE(own.entities[0].find(L"textHeight=\"5\""), std::wstring::npos) << os::to_utf8(own.entities[0]);
    const Made refused =
        run(L"<line propName=\"测试\" startPoint=\"Point(0,0)\" endPoint=\"Point(1,0)\" lineWidthBase=\"-1\"/>",
            L"", nullptr);
    EXPECT_TRUE(refused.entities.empty());
    EXPECT_EQ(refused.failures, 2u) << "both copies of the statement";
}

// A category a module changes with its own property statement is a category
// value too: drawn without it and told.
TEST_F(CategoryNumbers, APropertyStatementsValueIsACategoryValue) {
    const Made made = run(L"<property name=\"测试\" textHeight=\"-2\"/>"
                          L"<text propName=\"测试\" position=\"Point(0,0)\" textString=\"A\"/>",
                          L"", nullptr);
    EXPECT_EQ(made.failures, 0u);
    ASSERT_EQ(made.entities.size(), 2u);
    EXPECT_NE(made.entities[0].find(L"textHeight=\"3.5\""), std::wstring::npos) << os::to_utf8(made.entities[0]);
    ASSERT_EQ(made.messages.size(), 1u);
    EXPECT_EQ(made.messages[0].rfind(L"绘图设置类别“测试”的“文字高度”值“-2”必须大于 0", 0), 0u);
}

// A drawing scale the drawing cannot use draws at 1:100, the scale an entity
// takes when given none, also in referenced modules, and the run says so.
TEST_F(CategoryNumbers, ADrawingScaleADrawingCannotUseDrawsAtAHundredAndIsTold) {
    addModuleFile("零件.xml",
                  drafting_test::moduleFile("零件", "<Module Name=\"比例线\"><Input/><Output>"
                                                    "<line startPoint=\"Point(0,0)\" endPoint=\"Point(drawingScale,0)\"/>"
                                                    "</Output></Module>"));
    const std::wstring statements =
        L"<text propName=\"测试\" position=\"Point(drawingScale,0)\" textString=\"A\"/>"
        L"<refNode fileName=\"零件.xml\" moduleName=\"比例线\"/>";
    const Made atHundred = run(statements, L"", nullptr, L"100");
    ASSERT_EQ(atHundred.failures, 0u);
    ASSERT_EQ(atHundred.entities.size(), 4u);
    for (const wchar_t* scale : {L"0", L"-1", L"1:100", L"1e31", L"inf"}) {
        SCOPED_TRACE(os::to_utf8(scale));
        const Made made = run(statements, L"", nullptr, scale);
        EXPECT_EQ(made.failures, 0u);
        EXPECT_EQ(made.entities, atHundred.entities);
        ASSERT_EQ(made.messages.size(), 1u);
        EXPECT_EQ(made.messages[0].rfind(L"绘图设置的图纸比例“1:" + std::wstring(scale) + L"”", 0), 0u)
            << os::to_utf8(made.messages[0]);
        EXPECT_NE(made.messages[0].find(L"按 1:100 绘制"), std::wstring::npos);
    }
}

// A shipped module drawn over a settings file that holds such a value draws
// what it draws with the installed settings, refuses no statement and names
// the setting once.
class ShippedModuleOverSettings : public drafting_test::InstalledPluginTest {
protected:
    struct Counts {
        std::size_t entities = 0;
        int dimensions = 0;
        int texts = 0;
        std::vector<std::wstring> printed;
    };
    // Draws 柱脚/铰接柱脚 with its defaults over the test folder's Vantrel.xml.
    Counts draw() {
        tessary::setPluginFolder(folder_.path());
        XmlNode* module = tessary::findModule(L"柱脚", L"铰接柱脚");
        EXPECT_NE(module, nullptr);
        Counts counts;
        if (!module || !drawWithDefaults(*module, L"settings test", &counts.printed)) return counts;
        counts.entities = modelSpace().size();
        counts.dimensions = count("DIMENSION");
        counts.texts = count("TEXT") + count("MTEXT");
        return counts;
    }
    void setInSettings(const wchar_t* category, const wchar_t* key, const wchar_t* value) {
        const std::wstring file = os::from_utf8((folder_.path() / "Vantrel.xml").string());
        XmlNode settings;
        ASSERT_TRUE(settings.ReadFile(file));
        for (XmlNode& child : settings.children)
            if (child.GetProperty(L"name") == category) child.SetProperty(key, value);
        ASSERT_TRUE(settings.Save(file));
    }
};

TEST_F(ShippedModuleOverSettings, DrawsAsWithTheInstalledSettingsAndNamesTheSetting) {
    const Counts installed = draw();
    ASSERT_GT(installed.entities, 100u);
    ASSERT_GT(installed.dimensions, 0);
    ASSERT_GT(installed.texts, 0);
    EXPECT_TRUE(installed.printed.empty());
    struct Setting {
        const wchar_t* category;
        const wchar_t* key;
    };
    for (const Setting& setting : {Setting{L"尺寸标注", L"textWidthFactor"}, Setting{L"构件轮廓", L"lineWidthBase"},
                                   Setting{L"尺寸标注", L"textHeight"}}) {
        for (const wchar_t* value : {L"0", L"-1", L"粗", L"1e31"}) {
            if (std::wstring(setting.key) == L"lineWidthBase" && std::wstring(value) == L"0") continue;  // usable
            SCOPED_TRACE(os::to_utf8(std::wstring(setting.category) + L" " + setting.key + L"=" + value));
            std::filesystem::copy_file(QB_SOURCE_DIR "/data/Vantrel.xml", folder_.path() / "Vantrel.xml",
                                       std::filesystem::copy_options::overwrite_existing);
            setInSettings(setting.category, setting.key, value);
            const Counts counts = draw();
            EXPECT_EQ(counts.entities, installed.entities);
            EXPECT_EQ(counts.dimensions, installed.dimensions);
            EXPECT_EQ(counts.texts, installed.texts);
            ASSERT_EQ(counts.printed.size(), 1u) << "only the setting is named, no statement";
            EXPECT_NE(counts.printed[0].find(L"绘图设置类别“" + std::wstring(setting.category) + L"”的“" +
                                             column(setting.key) + L"”值“" + value + L"”"),
                      std::wstring::npos)
                << os::to_utf8(counts.printed[0]);
        }
    }
}

}  // namespace
