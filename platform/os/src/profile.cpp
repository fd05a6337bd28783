/*
 * Keeps per-user integer and string settings in the registry under Software, the company when one
 * is given, and the application, with one subkey per section. Reads open the section and give the
 * fallback when it or the value is missing; writes create the section first.
 */
#include "os/profile.h"

#include "os/registry.h"

namespace os {

AppProfile::AppProfile(std::wstring company, std::wstring application) {
  try {
    base_ = L"Software";
    if (!company.empty()) base_ += L"\\" + company;
    base_ += L"\\" + application;
  } catch (...) {
    base_.clear();  // out of memory: every read gives its default
  }
}

namespace {

std::wstring sectionPath(const std::wstring& base, std::wstring_view section) {
  return base + L"\\" + std::wstring(section);
}

}  // namespace

int AppProfile::get_int(std::wstring_view section, std::wstring_view key, int fallback) const {
  try {
    auto k = RegistryKey::open(RegistryRoot::user, sectionPath(base_, section));
    if (!k) return fallback;
    auto v = k->get_number(key);
    // Written as the uint32 of the int, so a stored -1 reads back as -1.
    return v ? static_cast<int>(*v) : fallback;
  } catch (...) {
    return fallback;
  }
}

std::wstring AppProfile::get_string(std::wstring_view section, std::wstring_view key,
                                    std::wstring_view fallback) const {
  try {
    auto k = RegistryKey::open(RegistryRoot::user, sectionPath(base_, section));
    if (!k) return std::wstring(fallback);
    auto v = k->get_text(key);
    return v ? *v : std::wstring(fallback);
  } catch (...) {
    return {};
  }
}

bool AppProfile::write_int(std::wstring_view section, std::wstring_view key, int value) const {
  try {
    // create makes a missing section, unlike the reads, which never add keys.
    auto k = RegistryKey::create(RegistryRoot::user, sectionPath(base_, section));
    return k && k->set_number(key, static_cast<std::uint32_t>(value));
  } catch (...) {
    return false;
  }
}

bool AppProfile::write_string(std::wstring_view section, std::wstring_view key,
                              std::wstring_view value) const {
  try {
    auto k = RegistryKey::create(RegistryRoot::user, sectionPath(base_, section));
    return k && k->set_text(key, value);
  } catch (...) {
    return false;
  }
}

}  // namespace os
