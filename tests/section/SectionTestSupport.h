#pragma once

#include <filesystem>
#include <map>
#include <vector>
#include <string>
#include <variant>

#include "SectionFunctions.h"
#include "morvask/XmlNode.h"

// Collects what CreateSection reports: per index, each property as a number
// or a text, with its description.
struct ReportedProps {
    struct Entry {
        std::variant<double, std::wstring> value;
        std::wstring desc;
    };
    std::map<int, std::map<std::wstring, Entry>> byIndex;
    std::vector<std::pair<int, std::wstring>> order;

    SectionPropertyCallback callback()
    {
        return [this](int index, const wchar_t* name, const wchar_t* text, double value,
                      const wchar_t* desc) {
            Entry e;
            if (text)
                e.value = std::wstring(text);
            else
                e.value = value;
            e.desc = desc;
            byIndex[index][name] = e;
            order.emplace_back(index, name);
        };
    }
    double number(int index, const std::wstring& name) const
    {
        return std::get<double>(byIndex.at(index).at(name).value);
    }
    bool has(int index, const std::wstring& name) const
    {
        auto it = byIndex.find(index);
        return it != byIndex.end() && it->second.count(name) != 0;
    }
};

inline XmlNode parseXml(const std::wstring& markup)
{
    XmlNode node;
    node.ReadMemory(markup);
    return node;
}

// The data folder of the source tree, as shipped beside the library.
inline std::filesystem::path shippedDataDir() { return std::filesystem::path(QB_SOURCE_DIR) / "data"; }
