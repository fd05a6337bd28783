/*
 * Interprets a section script stored as a tree of XML statements. runSectionStatements walks the
 * top-level list, and parseSectionStatement charges the optional budget before runStatement
 * dispatches by element name. Statements are control flow, declarations that add variables to the
 * context's expression evaluator, drawing records appended to the context's drawing, region pieces
 * appended to the context's region, or bare expressions. Each runner returns a status code, and
 * break, continue and terminate travel upward until a while loop or the top-level list consumes
 * them. An exception inside a statement skips just that statement.
 */
#include "SectionScript.h"

#include <memory>
#include <vector>

#include "GePolyRegion.h"
#include "GeXmlRegion.h"
#include "SectionDrawing.h"
#include "SectionEntities.h"
#include "SectionInternal.h"
#include "SectionVariant.h"
#include "morvask/TextFunctions.h"

namespace {

constexpr int kMaxWhilePasses = 1000;

// The value read and written by sectionStatementBudget and setSectionStatementBudget; it starts at
// kSectionStatementBudget.
long long g_sectionStatementBudget = kSectionStatementBudget;

xVariant* evaluate(SectionScriptContext& context, const std::wstring& text)
{
    return context.expression.Eval(text);
}

bool isElseBranch(const std::wstring& name)
{
    // A child named by any of these else spellings, or by a false value according to is_false, is
    // an else branch. Every other child is a then-statement.
    return name == L"else" || name == L"ELSE" || name == L"Else" || is_false(name);
}

int runIf(SectionScriptContext& context, XmlNode& statement)
{
    // The condition is evaluated once. When it holds, each non-else child runs as a single
    // statement. When it fails, the children of every else child run, so several else children all
    // run. Codes at or above kStatementBreak leave the if at once.
    const bool holds = xVariantPointer(evaluate(context, attributeOf(statement, L"condition")))
                           ->toBool();
    for (XmlNode& child : statement.children) {
        const bool elseBranch = isElseBranch(child.name);
        if (holds && !elseBranch) {
            const int result = parseSectionStatement(context, child);
            if (result >= kStatementBreak) return result;
        } else if (!holds && elseBranch) {
            for (XmlNode& inner : child.children) {
                const int result = parseSectionStatement(context, inner);
                if (result >= kStatementBreak) return result;
            }
        }
    }
    return kStatementDone;
}

int runWhile(SectionScriptContext& context, XmlNode& statement)
{
    const std::wstring& condition = attributeOf(statement, L"condition");
    int passes = 0;
    // The condition is re-evaluated before each pass. Each pass is charged to the budget in
    // addition to the charges for its statements.
    while (passes < kMaxWhilePasses && xVariantPointer(evaluate(context, condition))->toBool()) {
        ++passes;
        // Each pass counts, so that even loops of empty loops are bounded.
        if (context.budget && !context.budget->charge()) return kStatementTerminate;
        for (XmlNode& child : statement.children) {
            const int result = parseSectionStatement(context, child);
            // break ends only this loop and reports done to the enclosing list. continue drops the
            // rest of the pass. Not-handled results are ignored.
            if (result == kStatementBreak) return kStatementDone;
            if (result == kStatementContinue) break;
            if (result == kStatementTerminate) return kStatementTerminate;
        }
    }
    // The cut stays as it always was, but is told.
    if (passes == kMaxWhilePasses && context.budget) {
        bool again = false;
        try {
            again = xVariantPointer(evaluate(context, condition))->toBool();
        } catch (...) {
            // Held for 1000 passes; a condition failing now ends the loop as before.
        }
        if (again) context.budget->tellLoopCut();
    }
    return kStatementDone;
}

int runDeclaration(SectionScriptContext& context, XmlNode& statement)
{
    const std::wstring& kind = statement.name;
    const std::wstring name = attributeOf(statement, L"name");
    if (name.empty()) return kStatementDone;
    const std::wstring& valueText = attributeOf(statement, L"value");
    xVariant* declared = nullptr;
    // A value attribute takes precedence over kind-specific forms. Only bool and int convert the
    // result; other kinds, including real, string and binaryOperator, keep the evaluated value's
    // own type under the new name.
    if (!valueText.empty()) {
        xVariantPointer value(evaluate(context, valueText));
        if (kind == L"bool") {
            declared = new xBool(name, value->toBool());
        } else if (kind == L"int") {
            declared = new xInt(name, xCheckedInt(*value));  // beyond the int range: an error
        } else {
            value->SetName(name);
            declared = value->Clone();
        }
    } else if (kind == L"point") {
        const std::wstring& valueString = attributeOf(statement, L"valueString");
        if (valueString.empty()) return kStatementDone;
        std::vector<std::wstring> pieces;
        // Each comma-separated part is evaluated as an expression. A missing x or y stays 0 and
        // extra parts are ignored, so "a+1, 2*b" sets both coordinates.
        split_vector(pieces, valueString, L',', false);
        double x = 0;
        double y = 0;
        if (pieces.size() > 0) x = xVariantPointer(evaluate(context, pieces[0]))->toDouble();
        if (pieces.size() > 1) y = xVariantPointer(evaluate(context, pieces[1]))->toDouble();
        declared = new xPoint(name, x, y, 0);
    } else if (kind == L"array") {
        declared = new xArray(name);
    } else if (kind == L"section") {
        if (statement.children.empty() || attributeOf(statement, L"type").empty())
            return kStatementDone;
        // Works on a copy, so the statement keeps its expressions for later runs. Each child's
        // text is replaced by its value, and empty text by 0; for example, with hh = 100, "hh*2"
        // becomes "200".
        XmlNode copy = statement;
        for (XmlNode& child : copy.children) {
            if (child.text.empty()) {
                child.text = L"0";
            } else {
                const double number = xVariantPointer(evaluate(context, child.text))->toDouble();
                child.text = lexical_cast<std::wstring>(number);
            }
        }
        auto value = std::make_unique<SectionVariant>(name);
        sectionVariantFromXml(copy, *value);
        declared = value.release();
    }
    // A declaration without a value whose kind is not point, array or section adds nothing.
    if (declared) context.expression.AddVariant(declared);
    return kStatementDone;
}

int runDrawing(SectionScriptContext& context, XmlNode& statement)
{
    if (!context.drawing) return kStatementNotHandled;
    std::unique_ptr<qbEntity> record;
    if (statement.name == L"line") {
        record.reset(lineFromXml(statement, context.expression));
    } else if (statement.name == L"text") {
        record.reset(textFromXml(statement, context.expression));
    } else {
        qbDimLength* dimension = dimLengthFromXml(statement, context.expression);
        // Dimensions get a fixed colour whatever the script gives.
        if (dimension) dimension->color = qbRGBA{0, 255, 0, 255};
        record.reset(dimension);
    }
    if (!record) return kStatementNotHandled;
    // With blockScale equal to drawingScale, drawDimension prints drawn lengths unchanged.
    record->blockScale = record->drawingScale;
    addEntityToList(*context.drawing, record.release());
    return kStatementDone;
}

int runSubSection(SectionScriptContext& context, XmlNode& statement)
{
    if (!context.region) return kStatementNotHandled;
    const std::wstring& orientation = attributeOf(statement, L"isCCW");
    // A missing isCCW means counter-clockwise; only a value that is_false accepts makes the piece
    // clockwise.
    const bool isCCW = orientation.empty() || !is_false(orientation);

    const std::wstring& from = attributeOf(statement, L"from");
    if (!from.empty()) {
        xVariantPointer source(evaluate(context, from));
        // A from expression that is not a section variable with a region makes the statement not
        // handled.
        if (!source->IsKindOf("SectionVariant")) return kStatementNotHandled;
        auto* variant = static_cast<SectionVariant*>(source.get());
        if (!variant->region) return kStatementNotHandled;
        std::unique_ptr<GeRegion> piece(variant->region->Clone());
        const xPoint3D base =
            xVariantPointer(evaluate(context, attributeOf(statement, L"basePoint")))->toPoint();
        piece->SetBasePoint(GeVecPt3D(base.x, base.y, base.z));
        piece->angle =
            xVariantPointer(evaluate(context, attributeOf(statement, L"angle")))->toDouble();
        piece->built = false;
        piece->isCCW = isCCW;
        context.region->subRegions.push_back(std::move(piece));
        return kStatementDone;
    }

    std::vector<GeVecPt3D> corners;
    // A child with an empty value is skipped, but any value that is not a point makes the whole
    // statement not handled. Fewer than three corners add nothing.
    for (XmlNode& child : statement.children) {
        if (child.name != L"point") continue;
        const std::wstring& valueText = attributeOf(child, L"value");
        if (valueText.empty()) continue;
        xVariantPointer value(evaluate(context, valueText));
        if (!value->IsKindOf("xPoint")) return kStatementNotHandled;
        const xPoint3D p = value->toPoint();
        corners.emplace_back(p.x, p.y, p.z);
    }
    if (corners.size() <= 2) return kStatementNotHandled;
    auto piece = std::make_unique<GePolyRegion>(isCCW);
    piece->basePoint = GeVecPt3D(0, 0, 0);
    piece->angle = 0;
    piece->vertices = std::move(corners);
    piece->built = false;
    context.region->subRegions.push_back(std::move(piece));
    return kStatementDone;
}

int runVoid(SectionScriptContext& context, XmlNode& statement)
{
    const std::wstring& expression = attributeOf(statement, L"expression");
    if (expression.empty()) return kStatementNotHandled;
    // The expression is evaluated only for its effects; the result is dropped.
    xVariantPointer discarded(evaluate(context, expression));
    return kStatementDone;
}

// Names match exactly and case-sensitively. An unknown name is not handled, and callers go on with
// the next statement.
int runStatement(SectionScriptContext& context, XmlNode& statement)
{
    const std::wstring& name = statement.name;
    if (name == L"if") return runIf(context, statement);
    if (name == L"while") return runWhile(context, statement);
    if (name == L"break") return kStatementBreak;
    if (name == L"continue") return kStatementContinue;
    if (name == L"terminate") return kStatementTerminate;
    if (name == L"subSec") return runSubSection(context, statement);
    if (name == L"bool" || name == L"int" || name == L"real" || name == L"point" ||
        name == L"string" || name == L"section" || name == L"binaryOperator" ||
        name == L"array")
        return runDeclaration(context, statement);
    if (name == L"line" || name == L"text" || name == L"dimLen")
        return runDrawing(context, statement);
    if (name == L"void") return runVoid(context, statement);
    return kStatementNotHandled;
}

}  // namespace

