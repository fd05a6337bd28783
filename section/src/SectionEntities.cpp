/*
 * Defines the section drawing records and reads line, text and linear dimension records from
 * script elements. IsKindOf answers through the class chain, so each record also matches every
 * kind of the classes above it. Each reader evaluates attribute texts as expressions in the given
 * xExpression context and leaves the defaults for absent attributes. It then returns a newly
 * allocated record for the caller to own. colorFromText parses the comma-separated colour used by
 * the dimension reader.
 */
#include "SectionEntities.h"

#include <cmath>
#include <memory>
#include <vector>

#include "SectionInternal.h"
#include "morvask/TextFunctions.h"
#include "morvask/xExpression.h"

// The root matches no kind. Each override answers its own kind or defers to its base, so a qbArc2d
// matches kArc, kCircle, kCurve and kEntity.
bool qbEntityBase::IsKindOf(int) const { return false; }
qbEntityBase::~qbEntityBase() = default;

bool qbEntity::IsKindOf(int kind) const { return kind == kEntity; }

bool qbCurve::IsKindOf(int kind) const { return kind == kCurve || qbEntity::IsKindOf(kind); }

// With the defaults (-1, -1, 0), a newly made curve counts as raw until a width is set.
bool qbCurve::IsRawCurve() const { return (startWidth < 0 || endWidth < 0) && width < 1e-8; }

qbLine::qbLine(const GeVecPt3D& start, const GeVecPt3D& end) : startPoint(start), endPoint(end) {}

bool qbLine::IsKindOf(int kind) const { return kind == kLine || qbCurve::IsKindOf(kind); }

qbCircle2d::qbCircle2d(const GeVecPt3D& center, double radius) : center(center), radius(radius) {}

bool qbCircle2d::IsKindOf(int kind) const { return kind == kCircle || qbCurve::IsKindOf(kind); }

qbArc2d::qbArc2d(double cx, double cy, double radius, double startAngle, double endAngle)
    : qbCircle2d(GeVecPt3D(cx, cy, 0), radius), startAngle(startAngle), endAngle(endAngle)
{
}

qbArc2d::qbArc2d(const GeVecPt3D& center, double radius, double startAngle, double endAngle)
    : qbCircle2d(center, radius), startAngle(startAngle), endAngle(endAngle)
{
}

bool qbArc2d::IsKindOf(int kind) const { return kind == kArc || qbCircle2d::IsKindOf(kind); }

qbText::qbText(const GeVecPt3D& position, double angle, const std::wstring& text)
    : position(position), angle(angle), textString(text)
{
}

bool qbText::IsKindOf(int kind) const { return kind == kText || qbEntity::IsKindOf(kind); }

bool qbDimLength::IsKindOf(int kind) const { return kind == kDimLength || qbEntity::IsKindOf(kind); }

namespace {

GeVecPt3D evalPoint(xExpression& context, const std::wstring& text)
{
    // The expression's result is converted to a point, and its x, y and z are copied into the
    // record's point type.
    const xPoint3D p = xVariantPointer(context.Eval(text))->toPoint();
    return GeVecPt3D(p.x, p.y, p.z);
}

double evalNumber(xExpression& context, const std::wstring& text)
{
    return context.EvalDouble(text);
}

// Sets out to the value of the named attribute's expression when the element
// gives that attribute; otherwise out keeps its value.
void takeNumber(XmlNode& element, xExpression& context, const wchar_t* name, double& out)
{
    // attributeOf returns an empty text for an absent attribute. An attribute given as an empty
    // text is therefore treated as absent too.
    const std::wstring& text = attributeOf(element, name);
    if (!text.empty()) out = evalNumber(context, text);
}

std::wstring evalText(xExpression& context, const std::wstring& text)
{
    return xVariantPointer(context.Eval(text))->toString();
}

int alignmentOf(const std::wstring& text)
{
    if (text == L"center") return 1;
    if (text == L"far") return 2;
    return 0;
}

}  // namespace

qbLine* lineFromXml(XmlNode& element, xExpression& context)
{
    auto line = std::make_unique<qbLine>(evalPoint(context, attributeOf(element, L"startPoint")),
                                         evalPoint(context, attributeOf(element, L"endPoint")));
    const std::wstring& style = attributeOf(element, L"lineStyle");
    // Unrecognised style names give 0 (solid). An absent attribute keeps the default of 0 as well.
    if (!style.empty()) {
        if (style == L"虚线")
            line->lineStyle = 1;
        else if (style == L"点划线")
            line->lineStyle = 2;
        else if (style == L"双点划线")
            line->lineStyle = 3;
        else
            line->lineStyle = 0;
    }
    takeNumber(element, context, L"lineWidthBase", line->width);
    const std::wstring& widthType = attributeOf(element, L"lineWidthType");
    // The two width types halve whatever width was read. If no base width was given, the width is
    // 0 and stays 0.
    if (widthType == L"中粗" || widthType == L"细") line->width /= 2;
    takeNumber(element, context, L"startWidth", line->startWidth);
    takeNumber(element, context, L"endWidth", line->endWidth);
    return line.release();
}

