#pragma once
// The characters XML 1.0 cannot hold that reach a store's text, for a table
// of cases over every store that writes XML: typed or pasted into a dialog (a
// line break pasted from a word processor is a vertical tab), or held by a
// wide text (32-bit here: a lone surrogate). Each store must write a file its
// reader takes, with the user's other values.
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace qb_test {

enum class Unstorable {
  vertical_tab,      // U+000B
  start_of_heading,  // U+0001
  escape,            // U+001B
  not_a_character,   // U+FFFE
  lone_surrogate,    // U+D800
};

// Every case, for INSTANTIATE_TEST_SUITE_P.
std::vector<Unstorable> allUnstorables();
// The cases a person can type into a dialog through a script line (UTF-8
// has no lone surrogate).
std::vector<Unstorable> typedUnstorables();
// The case's name, for the name generator.
std::string unstorableName(Unstorable c);
// GoogleTest prints a parameter by its name.
inline void PrintTo(Unstorable c, std::ostream* out) { *out << unstorableName(c); }
// The character.
wchar_t unstorableChar(Unstorable c);
// `text` with the character after its first character ("G\vJZ-7"), so that
// what is left once it is taken out is `text` again.
std::wstring withUnstorable(const std::wstring& text, Unstorable c);
// The same in UTF-8, for a script line; none for a lone surrogate.
std::optional<std::string> withUnstorableUtf8(const std::string& text, Unstorable c);

}  // namespace qb_test
