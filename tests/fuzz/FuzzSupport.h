// Helpers of the fuzz targets: a scratch folder of the process and writing
// an input into a file of it.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fuzz {

// A folder of this process under the temporary folder, made on first use
// and removed at exit.
inline const std::filesystem::path& scratchFolder() {
    static const std::filesystem::path folder = [] {
        std::filesystem::path p = std::filesystem::temp_directory_path() /
                                  ("qbfuzz_" + std::to_string(::getpid()));
        std::filesystem::create_directories(p);
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("qbfuzz_" + std::to_string(::getpid())),
                                        ec);
        });
        return p;
    }();
    return folder;
}

// Writes the bytes to a new file (a fresh inode, so readers that watch the
// file see the change) and gives its path.
inline std::filesystem::path writeInput(const std::filesystem::path& file, const std::uint8_t* data,
                                        std::size_t size) {
    std::filesystem::create_directories(file.parent_path());
    const std::filesystem::path temporary = file.string() + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    std::filesystem::rename(temporary, file);
    return file;
}

inline std::wstring widePath(const std::filesystem::path& path) {
    const std::string text = path.string();
    return std::wstring(text.begin(), text.end());  // the scratch paths are ASCII
}

// Stops the run when a reader broke a promise of its own (a fault the
// sanitizers cannot see): libFuzzer keeps the input as a crash.
inline void require(bool condition, const char* what) {
    if (condition) return;
    std::fprintf(stderr, "fuzz check failed: %s\n", what);
    std::abort();
}

}  // namespace fuzz
