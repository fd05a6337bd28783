#include <memory>
#include <string>

#include "GeXmlRegion.h"
#include "SectionDrawing.h"
#include "SectionFunctions.h"
#include "SectionInternal.h"
#include "SectionProperties.h"
#include "SectionScript.h"
#include "SectionVariant.h"
#include "morvask/xExpression.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// The last child of that name, or null.
XmlNode* lastChildNamed(XmlNode& scope, const wchar_t* name)
{
    XmlNode* found = nullptr;
    for (XmlNode& child : scope.children)
        if (child.name == name) found = &child;
    return found;
}

// Reports a script value as a property: an xReal as a number, anything else
// as its text; the composed region keeps it as well.
void reportValue(const SectionPropertyCallback& callback, int index, const std::wstring& name,
                 xVariant& value, const std::wstring& desc, GeXmlRegion& region)
{
    if (value.IsKindOf("xReal")) {
        const double number = value.toDouble();
        callback(index, name.c_str(), nullptr, number, desc.c_str());
        region.propValues[name] = number;
    } else {
        const std::wstring text = value.toString();
        callback(index, name.c_str(), text.c_str(), 0, desc.c_str());
        region.propValues[name] = text;
    }
}

// One property entry of a template: a value expression, or statement
// children that compute a variable of the entry's name. An entry whose
// expression cannot be evaluated is skipped.
void evalPropertyEntry(SectionScriptContext& context, XmlNode& entry, int index,
                       const SectionPropertyCallback& callback, GeXmlRegion& region)
{
    const std::wstring name = attributeOf(entry, L"name");
    if (name.empty()) return;
    const std::wstring valueText = attributeOf(entry, L"value");
    const std::wstring desc = attributeOf(entry, L"desc");
    try {
        if (!valueText.empty()) {
            xVariantPointer value(context.expression.Eval(valueText));
            reportValue(callback, index, name, *value, desc, region);
        } else if (!entry.children.empty()) {
            xExpression local(context.expression);
            SectionScriptContext entryContext{local, nullptr, nullptr, context.budget};
            runSectionStatements(entryContext, entry);
            if (xVariant* value = local.Find(name))
                reportValue(callback, index, name, *value, desc, region);
        }
    } catch (...) {
        // Skip this property; the others are still reported.
    }
}

// Evaluates one section of the template (the main one or an attached one).
void evalComposition(xExpression& expression, int& index, XmlNode& scope,
                     SectionDrawing* drawing, SectionScriptBudget& budget,
                     const SectionPropertyCallback& callback)
{
    XmlNode* composition = lastChildNamed(scope, L"composition");
    XmlNode* property = lastChildNamed(scope, L"property");
    if (!composition) return;

    xExpression local(expression);
    auto region = std::make_unique<GeXmlRegion>();
    SectionScriptContext context{local, region.get(), drawing, &budget};
    runSectionStatements(context, *composition);

    calcSectionProperties(*region);

    auto self = std::make_unique<SectionVariant>(L"this");
    self->setRegion(region->Clone());
    local.AddVariant(self.release());

    const GeXmlRegion& g = *region;
    const std::pair<const wchar_t*, double> standard[] = {
        {L"MinX", g.minX},      {L"MinY", g.minY},        {L"MaxX", g.maxX},
        {L"MaxY", g.maxY},      {L"NAxisX", g.centroidY}, {L"NAxisY", g.centroidX},
        {L"Peri", g.perimeter}, {L"Area", g.area},        {L"Ix", g.Ix},
        {L"Iy", g.Iy},          {L"Wx1", g.WxTop},        {L"Wx2", g.WxBottom},
        {L"Wy1", g.WyRight},    {L"Wy2", g.WyLeft},       {L"Ixy", g.Ixy},
        {L"Alpha", g.principalAngle}, {L"Ix0", g.Imax},   {L"Iy0", g.Imin},
        {L"CntX", g.plasticAxisY},    {L"CntY", g.plasticAxisX},
        {L"Wpx", g.Zpx},        {L"Wpy", g.Zpy},
    };
    for (const auto& [name, value] : standard) {
        callback(index, name, nullptr, value, L"");
        region->propValues[name] = value;
    }

    if (index == 0 && drawing) {
        EntityContainerIDrawable drawable(drawing);
        region->Draw(drawable);
    }

    if (property)
        for (XmlNode& entry : property->children)
            evalPropertyEntry(context, entry, index, callback, *region);

    ++index;
}

