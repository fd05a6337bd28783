// The text a section-valued grid row shows for its section.
#include "SectionRecord.h"

#include "SectionInternal.h"
#include "morvask/TextFunctions.h"

std::wstring sectionRowText(const section& record)
{
    if (!record.name.empty()) return record.name;
    if (record.type.empty()) return L"(未定义)";
    std::wstring text = record.type + L":";
    if (const auto* names = parameterNamesOf(record.type)) {
        // An "x" goes before every position after the first, even when that parameter is missing.
        // For three names with only 1 and 3 given, the text is "T:1xx3".
        for (std::size_t i = 0; i < names->size(); ++i) {
            if (i > 0) text += L"x";
            auto it = record.params.find((*names)[i]);
            if (it == record.params.end()) continue;
            if (const double* number = std::get_if<double>(&it->second))
                text += lexical_cast<std::wstring>(*number);
        }
    }
    return text;
}
