// Entity statement converters and the property functions they share.
#include "EntityConverters.h"

#include <cmath>
#include <list>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <type_traits>

#include "EntityConvertersDetail.h"
#include "InterpreterState.h"
#include "StatementAttributes.h"

using statement::attr;
using statement::evalBool;
using statement::evalDouble;
using statement::evalPoint;
using statement::evalString;
using statement::numberOf;

namespace {

// Line style words of the settings and the statements.
int lineStyleCode(const std::wstring& word) {
    // Only an exact word matches: a word with spaces around it, any other text, or the empty
    // attribute of a category that sets no style gives 0.
    if (word == L"实线") return 1;
    if (word == L"虚线") return 2;
    if (word == L"点划线") return 3;
    if (word == L"双点划线") return 4;
    return 0;  // by layer, also for any unknown word
}

// Width class words: a factor applied to the line width.
double widthFactor(const std::wstring& word) {
    // Any other word, including an empty lineWidthType, leaves the width as it is (factor 1); the
    // callers multiply the width by this, so a base of 0.8 with the word giving 0.25 becomes 0.2.
    if (word == L"中粗") return 0.5;
    if (word == L"细") return 0.25;
    return 1;
}

// Point style words; `otherwise` for any other text.
int pointStyleCode(const std::wstring& word, int otherwise) {
    // makePoint passes the category path the point's current style as `otherwise`, so an unknown
    // word there keeps the style; the definition path passes 0, so an unknown word there resets
    // it.
    if (word == L"十字") return 1;
    if (word == L"X字") return 2;
    return otherwise;
}

// makeText passes the text's current alignment as `otherwise`, so an empty or unknown attribute
// keeps it (0 from the constructor).
int alignmentCode(const std::wstring& word, int otherwise) {
    if (word == L"center") return 1;
    if (word == L"far") return 2;
    return otherwise;
}

// Any other word, and no word at all, gives 0; only linear dimensions read this (see
// makeDimension).
int dimTypeCode(const std::wstring& word) {
    if (word == L"rotatedX") return 1;
    if (word == L"rotatedY") return 2;
    return 0;
}

// Precision words: DEC_1 .. DEC_8, and for angles the degree forms 9 to 11.
int dimDecCode(const std::wstring& word, bool angular) {
    // The code is the table index plus one: DEC_1 gives 1, DEC_8 gives 8.
    static const wchar_t* const kDecimals[] = {L"DEC_1", L"DEC_2", L"DEC_3", L"DEC_4",
                                               L"DEC_5", L"DEC_6", L"DEC_7", L"DEC_8"};
    for (int i = 0; i < 8; ++i)
        if (word == kDecimals[i]) return i + 1;
    // The degree forms count only for angular dimensions; a linear dimension given DEC_DEGREE gets
    // 0, like any unknown word.
    if (angular) {
        if (word == L"DEC_DEGREE") return 9;
        if (word == L"DEC_DEGREE_MINUTE") return 10;
        if (word == L"DEC_DEGREE_MINUTE_SECOND") return 11;
    }
    return 0;
}

// Any other word, including none, gives 0, the solid kind of qbHatch::hatchTye.
int hatchStyleCode(const std::wstring& word) {
    if (word == L"steel") return 1;
    if (word == L"concrete") return 2;
    return 0;
}

// Arrow block name to its position in qbDimLead::strArrowStyle, built once.
int arrowStyleCode(const std::wstring& word) {
    // Built on the first call from the first 20 names of strArrowStyle; emplace keeps the first
    // position when a name occurs twice.
    static const std::map<std::wstring, int> positions = [] {
        std::map<std::wstring, int> map;
        for (int i = 0; i < 20; ++i) map.emplace(qbDimLead::strArrowStyle[i], i);
        return map;
    }();
    const auto found = positions.find(word);
    // An unknown name gives 0, the same code as the first arrow name.
    return found == positions.end() ? 0 : found->second;
}

// A colour text: a single number is a colour index, r,g,b[,a] sets the bytes.
void setColorFromText(qbColor& color, const std::wstring& text) {
    // One piece is parsed as an index, falling back to the current index when it does not parse;
    // two or more pieces hand the whole text to qbColor::Set; no pieces leave the colour alone.
    std::list<std::wstring> pieces;
    split_list(pieces, text, L',', false);
    if (pieces.size() == 1)
        color.SetIndex(lexical_cast<int>(text, color.GetIndex()));
    else if (pieces.size() >= 2)
        color.Set(text);
}

// A scale variable of the evaluator; the entity keeps its default without one.
void readScale(xExpression& expression, const wchar_t* name, double& target) {
    if (const xVariant* value = expression.Find(name)) target = value->toDouble();
}

// Clears in the entity's copy of its category each number the entity takes
// that a drawing cannot use (the run is told), so that the entity is made as
// if the category gave none. A kind takes only its own numbers: a value it
// does not read is never a reason to leave it out.
void settleCategoryNumbers(const qbEntity& entity, XmlNode& category, xExpression& expression) {
    // These keys are the category numbers each kind reads: makeText and makeDimension the text
    // numbers, setCurvePropFromConfig lineWidthBase, makePoint pointSize.
    static const std::wstring kText[] = {L"textHeight", L"textWidthFactor"};
    static const std::wstring kCurve[] = {L"lineWidthBase"};
    static const std::wstring kPoint[] = {L"pointSize"};
    std::span<const std::wstring> keys;
    xExpression* evaluator = nullptr;  // dimensions evaluate their category's texts
    // A hatch matches none of these branches, so keys stays empty and nothing is checked for it.
    if (dynamic_cast<const qbText*>(&entity)) {
        keys = kText;
    } else if (dynamic_cast<const qbDimLength*>(&entity) || dynamic_cast<const qbDimAng*>(&entity)) {
        keys = kText;
        // Dimensions read their category numbers with evalDouble, so they are checked by
        // evaluating; the other kinds read them with numberOf and are checked as number text.
        evaluator = &expression;
    } else if (dynamic_cast<const qbCurve*>(&entity)) {
        keys = kCurve;
    } else if (dynamic_cast<const qbPoint*>(&entity)) {
        keys = kPoint;
    }
    // Blanking the attribute in this copy makes later reads of it empty, so the entity is built as
    // if the category gave no such number; the settings node itself is not changed.
    for (const std::wstring& key : keys)
        if (!interpreter::usableCategoryNumber(category, key, evaluator)) category.SetProperty(key, std::wstring());
}

// Linear search of the direct children by their name attribute; the first match wins when names
// repeat, null when none matches.
const XmlNode* findCategory(const XmlNode& settings, const std::wstring& name) {
    for (const XmlNode& child : settings.children)
        if (attr(child, L"name") == name) return &child;
    return nullptr;
}

// The arc through the start and end points whose middle lies along u.
void setArcByEnds(qbArc2d& arc, const GeVecPt3D& start, const GeVecPt3D& end,
                  const GeVecPt3D* reference, bool major) {
    // The centre is the one the constructor took from the center attribute; the radius comes from
    // the start point alone, and the end is taken as the third point whatever its distance.
    const GeVecPt3D& o = arc.center;
    arc.isThreePoint = true;
    arc.radius = (start - o).Modul();
    // The sum of the two radius vectors points at the middle of the shorter arc: centre (0,0),
    // start (1,0) and end (0,1) give u = (1,1), the middle of the quarter arc.
    GeVecPt3D u = (start - o) + (end - o);
    // Compares the squared length, so this means a length below 1e-8.
    if (u.Modul2() < 1e-16) {
        // Ends opposite each other: both halves are equally long; take the one
        // to the left of the direction from the centre to the start.
        const GeVecPt3D s = start - o;
        // The start direction turned by +90 degrees: s = (1,0) gives u = (0,1).
        u = GeVecPt3D(-s.y, s.x, 0);
    }
    u.Normalize();
    // A reference point picks the half whose middle lies on its side, flipping u when the dot
    // product is negative; arcType is not read then.
    if (reference) {
        GeVecPt3D r = *reference - o;
        r.Normalize();
        if (r.x * u.x + r.y * u.y + r.z * u.z < 0) u = u * -1.0;
    } else if (major) {
        u = u * -1.0;
    }
    // With isThreePoint set, settleArc later derives centre, radius and angles from these three
    // points again.
    arc.secondPoint = o + u * arc.radius;
    arc.firstPoint = start;
    arc.thirdPoint = end;
}

// One hatch datum of a boundaryPoint (or loop) child appended to data.
void appendHatchDatum(std::vector<qbHatchData>& data, const XmlNode& child,
                      xExpression& expression) {
    // A child without `one` adds nothing.
    const std::wstring& one = attr(child, L"one");
    if (one.empty()) return;
    const GeVecPt3D first = evalPoint(expression, one);
    const std::wstring& two = attr(child, L"two");
    // An arc datum needs a previous point to start from, so the first datum of a loop is always
    // straight and its `two` is not read.
    if (!two.empty() && !data.empty())
        data.emplace_back(first, evalPoint(expression, two));
    else
        data.emplace_back(first);
}

std::unique_ptr<qbPoint> makePoint(const XmlNode& def, xExpression& expression,
                                   const XmlNode& settings) {
    const GeVecPt3D p = evalPoint(expression, attr(def, L"postion"));
    auto point = std::make_unique<qbPoint>(p.x, p.y, p.z, 0, 0.0);
    XmlNode category;
    // Category values apply only when a category is found; the definition's values below override
    // them.
    if (converters::setBasicProp(*point, category, def, settings, expression)) {
        point->pointSize = numberOf(attr(category, L"pointSize"));
        point->pointStyle = pointStyleCode(attr(category, L"pointStyle"), point->pointStyle);
    }
    if (const std::wstring& size = attr(def, L"pointSize"); !size.empty())
        point->pointSize = evalDouble(expression, size);
    // Unlike the category path, an unknown style word here resets the style to 0.
    if (const std::wstring& style = attr(def, L"pointStyle"); !style.empty())
        point->pointStyle = pointStyleCode(style, 0);
    return point;
}

std::unique_ptr<qbLine> makeLine(const XmlNode& def, xExpression& expression,
                                 const XmlNode& settings) {
    // Both points are evaluated from their attributes even when empty; any exception becomes a
    // null entity through guarded.
    const GeVecPt3D start = evalPoint(expression, attr(def, L"startPoint"));
    const GeVecPt3D end = evalPoint(expression, attr(def, L"endPoint"));
    auto line = std::make_unique<qbLine>(start, end);
    converters::applyCurveProperties(*line, def, settings, expression);
    return line;
}

std::unique_ptr<qbCircle2d> makeCircle(const XmlNode& def, xExpression& expression,
                                       const XmlNode& settings) {
    const GeVecPt3D center = evalPoint(expression, attr(def, L"center"));
    // The radius is taken as evaluated; one not above 0 is reported by numberFault under its size
    // rule.
    const double radius = evalDouble(expression, attr(def, L"radius"));
    auto circle = std::make_unique<qbCircle2d>(center, radius);
    converters::applyCurveProperties(*circle, def, settings, expression);
    return circle;
}

std::unique_ptr<qbArc2d> makeArc(const XmlNode& def, xExpression& expression,
                                 const XmlNode& settings) {
    // Centre, radius and angles are always evaluated, also when points follow; the form by ends
    // keeps this centre.
    const GeVecPt3D center = evalPoint(expression, attr(def, L"center"));
    const double radius = evalDouble(expression, attr(def, L"radius"));
    const double startAngle = evalDouble(expression, attr(def, L"startAngle"));
    const double endAngle = evalDouble(expression, attr(def, L"endAngle"));
    auto arc = std::make_unique<qbArc2d>(center, radius, startAngle, endAngle);
    // Cleared first so that an arc given only by centre form gets its three points from
    // FillThreePoints in settleArc.
    arc->isThreePoint = false;
    converters::applyCurveProperties(*arc, def, settings, expression);

    const std::wstring& first = attr(def, L"firstPoint");
    const std::wstring& second = attr(def, L"secondPoint");
    const std::wstring& third = attr(def, L"thirdPoint");
    const std::wstring& start = attr(def, L"startPoint");
    const std::wstring& end = attr(def, L"endPoint");
    const std::wstring& refPoint = attr(def, L"refPoint");
    // Three points win over the ends; with only some of them the arc falls to the next form or
    // stays centre-based.
    if (!first.empty() && !second.empty() && !third.empty()) {
        arc->isThreePoint = true;
        arc->firstPoint = evalPoint(expression, first);
        arc->secondPoint = evalPoint(expression, second);
        arc->thirdPoint = evalPoint(expression, third);
    } else if (!start.empty() && !end.empty()) {
        const GeVecPt3D s = evalPoint(expression, start);
        const GeVecPt3D e = evalPoint(expression, end);
        if (!refPoint.empty()) {
            const GeVecPt3D reference = evalPoint(expression, refPoint);
            setArcByEnds(*arc, s, e, &reference, false);
        } else {
            // arcType is read only without refPoint; any value other than major gives the shorter
            // half.
            setArcByEnds(*arc, s, e, nullptr, attr(def, L"arcType") == L"major");
        }
    }
    return arc;
}

std::unique_ptr<qbPolyLine> makePolyLine(const XmlNode& def, xExpression& expression,
                                         const XmlNode& settings) {
    auto polyline = std::make_unique<qbPolyLine>();
    // Curve properties come first, then the polyline's own attributes, each applied only when
    // present.
    converters::applyCurveProperties(*polyline, def, settings, expression);
    if (const std::wstring& width = attr(def, L"width"); !width.empty())
        polyline->constantWidth = evalDouble(expression, width);
    if (const std::wstring& elevation = attr(def, L"elevation"); !elevation.empty())
        polyline->elevation = evalDouble(expression, elevation);
    if (const std::wstring& normal = attr(def, L"normal"); !normal.empty())
        polyline->normal = evalPoint(expression, normal);
    if (const std::wstring& closed = attr(def, L"closed"); !closed.empty())
        polyline->closed = evalBool(expression, closed);
    for (const XmlNode& child : def.children) {
        if (child.name != L"vertex") continue;
        const std::wstring& position = attr(child, L"position");
        if (position.empty()) continue;
        PolyLineVertex vertex;
        vertex.position = evalPoint(expression, position);
        // -1 marks an end width as unset, the one negative value NumberCheck's widthOrUnset rule
        // accepts.
        vertex.bulge = 0;
        vertex.startWidth = -1;
        vertex.endWidth = -1;
        if (const std::wstring& bulge = attr(child, L"bulge"); !bulge.empty())
            vertex.bulge = evalDouble(expression, bulge);
        if (const std::wstring& sw = attr(child, L"startWidth"); !sw.empty())
            vertex.startWidth = evalDouble(expression, sw);
        if (const std::wstring& ew = attr(child, L"endWidth"); !ew.empty())
            vertex.endWidth = evalDouble(expression, ew);
        polyline->vertices.push_back(vertex);
    }
    // Fewer than two vertices with a position gives null, which guarded passes on with no error
    // noted.
    if (polyline->vertices.size() < 2) return nullptr;
    return polyline;
}

// Linear and angular dimensions share everything but the centre, dimType and
// the precision words.
template <class Dim>
std::unique_ptr<Dim> makeDimension(const XmlNode& def, xExpression& expression,
                                   const XmlNode& settings, bool angular) {
    auto dim = std::make_unique<Dim>();
    XmlNode category;
    // Category text numbers are evaluated as expressions here, which is why settleCategoryNumbers
    // checks dimensions with the evaluator.
    if (converters::setBasicProp(*dim, category, def, settings, expression)) {
        if (const std::wstring& h = attr(category, L"textHeight"); !h.empty())
            dim->textHeight = evalDouble(expression, h);
        if (const std::wstring& f = attr(category, L"textWidthFactor"); !f.empty())
            dim->textWidthFactor = evalDouble(expression, f);
    }
    // Only angular dimensions need a centre; a missing centre, start, end or dimPoint gives null
    // with no error noted.
    if constexpr (std::is_same_v<Dim, qbDimAng>) {
        const std::wstring& center = attr(def, L"center");
        if (center.empty()) return nullptr;
        dim->center = evalPoint(expression, center);
    }
    const std::wstring& start = attr(def, L"startPoint");
    if (start.empty()) return nullptr;
    dim->startPoint = evalPoint(expression, start);
    const std::wstring& end = attr(def, L"endPoint");
    if (end.empty()) return nullptr;
    dim->endPoint = evalPoint(expression, end);
    const std::wstring& dimPoint = attr(def, L"dimPoint");
    if (dimPoint.empty()) return nullptr;
    dim->dimPoint = evalPoint(expression, dimPoint);

    // The definition's text numbers override the category's, read above.
    if (const std::wstring& h = attr(def, L"textHeight"); !h.empty())
        dim->textHeight = evalDouble(expression, h);
    if (const std::wstring& f = attr(def, L"textWidthFactor"); !f.empty())
        dim->textWidthFactor = evalDouble(expression, f);
    // A present textValue replaces textString; unlike makeText, an empty text still makes a
    // dimension.
    dim->text = attr(def, L"textString");
    if (const std::wstring& value = attr(def, L"textValue"); !value.empty())
        dim->text = evalString(expression, value);
    // Only linear dimensions have a dimType.
    if constexpr (std::is_same_v<Dim, qbDimLength>) dim->dimType = dimTypeCode(attr(def, L"dimType"));
    dim->dimDec = dimDecCode(attr(def, L"dimDec"), angular);
    // textColor is passed whole to qbColor::Set, not through setColorFromText's index-or-bytes
    // split, and switches useTextColor on.
    if (const std::wstring& color = attr(def, L"textColor"); !color.empty()) {
        dim->textColor.Set(color);
        dim->useTextColor = true;
    }
    if (const std::wstring& offset = attr(def, L"textOffset"); !offset.empty())
        dim->textOffset = evalPoint(expression, offset);
    return dim;
}

std::unique_ptr<qbDimLead> makeDimLead(const XmlNode& def, xExpression& expression,
                                       const XmlNode& settings) {
    auto leader = std::make_unique<qbDimLead>();
    converters::applyCurveProperties(*leader, def, settings, expression);
    // An unknown style word gives arrow position 0.
    if (const std::wstring& style = attr(def, L"style"); !style.empty())
        leader->arrowStyle = arrowStyleCode(style);
    for (const XmlNode& child : def.children) {
        if (child.name != L"vertex") continue;
        const std::wstring& position = attr(child, L"position");
        if (position.empty()) continue;
        leader->points.push_back(evalPoint(expression, position));
    }
    // As for a polyline, fewer than two vertices with a position gives null.
    if (leader->points.size() < 2) return nullptr;
    return leader;
}

std::unique_ptr<qbHatch> makeHatch(const XmlNode& def, xExpression& expression,
                                   const XmlNode& settings) {
    auto hatch = std::make_unique<qbHatch>();
    XmlNode category;
    // The result is not needed: a hatch takes only colour and layer from its category, which
    // setBasicProp sets itself.
    converters::setBasicProp(*hatch, category, def, settings, expression);
    hatch->hatchTye = hatchStyleCode(attr(def, L"style"));
    for (const XmlNode& child : def.children) {
        // boundaryPoint children build the outer loop in document order; each xor child is one
        // island made from its own children, and an island with no datum is dropped.
        if (child.name == L"boundaryPoint") {
            appendHatchDatum(hatch->boundary, child, expression);
        } else if (child.name == L"xor") {
            std::vector<qbHatchData> loop;
            for (const XmlNode& datum : child.children) appendHatchDatum(loop, datum, expression);
            if (!loop.empty()) hatch->islands.push_back(std::move(loop));
        } else if (child.name == L"xorString") {
            // Island texts are whole text statements converted with the same settings; a null one,
            // from an empty text or a noted error, is skipped.
            for (const XmlNode& text : child.children) {
                if (text.name != L"text") continue;
                // toText only reads both nodes.
                std::unique_ptr<qbText> converted(toText(const_cast<XmlNode&>(text), expression,
                                                         const_cast<XmlNode&>(settings)));
                // The text is copied into the hatch; the unique_ptr then frees the converted
                // object.
                if (converted) hatch->islandTexts.push_back(*converted);
            }
        }
    }
    return hatch;
}

// Runs a converter; an evaluation error (or any other failure) gives null.
template <class Make>
auto guarded(Make make) -> decltype(make().release()) {
    // release hands ownership to the caller as a raw pointer; a converter's null result stays
    // null.
    try {
        return make().release();
    } catch (...) {
        // Any exception is noted for the statement; the caller sees only null.
        interpreter::noteStatementError();
        return nullptr;
    }
}

}  // namespace

