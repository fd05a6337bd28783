// Input items: parsing declarations, storing and restoring values, conditions.
#include "InputItem.h"

#include <cstring>
#include <list>
#include <sstream>

#include "InputGrid.h"
#include "ScriptErrors.h"
#include "ScriptValues.h"
#include "xPointList.h"
#include "xSection.h"
#include "os/codepage.h"

namespace tessary {

namespace {

const std::wstring& attr(const XmlNode& node, const wchar_t* name) {
    return node.GetProperty(std::wstring(name));
}

// Splits on ','. With trimmed set, split_vector is asked to trim the pieces.
std::vector<std::wstring> splitList(const std::wstring& text, bool trimmed) {
    std::vector<std::wstring> pieces;
    split_vector(pieces, text, L',', trimmed);
    return pieces;
}

void setPointFromText(xPoint& point, const std::wstring& text) {
    const std::vector<std::wstring> pieces = splitList(text, false);
    // Fills x, y and z from up to three pieces; a missing piece keeps its coordinate, and a piece
    // that does not convert gives 0. Example: "3.5,abc" sets x 3.5 and y 0, and keeps z.
    if (pieces.size() > 0) point.x = lexical_cast<double>(pieces[0], 0.0);
    if (pieces.size() > 1) point.y = lexical_cast<double>(pieces[1], 0.0);
    if (pieces.size() > 2) point.z = lexical_cast<double>(pieces[2], 0.0);
}

// A new value named `name` of the type, from the default text; null when the
// declaration is refused.
std::unique_ptr<xVariant> makeValue(const XmlNode& declaration, const std::wstring& type,
                                    const std::wstring& name, const std::wstring& text) {
    // True unless is_false accepts the text.
    if (type == L"bool") return std::make_unique<xBool>(name, !is_false(text));
    if (type == L"int") return std::make_unique<xInt>(name, lexical_cast<int>(text, 0));
    if (type == L"real") return std::make_unique<xReal>(name, lexical_cast<double>(text, 0.0));
    if (type == L"string") return std::make_unique<xString>(name, text);
    if (type == L"point") {
        auto point = std::make_unique<xPoint>(name, 0, 0, 0);
        // An empty default leaves the point at the origin.
        if (!text.empty()) setPointFromText(*point, text);
        return point;
    }
    if (type == L"points") {
        auto list = std::make_unique<xPointList>(name);
        if (!text.empty()) list->setFromText(text);
        return list;
    }
    if (type == L"bools") {
        const std::vector<std::wstring> names = splitList(attr(declaration, L"itemNames"), false);
        const std::vector<std::wstring> captions = splitList(attr(declaration, L"itemCaptions"), false);
        // Needs non-empty item names and captions of equal count. Example: itemNames "a,b" with
        // itemCaptions "A" is refused. The default text then sets the flags through SetValues.
        if (names.empty() || captions.empty() || captions.size() != names.size()) return nullptr;
        auto list = std::make_unique<ListBoolean>(name, attr(declaration, L"itemNames"));
        list->SetValues(text);
        return list;
    }
    if (type == L"strings") {
        const std::vector<std::wstring> texts = splitList(attr(declaration, L"itemTexts"), true);
        // Option texts are trimmed. A list with no options is refused, and the default text picks
        // the selection.
        if (texts.empty()) return nullptr;
        auto list = std::make_unique<ListString>(name);
        list->items = texts;
        list->SetSelectString(text);
        return list;
    }
    if (type == L"section") {
        auto value = std::make_unique<xSection>(name);
        // A section's default comes from the declaration's own content, not from the defaultValue
        // text.
        value->sec.fromDefaultValueXml(const_cast<XmlNode&>(declaration));
        return value;
    }
    // Any other type name gives null, which refuses the declaration.
    return nullptr;
}

bool is(const xVariant& value, const char* className) { return value.IsKindOf(className); }

}  // namespace

InputItem::InputItem() = default;

InputItem::~InputItem() {
    try {
        // Writes the value to the settings under the item's section when storeOnRelease is set.
        // Any failure is swallowed so that destruction never throws.
        if (storeOnRelease && value) saveInputValue(*value, section);
    } catch (...) {
        // Storing is best effort; releasing never fails.
    }
}

bool parseInputItem(const XmlNode& declaration, InputItem& item) {
    item.type = declaration.name;
    // The element name is the input's type. An element without one, or without a name attribute,
    // is refused.
    if (item.type.empty()) return false;
    const std::wstring& persist = attr(declaration, L"persist");
    const std::wstring& defaultValue = attr(declaration, L"defaultValue");
    item.groupName = attr(declaration, L"groupName");
    item.caption = attr(declaration, L"caption");
    item.desc = attr(declaration, L"desc");
    item.invisibleCondition = attr(declaration, L"invisibleCondition");
    item.disableCondition = attr(declaration, L"disableCondition");
    item.uiDisplay = attr(declaration, L"uiDisplay");
    item.name = attr(declaration, L"name");
    if (item.name.empty()) return false;
    // Takes the count of points to pick from the "input" attribute, falling back to 2.
    item.pointsToPick = lexical_cast<int>(attr(declaration, L"input"), 2);
    // The declaration is kept whole for makeGridItem, which later reads trueString, falseString,
    // itemCaptions and filter from it.
    item.declaration = declaration;
    try {
        item.value = makeValue(declaration, item.type, item.name, defaultValue);
    } catch (...) {
        // A value whose construction throws counts as refused, like an unknown type.
        item.value.reset();
    }
    if (!item.value) return false;
    // Unless persist reads as false, a stored value replaces the default. Each read falls back to
    // the current value, so a missing key keeps the default.
    if (!is_false(persist)) loadInputValue(item.section, *item.value);
    return true;
}

// Builds a real-typed declaration for the block scale, defaulting to the module's blockScale
// attribute, or to "100" when that attribute is empty.
XmlNode blockScaleDeclaration(const XmlNode& module) {
    XmlNode declaration;
    declaration.name = L"real";
    declaration.SetProperty(L"name", L"blockScale");
    declaration.SetProperty(L"caption", L"图块比例");
    declaration.SetProperty(L"desc", L"此图块在图纸中的比例");
    const std::wstring& scale = attr(module, L"blockScale");
    declaration.SetProperty(L"defaultValue", scale.empty() ? std::wstring(L"100") : scale);
    return declaration;
}

void setValueFromDefault(xVariant& value, const XmlNode& declaration) {
    const std::wstring& text = attr(declaration, L"defaultValue");
    // A section is checked first because it resets from the declaration even when defaultValue is
    // empty, matching the exception in resetToDefaults.
    if (auto* section = dynamic_cast<xSection*>(&value)) {
        section->sec.fromDefaultValueXml(const_cast<XmlNode&>(declaration));
        return;
    }
    if (text.empty()) return;
    if (auto* b = dynamic_cast<xBool*>(&value)) b->value = !is_false(text);
    else if (auto* i = dynamic_cast<xInt*>(&value)) i->value = lexical_cast<int>(text, 0);
    else if (auto* r = dynamic_cast<xReal*>(&value)) r->value = lexical_cast<double>(text, 0.0);
    else if (auto* s = dynamic_cast<xString*>(&value)) s->value = text;
    else if (auto* p = dynamic_cast<xPoint*>(&value)) setPointFromText(*p, text);
    else if (auto* pl = dynamic_cast<xPointList*>(&value)) pl->setFromText(text);
    else if (auto* lb = dynamic_cast<ListBoolean*>(&value)) {
        // Flags are only reset when the declaration has itemCaptions.
        if (!attr(declaration, L"itemCaptions").empty()) lb->SetValues(text);
    } else if (auto* ls = dynamic_cast<ListString*>(&value)) ls->SetSelectString(text);
}

// The value's name is the key. A point uses three keys (name.X, .Y, .Z), a string list stores its
// selected index rather than its text, and a section stores its XML content. Other classes write
// nothing.
void saveInputValue(const xVariant& value, const std::wstring& section) {
    const std::wstring& key = value.GetName();
    if (is(value, "xBool")) {
        AppConfigWriteBoolean(section, key, static_cast<const xBool&>(value).value);
    } else if (is(value, "xInt")) {
        AppConfigWriteInt(section, key, static_cast<const xInt&>(value).value);
    } else if (is(value, "xReal")) {
        AppConfigWriteDouble(section, key, static_cast<const xReal&>(value).value);
    } else if (is(value, "xPoint")) {
        const auto& p = static_cast<const xPoint&>(value);
        AppConfigWriteDouble(section, key + L".X", p.x);
        AppConfigWriteDouble(section, key + L".Y", p.y);
        AppConfigWriteDouble(section, key + L".Z", p.z);
    } else if (is(value, "xPointList")) {
        AppConfigWriteString(section, key, static_cast<const xPointList&>(value).toText());
    } else if (is(value, "xString")) {
        AppConfigWriteString(section, key, static_cast<const xString&>(value).value);
    } else if (is(value, "ListBoolean")) {
        std::wstring flags;
        static_cast<const ListBoolean&>(value).GetValues(flags);
        AppConfigWriteString(section, key, flags);
    } else if (is(value, "ListString")) {
        AppConfigWriteInt(section, key, static_cast<const ListString&>(value).selectIndex);
    } else if (is(value, "xSection")) {
        AppConfigWriteString(section, key, static_cast<const xSection&>(value).sec.toXml().GetContent());
    }
}

std::wstring inputValueText(const xVariant& value) {
    std::wostringstream out;
    // Prints 17 significant digits so doubles keep their full precision. Bools print as 1 or 0.
    // Example: an xReal blockScale of 100 gives "blockScale=100", and a point gives "p=1,2,0".
    out.precision(17);
    out << value.GetName() << L'=';
    if (is(value, "xBool")) {
        out << static_cast<const xBool&>(value).value;
    } else if (is(value, "xInt")) {
        out << static_cast<const xInt&>(value).value;
    } else if (is(value, "xReal")) {
        out << static_cast<const xReal&>(value).value;
    } else if (is(value, "xPoint")) {
        const auto& p = static_cast<const xPoint&>(value);
        out << p.x << L',' << p.y << L',' << p.z;
    } else if (is(value, "xPointList")) {
        out << static_cast<const xPointList&>(value).toText();
    } else if (is(value, "xString")) {
        out << static_cast<const xString&>(value).value;
    } else if (is(value, "ListBoolean")) {
        std::wstring flags;
        static_cast<const ListBoolean&>(value).GetValues(flags);
        out << flags;
    } else if (is(value, "ListString")) {
        out << static_cast<const ListString&>(value).selectIndex;
    } else if (is(value, "xSection")) {
        out << static_cast<const xSection&>(value).sec.toXml().GetContent();
    } else {
        // Classes without their own case fall back to toString.
        out << value.toString();
    }
    return out.str();
}

void loadInputValue(const std::wstring& section, xVariant& value) {
    const std::wstring key = value.GetName();
    if (is(value, "xBool")) {
        auto& v = static_cast<xBool&>(value);
        // Every read passes the current value as the fallback, so an absent key leaves the value
        // unchanged.
        v.value = AppConfigReadBoolean(section, key, v.value);
    } else if (is(value, "xInt")) {
        auto& v = static_cast<xInt&>(value);
        v.value = AppConfigReadInt(section, key, v.value);
    } else if (is(value, "xReal")) {
        auto& v = static_cast<xReal&>(value);
        v.value = AppConfigReadDouble(section, key, v.value);
    } else if (is(value, "xPoint")) {
        auto& p = static_cast<xPoint&>(value);
        p.x = AppConfigReadDouble(section, key + L".X", p.x);
        p.y = AppConfigReadDouble(section, key + L".Y", p.y);
        p.z = AppConfigReadDouble(section, key + L".Z", p.z);
    } else if (is(value, "xPointList")) {
        auto& list = static_cast<xPointList&>(value);
        list.setFromText(AppConfigReadString(section, key, list.toText()));
    } else if (is(value, "xString")) {
        auto& v = static_cast<xString&>(value);
        v.value = AppConfigReadString(section, key, v.value);
    } else if (is(value, "ListBoolean")) {
        auto& list = static_cast<ListBoolean&>(value);
        std::wstring flags;
        list.GetValues(flags);
        list.SetValues(AppConfigReadString(section, key, flags));
    } else if (is(value, "ListString")) {
        auto& list = static_cast<ListString&>(value);
        list.selectIndex = AppConfigReadInt(section, key, list.selectIndex);
    } else if (is(value, "xSection")) {
        auto& s = static_cast<xSection&>(value);
        const std::wstring stored = AppConfigReadString(section, key, std::wstring());
        XmlNode node;
        // A section is only replaced when a stored text exists and parses as XML.
        if (!stored.empty() && node.ReadMemory(stored)) s.sec.fromXml(node);
    }
}

void applyInputConditions(InputItems& items, std::vector<std::wstring>& errors) {
    xExpression context;
    for (const auto& item : items)
        if (item->value) context.AddVariant(item->value->Clone());
    auto evaluate = [&](const InputItem& item, const std::wstring& condition, bool& flag) {
        try {
            xVariantPointer result(context.Eval(condition));
            flag = result->toBool();
        } catch (const std::exception& error) {
            errors.push_back(item.caption.empty() ? item.name : item.caption);
            // A failure keeps the flag's previous value. The error is recorded under the caption,
            // or under the name when the caption is empty, followed by the error text.
            errors.back() += L": " + errorText(error);
        } catch (...) {
            errors.push_back(item.name);
        }
    };
    for (const auto& item : items) {
        if (!item->invisibleCondition.empty()) evaluate(*item, item->invisibleCondition, item->hidden);
        if (!item->disableCondition.empty()) evaluate(*item, item->disableCondition, item->disabled);
        if (item->type == L"point") {
            // For points, uiDisplay decides visibility and overrides invisibleCondition: hidden
            // when uiDisplay is empty or false-like, otherwise shown only when it evaluates true.
            // A failing evaluation hides the point, because shown stays false.
            if (item->uiDisplay.empty() || is_false(item->uiDisplay)) {
                item->hidden = true;
            } else {
                bool shown = false;
                evaluate(*item, item->uiDisplay, shown);
                item->hidden = !shown;
            }
        }
        // Inputs without grid entries keep their flags, and no grid state is changed for them.
        if (item->grid) item->grid->applyState(item->hidden, item->disabled);
    }
}

}  // namespace tessary
