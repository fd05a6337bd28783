// The modules shipped in data/Modules: every module of every loose module file
// and of every module archive (a ZIP that the plug-in turns into a *.qbb at
// start-up) is interpreted with its default inputs, the way the script-drawing
// plug-in draws it, into the interpreter's own EntityContainer. No statement
// may fail, and each module must draw what it is made for.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <minizip/unzip.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "EntityContainer.h"
#include "Morvask.h"
#include "ScriptDeclarations.h"
#include "ScriptValues.h"
#include "entityOutput.h"
#include "qbEntities.h"

namespace fs = std::filesystem;

namespace {

const fs::path kModulesFolder = fs::path(QB_SOURCE_DIR) / "data" / "Modules";
const fs::path kArchiveSources = fs::path(QB_SOURCE_DIR) / "scripts" / "modules";

// The section library reads its section types and templates once per process
// when the host loads it; here it is asked to, when the process has it.
void initSectionLibrary() {
    using Init = void (*)();
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "_ZN15section_manager4initEv"))) init();
}

std::string utf8(const std::wstring& text) {
    std::string out;
    for (const wchar_t wc : text) {
        const auto c = static_cast<unsigned long>(wc);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring wide(const std::string& utf8Text) {
    std::wstring out;
    for (std::size_t i = 0; i < utf8Text.size();) {
        const auto c = static_cast<unsigned char>(utf8Text[i]);
        int extra = c < 0x80 ? 0 : c < 0xE0 ? 1 : c < 0xF0 ? 2 : 3;
        unsigned long code = extra == 0 ? c : extra == 1 ? (c & 0x1F) : extra == 2 ? (c & 0x0F) : (c & 0x07);
        ++i;
        for (; extra > 0 && i < utf8Text.size(); --extra, ++i)
            code = (code << 6) | (static_cast<unsigned char>(utf8Text[i]) & 0x3F);
        out += static_cast<wchar_t>(code);
    }
    return out;
}

std::string readBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The entries of a ZIP archive with nonzero size, in index order: the raw
// (code-page) entry name and the content.
std::vector<std::pair<std::string, std::string>> zipEntries(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen64(file.c_str());
    if (!zip) return entries;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK)
            break;
        if (info.uncompressed_size == 0) continue;
        std::string content(static_cast<std::size_t>(info.uncompressed_size), '\0');
        if (unzOpenCurrentFile(zip) != UNZ_OK) break;
        const int got = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip);
        content.resize(got < 0 ? 0 : static_cast<std::size_t>(got));
        entries.emplace_back(name, std::move(content));
    }
    unzClose(zip);
    return entries;
}

std::vector<fs::path> filesIn(const fs::path& folder, const std::string& extension) {
    std::vector<fs::path> files;
    if (!fs::is_directory(folder)) return files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.is_regular_file() && entry.path().extension() == extension) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// One module as the module library lists it: the file (or archive entry) it
// comes from, its category and its element.
struct ShippedModule {
    std::wstring file;  // loose file name, or archive entry name as refNode names it
    bool archived = false;
    std::wstring category;
    std::wstring name;
    XmlNode element;
};

void addModules(std::vector<ShippedModule>& out, const std::wstring& file, bool archived, const XmlNode& root) {
    for (const XmlNode& child : root.children) {
        if (child.name != L"Module" || child.GetProperty(L"Name").empty()) continue;
        out.push_back({file, archived, root.GetProperty(L"TypeName"), child.GetProperty(L"Name"), child});
    }
}

// Archive entry names are GBK, as ZIP tools on the drafter's system write them;
// they are matched through the GBK form of the source file names.
std::wstring entryNameOf(const std::string& rawName) {
    for (const auto& folder : fs::directory_iterator(kArchiveSources)) {
        for (const fs::path& source : filesIn(folder.path(), ".xml")) {
            const std::wstring name = wide(source.filename().string());
            if (to_multibyte(name) == rawName) return name;
        }
    }
    return wide(rawName);
}

