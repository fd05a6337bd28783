// The settings store file (settings.xml of the configuration folder): read
// by every kind of value, then written.
#include <cstdlib>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Morvask.h"

QB_FUZZ_TARGET(settings_store) {
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzz::scratchFolder() / "config";
        std::filesystem::create_directories(f);
        ::setenv("QB_CONFIG_DIR", f.c_str(), 1);
        return f;
    }();
    fuzz::writeInput(folder / "settings.xml", data, size);
    AppConfigReadString(L"Section", L"Key", L"");
    AppConfigReadInt(L"Section", L"Int", 0);
    AppConfigReadDouble(L"Section", L"Double", 0);
    AppConfigReadBoolean(L"Section", L"Bool", false);
    AppConfigWriteString(L"Section", L"Key", L"value");
    return 0;
}
