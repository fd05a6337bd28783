// The module interpreter: construction, statement dispatch, control
// statements, void, property, the entity statements, rect and polygon.
#include "entityOutput.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "EntityConverters.h"
#include "EntityConvertersDetail.h"
#include "InterpreterState.h"
#include "MaterialTable.h"
#include "StatementAttributes.h"
#include "qbEntities.h"

using statement::attr;

namespace {

// The registered settings node (see InterpreterState.h).
XmlNode* g_registeredSettings = nullptr;

// A while runs its body at most this many times.
constexpr int kLoopBudget = 1000;

// The statement budget and entity ceiling start at the interpreter's defaults and change only
// through setStatementBudget and setEntityCeiling. Every container reads them, and they are
// checked in chargeStatements, withinEntityCeiling, requireRoom and Parse.
long long g_statementBudget = interpreter::kStatementBudget;
long long g_entityCeiling = interpreter::kEntityCeiling;

// A child counts as the else branch when its name is else in one of the three spellings, or any
// name that is_false accepts. ParserIf runs such a child's own children, not the child itself.
bool isElseBranch(const std::wstring& name) {
    return name == L"else" || name == L"ELSE" || name == L"Else" || is_false(name);
}

// A converter's entity (null: nothing to draw) pushed as a statement's whole.
ParserResult pushEntity(EntityContainer& container, qbEntityBase* made) {
    // The entity is owned from here on, so it is freed if pushWhole throws. A null from a
    // converter means nothing to draw and reports the statement as not handled.
    std::unique_ptr<qbEntityBase> entity(made);
    if (!entity) return prNotHandled;
    std::vector<std::unique_ptr<qbEntityBase>> entities;
    entities.push_back(std::move(entity));
    // A single entity also goes through pushWhole, so it gets the same room and drawability checks
    // as a multi-entity statement.
    interpreter::pushWhole(container, entities);
    return prDone;
}

}  // namespace