const std::vector<ShippedModule>& shippedModules() {
    static const std::vector<ShippedModule> modules = [] {
        std::vector<ShippedModule> out;
        for (const fs::path& file : filesIn(kModulesFolder, ".xml")) {
            XmlNode root;
            if (root.ReadFile(wide(file.string()))) addModules(out, wide(file.filename().string()), false, root);
        }
        for (const fs::path& zip : filesIn(kModulesFolder, ".zip")) {
            for (const auto& [name, content] : zipEntries(zip)) {
                XmlNode root;
                if (root.ReadMemory(wide(content))) addModules(out, entryNameOf(name), true, root);
            }
        }
        return out;
    }();
    return modules;
}

const ShippedModule* findModule(const std::wstring& file, const std::wstring& name) {
    for (const ShippedModule& module : shippedModules())
        if (module.file == file && module.name == name) return &module;
    return nullptr;
}

void collectNames(const XmlNode& node, std::set<std::wstring>& names) {
    for (const XmlNode& child : node.children) {
        names.insert(child.name);
        collectNames(child, names);
    }
}

void collectRefNodes(const XmlNode& node, std::vector<const XmlNode*>& refs) {
    for (const XmlNode& child : node.children) {
        if (child.name == L"refNode") refs.push_back(&child);
        collectRefNodes(child, refs);
    }
}

const XmlNode* childNamed(const XmlNode& node, const wchar_t* name) {
    for (const XmlNode& child : node.children)
        if (child.name == name) return &child;
    return nullptr;
}

// The plug-in's point-list value of a points input, read from its default
// text "(x,y[,z]),(x,y[,z])...". The interpreter only asks it for its length
// and its points by index, which an array of points answers the same way.
xVariant* pointListStandIn(const std::wstring& name, const std::wstring& text) {
    auto* list = new xArray(name);
    std::wistringstream in(text);
    wchar_t c = 0;
    while (in >> c) {
        if (c != L'(') continue;
        double xyz[3] = {0, 0, 0};
        for (int i = 0; i < 3; ++i) {
            if (!(in >> xyz[i])) break;
            in >> c;
            if (c == L')') break;
        }
        list->items.emplace_back(new xPoint(std::wstring(), xyz[0], xyz[1], xyz[2]));
    }
    return list;
}

// The interpreter as the plug-in drives it, recording every statement that
// does not do its work: result 1 (an expression that cannot be evaluated, a
// missing referenced module, nothing made), a terminate reached with the
// default inputs, or a polygon that created no perimeter and area.
class CheckedOutput : public entityOutput {
public:
    using entityOutput::entityOutput;
    std::vector<std::string> faults;

    ParserResult Parse(XmlNode& statement) override {
        const ParserResult result = entityOutput::Parse(statement);
        const std::wstring& name = statement.name;
        std::string fault;
        if (name == L"polygon") {
            for (const wchar_t* key : {L"perimeter", L"area"}) {
                const xVariant* value = expression->Find(trimmed(statement.GetProperty(key)));
                if (!value || !(value->toDouble() > 0)) fault = "created no " + utf8(key);
            }
        } else if (result == prNotHandled) {
            fault = "not handled";
        } else if (result == prTerminate) {
            fault = "terminated";
        } else if ((result == prBreak || result == prContinue) && name != L"break" && name != L"continue" &&
                   name != L"if") {
            fault = "unexpected break or continue";
        }
        if (!fault.empty()) {
            std::string markup = utf8(statement.GetContent());
            if (markup.size() > 240) markup = markup.substr(0, 240) + "...";
            faults.push_back(fault + ": " + markup);
        }
        return result;
    }

private:
    static std::wstring trimmed(std::wstring text) { return trim(text); }
};

struct Drawing {
    std::vector<std::string> faults;
    std::map<EntityType, int> counts;
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
};

