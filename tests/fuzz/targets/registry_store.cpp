// The registry store file: every key walked from both roots with its subkeys
// and values, then a key made, values set, read back and taken out, and a
// key deleted. What a write says it stored must read back.
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <string>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "os/registry.h"

namespace {

// Walks at most this many keys of a store.
constexpr std::size_t kMostKeys = 256;

void walk(os::RegistryRoot root) {
    std::deque<std::wstring> todo{L""};
    std::size_t seen = 0;
    while (!todo.empty() && seen++ < kMostKeys) {
        const std::wstring path = todo.front();
        todo.pop_front();
        const auto key = os::RegistryKey::open(root, path);
        if (!key) continue;
        for (const os::RegistryValue& v : key->values()) {
            const auto again = key->get_value(v.name);
            fuzz::require(again.has_value(), "a listed value reads");
        }
        for (const std::wstring& name : key->subkeys()) todo.push_back(path.empty() ? name : path + L"\\" + name);
    }
}

}  // namespace

QB_FUZZ_TARGET(registry_store) {
    const std::filesystem::path folder = fuzz::scratchFolder() / "registry";
    // Set at every input: other targets of the regression suite set it too.
    ::setenv("QB_REGISTRY_DIR", folder.c_str(), 1);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);  // files kept aside by earlier inputs
    fuzz::writeInput(os::registry_file(), data, size);

    walk(os::RegistryRoot::machine);
    walk(os::RegistryRoot::user);

    const auto key = os::RegistryKey::create(os::RegistryRoot::machine, L"SOFTWARE\\Fuzz");
    if (!key) return 0;  // a store refused (too large, of a later version, kept aside in vain)
    const std::wstring text = L"a\tb\\c\r\n\u94a2";
    if (key->set_text(L"Text", text)) {
        const auto read = key->get_text(L"text");
        fuzz::require(read && *read == text, "a text set reads back");
    }
    if (key->set_number(L"Number", 7)) {
        const auto read = key->get_number(L"NUMBER");
        fuzz::require(read && *read == 7, "a number set reads back");
        if (key->remove_value(L"Number")) fuzz::require(!key->get_value(L"Number"), "a value taken out is gone");
    }
    const auto root = os::RegistryKey::open(os::RegistryRoot::user, L"");
    if (root) {
        const auto names = root->subkeys();
        if (!names.empty() && os::RegistryKey::remove(os::RegistryRoot::user, names.front()))
            fuzz::require(!os::RegistryKey::open(os::RegistryRoot::user, names.front()), "a key deleted is gone");
    }
    return 0;
}
