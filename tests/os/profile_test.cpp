/*
 * Tests the application profile stored in the registry. Reads give the caller's default until a
 * value is written, and section and entry names match without case. A value stored as a number
 * reads as missing through get_string, and a text value reads as missing through get_int.
 */
#include <gtest/gtest.h>

#include "os/profile.h"
#include "os/registry.h"

namespace {

TEST(Profile, DefaultsUntilWrittenThenValuesUnderTheUserRoot) {
  // Removing the profile's root key first keeps values from earlier runs out of the default
  // checks.
  os::RegistryKey::remove(os::RegistryRoot::user, L"Software\\Quorbel");
  os::AppProfile profile(L"Quorbel", L"Tessary");
  EXPECT_EQ(profile.get_int(L"Tessary", L"CTessaryDlg_m_cbType", 0), 0);
  EXPECT_EQ(profile.get_int(L"Tessary", L"CTessaryDlg_m_cbType", -3), -3);
  EXPECT_EQ(profile.get_string(L"Tessary", L"Last", L"none"), L"none");

  ASSERT_TRUE(profile.write_int(L"Tessary", L"CTessaryDlg_m_cbModule", -1));
  ASSERT_TRUE(profile.write_string(L"Tessary", L"Last", L"钢梁"));
  EXPECT_EQ(profile.get_int(L"Tessary", L"ctessarydlg_m_cbmodule", 5), -1);
  EXPECT_EQ(profile.get_string(L"TESSARY", L"last", L""), L"钢梁");
  // A value of the other type reads as missing.
  EXPECT_EQ(profile.get_int(L"Tessary", L"Last", 9), 9);
  EXPECT_EQ(profile.get_string(L"Tessary", L"CTessaryDlg_m_cbModule", L"d"), L"d");

  auto key = os::RegistryKey::open(os::RegistryRoot::user, L"Software\\Quorbel\\Tessary\\Tessary");
  ASSERT_TRUE(key);
  // The -1 passed to write_int is stored as the 32-bit number 0xFFFFFFFF. The value sits under
  // Software, the constructor's two names, and then the section.
  EXPECT_EQ(key->get_number(L"CTessaryDlg_m_cbModule"), 0xFFFFFFFFu);
  // Another application's profile is separate.
  os::AppProfile other(L"Quorbel", L"Rostemi");
  EXPECT_EQ(other.get_string(L"Tessary", L"Last", L"-"), L"-");
}

}  // namespace