EntityType kindOf(const qbEntityBase& entity) {
    for (const EntityType kind : {etHatch, etDimLead, etDimAng, etDimLength, etText, etPolyLine, etArc, etCircle,
                                  etLine, etPoint})
        if (entity.IsKindOf(kind)) return kind;
    return etEntity;
}

// How a module gets its input values.
enum class Inputs {
    // As the plug-in's dialog gives them: a choice selects its default text.
    plugin,
    // As a referencing module's refNode gives them (ProcessXmlInput alone):
    // a choice is left unselected, and the module must choose by itself.
    referenced,
};

// Draws a module with its default inputs as the plug-in does: the block scale
// first, then the inputs, drawingMode, M_PI and drawingScale, over the
// drawing settings; the Output statements run until one terminates.
Drawing draw(const ShippedModule& module, XmlNode& settings, Inputs inputs) {
    Drawing drawing;
    XmlNode element = module.element;
    xExpression context;
    std::wstring blockScale = element.GetProperty(L"blockScale");
    if (blockScale.empty()) blockScale = L"100";
    context.AddVariant(new xReal(L"blockScale", lexical_cast<double>(blockScale)));
    if (XmlNode* input = const_cast<XmlNode*>(childNamed(element, L"Input"))) {
        for (XmlNode& declaration : input->children) {
            const std::wstring& name = declaration.GetProperty(L"name");
            const std::wstring& defaultValue = declaration.GetProperty(L"defaultValue");
            if (declaration.name == L"points") {
                context.AddVariant(pointListStandIn(name, defaultValue));
                continue;
            }
            xVariant* value = ProcessXmlInput(declaration);
            if (!value) {
                drawing.faults.push_back("input not declared: " + utf8(declaration.GetContent()));
                continue;
            }
            // The plug-in selects a choice's default text (ProcessXmlInput leaves it unselected).
            if (inputs == Inputs::plugin && declaration.name == L"strings" && value->IsKindOf("ListString"))
                static_cast<ListString*>(value)->SetSelectString(defaultValue);
            if (declaration.name == L"section" && value->toString().empty())
                drawing.faults.push_back("section input without a section (templates installed by qb_data?): " +
                                         utf8(declaration.GetContent()));
            context.AddVariant(value);
        }
    }
    context.AddVariant(new xInt(L"drawingMode", 1));
    context.AddVariant(new xReal(L"M_PI", 3.141592653589193));
    context.AddVariant(new xReal(L"drawingScale", lexical_cast<double>(settings.GetProperty(L"drawingScale"))));

    CheckedOutput output(context, settings, nullptr);
    if (XmlNode* statements = const_cast<XmlNode*>(childNamed(element, L"Output"))) {
        for (XmlNode& statement : statements->children)
            if (output.Parse(statement) == prTerminate) break;
    }
    drawing.faults.insert(drawing.faults.end(), output.faults.begin(), output.faults.end());
    for (const qbEntityBase& entity : *output.container) ++drawing.counts[kindOf(entity)];
    drawing.minX = output.container->minX;
    drawing.maxX = output.container->maxX;
    drawing.minY = output.container->minY;
    drawing.maxY = output.container->maxY;
    return drawing;
}

// ---- the shipped modules and what each must draw --------------------------

struct Expected {
    const char* label;  // test name
    const wchar_t* file;
    const wchar_t* module;
    std::map<EntityType, int> atLeast;
};

// Names a row in test output (and in the test names that CTest lists).
void PrintTo(const Expected& row, std::ostream* out) { *out << row.label; }

