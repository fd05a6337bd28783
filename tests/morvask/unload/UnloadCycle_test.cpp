// Loading and unloading a library that registers script functions, with the
// base library loaded and unloaded along with it, leaves nothing behind: the
// registry and the function objects are freed with their libraries. This
// program links neither, so both really unload; under LeakSanitizer the
// check below (and the one at exit) sees any block left unreachable.
#include <gtest/gtest.h>

#include <dlfcn.h>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#include <sanitizer/lsan_interface.h>
#define QB_LEAK_CHECK 1
#endif
#endif

#include <string>

class xFunction;

namespace {

TEST(UnloadCycle, LoadingAndUnloadingLeavesNothingBehind) {
    for (int cycle = 0; cycle < 3; ++cycle) {
        void* plugin = dlopen(MORVASK_TEST_PLUGIN, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(plugin, nullptr) << dlerror();
        // The plugin's functions are registered in the base library it loaded.
        using Find = xFunction* (*)(const std::wstring&);
        auto find = reinterpret_cast<Find>(
            dlsym(plugin, "_Z12FunctionFindRKNSt7__cxx1112basic_stringIwSt11char_traitsIwESaIwEEE"));
        ASSERT_NE(find, nullptr);
        EXPECT_NE(find(L"plugin_twice"), nullptr);
        ASSERT_EQ(dlclose(plugin), 0);
    }
#if defined(QB_LEAK_CHECK)
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
#endif
}

}  // namespace
