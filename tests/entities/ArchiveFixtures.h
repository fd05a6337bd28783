// Helpers of the tests that build module archives: whole-file bytes, the
// scrambling that turns a ZIP archive into a module archive (and back), and
// ZIP archives written with minizip.
#pragma once

#include <gtest/gtest.h>
#include <zlib.h>

#include <minizip/zip.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace archive_fixtures {

inline std::string readBytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeBytes(const std::filesystem::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Complements every byte at an even offset.
inline std::string scramble(std::string bytes) {
    for (std::size_t i = 0; i < bytes.size(); i += 2) bytes[i] = static_cast<char>(~bytes[i]);
    return bytes;
}

struct ZipEntry {
    std::string name;
    std::string content;
    int method = Z_DEFLATED;  // 0 stores the entry
    bool utf8Name = false;    // sets the flag of names stored in UTF-8 (bit 11)
};

// A plain ZIP archive of the entries, written through a scratch file.
inline std::string zipOf(const std::filesystem::path& scratch, const std::vector<ZipEntry>& entries) {
    const std::filesystem::path zipPath = scratch / "scratch.zip";
    zipFile zip = zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE);
    EXPECT_NE(zip, nullptr);
    for (const ZipEntry& entry : entries) {
        zip_fileinfo info{};
        EXPECT_EQ(zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          entry.method, Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                          Z_DEFAULT_STRATEGY, nullptr, 0, 0, entry.utf8Name ? 1ul << 11 : 0ul, 0),
                  ZIP_OK);
        if (!entry.content.empty())
            zipWriteInFileInZip(zip, entry.content.data(), static_cast<unsigned>(entry.content.size()));
        zipCloseFileInZip(zip);
    }
    zipClose(zip, nullptr);
    std::string bytes = readBytes(zipPath);
    std::filesystem::remove(zipPath);
    return bytes;
}

}  // namespace archive_fixtures
