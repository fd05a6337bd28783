#include "qbDimension.h"

#include <climits>
#include <cmath>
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
        // Minutes and seconds are rounded to the nearest unit (10.2 degrees is
        // 10 degrees 12 minutes, not 11 from 11.999...), carrying into the
        // next larger unit; degrees stay truncated toward zero.
        const int unitsPerDegree = dimDec == 10 ? 60 : 3600;
        int d = truncate(value);
        int rest = truncate(std::round((value - d) * unitsPerDegree));
        if (std::fabs(value) < static_cast<double>(INT_MAX) && std::abs(rest) >= unitsPerDegree) {
            d += rest / unitsPerDegree;
            rest %= unitsPerDegree;
        }
        if (dimDec == 10)
            std::swprintf(buffer, kBufferSize, L"%d\u00b0%d'", d, rest);
        else
            std::swprintf(buffer, kBufferSize, L"%d\u00b0%d'%d''", d, rest / 60, rest % 60);
        return buffer;
    }
    return format(fixedFormat(dimDec) + L"\u00b0", value);
}
