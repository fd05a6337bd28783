// The installer's payload archive: every entry named, checked and extracted
// as the install worker does, into an install folder three levels below the
// scratch folder; nothing may appear beside it, and it is emptied after each
// input.
#include <cstdint>
#include <string_view>
#include <system_error>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Kestrum.h"
#include "Payload.h"

namespace {

namespace fs = std::filesystem;

// True when `folder` holds nothing but `only`.
bool holdsOnly(const fs::path& folder, const fs::path& only) {
    std::error_code ec;
    for (const auto& item : fs::directory_iterator(folder, ec))
        if (item.path() != only) return false;
    return !ec;
}

// The bytes below `folder`, or -1 when something there is not a plain file
// or folder (an extraction never makes links).
std::intmax_t treeBytes(const fs::path& folder) {
    std::error_code ec;
    std::intmax_t total = 0;
    for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        const fs::file_status status = it->symlink_status(ec);
        if (fs::is_regular_file(status))
            total += static_cast<std::intmax_t>(it->file_size(ec));
        else if (!fs::is_directory(status))
            return -1;
    }
    return total;
}

}  // namespace

QB_FUZZ_TARGET(installer_payload) {
    static const fs::path top = fuzz::scratchFolder() / "payload";
    const fs::path level1 = top / "a", level2 = level1 / "b", folder = level2 / "install";
    std::error_code ec;
    fs::remove_all(top, ec);
    fs::create_directories(folder);
    {
        kestrum::Payload payload;
        int entries = 0;
        if (payload.open(std::string(reinterpret_cast<const char*>(data), size)) && payload.count(entries)) {
            // The whole check the worker makes first: what it passes is named
            // inside the folder, never an installer file, within the ceiling,
            // and reads back whole.
            const kestrum::PayloadPlan plan = kestrum::checkPayload(payload, std::uint64_t{256} << 20);
            std::uint64_t total = 0;
            for (const kestrum::PayloadPlan::File& f : plan.files) {
                fuzz::require(kestrum::safeEntryName(f.name) == f.name && !kestrum::installerOwnsName(f.name),
                              "a planned file has a safe name of its own");
                fuzz::require(f.size <= kestrum::kEntryCeiling, "a planned file is within the ceiling");
                std::uint64_t read = 0;
                fuzz::require(payload.read(f.index, [&read](std::string_view b) {
                    read += b.size();
                    return true;
                }) == kestrum::ReadStatus::ok && read == f.size,
                              "a planned file reads back whole");
                total += f.size;
            }
            fuzz::require(total == plan.total, "the plan's total is the sum of its files");
            const std::wstring base = fuzz::widePath(folder) + L"/";
            std::intmax_t extracted = 0;
            for (int i = 0; i < entries; ++i) {
                std::wstring name;
                if (!payload.entryName(i, name)) break;
                const auto safe = kestrum::safeEntryName(name);
                if (!safe) continue;
                fuzz::require(!safe->empty() && safe->front() != L'/', "entry name is relative");
                for (const auto& part : kestrum::toPath(*safe))
                    fuzz::require(part != ".." && part != "." && part.native().find(':') == std::string::npos,
                                  "entry name has no .., . or drive part");
                if (safe->back() == L'/') continue;
                // As the worker: the full path as UTF-8, an existing file replaced.
                const fs::path target = kestrum::toPath(base + *safe);
                fuzz::require(target.lexically_normal().string().rfind(folder.string() + "/", 0) == 0,
                              "entry lands inside the folder");
                if (fs::exists(target, ec) && !fs::remove(target, ec)) break;
                if (payload.extract(i, target) != kestrum::ReadStatus::ok) break;
                // A damaged archive may inflate far: stop before the disk fills.
                extracted += static_cast<std::intmax_t>(fs::file_size(target, ec));
                if (ec || extracted > (256 << 20)) break;
            }
        }
    }
    fuzz::require(holdsOnly(top, level1) && holdsOnly(level1, level2) && holdsOnly(level2, folder),
                  "nothing written beside the install folder");
    fuzz::require(treeBytes(folder) >= 0, "only files and folders extracted");
    fs::remove_all(top, ec);
    return 0;
}