// The counts are lower bounds that only the complete drawing reaches: the
// circles of the base plate need the anchor-bolt module of the archive, the
// texts of the modules with a bill of materials need the drawn table.
const std::vector<Expected>& expectations() {
    static const std::vector<Expected> table = {
        {"BasePlate", L"钢结构节点.xml", L"柱脚锚栓底板",
         {{etLine, 60}, {etCircle, 12}, {etArc, 6}, {etPolyLine, 3}, {etText, 30}, {etDimLength, 12},
          {etDimLead, 2}, {etHatch, 2}}},
        {"EndPlateConnection", L"钢结构节点.xml", L"梁柱端板连接",
         {{etLine, 40}, {etCircle, 12}, {etArc, 6}, {etPolyLine, 3}, {etText, 3}, {etDimLength, 8},
          {etDimLead, 2}, {etHatch, 7}}},
        {"TrussGusset", L"钢结构节点.xml", L"桁架节点板",
         {{etLine, 30}, {etCircle, 5}, {etArc, 2}, {etPolyLine, 1}, {etText, 15}, {etDimLength, 3},
          {etDimAng, 1}, {etDimLead, 1}, {etHatch, 1}, {etPoint, 1}}},
        {"AxisGrid", L"结构图面.xml", L"轴网",
         {{etLine, 8}, {etCircle, 8}, {etText, 8}, {etDimLength, 8}}},
        {"SectionMark", L"结构图面.xml", L"剖切符号", {{etPolyLine, 2}, {etText, 2}}},
        {"TitleBlock", L"结构图面.xml", L"图框标题栏", {{etLine, 12}, {etPolyLine, 2}, {etText, 10}}},
        {"WeldedBeam", L"钢结构构件.xml", L"焊接H型钢梁",
         {{etLine, 30}, {etPolyLine, 4}, {etText, 40}, {etDimLength, 9}, {etDimLead, 2},
          {etHatch, 1}}},
        {"ShapedPlate", L"钢结构构件.xml", L"异形连接板",
         {{etLine, 10}, {etText, 10}, {etDimLength, 5}, {etDimLead, 1}}},
        {"AxisBubble", L"常用图例.xml", L"轴号", {{etCircle, 1}, {etText, 1}}},
        {"LevelMark", L"常用图例.xml", L"标高符号", {{etPolyLine, 1}, {etLine, 1}, {etText, 1}}},
        {"WeldSymbol", L"常用图例.xml", L"焊缝符号",
         {{etDimLead, 1}, {etLine, 1}, {etPolyLine, 2}, {etText, 1}}},
        {"Bolt", L"连接件.xml", L"螺栓", {{etCircle, 1}, {etLine, 2}, {etHatch, 1}}},
        {"AnchorBolt", L"连接件.xml", L"锚栓", {{etLine, 6}, {etCircle, 3}}},
        {"PinnedColumnBase", L"柱脚.xml", L"铰接柱脚",
         {{etLine, 40}, {etCircle, 4}, {etArc, 2}, {etHatch, 3}, {etDimLength, 6}, {etDimLead, 1}, {etText, 20}}},
        {"ShearJoint", L"连接节点.xml", L"梁柱铰接",
         {{etLine, 20}, {etCircle, 3}, {etHatch, 6}, {etDimLength, 6}, {etDimLead, 2}, {etText, 4}}},
        {"BeamSplice", L"连接节点.xml", L"梁拼接",
         {{etLine, 40}, {etCircle, 16}, {etHatch, 18}, {etDimLength, 10}, {etDimLead, 1}, {etText, 20}}},
        {"ColumnSplice", L"连接节点.xml", L"柱拼接",
         {{etLine, 40}, {etCircle, 16}, {etHatch, 18}, {etDimLength, 10}, {etDimLead, 1}, {etText, 20}}},
        {"BracingGusset", L"连接节点.xml", L"支撑节点板",
         {{etLine, 15}, {etCircle, 3}, {etPolyLine, 3}, {etDimLength, 5}, {etDimAng, 1}, {etText, 3}}},
        {"PurlinLayout", L"围护与楼梯.xml", L"檩条布置",
         {{etLine, 40}, {etCircle, 7}, {etDimLength, 10}, {etDimLead, 1}, {etText, 20}}},
        {"GirtLayout", L"围护与楼梯.xml", L"墙梁布置",
         {{etLine, 20}, {etCircle, 5}, {etDimLength, 10}, {etDimLead, 1}, {etText, 8}}},
        {"StairStringer", L"围护与楼梯.xml", L"楼梯梯梁",
         {{etLine, 8}, {etPolyLine, 17}, {etHatch, 2}, {etDimLength, 4}, {etDimLead, 2}, {etText, 20}}},
    };
    return table;
}

