#include "qbDimension.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <string>

namespace {
constexpr std::size_t kBufferSize = 255;

std::wstring format(const std::wstring& fmt, double value) {
    wchar_t buffer[kBufferSize] = {};
    if (std::swprintf(buffer, kBufferSize, fmt.c_str(), value) < 0) buffer[kBufferSize - 1] = 0;
    return buffer;
}

// Truncation toward zero into an int; values beyond the int range saturate
// instead of being undefined.
int truncate(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// The value rounded to 12 significant digits: what its decimal form says,
// without the noise of its binary form. Infinities and NaN stay as they are.
double significant(double value) {
    if (!std::isfinite(value)) return value;
    char text[32];
    std::snprintf(text, sizeof text, "%.12g", value);
    return std::strtod(text, nullptr);
}

// "%.<n>lf" with n decimals when n is 1 to 8, otherwise "%.lf".
std::wstring fixedFormat(int decimals) {
    std::wstring fmt = L"%";
    if (decimals >= 1 && decimals <= 8)
        fmt += L"." + std::to_wstring(decimals) + L"lf";
    else
        fmt += L".lf";
    return fmt;
}
}  // namespace

qbDimLength::qbDimLength() = default;
qbDimLength::qbDimLength(const qbDimLength& other) = default;
qbDimLength& qbDimLength::operator=(const qbDimLength& other) = default;
qbDimLength::~qbDimLength() = default;

bool qbDimLength::IsKindOf(EntityType type) const { return type == etEntity || type == etDimLength; }

std::wstring qbDimLength::GetString(double value) const { return format(fixedFormat(dimDec), value); }

qbDimAng::qbDimAng() = default;
qbDimAng::qbDimAng(const qbDimAng& other) = default;
qbDimAng& qbDimAng::operator=(const qbDimAng& other) = default;
qbDimAng::~qbDimAng() = default;

bool qbDimAng::IsKindOf(EntityType type) const { return type == etEntity || type == etDimAng; }

std::wstring qbDimAng::GetString(double value) const {
    wchar_t buffer[kBufferSize] = {};
    if (dimDec == 9) {
        std::swprintf(buffer, kBufferSize, L"%d\u00b0", truncate(value));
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
        const double units = std::trunc(significant(value * unitsPerDegree));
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
    return format(fixedFormat(dimDec) + L"\u00b0", value);
}
