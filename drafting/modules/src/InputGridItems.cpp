// Grid entries of module inputs.
#include "InputGridItems.h"

#include <map>

#include "ModuleLibrary.h"
#include "ScriptValues.h"
#include "xPointList.h"
#include "xSection.h"

namespace tessary {

namespace {

// The static cast relies on the binding having been made by makeGridItem, the only place here that
// sets it; an input without a binding gives null.
GridBinding* bindingOf(InputItem& item) { return static_cast<GridBinding*>(item.grid.get()); }

// Shows the item's value in its entry (after a change by code).
void showValue(InputItem& item) {
    GridBinding* binding = bindingOf(item);
    // Inputs without an entry, or without a value, are left alone. Only the value's class decides
    // which entry setter runs.
    if (!binding || !binding->item || !item.value) return;
    xVariant& value = *item.value;
    ui::PropertyItem& entry = *binding->item;
    if (value.IsKindOf("xBool")) entry.setValue(static_cast<xBool&>(value).value);
    else if (value.IsKindOf("xInt")) entry.setValue(static_cast<xInt&>(value).value);
    else if (value.IsKindOf("xReal")) entry.setValue(static_cast<xReal&>(value).value);
    else if (value.IsKindOf("xString")) entry.setValue(static_cast<xString&>(value).value);
    else if (value.IsKindOf("xPoint")) {
        // A point's own entry carries no value. X and Y live in its first two sub-entries, and Z
        // has no entry, so it is never shown.
        const auto& p = static_cast<xPoint&>(value);
        if (binding->subItems.size() > 0) binding->subItems[0]->setValue(p.x);
        if (binding->subItems.size() > 1) binding->subItems[1]->setValue(p.y);
    } else if (value.IsKindOf("xPointList")) {
        entry.setValue(static_cast<xPointList&>(value).toText());
    } else if (value.IsKindOf("ListBoolean")) {
        auto* combo = dynamic_cast<CComboBoxExProp*>(&entry);
        const auto& list = static_cast<ListBoolean&>(value);
        if (combo) {
            // Only the first 100 options are tracked. Flags past the list's size are cleared.
            // Example: a list of 3 with flags 1,0,1 gives checks 1,0,1,0,…, and updateText then
            // rebuilds the joined captions of the checked options. An entry that is not a
            // CComboBoxExProp gets nothing.
            for (std::size_t i = 0; i < 100; ++i) combo->checks[i] = i < list.items.size() && list.items[i].flag;
            combo->updateText();
        }
    } else if (value.IsKindOf("ListString")) {
        std::wstring text;
        // The entry shows the selected option's text, as fetched by GetSelectString.
        static_cast<ListString&>(value).GetSelectString(text);
        entry.setValue(text);
    } else if (value.IsKindOf("xSection")) {
        auto* prop = dynamic_cast<CSectionProp*>(&entry);
        // The section entry keeps the whole section in chosen, for its dialog, while its visible
        // text is only the section's name.
        if (prop) prop->chosen = static_cast<xSection&>(value).sec;
        entry.setValue(static_cast<xSection&>(value).sec.name);
    }
    // Redraws the entry because the value was changed by code rather than by the user.
    entry.redraw();
}

}  // namespace

// Sets the state on the entry and also, separately, on each sub-entry (a point's X and Y). An
// input with no entry still updates its sub-entries.
void GridBinding::applyState(bool hidden, bool disabled) {
    if (item) {
        item->show(!hidden);
        item->enable(!disabled);
    }
    for (ui::PropertyItem* sub : subItems) {
        sub->show(!hidden);
        sub->enable(!disabled);
    }
    // A group is shown exactly when one of its entries is.
    if (item && item->parentItem() && item->parentItem()->isGroup()) {
        ui::PropertyItem* group = item->parentItem();
        bool any = false;
        // The group is shown when any of its children is shown. Example: a group holds two
        // entries; hiding one keeps the group, and hiding both hides it.
        for (int i = 0; i < group->subItemCount(); ++i) any = any || group->subItem(i)->isShown();
        group->show(any);
    }
}

// Precondition: item.value is set (it is dereferenced below), and its class matches item.type as
// makeValue built it, since each branch static-casts to that class. The entry's data is the input
// item's address, so handlers can reach the input from the entry.
std::unique_ptr<ui::PropertyItem> makeGridItem(InputItem& item) {
    auto binding = std::make_unique<GridBinding>();
    const auto data = reinterpret_cast<ui::Param>(&item);
    const XmlNode& d = item.declaration;
    xVariant& value = *item.value;
    std::unique_ptr<ui::PropertyItem> entry;
    if (item.type == L"bool") {
        auto prop = std::make_unique<CBooleanProp>(static_cast<xBool&>(value).value, item.caption, item.desc, data);
        const std::wstring& t = d.GetProperty(L"trueString");
        const std::wstring& f = d.GetProperty(L"falseString");
        // An empty trueString or falseString attribute falls back to the "是" / "否" captions.
        prop->setCaptions(t.empty() ? std::wstring(L"是") : t, f.empty() ? std::wstring(L"否") : f);
        entry = std::move(prop);
    } else if (item.type == L"int") {
        entry = std::make_unique<ui::PropertyItem>(item.caption, static_cast<xInt&>(value).value, item.desc, data);
    } else if (item.type == L"real") {
        entry = std::make_unique<CRealProp>(item.caption, item.desc, data, static_cast<xReal&>(value).value);
    } else if (item.type == L"string") {
        entry = std::make_unique<CTextProp>(item.caption, static_cast<xString&>(value).value, item.desc, data);
    } else if (item.type == L"point") {
        const auto& p = static_cast<xPoint&>(value);
        // A point becomes a value-less parent entry holding X and Y sub-entries. Both are recorded
        // in the binding so showValue, syncGridToValues and applyState can reach them.
        entry = std::make_unique<ui::PropertyItem>(item.caption);
        entry->setData(data);
        binding->subItems.push_back(
            entry->addSubItem(std::make_unique<CRealProp>(L"X", L"X:" + item.desc, data, p.x)));
        binding->subItems.push_back(
            entry->addSubItem(std::make_unique<CRealProp>(L"Y", L"Y:" + item.desc, data, p.y)));
    } else if (item.type == L"points") {
        auto prop = std::make_unique<CPointList>(item.caption, static_cast<xPointList&>(value).toText(),
                                                 item.desc, data);
        // The count comes from the declaration's "input" attribute (2 when absent), which
        // parseInputItem stored.
        prop->pointsToPick = item.pointsToPick;
        entry = std::move(prop);
    } else if (item.type == L"bools") {
        const auto& list = static_cast<ListBoolean&>(value);
        std::vector<std::wstring> captions;
        split_vector(captions, d.GetProperty(L"itemCaptions"), L',', false);
        // Refused when the caption count differs from the list's items. The binding is dropped and
        // item.grid stays unset, so the input has no entry.
        if (captions.size() != list.items.size()) return nullptr;
        auto prop = std::make_unique<CComboBoxExProp>(item.caption, std::wstring(), item.desc, data);
        for (const std::wstring& caption : captions) prop->addOption(caption);
        // Flags past the first 100 are not tracked by the entry.
        for (std::size_t i = 0; i < list.items.size() && i < 100; ++i) prop->checks[i] = list.items[i].flag;
        prop->updateText();
        entry = std::move(prop);
    } else if (item.type == L"strings") {
        const auto& list = static_cast<ListString&>(value);
        std::wstring text;
        list.GetSelectString(text);
        entry = std::make_unique<ui::PropertyItem>(item.caption, text, item.desc, data);
        for (const std::wstring& option : list.items) entry->addOption(option);
        // The options come from the list's items, and editing is switched off so only listed
        // options can be chosen.
        entry->allowEdit(false);
    } else if (item.type == L"section") {
        const auto& s = static_cast<xSection&>(value);
        auto prop = std::make_unique<CSectionProp>(item.caption, s.sec.name, item.desc, data);
        prop->filter = d.GetProperty(L"filter");
        prop->chosen = s.sec;
        entry = std::move(prop);
    }
    // An unknown type gives no entry and leaves item.grid untouched.
    if (!entry) return nullptr;
    entry->setName(item.name);
    // The binding keeps a raw pointer, while ownership of the entry passes to the caller and then
    // to the grid.
    binding->item = entry.get();
    item.grid = std::move(binding);
    return entry;
}

// Entries keep the inputs' order. A group is created at the place of its first member. Example: a
// (no group), b (g1), c (none), d (g1) gives the top level a, g1[b, d], c.
void layoutGrid(CPropList& grid, InputItems& items) {
    std::vector<std::unique_ptr<ui::PropertyItem>> top;
    std::map<std::wstring, ui::PropertyItem*> groups;
    for (auto& item : items) {
        std::unique_ptr<ui::PropertyItem> entry = makeGridItem(*item);
        // Inputs for which no entry could be made are skipped and stay unbound.
        if (!entry) continue;
        if (item->groupName.empty()) {
            top.push_back(std::move(entry));
            continue;
        }
        auto group = groups.find(item->groupName);
        if (group == groups.end()) {
            top.push_back(std::make_unique<ui::PropertyItem>(item->groupName));
            // The map holds the group's heap address. It stays valid when the vector reallocates,
            // because only the unique_ptrs move.
            group = groups.emplace(item->groupName, top.back().get()).first;
        }
        group->second->addSubItem(std::move(entry));
    }
    // Entries reach the grid only after every group has been filled.
    for (auto& entry : top) grid.addProperty(std::move(entry));
}

void syncGridToValues(InputItems& items) {
    for (auto& item : items) {
        GridBinding* binding = bindingOf(*item);
        if (!binding || !binding->item || !item->value) continue;
        xVariant& value = *item->value;
        // Each input is updated only when the entry's value holds the matching alternative;
        // otherwise its value is kept. For example, an int entry holding text leaves the xInt
        // unchanged.
        const ui::Value& shown = binding->item->value();
        if (value.IsKindOf("xBool")) {
            if (const bool* b = std::get_if<bool>(&shown)) static_cast<xBool&>(value).value = *b;
        } else if (value.IsKindOf("xInt")) {
            if (const int* i = std::get_if<int>(&shown)) static_cast<xInt&>(value).value = *i;
        } else if (value.IsKindOf("xReal")) {
            if (const double* r = std::get_if<double>(&shown)) static_cast<xReal&>(value).value = *r;
        } else if (value.IsKindOf("xString")) {
            if (const std::wstring* s = std::get_if<std::wstring>(&shown)) static_cast<xString&>(value).value = *s;
        } else if (value.IsKindOf("xPoint")) {
            auto& p = static_cast<xPoint&>(value);
            double* coordinates[3] = {&p.x, &p.y, &p.z};
            // Sub-entries map in order to x, y and z. makeGridItem makes only X and Y, so z is
            // kept.
            for (std::size_t i = 0; i < binding->subItems.size() && i < 3; ++i)
                if (const double* r = std::get_if<double>(&binding->subItems[i]->value())) *coordinates[i] = *r;
        } else if (value.IsKindOf("ListBoolean")) {
            auto& list = static_cast<ListBoolean&>(value);
            if (auto* combo = dynamic_cast<CComboBoxExProp*>(binding->item))
                for (std::size_t i = 0; i < list.items.size() && i < 100; ++i) list.items[i].flag = combo->checks[i] != 0;
        } else if (value.IsKindOf("ListString")) {
            if (const std::wstring* s = std::get_if<std::wstring>(&shown)) static_cast<ListString&>(value).SetSelectString(*s);
        } else if (value.IsKindOf("xSection")) {
            if (auto* prop = dynamic_cast<CSectionProp*>(binding->item)) {
                static_cast<xSection&>(value).sec = prop->chosen;
                // The section comes from chosen, not from the entry's text. Any typed text is
                // replaced by the chosen section's name.
                prop->setValue(prop->chosen.name);
            }
        }
    }
}

void resetToDefaults(InputItems& items, const XmlNode& input) {
    for (auto& item : items) {
        const XmlNode* declaration = nullptr;
        for (const XmlNode& child : input.children)
            if (child.GetProperty(L"name") == item->name) declaration = &child;
        if (!declaration || !item->value) continue;
        // An empty default means "keep the value", except for a section, whose default is read
        // from the declaration's own content.
        if (declaration->GetProperty(L"defaultValue").empty() && item->type != L"section") continue;
        setValueFromDefault(*item->value, *declaration);
        // Updates the entry as well, so the grid matches the reset value.
        showValue(*item);
    }
}

InputItems makeModuleInputs(const XmlNode& module) {
    InputItems items;
    const std::wstring name = module.GetProperty(L"Name");
    // The block-scale input always comes first. Without an Input element it is the only one.
    std::vector<XmlNode> declarations{blockScaleDeclaration(module)};
    if (const XmlNode* input = childNamed(const_cast<XmlNode&>(module), L"Input"))
        for (const XmlNode& declaration : input->children) declarations.push_back(declaration);
    for (const XmlNode& declaration : declarations) {
        auto item = std::make_unique<InputItem>();
        // Must be set before parsing, because parseInputItem loads the stored value from this
        // settings section.
        item->section = name;
        if (!parseInputItem(declaration, *item)) {
            // Stops the discarded item's destructor from writing to the settings when it is
            // released at the end of this iteration.
            item->storeOnRelease = false;
            continue;
        }
        items.push_back(std::move(item));
    }
    return items;
}

bool applyPointPreset(InputItems& items, const PointPreset& preset) {
    // Every point-list input with a preset's name gets its points replaced, each with an empty
    // point name. An input with a binding is assumed to have an entry, which is updated too.
    for (const auto& [name, points] : preset) {
        for (auto& item : items) {
            if (item->name != name || !item->value || !item->value->IsKindOf("xPointList")) continue;
            auto& list = static_cast<xPointList&>(*item->value);
            list.points.clear();
            for (const xPoint3D& p : points) list.points.emplace_back(L"", p.x, p.y, p.z);
            if (item->grid) static_cast<GridBinding&>(*item->grid).item->setValue(list.toText());
        }
    }
    // True whenever the preset is non-empty, even if no input matched a name.
    return !preset.empty();
}

}  // namespace tessary
