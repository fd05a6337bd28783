/*
 * Implements the fixtures declared in the header. Each test starts from a reset host, fresh
 * globals, a plug-in folder of its own holding Vantrel.xml and an empty Modules folder, and an
 * empty module library. Teardown clears the library and fails the test on any host error.
 * ModuleRunTest and InstalledPluginTest call the base SetUp first and then repoint the library or
 * plug-in folder, so that order matters. The query helpers read the host transcript or model
 * space, and close every object they open before returning.
 */
#include "DraftingTestSupport.h"

#include "../../entities/src/InterpreterState.h"
#include "Bridge.h"
#include "DrawModule.h"
#include "HostTranscript.h"
#include "InputItem.h"
#include "ModuleLibrary.h"
#include "entityOutput.h"
#include "os/codepage.h"

namespace drafting_test {

void PluginTest::SetUp() {
    cad::host().reset();
    dunvale::initGlobals();
    // copy_file throws if the target already exists; gtest builds a new fixture, and so a new
    // TempFolder, for each test, so the file is written once.
    std::filesystem::copy_file(QB_SOURCE_DIR "/data/Vantrel.xml", folder_.path() / "Vantrel.xml");
    std::filesystem::create_directories(modules());
    tessary::setPluginFolder(folder_.path());
    // Drops any library left by an earlier test, so a later loadModules sees only the files this
    // test adds.
    tessary::clearModules();
    entityOutput::ClearRefModuleInfo();
}

void ModuleRunTest::SetUp() {
    PluginTest::SetUp();
    // Kept so TearDown can restore it; until then, referenced modules are looked up in this test's
    // folder.
    savedLibraryFolder_ = interpreter::libraryFolder();
    interpreter::setLibraryFolder(folder_.path());
}

void ModuleRunTest::TearDown() {
    // The folder is restored and the cache emptied before the base TearDown clears modules and
    // checks host errors.
    interpreter::setLibraryFolder(savedLibraryFolder_);
    entityOutput::ClearRefModuleInfo();
    PluginTest::TearDown();
}

// Gives one item per Input declaration. A declaration that fails to parse is reported but still
// pushed. The module must have an Input child, because the lookup's result is dereferenced
// directly.
tessary::InputItems ModuleRunTest::itemsOf(XmlNode& module, const std::wstring& section) {
    tessary::InputItems items;
    for (const XmlNode& d : tessary::childNamed(module, L"Input")->children) {
        auto item = std::make_unique<tessary::InputItem>();
        item->section = section;
        item->storeOnRelease = false;
        EXPECT_TRUE(tessary::parseInputItem(d, *item));
        items.push_back(std::move(item));
    }
    return items;
}

void InstalledPluginTest::SetUp() {
    PluginTest::SetUp();
    // Replaces the temporary folder set by the base SetUp with the install tree before startUp.
    // The cache is emptied after startUp, so the test starts with it empty.
    tessary::setPluginFolder(QB_INSTALL_DIR);
    tessary::startUp();
    entityOutput::ClearRefModuleInfo();
}

bool InstalledPluginTest::drawWithDefaults(XmlNode& module, const std::wstring& section,
                                           std::vector<std::wstring>* printed) {
    cad::host().reset();
    dunvale::initGlobals();
    tessary::InputItems items;
    // The block scale comes first, then any Input children; unlike itemsOf, a module without Input
    // is accepted here.
    std::vector<XmlNode> declarations{tessary::blockScaleDeclaration(module)};
    if (XmlNode* input = tessary::childNamed(module, L"Input"))
        for (const XmlNode& d : input->children) declarations.push_back(d);
    int points = 0;
    for (const XmlNode& d : declarations) {
        auto item = std::make_unique<tessary::InputItem>();
        item->section = section;
        item->storeOnRelease = false;
        // Stops at the first unreadable declaration without drawing anything.
        if (!tessary::parseInputItem(d, *item)) {
            ADD_FAILURE() << "input not read: " << os::to_utf8(d.GetContent());
            return false;
        }
        // The bool adds 0 or 1, so this counts the point inputs.
        points += item->type == L"point";
        items.push_back(std::move(item));
    }
    if (points == 0) {
        ADD_FAILURE() << "the module takes no point";
        return false;
    }
    // With one point the drag road needs one pick and a cancel. With, say, three points the
    // answers are 0,0, 0,3000 and 0,6000, then a cancel that ends the next pass at its first
    // prompt.
    if (points == 1) {
        answer({L"point 0,0", L"cancel"});
    } else {
        for (int i = 0; i < points; ++i) answer({L"point 0," + std::to_wstring(3000 * i)});
        answer({L"cancel"});
    }
    tessary::drawModule(&module, tessary::recordsOf(items));
    // Without an output vector, each printed line becomes its own failure.
    if (printed)
        *printed = prints();
    else
        for (const std::wstring& line : prints()) ADD_FAILURE() << os::to_utf8(line);
    return true;
}

void PluginTest::TearDown() {
    tessary::clearModules();
    // gtest evaluates the streamed message only when the expectation fails, so front() is never
    // reached on an empty error list.
    EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
}

void PluginTest::addModuleFile(const std::string& file, const std::string& xml) {
    writeText(modules() / file, xml);
}

// Both helpers filter the host transcript by kind and return texts in transcript order.
std::vector<std::wstring> PluginTest::prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
std::vector<std::wstring> PluginTest::prompts() { return qb_test::transcriptTexts(cad::Transcript::Kind::Prompt); }

// Matches a substring of any printed text; an empty transcript gives false.
bool PluginTest::printed(const std::wstring& part) {
    for (const std::wstring& text : prints())
        if (text.find(part) != std::wstring::npos) return true;
    return false;
}

void PluginTest::answer(const std::vector<std::wstring>& answers) { qb_test::queueAnswers(answers); }

std::vector<cad::ObjectId> PluginTest::modelSpace() {
    cad::Database* db = cad::host().workingDatabase();
    cad::BlockTableRecord* ms = nullptr;
    // When model space cannot be opened, the result is empty rather than a failure.
    if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return {};
    std::vector<cad::ObjectId> ids = ms->entityIds(true);
    ms->close();
    return ids;
}

int PluginTest::count(const char* dxfName) {
    int n = 0;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Entity* entity = nullptr;
        // Entities that fail to open are skipped and not counted.
        if (id.db->openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
        // The comparison is exact and case-sensitive against the class's DXF name.
        if (std::string(entity->isA()->dxfName) == dxfName) ++n;
        entity->close();
    }
    return n;
}

std::string moduleFile(const std::string& category, const std::string& modules) {
    // The module markup goes in verbatim between the root tags, and the category goes into the
    // TypeName attribute as given.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Modules TypeName=\"" + category +
           "\" Visible=\"true\">\n" + modules + "</Modules>\n";
}

}  // namespace drafting_test