namespace converters {

bool setBasicProp(qbEntity& entity, XmlNode& category, const XmlNode& definition,
                  const XmlNode& settings, xExpression& expression) {
    // The scales are read before the category lookup, so they apply even when no category is
    // named.
    readScale(expression, L"drawingScale", entity.drawingScale);
    readScale(expression, L"blockScale", entity.blockScale);
    // A block scale within 1e-8 of 0 becomes 1, e.g. 0 or 1e-9; negative scales stay.
    if (std::fabs(entity.blockScale) < 1e-8) entity.blockScale = 1;

    const std::wstring& propName = attr(definition, L"propName");
    // Without a propName, or with none matching, the result is false and category is left as
    // passed in.
    if (propName.empty()) return false;
    const XmlNode* found = findCategory(settings, propName);
    if (!found) return false;
    // A copy, so settleCategoryNumbers can blank numbers without touching the settings.
    category = *found;
    settleCategoryNumbers(entity, category, expression);

    // Category colour and layer first, then the definition's, so the definition wins when both
    // give one.
    if (const std::wstring& color = attr(category, L"color"); !color.empty())
        setColorFromText(entity.color, color);
    if (const std::wstring& layer = attr(category, L"layer"); !layer.empty())
        entity.layer = layer;
    if (const std::wstring& color = attr(definition, L"color"); !color.empty())
        setColorFromText(entity.color, color);
    if (const std::wstring& layer = attr(definition, L"layer"); !layer.empty())
        entity.layer = layer;
    return true;
}

void setCurvePropFromConfig(qbCurve& curve, const XmlNode& category) {
    // Style and width are overwritten even when the category lacks them: an absent lineStyle gives
    // 0, an absent lineWidthBase whatever numberOf gives for empty text.
    curve.curveStyle = lineStyleCode(attr(category, L"lineStyle"));
    curve.width = numberOf(attr(category, L"lineWidthBase"));
    // The factor applies after the base: a base of 1 with the 0.5 word gives 0.5.
    curve.width *= widthFactor(attr(category, L"lineWidthType"));
}

void setCurvePropFromDefinition(qbCurve& curve, const XmlNode& definition,
                                xExpression& expression) {
    if (const std::wstring& style = attr(definition, L"lineStyle"); !style.empty())
        curve.curveStyle = lineStyleCode(style);
    if (const std::wstring& base = attr(definition, L"lineWidthBase"); !base.empty())
        curve.width = evalDouble(expression, base);
    // The factor multiplies the current width, so a definition giving only lineWidthType scales
    // the category's width.
    if (const std::wstring& type = attr(definition, L"lineWidthType"); !type.empty())
        curve.width *= widthFactor(type);
    // The end widths have no category source; only the definition sets them.
    if (const std::wstring& sw = attr(definition, L"startWidth"); !sw.empty())
        curve.startWidth = evalDouble(expression, sw);
    if (const std::wstring& ew = attr(definition, L"endWidth"); !ew.empty())
        curve.endWidth = evalDouble(expression, ew);
}

void applyCurveProperties(qbCurve& curve, const XmlNode& definition, const XmlNode& settings,
                          xExpression& expression) {
    XmlNode category;
    // Category first, then the definition, so the definition's values override.
    if (setBasicProp(curve, category, definition, settings, expression))
        setCurvePropFromConfig(curve, category);
    setCurvePropFromDefinition(curve, definition, expression);
}

std::unique_ptr<qbText> makeText(const XmlNode& def, xExpression& expression,
                                 const XmlNode& settings) {
    // Without the attributes, the position is GeVecPt3D's default and the angle 0.
    GeVecPt3D position;
    double angle = 0;
    if (const std::wstring& p = attr(def, L"position"); !p.empty())
        position = evalPoint(expression, p);
    if (const std::wstring& a = attr(def, L"angle"); !a.empty()) angle = evalDouble(expression, a);
    // textString is taken literally; textValue is evaluated only when it is empty, and no text at
    // all gives null with no error noted.
    std::wstring text = attr(def, L"textString");
    if (text.empty()) {
        if (const std::wstring& value = attr(def, L"textValue"); !value.empty())
            text = evalString(expression, value);
    }
    if (text.empty()) return nullptr;

    auto entity = std::make_unique<qbText>(position, angle, text);
    XmlNode category;
    // Category numbers are read as plain number text here, checked as such by
    // settleCategoryNumbers.
    if (setBasicProp(*entity, category, def, settings, expression)) {
        entity->textHeight = numberOf(attr(category, L"textHeight"));
        entity->textWidthFactor = numberOf(attr(category, L"textWidthFactor"));
    }
    if (const std::wstring& h = attr(def, L"textHeight"); !h.empty())
        entity->textHeight = evalDouble(expression, h);
    if (const std::wstring& f = attr(def, L"textWidthFactor"); !f.empty())
        entity->textWidthFactor = evalDouble(expression, f);
    if (const std::wstring& w = attr(def, L"maxWidth"); !w.empty())
        entity->maxWidth = evalDouble(expression, w);
    entity->vAlignment = alignmentCode(attr(def, L"vAlignment"), entity->vAlignment);
    entity->hAlignment = alignmentCode(attr(def, L"hAlignment"), entity->hAlignment);
    // A height or width factor within 1e-8 of 0 falls back to 3.5 or 0.7; negative values pass
    // unchanged.
    if (std::fabs(entity->textHeight) < 1e-8) entity->textHeight = 3.5;
    if (std::fabs(entity->textWidthFactor) < 1e-8) entity->textWidthFactor = 0.7;
    return entity;
}

}  // namespace converters