namespace interpreter {

const wchar_t* const kBudgetMessage = L"模块运行的语句数超过上限，已停止运行";
const wchar_t* const kEntityCeilingMessage = L"模块运行生成的图元数超过上限，已停止运行";
const wchar_t* const kMemoryMessage = L"模块运行占用的内存超过上限，已停止运行";
const wchar_t* const kDepthMessage = L"模块引用的模块嵌套超过上限，更深的引用未绘制";
const wchar_t* const kLoopCutMessage = L"模块的 while 循环执行满 1000 次后已停止，其余各次未执行";
const wchar_t* const kRoomLead = L"entities past the run's ceiling: ";

// A linear scan keeps each message once per container, so a cut repeated in many loops is reported
// a single time.
void addMessageOnce(EntityContainer& container, const std::wstring& message) {
    for (const std::wstring& known : container.messages)
        if (known == message) return;
    container.messages.emplace_back(message);
}

const wchar_t* budgetMessage() { return kBudgetMessage; }

long long statementBudget() { return g_statementBudget; }
void setStatementBudget(long long budget) { g_statementBudget = budget; }

// Once statementsRun is above the budget, the call returns false without charging or adding
// anything. Only the charge that crosses the budget adds the message. For example, with budget
// 1000 and 1000 already run, a cost of 1 makes 1001: the message is added and false returned.
// Every later call sees 1001 > 1000 and returns false silently.
bool chargeStatements(EntityContainer& container, long long cost) {
    const long long budget = g_statementBudget;
    if (container.statementsRun > budget) return false;
    container.statementsRun += cost;
    if (container.statementsRun <= budget) return true;
    container.messages.emplace_back(kBudgetMessage);
    return false;
}

long long entityCeiling() { return g_entityCeiling; }
void setEntityCeiling(long long ceiling) { g_entityCeiling = ceiling; }

// Pushing statementsRun past the budget makes every later chargeStatements return false without a
// message. The budget test here keeps a later call from adding the ceiling message twice.
bool withinEntityCeiling(EntityContainer& container) {
    if (container.size() < g_entityCeiling) return true;
    if (container.statementsRun <= g_statementBudget) {
        container.messages.emplace_back(kEntityCeilingMessage);
        container.statementsRun = g_statementBudget + 1;  // every level stops without another message
    }
    return false;
}

// The sum is tested as held <= bound and then valueBytes <= bound - held, so no size_t addition
// can wrap. The error gives the bound in MB (a shift by 20), and noteStatementError turns this
// error type into a stop of the whole run.
void checkValueBound(const EntityContainer& container) {
    const std::size_t bound = value_limits::maxValueBytes();
    const std::size_t tableBytes = container.matTableState ? container.matTableState->bytes : 0;
    const std::size_t held = container.textBytes + tableBytes;
    if (held <= bound && value_limits::valueBytes() <= bound - held) return;
    throw xValueLimitError(L"values take more than " + std::to_wstring(bound >> 20) + L" MB");
}

void requireDrawable(qbEntityBase& entity) {
    const std::wstring fault = numberFault(entity);
    if (!fault.empty()) throw xExpressionError(fault);
}

// The held <= ceiling test comes first so the subtraction cannot go negative before the unsigned
// comparison. For example, a ceiling of 100 with 98 held leaves room for 2, so a count of 3
// throws, with the count and the ceiling on separate lines of the message.
void requireRoom(const EntityContainer& container, std::size_t count) {
    const long long held = container.size();
    if (held <= g_entityCeiling && count <= static_cast<unsigned long long>(g_entityCeiling - held)) return;
    throw xExpressionError(kRoomLead + std::to_wstring(count) + L"\n" + std::to_wstring(g_entityCeiling));
}

// There are three passes: count the non-null entities, check room and each entity's numbers, then
// release them into the container. A throw in either check leaves the container untouched, and the
// vector still owns and frees everything. Null entries are skipped throughout.
void pushWhole(EntityContainer& container, std::vector<std::unique_ptr<qbEntityBase>>& made) {
    std::size_t count = 0;
    for (const auto& entity : made)
        if (entity) ++count;
    requireRoom(container, count);
    for (const auto& entity : made)
        if (entity) requireDrawable(*entity);
    for (auto& entity : made)
        if (entity) container.push_back(entity.release());
}

const XmlNode* registeredSettings() { return g_registeredSettings; }

// A statement with no name changes nothing. The first settings child with the same name gets each
// property the statement has written over its own; with no match, a copy of the whole statement is
// appended.
bool applyProperty(XmlNode& settings, const XmlNode& statement) {
    const std::wstring& name = attr(statement, L"name");
    if (name.empty()) return false;
    for (XmlNode& child : settings.children) {
        if (attr(child, L"name") != name) continue;
        for (const auto& [key, value] : statement.properties)
            if (statement.HasProperty(key)) child.SetProperty(key, value);
        return true;
    }
    settings.children.push_back(statement);
    return true;
}

}  // namespace interpreter

// Without a container, this object is the top level of a run: it owns a new container and
// registers its settings as the run's settings node. Nested interpreters share the container they
// are given.
entityOutput::entityOutput(xExpression& expression, XmlNode& settings, EntityContainer* container)
    : expression(&expression), settings(settings), container(container), ownsContainer(false) {
    if (!this->container) {
        g_registeredSettings = &this->settings;
        this->container = new EntityContainer();
        ownsContainer = true;
    }
    interpreter::loadArchivesOnce();
}

// A copy shares the expression, settings and container but never owns the container, so only the
// object that created the container deletes it.
entityOutput::entityOutput(const entityOutput& other)
    : expression(other.expression),
      settings(other.settings),
      container(other.container),
      ownsContainer(false) {}