const wchar_t* const kSectionBudgetMessage = L"截面脚本运行的语句数超过上限，已停止运行";

bool SectionScriptBudget::charge()
{
    // Once used passes limit, further charges fail without another message. For example, with
    // limit 2 the first two charges pass, the third fails and adds the message, and the fourth
    // fails silently.
    if (used > limit) return false;
    if (++used <= limit) return true;
    if (messages) messages->emplace_back(kSectionBudgetMessage);
    return false;
}

const wchar_t* const kSectionLoopCutMessage = L"截面脚本的 while 循环执行满 1000 次后已停止，其余各次未执行";

void SectionScriptBudget::tellLoopCut()
{
    if (loopCutTold) return;
    loopCutTold = true;
    if (messages) messages->emplace_back(kSectionLoopCutMessage);
}

long long sectionStatementBudget() { return g_sectionStatementBudget; }
void setSectionStatementBudget(long long limit) { g_sectionStatementBudget = limit; }

int parseSectionStatement(SectionScriptContext& context, XmlNode& statement)
{
    // The charge comes before the try, so exhausting the budget ends the script instead of being
    // swallowed. Every nested statement is charged as well.
    if (context.budget && !context.budget->charge()) return kStatementTerminate;
    try {
        return runStatement(context, statement);
    } catch (...) {
        // An expression that cannot be evaluated, or a number that cannot be
        // read, skips the statement; the list goes on with the next one.
        return kStatementNotHandled;
    }
}

// Only terminate stops the list; a break or continue reaching the top level goes on with the next
// statement.
void runSectionStatements(SectionScriptContext& context, XmlNode& list)
{
    for (XmlNode& child : list.children)
        if (parseSectionStatement(context, child) == kStatementTerminate) return;
}
