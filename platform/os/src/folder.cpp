/*
 * Offers case-insensitive wildcard matching of names and listing of a folder's entries that match
 * a pattern. The remaining functions are thin wrappers over std::filesystem and chdir that report
 * failure as false or an empty path instead of throwing.
 */
#include "os/folder.h"

#include <unistd.h>

#include <algorithm>

#include "case_fold.h"
#include "os/codepage.h"

namespace os {

namespace fs = std::filesystem;

using detail::fold;

// '?' matches any one character and '*' any run, including none; other characters compare after
// fold. Example: "a*c" against "abbc" matches 'a', records the star at mark 1, fails 'c' against
// 'b' twice while the star absorbs both b's, then matches 'c'.
bool wildcard_match(std::wstring_view pattern, std::wstring_view name) {
  // Greedy match with backtracking to the last '*': linear in practice.
  size_t p = 0, n = 0, star = std::wstring_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == L'?' || fold(pattern[p]) == fold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == L'*') {
      star = p++;
      mark = n;
    } else if (star != std::wstring_view::npos) {
      // After a mismatch the last star absorbs one more name character, and the pattern after it
      // is retried from there.
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == L'*') ++p;
  // Trailing stars match the empty rest, so "abc*" matches "abc".
  return p == pattern.size();
}

std::vector<fs::path> list_folder(const fs::path& folder, std::wstring_view pattern) {
  std::vector<fs::path> out;
  try {
    std::error_code ec;
    fs::directory_iterator it(folder, ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
      // A failing increment stops the listing, keeping the entries found so far.
      if (ec) break;
      const fs::path& p = it->path();
      if (wildcard_match(pattern, from_utf8(p.filename().native()))) out.push_back(p);
    }
    // Sorted by the filename's raw bytes, not folded, so the order is case-sensitive.
    std::sort(out.begin(), out.end(), [](const fs::path& a, const fs::path& b) {
      return a.filename().native() < b.filename().native();
    });
  } catch (...) {
    out.clear();
  }
  return out;
}

bool file_exists(const fs::path& path) {
  try {
    std::error_code ec;
    return fs::exists(path, ec);
  } catch (...) {
    return false;
  }
}

bool is_folder(const fs::path& path) {
  try {
    std::error_code ec;
    return fs::is_directory(path, ec);
  } catch (...) {
    return false;
  }
}

fs::path current_directory() {
  try {
    std::error_code ec;
    fs::path p = fs::current_path(ec);
    return ec ? fs::path() : p;
  } catch (...) {
    return {};
  }
}

bool set_current_directory(const fs::path& folder) {
  try {
    // An empty path is rejected before reaching chdir.
    return !folder.empty() && ::chdir(folder.c_str()) == 0;
  } catch (...) {
    return false;
  }
}

}  // namespace os