// Registration is cleared only when it still points at this object's settings, so destroying a
// nested or copied interpreter leaves the top level registered.
entityOutput::~entityOutput() {
    if (ownsContainer) delete container;
    if (g_registeredSettings == &settings) g_registeredSettings = nullptr;
}

ParserResult entityOutput::Parse(XmlNode& statement) {
    // A spent budget or a full container stops the whole run: every level
    // returns at once.
    if (container && (!interpreter::chargeStatements(*container) || !interpreter::withinEntityCeiling(*container)))
        return prTerminate;
    // If dispatch throws, the result stays prNotHandled, and the error is noted for
    // attachStatementError below.
    ParserResult result = prNotHandled;
    try {
        result = dispatch(statement);
        // The texts this statement drew count with the values.
        if (container && result != prTerminate) interpreter::checkValueBound(*container);
    } catch (...) {
        // An expression that cannot be evaluated (or any other failure) ends
        // this statement only.
        interpreter::noteStatementError();
    }
    // What the statement left for the run (a setting it could not use).
    if (container) interpreter::takeRunNotes(*container);
    // The innermost statement that failed is named (nested ones come back first).
    interpreter::attachStatementError(statement);
    // Past a bound on values (or out of memory) the whole run stops: every
    // level returns at once, and the statement was named above.
    if (interpreter::takeRunStop()) {
        // The memory message is added only when the budget or ceiling has not already stopped the
        // run. Setting statementsRun past the budget then makes every enclosing level stop at its
        // next charge.
        if (container) {
            if (container->statementsRun <= g_statementBudget) {
                container->messages.emplace_back(interpreter::kMemoryMessage);
                container->statementsRun = g_statementBudget + 1;
            }
        }
        return prTerminate;
    }
    return result;
}

// The statement's tag name selects its parser. An unknown name is not handled and leaves nothing
// behind.
ParserResult entityOutput::dispatch(XmlNode& statement) {
    const std::wstring& name = statement.name;
    if (name == L"if") return ParserIf(statement);
    if (name == L"while") return ParserLoop(statement);
    if (name == L"break") return prBreak;
    if (name == L"continue") return prContinue;
    if (name == L"terminate") return prTerminate;
    if (name == L"refNode") return ParserRefNode(statement);
    if (name == L"msg") return ParserMsg(statement);
    if (name == L"bool" || name == L"int" || name == L"real" || name == L"point" ||
        name == L"string" || name == L"bools" || name == L"strings" || name == L"section" ||
        name == L"binaryOperator" || name == L"array")
        return ParserValue(statement);
    if (name == L"outPoint" || name == L"line" || name == L"circle" || name == L"arc" ||
        name == L"polyline" || name == L"text" || name == L"rect" || name == L"dimAng" ||
        name == L"dimLen" || name == L"dimLead" || name == L"hatch" || name == L"sectionEntity")
        return ParserEntity(statement);
    if (name == L"void") return parseVoid(statement);
    if (name == L"property") return parseProperty(statement);
    if (name == L"matTable") return ParserMatTable(statement);
    if (name == L"endMatTable") return ParserEndMatTable(statement);
    if (name == L"matMember") return ParserMatMember(statement);
    if (name == L"endMatMember") return ParserEndMatMember(statement);
    if (name == L"matPart") return ParserMatPart(statement);
    if (name == L"polygon") return parsePolygon(statement);
    return prNotHandled;
}

// The condition is evaluated once. When it is true, the children not named as else run; when it is
// false, only the else children's own children run. Any result at or above prBreak is passed up
// unchanged, so an enclosing while sees break, continue and terminate.
ParserResult entityOutput::ParserIf(XmlNode& statement) {
    return interpreter::guarded([&] {
        const bool condition = statement::evalBool(*expression, attr(statement, L"condition"));
        for (XmlNode& child : statement.children) {
            const bool elseBranch = isElseBranch(child.name);
            if (condition && !elseBranch) {
                const ParserResult result = Parse(child);
                if (result >= prBreak) return result;
            } else if (!condition && elseBranch) {
                for (XmlNode& inner : child.children) {
                    const ParserResult result = Parse(inner);
                    if (result >= prBreak) return result;
                }
            }
        }
        return prDone;
    });
}

