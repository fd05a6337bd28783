// The installer's small text files, the input taken as each of them: the
// licence text (UTF-16LE), the Installed list of an install folder (each
// line's path must lie inside the folder) and a release-15 host's start-up
// list acad.rx (taking the bridge out, then putting it back in).
#include <algorithm>
#include <cwctype>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Kestrum.h"
#include "Registration.h"
#include "SetupWizard.h"
#include "Uninstaller.h"
#include "os/codepage.h"
#include "os/file.h"

namespace {

namespace fs = std::filesystem;

// Splits on '\n' only, so a '\r' stays on its line. A final '\n' adds no empty line, but an empty
// middle line is kept: "a\nb\n" gives {"a","b"} while "a\n\nb" gives {"a","","b"}.
std::vector<std::string> lines(const std::string& bytes) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t end = bytes.find('\n', pos);
        if (end == std::string::npos) end = bytes.size();
        out.push_back(bytes.substr(pos, end - pos));
        pos = end + 1;
    }
    return out;
}

// The line is decoded as GBK, passed through kestrum::trimText and lowercased character by
// character. Its last ten characters are then matched, so "/x/Dunvale.SO" names the bridge and
// "dunvale.so.bak" does not.
bool namesBridge(const std::string& line) {
    std::wstring text = kestrum::trimText(os::from_gbk(line));
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    // The length test keeps the compare start of size - 10 from wrapping around for texts shorter
    // than ten characters.
    return text.size() >= 10 && text.compare(text.size() - 10, 10, L"dunvale.so") == 0;
}

}  // namespace

QB_FUZZ_TARGET(installer_lists) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const std::wstring licence = kestrum::licenceText(bytes);
    // The licence text may hold no zero unit and at most one wide character per two input bytes.
    fuzz::require(licence.find(L'\0') == std::wstring::npos && licence.size() <= size / 2,
                  "licence text ends at its first zero unit");

    // The Installed list, line by line as the uninstaller reads it.
    const std::wstring folder = L"/opt/qb/安装/";
    // A line that recordedPath turns into an empty path is skipped. Any other path must start with
    // the folder's own path text, be longer than it, already be lexically normal and hold no "."
    // or ".." component.
    for (const std::string& line : lines(bytes)) {
        const fs::path path = kestrum::recordedPath(folder, kestrum::trimText(os::from_gbk(line)));
        if (path.empty()) continue;
        const std::string text = path.string();
        const std::string base = kestrum::toPath(folder).string();
        fuzz::require(text.rfind(base, 0) == 0 && text.size() > base.size() &&
                          path == path.lexically_normal(),
                      "a listed path lies inside the install folder");
        for (const auto& part : path) fuzz::require(part != ".." && part != ".", "a listed path is normal");
    }

    // acad.rx of a release-15 host.
    static const fs::path root = [] {
        const fs::path r = fuzz::scratchFolder() / "lists";
        fs::create_directories(r / "host");
        fs::create_directories(r / "install" / "R15.x");
        os::write_file(r / "install" / "R15.x" / "Dunvale.so", "bridge");
        os::write_file(r / "install" / "R15.x" / "acgex15.so", "geometry");
        return r;
    }();
    kestrum::AcadProductEntry product;
    product.productName = L"AutoCAD 2002";
    product.releaseText = L"15";
    product.hostFolder = fuzz::widePath(root / "host") + L"/";
    // The shared state gets this one product, whose hostFolder holds the acad.rx written next. It
    // is cleared at the end of the input.
    kestrum::state().products = {product};
    const fs::path list = fuzz::writeInput(root / "host" / "acad.rx", data, size);
    kestrum::unregisterBridge();
    const std::string after = os::read_file(list).value_or("");
    // Each line with its own line end, as the file holds it.
    std::string expected;
    bool dropped = false;
    for (std::size_t pos = 0; pos < bytes.size();) {
        const std::size_t end = bytes.find('\n', pos);
        const std::size_t next = end == std::string::npos ? bytes.size() : end + 1;
        std::string l = bytes.substr(pos, (end == std::string::npos ? bytes.size() : end) - pos);
        if (!l.empty() && l.back() == '\r') l.pop_back();
        if (namesBridge(l))
            dropped = true;
        else if (!kestrum::trimText(os::from_gbk(l)).empty())
            expected += bytes.substr(pos, next - pos);
        pos = next;
    }
    // The file must be rewritten only when some line named the bridge; otherwise it must stay byte
    // for byte as the input.
    if (dropped)
        fuzz::require(after == expected, "the bridge lines are taken out, the others kept in order with their ends");
    else
        fuzz::require(after == bytes, "a list without the bridge stays as it is");
    const std::wstring installFolder = fuzz::widePath(root / "install") + L"/";
    fuzz::require(kestrum::registerBridge(installFolder, product), "the bridge is registered");
    // This is the line registering should add: bridgePath for this install folder and product, in
    // GBK.
    const std::string line = os::to_gbk(kestrum::bridgePath(installFolder, product));
    const std::string registered = os::read_file(list).value_or("");
    bool listed = false;
    // Each line is compared with a trailing '\r' dropped, so a line with a CRLF end still matches.
    for (std::string l : lines(registered)) {
        if (!l.empty() && l.back() == '\r') l.pop_back();
        listed = listed || l == line;
    }
    fuzz::require(listed, "the list names the bridge");
    // Registering either leaves the list as it was, or keeps it as a prefix and appends text that
    // ends in '\n'.
    fuzz::require(registered == after || (registered.rfind(after, 0) == 0 && registered.back() == '\n'),
                  "registering appends a whole line to the list as it was");
    kestrum::state().products.clear();
    return 0;
}
