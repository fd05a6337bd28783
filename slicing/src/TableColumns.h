#pragma once
// Number handling of the table column commands.
#include <optional>
#include <string>

namespace skarnet {

// The value of a text that reads as one real number, blanks around allowed.
std::optional<double> numericValue(const std::wstring& text);
// The total as the sum command writes it; none when it is not a number.
std::optional<std::wstring> totalText(double total);
// The computed cell value: x op v rounded to the nearest integer, halves
// away from zero; none when that does not fit a long long (too large, inf,
// nan).
std::optional<long long> computeColumnValue(double x, wchar_t op, double v);
// The computed cell's text: the value in decimal, or x op v in the real form
// of the totals when it has no integer value; none when x op v is not a
// number (inf, nan), which leaves the cell as it was.
std::optional<std::wstring> computeColumnText(double x, wchar_t op, double v);

class IdSet;
// Deletes column k (from 1) of one table, closing the gap; nothing changes
// when the column's left border cannot be opened for writing.
void deleteColumn(const IdSet& table, int k);

}  // namespace skarnet