// The condition is tested before the first pass. A break ends the loop as done, while continue
// ends only the current pass and goes on to the test again.
ParserResult entityOutput::ParserLoop(XmlNode& statement) {
    return interpreter::guarded([&] {
        const std::wstring& condition = attr(statement, L"condition");
        if (!statement::evalBool(*expression, condition)) return prDone;
        int budget = kLoopBudget;
        bool again = true;
        while (again) {
            // Each pass counts, so that even loops of empty loops are bounded.
            if (container && !interpreter::chargeStatements(*container)) return prTerminate;
            for (XmlNode& child : statement.children) {
                const ParserResult result = Parse(child);
                if (result == prBreak) return prDone;
                if (result == prTerminate) return prTerminate;
                if (result == prContinue) break;
            }
            again = statement::evalBool(*expression, condition);
            // For example, a condition that stays true runs the body 1000 times. After the 1000th
            // pass the budget reaches 0 with again still true, so the loop stops, adds the message
            // once and marks the container as cut short.
            --budget;
            if (budget <= 0 && again) {
                // Cut as always, but told (once a run): a module that asked
                // for more passes draws less than it meant to.
                again = false;
                if (container) {
                    interpreter::addMessageOnce(*container, interpreter::kLoopCutMessage);
                    container->cutShort = true;
                }
            }
        }
        return prDone;
    });
}

ParserResult entityOutput::ParserMsg(XmlNode&) { return prDone; }

// The expression is evaluated only for its effect on the evaluator, such as assigning a variable;
// the value is discarded.
ParserResult entityOutput::parseVoid(XmlNode& statement) {
    const std::wstring& text = attr(statement, L"expression");
    if (text.empty()) return prNotHandled;
    xVariantPointer value(expression->Eval(text));
    return prDone;
}

ParserResult entityOutput::parseProperty(XmlNode& statement) {
    return interpreter::applyProperty(settings, statement) ? prDone : prNotHandled;
}

ParserResult entityOutput::ParserEntity(XmlNode& statement) {
    return interpreter::guarded([&] {
        // Entity statements need a container to draw into; without one, nothing is evaluated.
        if (!container) return prNotHandled;
        const std::wstring& name = statement.name;
        xExpression& expr = *expression;
        if (name == L"outPoint") return pushEntity(*container, toPoint(statement, expr, settings));
        if (name == L"line") return pushEntity(*container, toLine(statement, expr, settings));
        if (name == L"circle") return pushEntity(*container, toCircle(statement, expr, settings));
        if (name == L"arc") return pushEntity(*container, toArc(statement, expr, settings));
        if (name == L"polyline") return pushEntity(*container, toPolyLine(statement, expr, settings));
        if (name == L"text") return pushEntity(*container, toText(statement, expr, settings));
        if (name == L"dimAng") return pushEntity(*container, toDimAng(statement, expr, settings));
        if (name == L"dimLen") return pushEntity(*container, toDimLength(statement, expr, settings));
        if (name == L"dimLead") return pushEntity(*container, toDimLead(statement, expr, settings));
        if (name == L"hatch") return pushEntity(*container, toHatch(statement, expr, settings));
        if (name == L"rect") return parseRect(statement);
        if (name == L"sectionEntity") return parseSectionEntity(statement);
        return prNotHandled;
    });
}

