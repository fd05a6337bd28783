// Module archives that are damaged: truncated, with corrupt entry data, or
// with entry sizes that the archive cannot hold; archives read again after
// ClearRefModuleInfo; expression errors in a refNode statement.
#include <gtest/gtest.h>

#include <unistd.h>
#include <zlib.h>

#include <minizip/zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "EntityContainer.h"
#include "Morvask.h"
#include "entityOutput.h"
#include "os/message_box.h"
#include "ArchiveFixtures.h"

namespace fs = std::filesystem;

using namespace archive_fixtures;

namespace {

std::uint32_t u32(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}
std::uint16_t u16(const std::string& bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}
void put32(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Offset of the local header of the entry called name (the first one).
std::size_t localHeaderOf(const std::string& zip, const std::string& name) {
    for (std::size_t at = 0; at + 30 <= zip.size(); ++at) {
        if (u32(zip, at) != 0x04034b50) continue;
        const std::uint16_t length = u16(zip, at + 26);
        if (zip.compare(at + 30, length, name) == 0) return at;
    }
    ADD_FAILURE() << "no local header for " << name;
    return 0;
}

// Offset of the central directory header of the entry called name.
std::size_t centralHeaderOf(const std::string& zip, const std::string& name) {
    for (std::size_t at = 0; at + 46 <= zip.size(); ++at) {
        if (u32(zip, at) != 0x02014b50) continue;
        const std::uint16_t length = u16(zip, at + 28);
        if (zip.compare(at + 46, length, name) == 0) return at;
    }
    ADD_FAILURE() << "no central header for " << name;
    return 0;
}

// Declares another uncompressed size for an entry, in its local and its
// central header alike.
std::string withDeclaredSize(std::string zip, const std::string& name, std::uint32_t size) {
    put32(zip, localHeaderOf(zip, name) + 22, size);
    put32(zip, centralHeaderOf(zip, name) + 24, size);
    return zip;
}

std::string moduleText(const std::string& from) {
    return "<Modules><Module Name=\"Which\"><Input/><Output><string name=\"from\" value=\"&quot;" +
           from + "&quot;\"/></Output></Module></Modules>";
}

class ModuleArchives : public ::testing::Test {
protected:
    void SetUp() override {
        folder = fs::temp_directory_path() / ("entrefs_archives_" + std::to_string(getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "Modules");
        interpreter::setLibraryFolder(folder);
        entityOutput::ClearRefModuleInfo();
        os::clear_message_box_record();
        expression.AddVariant(new xReal(L"blockScale", 1));
    }
    void TearDown() override {
        output.reset();
        entityOutput::ClearRefModuleInfo();
        interpreter::setLibraryFolder(fs::path());
        fs::remove_all(folder);
    }

    void writeArchive(const std::string& name, const std::string& zip) {
        writeBytes(folder / "Modules" / name, scramble(zip));
    }
    // A new top-level interpreter (reads the archives when they are not loaded).
    entityOutput& fresh() {
        output.reset();
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
        return *output;
    }
    int run(const std::wstring& markup) {
        if (!output) fresh();
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup)) << "bad markup";
        return output->Parse(statement);
    }
    // Runs module Which of the file and gives the text it hands back, or
    // "<not run>".
    std::wstring which(const std::wstring& fileName) {
        const int result = run(L"<refNode fileName=\"" + fileName +
                               L"\" moduleName=\"Which\"><outParam from=\"from\" to=\"got\"/></refNode>");
        xVariant* got = expression.Find(L"got");
        std::wstring text = result == prDone && got ? got->toString() : L"<not run>";
        expression.AddVariant(new xString(L"got", L"<not run>"));
        return text;
    }
    std::size_t boxes() { return os::message_box_record().size(); }

    fs::path folder;
    XmlNode settings;
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

TEST_F(ModuleArchives, StoredAndDeflatedEntries) {
    writeArchive("a.qbb", zipOf(folder, {{"stored.xml", moduleText("stored"), 0},
                                         {"deflated.xml", moduleText("deflated"), Z_DEFLATED},
                                         {"bom.xml", "\xEF\xBB\xBF" + moduleText("\xE4\xB8\xAD\xE6\x96\x87"), Z_DEFLATED}}));
    EXPECT_EQ(which(L"stored.xml"), L"stored");
    EXPECT_EQ(which(L"deflated.xml"), L"deflated");
    EXPECT_EQ(which(L"bom.xml"), L"中文");  // UTF-8 with a byte-order mark
    EXPECT_EQ(boxes(), 0u);
}

// An archive cut short loses its central directory: it cannot be listed, so
// the one message box is shown and nothing of it is used.
TEST_F(ModuleArchives, TruncatedArchivesAreReported) {
    const std::string zip = zipOf(folder, {{"cut.xml", moduleText("cut"), Z_DEFLATED}});
    for (std::size_t length : {zip.size() - 22, zip.size() / 2, std::size_t{10}}) {
        SCOPED_TRACE(length);
        entityOutput::ClearRefModuleInfo();
        os::clear_message_box_record();
        writeArchive("cut.qbb", zip.substr(0, length));
        fresh();
        EXPECT_EQ(boxes(), 1u);
        EXPECT_EQ(which(L"cut.xml"), L"<not run>");
    }
}

// Entry data that does not match its checksum, or does not inflate, is
// skipped: the archive itself stays readable and its sound entries are used.
TEST_F(ModuleArchives, CorruptEntriesAreSkipped) {
    for (int method : {0, Z_DEFLATED}) {
        SCOPED_TRACE(method);
        std::string zip = zipOf(folder, {{"bad.xml", moduleText("damaged"), method},
                                         {"good.xml", moduleText("good"), method}});
        const std::size_t header = localHeaderOf(zip, "bad.xml");
        const std::size_t data = header + 30 + u16(zip, header + 26) + u16(zip, header + 28);
        const std::size_t length = u32(zip, header + 18);
        if (method == 0) {
            // Changes one letter of the text; the markup stays well formed.
            const std::size_t at = zip.find("damaged", data);
            ASSERT_LT(at, data + length);
            zip[at] = 'D';
        } else {
            for (std::size_t i = data; i < data + length; ++i) zip[i] = static_cast<char>(~zip[i]);
        }
        entityOutput::ClearRefModuleInfo();
        writeArchive("a.qbb", zip);
        fresh();
        EXPECT_EQ(which(L"bad.xml"), L"<not run>");
        EXPECT_EQ(which(L"good.xml"), L"good");
        EXPECT_EQ(boxes(), 0u);
    }
}

// An entry whose declared size is more than the archive could hold is
// skipped without a buffer of that size being made.
TEST_F(ModuleArchives, DeclaredSizesAreBoundedByTheArchive) {
    const std::string zip = zipOf(folder, {{"liar.xml", moduleText("liar"), Z_DEFLATED},
                                           {"good.xml", moduleText("good"), Z_DEFLATED}});
    for (std::uint32_t size : {std::uint32_t{1} << 20, std::uint32_t{0x7FFFFFFF}, std::uint32_t{0xFFFFFFFE}}) {
        SCOPED_TRACE(size);
        entityOutput::ClearRefModuleInfo();
        writeArchive("a.qbb", withDeclaredSize(zip, "liar.xml", size));
        fresh();
        EXPECT_EQ(which(L"liar.xml"), L"<not run>");
        EXPECT_EQ(which(L"good.xml"), L"good");
    }
    // A declared size below the real one cuts the text short: no module.
    entityOutput::ClearRefModuleInfo();
    writeArchive("a.qbb", withDeclaredSize(zip, "liar.xml", 20));
    fresh();
    EXPECT_EQ(which(L"liar.xml"), L"<not run>");
    EXPECT_EQ(which(L"good.xml"), L"good");
    EXPECT_EQ(boxes(), 0u);
}

// Archives are read at the first construction and again only at the first
// construction after ClearRefModuleInfo.
TEST_F(ModuleArchives, ReadAgainAfterClearing) {
    writeArchive("a.qbb", zipOf(folder, {{"m.xml", moduleText("one"), Z_DEFLATED}}));
    EXPECT_EQ(which(L"m.xml"), L"one");
    writeArchive("a.qbb", zipOf(folder, {{"m.xml", moduleText("two"), Z_DEFLATED}}));
    fresh();
    EXPECT_EQ(which(L"m.xml"), L"one");
    entityOutput::ClearRefModuleInfo();
    EXPECT_EQ(which(L"m.xml"), L"one");  // not before the next construction
    entityOutput::ClearRefModuleInfo();
    fresh();
    EXPECT_EQ(which(L"m.xml"), L"two");

    // An archive removed: its entries are gone after the next reading.
    fs::remove(folder / "Modules" / "a.qbb");
    entityOutput::ClearRefModuleInfo();
    fresh();
    EXPECT_EQ(which(L"m.xml"), L"<not run>");
}

// An expression that cannot be evaluated ends only the statement it is in.
TEST_F(ModuleArchives, ExpressionErrorsEndTheStatement) {
    writeArchive("a.qbb", zipOf(folder, {{"m.xml",
                                          "<Modules><Module Name=\"M\"><Input><real name=\"w\" defaultValue=\"1\"/></Input>"
                                          "<Output><real name=\"a\" value=\"unknownName*2\"/><real name=\"b\" value=\"w+1\"/>"
                                          "</Output></Module></Modules>",
                                          Z_DEFLATED}}));
    for (const wchar_t* markup : {
             LR"X(<refNode fileName="m.xml" moduleName="M" drawingScale="1+"/>)X",
             LR"X(<refNode fileName="m.xml" moduleName="M" blockScale="nosuch"/>)X",
             LR"X(<refNode fileName="m.xml" moduleName="M"><real name="w" value="(("/></refNode>)X",
         })
        EXPECT_EQ(run(markup), prNotHandled) << markup;
    EXPECT_EQ(run(LR"X(<refNode fileName="m.xml" moduleName="M"><outParam from="a" to="a"/><outParam from="b" to="b"/></refNode>)X"),
              prDone);
    EXPECT_EQ(expression.Find(L"a"), nullptr);
    ASSERT_NE(expression.Find(L"b"), nullptr);
    EXPECT_DOUBLE_EQ(expression.Find(L"b")->toDouble(), 2);
}


// A module padded with a comment to about the given size.
std::string paddedModule(const std::string& from, std::size_t size) {
    return "<!--" + std::string(size, ' ') + "-->" + moduleText(from);
}

// Archives that inflate to more than the ceilings: many entries each under the
// entry limit, entries over it, and several archives filling the cache. Reading
// stops at the ceiling (one message box per archive cut short); what was read
// before it stays usable.
TEST_F(ModuleArchives, InflatedSizeIsBounded) {
    const std::size_t mega = std::size_t{1} << 20;
    std::vector<ZipEntry> many;
    for (int i = 0; i < 20; ++i)
        many.push_back({"m" + std::to_string(i) + ".xml", paddedModule("m" + std::to_string(i), mega),
                        Z_DEFLATED});
    writeArchive("many.qbb", zipOf(folder, many));
    fresh();
    EXPECT_EQ(which(L"m0.xml"), L"m0");
    EXPECT_EQ(which(L"m6.xml"), L"m6");
    EXPECT_EQ(which(L"m8.xml"), L"<not run>");
    EXPECT_EQ(which(L"m19.xml"), L"<not run>");
    EXPECT_EQ(boxes(), 1u);

    // An entry beyond the entry limit is skipped without being inflated.
    fs::remove(folder / "Modules" / "many.qbb");
    writeArchive("big.qbb", zipOf(folder, {{"big.xml", paddedModule("big", 9 * mega), Z_DEFLATED},
                                           {"small.xml", moduleText("small"), Z_DEFLATED}}));
    entityOutput::ClearRefModuleInfo();
    os::clear_message_box_record();
    fresh();
    EXPECT_EQ(which(L"big.xml"), L"<not run>");
    EXPECT_EQ(which(L"small.xml"), L"small");
    EXPECT_EQ(boxes(), 0u);

    // Three archives of six megabytes: the cache takes two of them.
    fs::remove(folder / "Modules" / "big.qbb");
    for (const char* name : {"a", "b", "c"})
        writeArchive(std::string(name) + ".qbb",
                     zipOf(folder, {{std::string(name) + ".xml", paddedModule(name, 6 * mega), Z_DEFLATED}}));
    entityOutput::ClearRefModuleInfo();
    os::clear_message_box_record();
    fresh();
    int read = 0;
    for (const wchar_t* name : {L"a.xml", L"b.xml", L"c.xml"})
        if (which(name) != L"<not run>") ++read;
    EXPECT_EQ(read, 2);
    EXPECT_EQ(boxes(), 1u);
}

// An archive's modules share the memory its inflated bytes allow: entries of
// dense elements that would each read alone do not all read from one
// archive; those read first stay and run.
TEST_F(ModuleArchives, EntriesShareOneMemoryBound) {
    std::string dense;
    for (int i = 0; i < 60'000; ++i) dense += "<a/>";
    std::vector<ZipEntry> entries;
    for (int i = 0; i < 30; ++i) {
        std::string text = moduleText("d" + std::to_string(i));
        text.insert(text.size() - std::string("</Modules>").size(), dense);
        entries.push_back({"d" + std::to_string(i) + ".xml", std::move(text), Z_DEFLATED});
    }
    XmlNode alone;
    bool tooDeep = false;
    ASSERT_TRUE(alone.ReadUtf8(entries.back().content, XmlNode::MemoryAllowed(entries.back().content.size()),
                               tooDeep))
        << "each entry reads on its own";
    writeArchive("dense.qbb", zipOf(folder, entries));
    fresh();
    EXPECT_EQ(which(L"d0.xml"), L"d0");
    EXPECT_EQ(which(L"d1.xml"), L"d1");
    EXPECT_EQ(which(L"d29.xml"), L"<not run>");
}

}  // namespace
