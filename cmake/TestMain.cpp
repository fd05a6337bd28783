// Entry point of every test executable: points the settings store, the
// registry store and the shell folders at folders of this test process's own
// (CTest runs the tests of one executable as parallel processes), so a test
// never touches the real user's files or another test's, whether it runs
// under CTest or directly. Child processes inherit the folders. The folders
// lie in build/testenv/<program>/<pid>/: compiled once for every test
// program, this file takes the program's name from the running executable.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
bool setDefault(const char* name, const std::filesystem::path& value)
{
    if (std::getenv(name) != nullptr)
        return false;
    std::filesystem::create_directories(value);
    setenv(name, value.c_str(), 0);
    return true;
}
}  // namespace

int main(int argc, char** argv)
{
    std::error_code exeError;
    std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", exeError).filename();
    if (exeError || program.empty())
        program = std::filesystem::path(argc > 0 ? argv[0] : "tests").filename();
    const std::filesystem::path dir =
        std::filesystem::path(QB_TEST_ENV_ROOT) / program / std::to_string(getpid());
    bool made = setDefault("QB_CONFIG_DIR", dir / "config");
    made |= setDefault("QB_REGISTRY_DIR", dir / "registry");
    made |= setDefault("QB_SHELL_ROOT", dir / "shell");
    testing::InitGoogleTest(&argc, argv);
    const int result = RUN_ALL_TESTS();
    if (made) {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    return result;
}