ParserResult entityOutput::parseRect(XmlNode& statement) {
    xExpression& expr = *expression;
    const GeVecPt3D c = statement::evalPoint(expr, attr(statement, L"center"));
    const double width = statement::evalDouble(expr, attr(statement, L"width"));
    const double height = statement::evalDouble(expr, attr(statement, L"height"));
    GeVecPt3D d = statement::evalPoint(expr, attr(statement, L"widthDirection"));
    // A direction of near-zero length gets x set to 1 before normalizing, so the rectangle then
    // lies along the x axis.
    if (d.Modul2() < 1e-8) d.x = 1;
    d.Normalize();
    // p is the width direction turned a quarter turn clockwise. For example, center (0,0), width
    // 4, height 2 and direction (1,0) give p=(0,-1), w=(2,0), q=(0,-1), and the corners (-2,1),
    // (2,1), (2,-1), (-2,-1).
    const GeVecPt3D p(d.y, -d.x, 0);
    const GeVecPt3D w = d * (width / 2);
    const GeVecPt3D q = p * (height / 2);
    const GeVecPt3D corners[4] = {c - w - q, c + w - q, c + w + q, c - w + q};
    // Build all four first, so an evaluation error or a value beyond the
    // drawing's range adds none of them.
    std::vector<std::unique_ptr<qbEntityBase>> lines;
    for (int i = 0; i < 4; ++i) {
        // Line i joins corner i to the next one, and (i + 1) % 4 closes the outline back to the
        // first corner.
        auto line = std::make_unique<qbLine>(corners[i], corners[(i + 1) % 4]);
        converters::applyCurveProperties(*line, statement, settings, expr);
        lines.push_back(std::move(line));
    }
    interpreter::pushWhole(*container, lines);
    return prDone;
}

ParserResult entityOutput::parsePolygon(XmlNode& statement) {
    std::wstring perimeterName = attr(statement, L"perimeter");
    std::wstring areaName = attr(statement, L"area");
    std::wstring pointsArray = attr(statement, L"pointsArray");
    if (trim(perimeterName).empty() || trim(areaName).empty() || trim(pointsArray).empty())
        return prNotHandled;
    xExpression& expr = *expression;
    std::wstring arrayName;
    {
        // The array is evaluated only to get its variable name; its elements are then read through
        // length and get expressions in the evaluator.
        xVariantPointer array(expr.Eval(pointsArray));
        if (!array->IsKindOf("xArray")) return prNotHandled;
        arrayName = array->GetName();
    }
    if (trim(arrayName).empty()) return prNotHandled;
    const int count = statement::evalInt(expr, arrayName + L".length");
    // Arrays of fewer than 3 or more than 500 elements are refused before any element is read.
    if (count < 3 || count > 500) return prNotHandled;
    std::vector<GeVecPt3D> points;
    for (int i = 0; i < count; ++i) {
        xVariantPointer item(expr.Eval(arrayName + L".get(" + std::to_wstring(i) + L")"));
        // Elements that are not points are skipped, so the polygon uses only the array's points in
        // their order.
        if (item->IsKindOf("xPoint")) {
            const xPoint3D p = item->toPoint();
            points.emplace_back(p.x, p.y, p.z);
        }
    }
    if (points.size() < 3) return prNotHandled;
    double perimeter = 0;
    double twiceArea = 0;
    // Each edge runs to the next point, wrapping from the last back to the first. Edge lengths are
    // summed in the xy plane, and the cross products give twice the signed area.
    for (std::size_t i = 0; i < points.size(); ++i) {
        const GeVecPt3D& a = points[i];
        const GeVecPt3D& b = points[(i + 1) % points.size()];
        perimeter += std::hypot(b.x - a.x, b.y - a.y);
        // For example, the unit square (0,0), (1,0), (1,1), (0,1) gives terms 0, 1, 1 and 0, so
        // twiceArea is 2, the area is 1 and the perimeter is 4.
        twiceArea += a.x * b.y - b.x * a.y;
    }
    expr.AddVariant(new xReal(perimeterName, perimeter));
    // The absolute value makes the area the same whichever way the points wind.
    expr.AddVariant(new xReal(areaName, std::fabs(twiceArea / 2)));
    return prNotHandled;
}
