// The built converter library loads beside the built bridge, as in the host,
// and exports its functions under their plain names. A program of its own:
// the converter tests link the bridge's code, and a second copy of it loaded
// into their process would clash with the one they link.
#include <gtest/gtest.h>

#include <dlfcn.h>

namespace {

TEST(PliskowLibrary, ExportsItsFunctionsUnderTheirPlainNames) {
  // The library binds to the bridge loaded before it, as in the host.
  void* bridge = dlopen(DUNVALE16_FILE, RTLD_NOW | RTLD_GLOBAL);
  ASSERT_NE(bridge, nullptr) << dlerror();
  void* library = dlopen(PLISKOW_FILE, RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(library, nullptr) << dlerror();
  for (const char* name :
       {"ToCADEntity", "AddPliskowDataBase", "AddEntitiesToCADDataBase", "DunvaleEntry"})
    EXPECT_NE(dlsym(library, name), nullptr) << name;
  auto entry = reinterpret_cast<int (*)(int, int)>(dlsym(library, "DunvaleEntry"));
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry(1, 0), 1);
  dlclose(library);
  dlclose(bridge);
}

}  // namespace
