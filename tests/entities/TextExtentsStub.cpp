// Text measurement with a predictable metric: each character is as wide as
// the height times the width factor; the height is the text height. Fonts
// other than the ones the entity model asks for measure as -1 x -1.
#include <cwchar>

extern "C" __attribute__((visibility("default"))) void qbGetTextExtents(
    const wchar_t* fontFile, const wchar_t* bigFontFile, double height, double widthFactor,
    const wchar_t* text, double* outWidth, double* outHeight) {
    if (std::wcscmp(fontFile, L"romans.shx") != 0 || std::wcscmp(bigFontFile, L"hztxt.shx") != 0) {
        *outWidth = -1;
        *outHeight = -1;
        return;
    }
    *outWidth = height * widthFactor * static_cast<double>(std::wcslen(text));
    *outHeight = height;
}
