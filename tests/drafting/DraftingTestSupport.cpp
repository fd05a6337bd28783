#include "DraftingTestSupport.h"

#include "Bridge.h"
#include "HostTranscript.h"
#include "ModuleLibrary.h"
#include "entityOutput.h"
#include "os/codepage.h"

namespace drafting_test {

void PluginTest::SetUp() {
    cad::host().reset();
    dunvale::initGlobals();
    std::filesystem::copy_file(QB_SOURCE_DIR "/data/Vantrel.xml", folder_.path() / "Vantrel.xml");
    std::filesystem::create_directories(modules());
    tessary::setPluginFolder(folder_.path());
    tessary::clearModules();
    entityOutput::ClearRefModuleInfo();
}

void InstalledPluginTest::SetUp() {
    PluginTest::SetUp();
    tessary::setPluginFolder(QB_INSTALL_DIR);
    tessary::startUp();
    entityOutput::ClearRefModuleInfo();
}

void PluginTest::TearDown() {
    tessary::clearModules();
    EXPECT_TRUE(cad::host().errors().empty()) << "discipline error: " << cad::host().errors().front();
}

void PluginTest::addModuleFile(const std::string& file, const std::string& xml) {
    writeText(modules() / file, xml);
}

std::vector<std::wstring> PluginTest::prints() { return qb_test::transcriptTexts(cad::Transcript::Kind::Print); }
std::vector<std::wstring> PluginTest::prompts() { return qb_test::transcriptTexts(cad::Transcript::Kind::Prompt); }

bool PluginTest::printed(const std::wstring& part) {
    for (const std::wstring& text : prints())
        if (text.find(part) != std::wstring::npos) return true;
    return false;
}

void PluginTest::answer(const std::vector<std::wstring>& answers) { qb_test::queueAnswers(answers); }

std::vector<cad::ObjectId> PluginTest::modelSpace() {
    cad::Database* db = cad::host().workingDatabase();
    cad::BlockTableRecord* ms = nullptr;
    if (db->openAs(db->modelSpaceId(), cad::OpenMode::Read, ms) != cad::Status::Ok) return {};
    std::vector<cad::ObjectId> ids = ms->entityIds(true);
    ms->close();
    return ids;
}

int PluginTest::count(const char* dxfName) {
    int n = 0;
    for (const cad::ObjectId& id : modelSpace()) {
        cad::Entity* entity = nullptr;
        if (id.db->openAs(id, cad::OpenMode::Read, entity) != cad::Status::Ok) continue;
        if (std::string(entity->isA()->dxfName) == dxfName) ++n;
        entity->close();
    }
    return n;
}

std::string moduleFile(const std::string& category, const std::string& modules) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Modules TypeName=\"" + category +
           "\" Visible=\"true\">\n" + modules + "</Modules>\n";
}

}  // namespace drafting_test