// The Modules folder as the plug-in leaves it after start-up: the loose module
// files, and a module archive (*.qbb) made from every ZIP by complementing the
// bytes at even offsets.
class ShippedModules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        initSectionLibrary();
        scratch_ = new fs::path(fs::temp_directory_path() /
                                ("qb_shipped_modules_" + std::to_string(static_cast<long>(getpid()))));
        fs::remove_all(*scratch_);
        fs::create_directories(*scratch_ / "Modules");
        for (const fs::path& file : filesIn(kModulesFolder, ".xml"))
            fs::copy_file(file, *scratch_ / "Modules" / file.filename());
        for (const fs::path& zip : filesIn(kModulesFolder, ".zip")) {
            std::string bytes = readBytes(zip);
            for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
            fs::path archive = *scratch_ / "Modules" / zip.filename();
            archive.replace_extension(".qbb");
            std::ofstream(archive, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        }
        interpreter::setLibraryFolder(*scratch_);
        entityOutput::ClearRefModuleInfo();
    }

    static void TearDownTestSuite() {
        interpreter::setLibraryFolder(fs::path());
        entityOutput::ClearRefModuleInfo();
        std::error_code ignored;
        fs::remove_all(*scratch_, ignored);
        delete scratch_;
        scratch_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(settings_.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
    }

    XmlNode settings_;
    static fs::path* scratch_;
};

fs::path* ShippedModules::scratch_ = nullptr;

class EachShippedModule : public ShippedModules, public ::testing::WithParamInterface<Expected> {};

void expectComplete(const Expected& expected, const Drawing& drawing) {
    for (const std::string& fault : drawing.faults) ADD_FAILURE() << fault;
    for (const auto& [kind, least] : expected.atLeast) {
        const auto found = drawing.counts.find(kind);
        EXPECT_GE(found == drawing.counts.end() ? 0 : found->second, least) << "entity kind " << kind;
    }
    EXPECT_GT(drawing.maxX - drawing.minX, 0);
    EXPECT_GT(drawing.maxY - drawing.minY, 0);
    for (const double bound : {drawing.minX, drawing.maxX, drawing.minY, drawing.maxY})
        EXPECT_LT(std::fabs(bound), 1e7);
}

TEST_P(EachShippedModule, InterpretsWithoutFaultAndDrawsItsParts) {
    const Expected& expected = GetParam();
    const ShippedModule* module = findModule(expected.file, expected.module);
    ASSERT_NE(module, nullptr) << utf8(expected.file) << " has no module " << utf8(expected.module);
    expectComplete(expected, draw(*module, settings_, Inputs::plugin));
}

// The statements that make up for an unselected choice (they run when another
// module refers to this one) work as well and lead to the same drawing.
TEST_P(EachShippedModule, InterpretsWithUnselectedChoices) {
    const Expected& expected = GetParam();
    const ShippedModule* module = findModule(expected.file, expected.module);
    ASSERT_NE(module, nullptr) << utf8(expected.file) << " has no module " << utf8(expected.module);
    expectComplete(expected, draw(*module, settings_, Inputs::referenced));
}

INSTANTIATE_TEST_SUITE_P(ShippedModules, EachShippedModule, ::testing::ValuesIn(expectations()),
                         [](const ::testing::TestParamInfo<Expected>& info) { return std::string(info.param.label); });

