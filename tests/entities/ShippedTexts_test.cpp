// Every text the toolbox ships (files of data/ and the entries of its ZIP
// archives) must survive the host's code page: a character GBK cannot hold
// would show as "?" in the drawing.
#include <gtest/gtest.h>

#include <minizip/unzip.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveFixtures.h"
#include "os/codepage.h"

namespace fs = std::filesystem;

namespace {

// The characters of the text that do not come back from GBK, as a list for
// the failure message; empty when all do.
std::wstring lostInGbk(const std::wstring& text) {
    std::wstring lost;
    for (wchar_t ch : text) {
        const std::wstring one(1, ch);
        if (os::from_gbk(os::to_gbk(one)) != one) lost += ch;
    }
    return lost;
}

// The entries of a plain ZIP archive: name -> content.
std::vector<std::pair<std::string, std::string>> entriesOf(const fs::path& file) {
    std::vector<std::pair<std::string, std::string>> entries;
    unzFile zip = unzOpen64(file.c_str());
    if (!zip) return entries;
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        unz_file_info64 info{};
        char name[1024] = {};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0) != UNZ_OK ||
            unzOpenCurrentFile(zip) != UNZ_OK)
            break;
        std::string content(static_cast<std::size_t>(info.uncompressed_size), '\0');
        const int got = unzReadCurrentFile(zip, content.data(), static_cast<unsigned>(content.size()));
        unzCloseCurrentFile(zip);
        content.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        entries.emplace_back(name, content);
    }
    unzClose(zip);
    return entries;
}

TEST(ShippedTexts, EveryTextOfTheDataFolderFitsGbk) {
    int checked = 0;
    for (const auto& item : fs::recursive_directory_iterator(QB_SOURCE_DIR "/data")) {
        if (!item.is_regular_file()) continue;
        const fs::path& file = item.path();
        const std::wstring fileName = os::from_utf8(file.filename().string());
        EXPECT_EQ(lostInGbk(fileName), L"") << file;
        const std::string extension = file.extension().string();
        if (extension == ".xml") {
            EXPECT_EQ(lostInGbk(os::from_utf8(archive_fixtures::readBytes(file))), L"") << file;
            ++checked;
        } else if (extension == ".zip") {
            const auto entries = entriesOf(file);
            EXPECT_FALSE(entries.empty()) << file;
            for (const auto& [name, content] : entries) {
                EXPECT_EQ(lostInGbk(os::from_gbk(name)), L"") << file << " " << name;
                EXPECT_EQ(lostInGbk(os::from_utf8(content)), L"") << file << " " << name;
                ++checked;
            }
        } else {
            ADD_FAILURE() << "a shipped file of an unchecked kind: " << file;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
