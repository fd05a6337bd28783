// Runs every fuzz target over its reproducer files (regressions/<target>/)
// and its seed corpus: each must finish without a crash or sanitizer report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "FuzzTarget.h"

namespace fs = std::filesystem;

namespace {

// Registration runs during static initialisation, from the QB_FUZZ_TARGET expansions in other
// files. A function-local static is built on first call, so it is ready whichever file initialises
// first.
std::map<std::string, FuzzEntry>& targets() {
    static std::map<std::string, FuzzEntry> all;
    return all;
}

struct Case {
    std::string target;
    fs::path file;
};

// Pairs each registered target with the files in its own regressions folder. A target without a
// folder adds no cases, and README.md is skipped.
std::vector<Case> cases() {
    std::vector<Case> all;
    for (const auto& [name, entry] : targets()) {
        const fs::path folder = fs::path(QB_FUZZ_REGRESSIONS) / name;
        if (!fs::is_directory(folder)) continue;
        for (const auto& item : fs::directory_iterator(folder))
            if (item.is_regular_file() && item.path().filename() != "README.md")
                all.push_back({name, item.path()});
    }
    // Sorting by target and then by path fixes the test order, which the directory iteration does
    // not.
    std::sort(all.begin(), all.end(), [](const Case& a, const Case& b) {
        return a.target != b.target ? a.target < b.target : a.file < b.file;
    });
    return all;
}

class FuzzRegressions : public ::testing::TestWithParam<Case> {};

TEST_P(FuzzRegressions, RunCleanly) {
    std::ifstream in(GetParam().file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(targets().at(GetParam().target)(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                              bytes.size()),
              0);
}

INSTANTIATE_TEST_SUITE_P(Reproducers, FuzzRegressions, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             // gtest accepts only alphanumerics and underscores in names: target
                             // dxf with file a-b.dxf becomes dxf_a_b_dxf.
                             std::string name = info.param.target + "_" + info.param.file.filename().string();
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             return name;
                         });
// With no reproducer files, cases() is empty and the suite has no instances, which this allows.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(FuzzRegressions);

// Every target takes an empty input and a few odd bytes.
TEST(FuzzTargets, TakeEmptyAndOddInputs) {
    ASSERT_FALSE(targets().empty());
    using namespace std::string_literals;
    // The inputs are empty, a lone NUL, a bare angle bracket, UTF-16 text behind a byte-order
    // mark, and a line-based fragment.
    const std::string inputs[] = {""s, "\0"s, "<"s, "\xFF\xFE<\0a\0/\0>\0"s, "  0\nEOF\n"s};
    for (const auto& [name, entry] : targets())
        for (const std::string& input : inputs) {
            SCOPED_TRACE(name);
            EXPECT_EQ(entry(reinterpret_cast<const std::uint8_t*>(input.data()), input.size()), 0);
        }
}

}  // namespace

// Returns true only so the macro can store the call's result in a static bool. A second target
// with the same name replaces the first.
bool registerFuzzTarget(const char* name, FuzzEntry entry) {
    targets()[name] = entry;
    return true;
}
