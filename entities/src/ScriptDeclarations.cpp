// Declaration statements and module input declarations.
#include "ScriptDeclarations.h"

#include <list>
#include <vector>

#include "DeclareVariable.h"
#include "InterpreterState.h"
#include "ScriptValues.h"
#include "StatementAttributes.h"
#include "entityOutput.h"

#include "xSection.h"

using statement::attr;

namespace interpreter {

void declareVariable(xExpression& target, xExpression& lookup, const XmlNode& declaration,
                     xExpression& evaluating) {
    // The declaration adds its variable to target, finds the lists it changes in lookup and
    // evaluates its expressions in evaluating; a module reference passes the module's expression
    // as the first two and the caller's as the third, so a reference can set a module input from
    // the caller's values.
    const std::wstring& name = attr(declaration, L"name");
    if (name.empty()) return;
    const std::wstring& type = declaration.name;
    // A non-empty value attribute takes precedence over every type-specific attribute below: the
    // declaration ends once that value is stored.
    if (const std::wstring& value = attr(declaration, L"value"); !value.empty()) {
        xVariantPointer result(evaluating.Eval(value));
        // A bool result only feeds toBool, so only the other types go through checkFinite.
        if (type != L"bool") statement::checkFinite(*result, value);
        if (type == L"bool") {
            target.AddVariant(new xBool(name, result->toBool()));
        } else if (type == L"int") {
            target.AddVariant(new xInt(name, statement::checkedInt(*result, value)));
        } else {
            // Any other type keeps the kind the expression gave.
            xVariant* variable = result->Clone();
            variable->SetName(name);
            target.AddVariant(variable);
        }
        return;
    }

    // Missing pieces count as 0 and pieces past the second are ignored, so valueString "3" gives
    // the point (3, 0, 0); z is always 0 here.
    if (type == L"point") {
        const std::wstring& text = attr(declaration, L"valueString");
        if (text.empty()) return;
        std::vector<std::wstring> pieces;
        split_vector(pieces, text, L',', false);
        const double x = pieces.size() > 0 ? statement::evalDouble(evaluating, pieces[0]) : 0;
        const double y = pieces.size() > 1 ? statement::evalDouble(evaluating, pieces[1]) : 0;
        target.AddVariant(new xPoint(name, x, y, 0));
    } else if (type == L"bools") {
        const std::wstring& values = attr(declaration, L"itemValues");
        if (values.empty()) return;
        xVariant* variable = lookup.Find(name);
        if (variable && variable->IsKindOf("ListBoolean"))
            static_cast<ListBoolean*>(variable)->SetValues(values);
    } else if (type == L"strings") {
        const std::wstring& index = attr(declaration, L"selectIndex");
        const std::wstring& text = attr(declaration, L"selectString");
        xVariant* variable = lookup.Find(name);
        if (!variable || !variable->IsKindOf("ListString")) return;
        auto* list = static_cast<ListString*>(variable);
        // The index is stored as evaluated, without a range check; a selectString that matches an
        // item then replaces it, while one that matches none leaves it as it was.
        if (!index.empty()) list->selectIndex = statement::evalInt(evaluating, index);
        if (!text.empty()) list->SetSelectString(statement::evalString(evaluating, text));
    } else if (type == L"array") {
        // An array starts empty; any other type without a value declares nothing.
        target.AddVariant(new xArray(name));
    }
}

}  // namespace interpreter

ParserResult entityOutput::ParserValue(XmlNode& statement) {
    return interpreter::guarded([&] {
        // Plain declarations both look up and evaluate in the current expression.
        interpreter::declareVariable(*expression, *expression, statement, *expression);
        return prDone;
    });
}

namespace {

// Builds a module input with its default from literal text, without evaluating expressions;
// numbers that do not parse fall back to 0. Returns null for a missing type or name, an unknown
// type, or a list with no items; the caller owns the result.
xVariant* makeInput(const XmlNode& declaration) {
    const std::wstring& type = declaration.name;
    const std::wstring& name = attr(declaration, L"name");
    if (type.empty() || name.empty()) return nullptr;
    const std::wstring& value = attr(declaration, L"defaultValue");
    if (type == L"bool") return new xBool(name, !is_false(value));
    if (type == L"int") return new xInt(name, lexical_cast<int>(value, 0));
    if (type == L"real") return new xReal(name, lexical_cast<double>(value, 0.0));
    if (type == L"string") return new xString(name, value);
    if (type == L"point") {
        auto* point = new xPoint(name, 0, 0, 0);
        std::vector<std::wstring> pieces;
        split_vector(pieces, value, L',', false);
        if (pieces.size() > 0) point->x = lexical_cast<double>(pieces[0], 0.0);
        if (pieces.size() > 1) point->y = lexical_cast<double>(pieces[1], 0.0);
        if (pieces.size() > 2) point->z = lexical_cast<double>(pieces[2], 0.0);
        return point;
    }
    // Every item starts out true, and then defaultValue sets the flags by position.
    if (type == L"bools") {
        const std::wstring& itemNames = attr(declaration, L"itemNames");
        std::list<std::wstring> pieces;
        split_list(pieces, itemNames, L',', false);
        if (pieces.empty()) return nullptr;
        auto* list = new ListBoolean(name, itemNames);
        if (!value.empty()) list->SetValues(value);
        return list;
    }
    if (type == L"strings") {
        std::list<std::wstring> pieces;
        // The items come from itemTexts alone; defaultValue is not read, so no item is selected at
        // first.
        split_list(pieces, attr(declaration, L"itemTexts"), L',', false);
        if (pieces.empty()) return nullptr;
        auto* list = new ListString(name);
        list->items.assign(pieces.begin(), pieces.end());
        return list;
    }
    if (type == L"section") {
        auto* input = new xSection(name);
        input->sec.fromDefaultValueXml(const_cast<XmlNode&>(declaration));
        return input;
    }
    return nullptr;
}

}  // namespace

xVariant* ProcessXmlInput(XmlNode& declaration) {
    try {
        // Any exception while building becomes null, which the module reference skips like an
        // unknown declaration.
        return makeInput(declaration);
    } catch (...) {
        return nullptr;
    }
}