// Exported wrappers catch every exception, note it, and report false or nothing, so no exception
// leaves them.
bool SetBasicProp(qbEntity& entity, XmlNode& category, XmlNode& definition, XmlNode& settings,
                  xExpression& expression) {
    try {
        return converters::setBasicProp(entity, category, definition, settings, expression);
    } catch (...) {
        interpreter::noteStatementError();
        return false;
    }
}

// No guard here: the category path evaluates nothing, reading numbers with numberOf.
void SetCurvePropFromConfig(qbCurve& curve, XmlNode& category) {
    converters::setCurvePropFromConfig(curve, category);
}

void SetCurvePropFromDefinition(qbCurve& curve, XmlNode& definition, xExpression& expression) {
    try {
        converters::setCurvePropFromDefinition(curve, definition, expression);
    } catch (...) {
        interpreter::noteStatementError();
    }
}

// Each to* returns an owned raw pointer, or null on missing required data or any exception.
qbPoint* toPoint(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makePoint(definition, expression, settings); });
}

qbLine* toLine(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeLine(definition, expression, settings); });
}

qbCircle2d* toCircle(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeCircle(definition, expression, settings); });
}

qbArc2d* toArc(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeArc(definition, expression, settings); });
}

qbPolyLine* toPolyLine(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makePolyLine(definition, expression, settings); });
}

qbText* toText(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return converters::makeText(definition, expression, settings); });
}

// true lets the precision word take the degree forms 9 to 11.
qbDimAng* toDimAng(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeDimension<qbDimAng>(definition, expression, settings, true); });
}

qbDimLength* toDimLength(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded(
        [&] { return makeDimension<qbDimLength>(definition, expression, settings, false); });
}

qbDimLead* toDimLead(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeDimLead(definition, expression, settings); });
}

qbHatch* toHatch(XmlNode& definition, xExpression& expression, XmlNode& settings) {
    return guarded([&] { return makeHatch(definition, expression, settings); });
}