// Every shipped module is drawn by the table above, and every row names a
// shipped module; both kinds of module source are there.
TEST_F(ShippedModules, TheTableCoversEveryShippedModule) {
    std::set<std::pair<std::wstring, std::wstring>> shipped;
    std::set<std::wstring> categories;
    bool archived = false;
    for (const ShippedModule& module : shippedModules()) {
        EXPECT_TRUE(shipped.insert({module.file, module.name}).second)
            << "module shipped twice: " << utf8(module.file) << " " << utf8(module.name);
        EXPECT_FALSE(module.category.empty()) << utf8(module.file) << " has no TypeName";
        categories.insert(module.category);
        archived = archived || module.archived;
    }
    std::set<std::pair<std::wstring, std::wstring>> tested;
    for (const Expected& row : expectations()) tested.insert({row.file, row.module});
    for (const auto& [file, name] : shipped)
        EXPECT_TRUE(tested.count({file, name})) << "not in the table: " << utf8(file) << " " << utf8(name);
    for (const auto& [file, name] : tested)
        EXPECT_TRUE(shipped.count({file, name})) << "not shipped: " << utf8(file) << " " << utf8(name);
    EXPECT_TRUE(archived) << "no module comes from a module archive";
    EXPECT_GE(categories.size(), 2u);
}

// Together the modules use every statement family and declare every input type.
TEST_F(ShippedModules, UseEveryStatementFamilyAndInputType) {
    std::set<std::wstring> statements;
    std::set<std::wstring> inputs;
    for (const ShippedModule& module : shippedModules()) {
        if (const XmlNode* output = childNamed(module.element, L"Output")) collectNames(*output, statements);
        if (const XmlNode* input = childNamed(module.element, L"Input"))
            for (const XmlNode& declaration : input->children) inputs.insert(declaration.name);
    }
    for (const wchar_t* name :
         {L"if", L"else", L"while", L"break", L"continue", L"terminate", L"void", L"property", L"msg", L"refNode",
          L"outParam", L"bool", L"int", L"real", L"point", L"string", L"bools", L"strings", L"section",
          L"binaryOperator", L"array", L"outPoint", L"line", L"circle", L"arc", L"polyline", L"text", L"rect",
          L"dimAng", L"dimLen", L"dimLead", L"hatch", L"sectionEntity", L"polygon", L"matTable", L"matMember",
          L"matPart", L"endMatMember", L"endMatTable"})
        EXPECT_TRUE(statements.count(name)) << "no module uses " << utf8(name);
    for (const wchar_t* type :
         {L"bool", L"int", L"real", L"string", L"point", L"points", L"bools", L"strings", L"section"})
        EXPECT_TRUE(inputs.count(type)) << "no module declares an input of type " << utf8(type);
}

// Every refNode of every module (also in branches the defaults do not take)
// names a shipped module, either a loose file or an archive entry.
TEST_F(ShippedModules, ReferencedModulesAreShipped) {
    for (const ShippedModule& module : shippedModules()) {
        std::vector<const XmlNode*> refs;
        collectRefNodes(module.element, refs);
        for (const XmlNode* ref : refs) {
            const std::wstring& file = ref->GetProperty(L"fileName");
            const std::wstring& name = ref->GetProperty(L"moduleName");
            EXPECT_NE(findModule(file, name), nullptr)
                << utf8(module.name) << " refers to " << utf8(file) << " " << utf8(name);
        }
    }
}

// The shipped ZIP holds exactly the module files it is generated from
// (scripts/modules/make_archive.py), with GBK entry names.
TEST_F(ShippedModules, ArchiveMatchesItsSources) {
    const std::vector<fs::path> zips = filesIn(kModulesFolder, ".zip");
    ASSERT_EQ(zips.size(), 1u);
    std::map<std::string, std::string> inZip;
    for (auto& [name, content] : zipEntries(zips.front())) inZip[name] = content;
    std::map<std::string, std::string> sources;
    for (const fs::path& source : filesIn(kArchiveSources / zips.front().stem(), ".xml"))
        sources[to_multibyte(wide(source.filename().string()))] = readBytes(source);
    ASSERT_FALSE(sources.empty());
    EXPECT_TRUE(inZip == sources) << "data/Modules/" << zips.front().filename().string()
                                  << " is out of date: run scripts/modules/make_archive.py";
}

}  // namespace