// Runs the template over the section and reports its properties; with
// `draw`, into a drawing of the section that it returns (null when no
// section is made), else into none (null all the same).
SectionDrawing* runTemplate(XmlNode& sectionTemplate, XmlNode& sectionXml, SectionPropertyCallback callback,
                            bool draw)
{
    std::unique_ptr<SectionDrawing> drawing;
    try {
        XmlNode* inputs = sectionTemplate.GetNode(L"section/input");
        if (!inputs || !callback) return nullptr;

        xExpression expression;
        for (XmlNode& input : inputs->children) {
            const std::wstring& name = attributeOf(input, L"name");
            if (name.empty()) continue;
            const std::wstring& defaultValue = attributeOf(input, L"defaultValue");
            if (input.name == L"real") {
                double value = 0;
                // A default that is not a finite number makes no section.
                if (!parseNumber(defaultValue, value)) return nullptr;
                expression.AddVariant(new xReal(name, value));
            } else if (input.name == L"section") {
                auto value = std::make_unique<SectionVariant>(name);
                if (!defaultValue.empty())
                    createRegionByType(*value, defaultValue);
                else if (!input.children.empty())
                    sectionVariantFromXml(input.children.front(), *value);
                expression.AddVariant(value.release());
            }
        }
        expression.AddVariant(new xReal(L"M_PI", kPi));

        for (XmlNode& child : sectionXml.children) {
            if (child.name == L"section") {
                const std::wstring& innerName = attributeOf(child, L"innerName");
                if (innerName.empty()) continue;
                auto value = std::make_unique<SectionVariant>(innerName);
                if (!child.text.empty())
                    createRegionByType(*value, child.text);
                else
                    sectionVariantFromXml(child, *value);
                expression.AddVariant(value.release());
            } else {
                double value = 0;
                // A value that is not a finite number makes no section: its
                // properties would be the default's or not numbers at all.
                if (!parseNumber(child.text, value)) return nullptr;
                expression.AddVariant(new xReal(child.name, value));
            }
        }

        if (draw) drawing = std::make_unique<SectionDrawing>();
        SectionScriptBudget budget;
        budget.limit = sectionStatementBudget();
        budget.messages = drawing ? &drawing->messages : nullptr;
        int index = 0;
        evalComposition(expression, index, sectionTemplate, drawing.get(), budget, callback);
        if (XmlNode* attached = sectionTemplate.GetNode(L"section/attachedSections")) {
            for (XmlNode& child : attached->children) {
                if (child.name != L"section") continue;
                evalComposition(expression, index, child, nullptr, budget, callback);
            }
        }
        return drawing.release();
    } catch (...) {
        // A failure that no statement could absorb (memory): no section.
        return nullptr;
    }
}

}  // namespace

extern "C" SectionDrawing* CreateSection(XmlNode& sectionTemplate, XmlNode& sectionXml,
                                         SectionPropertyCallback callback)
{
    return runTemplate(sectionTemplate, sectionXml, std::move(callback), true);
}

void computeSectionProperties(XmlNode& sectionTemplate, XmlNode& sectionXml, SectionPropertyCallback callback)
{
    runTemplate(sectionTemplate, sectionXml, std::move(callback), false);
}

extern "C" void FreeSection(SectionDrawing* drawing) { delete drawing; }
