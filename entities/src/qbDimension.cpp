#include "qbDimension.h"

#include <climits>
#include <cmath>
#include <cwchar>
#include <string>

#include "os/number_text.h"

namespace {
constexpr std::size_t kBufferSize = 255;

// Truncation toward zero into an int; values beyond the int range saturate
// instead of being undefined.
int truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The value with `dimDec` decimals (1 to 8, otherwise none), rounded half
// away from zero after its twelve significant digits, cut to the 254
// characters of the measurement buffer. A value that is not finite has no
// text.
std::wstring fixedText(double value, int dimDec) {
    const int decimals = dimDec >= 1 && dimDec <= 8 ? dimDec : 0;
    std::wstring text = os::decimal_wtext(value, os::Decimals{decimals}).value_or(std::wstring());
    if (text.size() > kBufferSize - 1) text.resize(kBufferSize - 1);
    return text;
}
}  // namespace

qbDimLength::qbDimLength() = default;
qbDimLength::qbDimLength(const qbDimLength& other) = default;
qbDimLength& qbDimLength::operator=(const qbDimLength& other) = default;
qbDimLength::~qbDimLength() = default;

bool qbDimLength::IsKindOf(EntityType type) const { return type == etEntity || type == etDimLength; }

std::wstring qbDimLength::GetString(double value) const { return fixedText(value, dimDec); }

qbDimAng::qbDimAng() = default;
qbDimAng::qbDimAng(const qbDimAng& other) = default;
qbDimAng& qbDimAng::operator=(const qbDimAng& other) = default;
qbDimAng::~qbDimAng() = default;

bool qbDimAng::IsKindOf(EntityType type) const { return type == etEntity || type == etDimAng; }

std::wstring qbDimAng::GetString(double value) const {
    if (!std::isfinite(value)) return std::wstring();
    wchar_t buffer[kBufferSize] = {};
    if (dimDec == 9) {
        std::swprintf(buffer, kBufferSize, L"%d\u00b0", truncate(os::significant(value)));
        return buffer;
    }
    if (dimDec == 10 || dimDec == 11) {
        // Minutes and seconds are truncated toward zero, like the degrees. The
        // count of units is taken to 12 significant digits first, so that a
        // value stored a little below its decimal (30.7 is 30.6999...) never
        // loses a unit: 30.7 is 30 degrees 42 minutes, 30.51 is 30 degrees 30.
        const int unitsPerDegree = dimDec == 10 ? 60 : 3600;
        int d = truncate(value);
        int rest = 0;
        const double units = std::trunc(os::significant(value * unitsPerDegree));
        if (std::fabs(units / unitsPerDegree) < static_cast<double>(INT_MAX)) {
            const double fraction = std::fmod(units, unitsPerDegree);
            d = static_cast<int>((units - fraction) / unitsPerDegree);
            rest = static_cast<int>(fraction);
        }
        if (dimDec == 10)
            std::swprintf(buffer, kBufferSize, L"%d\u00b0%d'", d, rest);
        else
            std::swprintf(buffer, kBufferSize, L"%d\u00b0%d'%d''", d, rest / 60, rest % 60);
        return buffer;
    }
    return fixedText(value, dimDec) + L"\u00b0";
}
