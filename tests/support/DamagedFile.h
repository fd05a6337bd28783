#pragma once
// The forms of a user's file that a store cannot read, made at the file's
// path for a table of cases: the store must neither hang on them nor replace
// what they hold with less.
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace qb_test {

enum class Damage {
  cut_short,      // a good file without its last bytes
  wrong_root,     // well-formed, but of another kind
  fifo,           // a FIFO without writer: a blocking read never returns
  dev_zero_link,  // a link to /dev/zero: a read to the end never ends
  folder,         // a folder at the file's name
};

// Every form, for INSTANTIATE_TEST_SUITE_P.
std::vector<Damage> allDamages();
// The form's name, for the name generator.
std::string damageName(Damage damage);
// GoogleTest prints a parameter by its name.
inline void PrintTo(Damage damage, std::ostream* out) { *out << damageName(damage); }
// True for the forms a store reads bytes from (and must keep aside).
bool holdsBytes(Damage damage);

// Puts the form at `file` (whatever stood there is removed; the folder is
// made): `good` less its last 5 bytes, `otherRoot` as it is, or a FIFO, a
// link or a folder.
void makeDamaged(const std::filesystem::path& file, Damage damage, const std::string& good,
                 const std::string& otherRoot);

// What stands at `file` now, to compare before and after: the bytes of a
// regular file (not following a link), "fifo", "link to <target>", "folder".
std::string whatStandsAt(const std::filesystem::path& file);

}  // namespace qb_test