qbText* textFromXml(XmlNode& element, xExpression& context)
{
    GeVecPt3D position;
    const std::wstring& positionText = attributeOf(element, L"position");
    if (!positionText.empty()) position = evalPoint(context, positionText);
    double angle = 0;
    takeNumber(element, context, L"angle", angle);
    std::wstring text = attributeOf(element, L"textString");
    // A literal textString takes precedence, and textValue is evaluated only when it is absent. If
    // neither gives text, null is returned, even though the position and angle were already
    // evaluated.
    if (text.empty()) {
        const std::wstring& valueText = attributeOf(element, L"textValue");
        if (!valueText.empty()) text = evalText(context, valueText);
    }
    if (text.empty()) return nullptr;

    auto record = std::make_unique<qbText>(position, angle, text);
    takeNumber(element, context, L"textHeight", record->textHeight);
    takeNumber(element, context, L"textWidthFactor", record->textWidthFactor);
    takeNumber(element, context, L"maxWidth", record->maxWidth);
    record->vAlignment = alignmentOf(attributeOf(element, L"vAlignment"));
    record->hAlignment = alignmentOf(attributeOf(element, L"hAlignment"));
    // A height or width factor that evaluated to about zero is replaced by 3.5 or 0.7. An absent
    // attribute instead keeps the defaults of 1.0.
    if (std::abs(record->textHeight) < 1e-8) record->textHeight = 3.5;
    if (std::abs(record->textWidthFactor) < 1e-8) record->textWidthFactor = 0.7;
    return record.release();
}

qbDimLength* dimLengthFromXml(XmlNode& element, xExpression& context)
{
    auto record = std::make_unique<qbDimLength>();
    const std::wstring& start = attributeOf(element, L"startPoint");
    // Each point is checked before it is evaluated, so a missing later point returns null without
    // evaluating it. The unique_ptr frees the partly filled record.
    if (start.empty()) return nullptr;
    record->startPoint = evalPoint(context, start);
    const std::wstring& end = attributeOf(element, L"endPoint");
    if (end.empty()) return nullptr;
    record->endPoint = evalPoint(context, end);
    const std::wstring& dim = attributeOf(element, L"dimPoint");
    if (dim.empty()) return nullptr;
    record->dimPoint = evalPoint(context, dim);

    takeNumber(element, context, L"drawingScale", record->drawingScale);
    takeNumber(element, context, L"textWidthFactor", record->textWidthFactor);
    record->textString = attributeOf(element, L"textString");
    const std::wstring& valueText = attributeOf(element, L"textValue");
    // An evaluated textValue overrides a literal textString.
    if (!valueText.empty()) record->textString = evalText(context, valueText);

    const std::wstring& dimType = attributeOf(element, L"dimType");
    if (dimType == L"rotatedX")
        record->dimType = 1;
    else if (dimType == L"rotatedY")
        record->dimType = 2;
    else
        record->dimType = 0;

    const std::wstring& dimDec = attributeOf(element, L"dimDec");
    record->dimDec = 0;
    // Only exactly "DEC_" followed by one digit from 1 to 8 sets the decimals. Example: "DEC_3"
    // gives 3, while "DEC_9" and "DEC_10" give 0.
    if (dimDec.size() == 5 && dimDec.compare(0, 4, L"DEC_") == 0 && dimDec[4] >= L'1' &&
        dimDec[4] <= L'8')
        record->dimDec = dimDec[4] - L'0';

    const std::wstring& color = attributeOf(element, L"textColor");
    if (!color.empty()) {
        colorFromText(color, &record->textColor.red, &record->textColor.green,
                      &record->textColor.blue, &record->textColor.alpha);
        // The flag is set whenever the attribute is present, even if no part of it parsed and the
        // colour kept its defaults.
        record->useTextColor = true;
    }
    return record.release();
}

void colorFromText(const std::wstring& text, unsigned char* red, unsigned char* green,
                   unsigned char* blue, unsigned char* alpha)
{
    std::vector<std::wstring> parts;
    split_vector(parts, text, L',', false);
    unsigned char* outputs[] = {red, green, blue, alpha};
    // Parts beyond the fourth are ignored. Fewer than four parts leave the remaining bytes
    // untouched.
    for (std::size_t i = 0; i < parts.size() && i < 4; ++i) {
        if (!outputs[i]) continue;
        int value = 0;
        try {
            value = lexical_cast<int>(parts[i]);
        } catch (...) {
            continue;  // a part that is not a number leaves its byte
        }
        *outputs[i] = static_cast<unsigned char>(value & 0xFF);
    }
}
