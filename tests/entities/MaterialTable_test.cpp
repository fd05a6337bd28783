// Material-table statements: filling members and parts, and the drawn table.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "EntityContainer.h"
#include "MaterialTable.h"
#include "RunLimits.h"
#include "Morvask.h"
#include "entityOutput.h"
#include "qbEntities.h"

namespace {

class MaterialTables : public ::testing::Test {
protected:
    void SetUp() override {
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 1));
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
    }

    int run(const std::wstring& markup) {
        XmlNode statement;
        EXPECT_TRUE(statement.ReadMemory(markup)) << "bad markup";
        return output->Parse(statement);
    }
    // Runs every child of a wrapper element; returns the results.
    std::vector<int> runAll(const std::wstring& markup) {
        XmlNode block;
        EXPECT_TRUE(block.ReadMemory(markup)) << "bad markup";
        std::vector<int> results;
        for (XmlNode& statement : block.children) results.push_back(output->Parse(statement));
        return results;
    }
    MatTableState& state() { return *output->container->matTableState; }
    std::vector<const qbLine*> lines() {
        std::vector<const qbLine*> all;
        for (const qbEntityBase& e : *output->container)
            if (e.IsKindOf(etLine)) all.push_back(static_cast<const qbLine*>(&e));
        return all;
    }
    std::vector<const qbText*> texts() {
        std::vector<const qbText*> all;
        for (const qbEntityBase& e : *output->container)
            if (e.IsKindOf(etText)) all.push_back(static_cast<const qbText*>(&e));
        return all;
    }
    const qbText* findText(const std::wstring& value) {
        for (const qbText* t : texts())
            if (t->text == value) return t;
        return nullptr;
    }

    XmlNode settings{L"drawingSettings"};
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

const wchar_t* const kOneMemberTwoParts = LR"X(<m>
    <matTable name="材料表" insertPoint="Point(100,200)"/>
    <matMember name="&quot;GJ-1&quot;"/>
    <matPart name="&quot;P1&quot;" spec="&quot;-10x200&quot;" length="1234.5678" quantity="2" weight="10.126" material="&quot;Q235&quot;" note="x"/>
    <matPart name="&quot;P2&quot;" spec="&quot;L50x5&quot;" length="12" quantity="1" weight="1.5"/>
    <endMatMember/>
    <endMatTable/>
  </m>)X";

TEST_F(MaterialTables, DrawsAMemberWithTwoParts) {
    EXPECT_EQ(runAll(kOneMemberTwoParts), (std::vector<int>{0, 0, 0, 0, 0, 0}));
    const auto allLines = lines();
    const auto allTexts = texts();
    // 4 borders + 11 column lines + 2 row lines; 11 titles + 10 and 8 part
    // texts (material and note stay empty on the second) + member + 合计 + weight total.
    EXPECT_EQ(allLines.size(), 17u);
    EXPECT_EQ(allTexts.size(), 11u + 10 + 8 + 1 + 1 + 1);
    EXPECT_EQ(output->container->size(), 17 + 32);

    // Sizes at drawing scale 1: text height 3, row height 6, 2 part rows + header + total.
    const qbLine& left = *allLines[0];
    EXPECT_DOUBLE_EQ(left.startPoint.x, 100);
    EXPECT_DOUBLE_EQ(left.startPoint.y, 200);
    EXPECT_DOUBLE_EQ(left.endPoint.y, 200 - 24);
    const double width = allLines[1]->endPoint.x - 100;
    // Column lines: full for the first, the last and the edges of the weight
    // column (its total is drawn), shorter above the total row elsewhere.
    int full = 0, shortened = 0;
    for (int i = 4; i < 15; ++i) {
        const double bottom = allLines[i]->endPoint.y - 200;
        if (bottom == -24) ++full;
        else if (bottom == -18) ++shortened;
    }
    EXPECT_EQ(full, 4);
    EXPECT_EQ(shortened, 7);
    EXPECT_DOUBLE_EQ(allLines[14]->startPoint.x - 100, width);
    // The row line under a member's last part spans the member column too.
    EXPECT_GT(allLines[15]->startPoint.x, 100);
    EXPECT_DOUBLE_EQ(allLines[16]->startPoint.x, 100);
    EXPECT_DOUBLE_EQ(allLines[16]->startPoint.y, 200 - 18);

    const qbText* member = findText(L"GJ-1");
    ASSERT_NE(member, nullptr);
    EXPECT_DOUBLE_EQ(member->position.x, 101.5);
    EXPECT_DOUBLE_EQ(member->position.y, 200 - 13.5);  // centred on its two rows
    EXPECT_DOUBLE_EQ(member->textHeight, 3);
    EXPECT_DOUBLE_EQ(member->textWidthFactor, 0.7);
    EXPECT_DOUBLE_EQ(member->drawingScale, 1);
    ASSERT_NE(findText(L"合计"), nullptr);
    EXPECT_DOUBLE_EQ(findText(L"合计")->position.y, 200 - 22.5);
    ASSERT_NE(findText(L"1234.56"), nullptr);  // cut, not rounded
    ASSERT_NE(findText(L"11.62"), nullptr);    // weight total 10.12 + 1.5
    EXPECT_EQ(findText(L"1246.56"), nullptr);  // no length total by default
    ASSERT_NE(findText(L"x"), nullptr);        // the note as written
    ASSERT_NE(findText(L"构件"), nullptr);
    ASSERT_NE(findText(L"单件油漆面积(m^2)"), nullptr);

    ASSERT_EQ(state().finished.size(), 1u);
    EXPECT_EQ(state().finished[0].members[0].parts.size(), 2u);
    EXPECT_TRUE(state().current.members.empty());  // reset for the next table
    EXPECT_TRUE(state().current.name.empty());
}

TEST_F(MaterialTables, NumberTextsAreCutToTwoDecimals) {
    runAll(LR"X(<m>
        <matMember name="1"/>
        <matPart name="1" spec="2" length="1234.5678" quantity="12" weight="1.5" painting="2.56789" perWeight="0.125"/>
      </m>)X");
    const MatPart& part = state().openMembers.back().parts.at(0);
    EXPECT_EQ(part.length, L"1234.56");
    EXPECT_EQ(part.quantity, L"12");
    EXPECT_EQ(part.weight, L"1.5");
    EXPECT_EQ(part.painting, L"2.56");
    EXPECT_EQ(part.perWeight, L"0.12");
    EXPECT_EQ(part.perPainting, L"0");  // absent: the number of an empty expression
    EXPECT_EQ(part.name, L"1");
}

// A row shows its value cut to two decimals from the value taken to twelve
// significant digits, so arithmetic noise never costs a hundredth; a value
// the base library writes with an exponent is shown whole.
struct ShownCase {
    const char* label;
    const wchar_t* weight;  // the expression
    const wchar_t* shown;
};

void PrintTo(const ShownCase& c, std::ostream* os) { *os << c.label; }

const ShownCase kShownCases[] = {
    {"FlangePlate", L"6000 * 400 * 20 * 7.85e-6", L"376.8"},  // 376.79999999999995
    {"TwoFlangePlates", L"2 * 6000 * 400 * 20 * 7.85e-6", L"753.6"},
    {"WebPlate", L"6000 * 360 * 20 * 7.85e-6", L"339.12"},
    {"EndPlate", L"400 * 400 * 20 * 7.85e-6", L"25.12"},
    {"TenthsSum", L"0.1 + 0.2", L"0.3"},
    {"JustBelowAHundredth", L"1.4999999999", L"1.49"},  // real digits, not noise
    {"Cut", L"2.56789", L"2.56"},
    {"Integer", L"12", L"12"},
    {"LargeKeepsHundredths", L"12345678901234.56", L"12345678901234.56"},
    {"LargeExponent", L"1.25e25", L"1.25e+25"},
    {"SmallExponent", L"1.5e-7", L"1.5e-07"},
    {"NegativeNoise", L"0 - 6000 * 400 * 20 * 7.85e-6", L"-376.8"},
};

class MaterialTableNumbers : public MaterialTables, public ::testing::WithParamInterface<ShownCase> {};

TEST_P(MaterialTableNumbers, RowsShowTheValueADrafterWorksOut) {
    const ShownCase& c = GetParam();
    runAll(L"<m><matMember name=\"1\"/><matPart name=\"1\" spec=\"2\" weight=\"" + std::wstring(c.weight) +
           L"\" perWeight=\"" + std::wstring(c.weight) + L"\"/></m>");
    ASSERT_EQ(state().openMembers.back().parts.size(), 1u);
    const MatPart& part = state().openMembers.back().parts.at(0);
    EXPECT_EQ(part.weight, c.shown);
    EXPECT_EQ(part.perWeight, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialTableNumbers, ::testing::ValuesIn(kShownCases),
                         [](const auto& info) { return std::string(info.param.label); });

// A table statement whose expression fails is a failing statement like any
// other: named with its error, the rest of the table drawn.
TEST_F(MaterialTables, AFailingPartIsNamedAndTheOthersAreDrawn) {
    entityOutput::TakeStatementFailures();
    const std::vector<int> results = runAll(LR"X(<m>
        <matTable name="T" insertPoint="Point(0,0)"/>
        <matMember name="1"/>
        <matPart name="'P1'" spec="'-20x400'" weight="2.5"/>
        <matPart name="'P2'" spec="'-20x360'" weight="nosuch * 2"/>
        <matPart name="'P3'" spec="'-20x400'" weight="1.25"/>
        <endMatMember/>
        <endMatTable/>
      </m>)X");
    EXPECT_EQ(results, (std::vector<int>{prDone, prDone, prDone, prNotHandled, prDone, prDone, prDone}));
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].statement.substr(0, 8), L"<matPart");
    EXPECT_EQ(failures[0].message, L"unknown name 'nosuch'");
    EXPECT_EQ(failures[0].expression, L"nosuch * 2");
    EXPECT_NE(findText(L"P1"), nullptr);
    EXPECT_EQ(findText(L"P2"), nullptr);
    EXPECT_NE(findText(L"P3"), nullptr);
    EXPECT_NE(findText(L"3.75"), nullptr) << "the total of the parts drawn";
}

// A table placed beyond what a drawing holds draws nothing and says so.
TEST_F(MaterialTables, ATableBeyondTheDrawingsRangeFails) {
    entityOutput::TakeStatementFailures();
    const std::vector<int> results = runAll(LR"X(<m>
        <matTable name="T" insertPoint="Point(1e50, 0)"/>
        <matMember name="1"/><matPart name="1" spec="2" weight="1"/><endMatMember/>
        <endMatTable/>
      </m>)X");
    EXPECT_EQ(results.back(), prNotHandled);
    EXPECT_EQ(output->container->size(), 0) << "no line or text of the table";
    const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].statement, L"<endMatTable>");
    EXPECT_EQ(failures[0].message, L"value beyond the range of a drawing");
}

// A table is drawn whole within the run's entity ceiling or not at all: one
// that would take the run past it is named with its count and the ceiling,
// none of its entities is made, and the run goes on. (A ceiling lowered to
// a thousand stands for the run's million: 160 rows take some 1.4 thousand.)
class TableCeiling : public MaterialTables {
protected:
    void TearDown() override { interpreter::setEntityCeiling(saved_); }

    // A line, a table of 160 rows filled by a loop, a line; the results.
    std::vector<int> runTable(long long ceiling) {
        interpreter::setEntityCeiling(ceiling);
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
        entityOutput::TakeStatementFailures();
        return runAll(LR"X(<m>
            <line startPoint="Point(0,0)" endPoint="Point(0,-1)"/>
            <matTable name="T" insertPoint="Point(0,0)"/>
            <matMember name="'GZ-1'"/>
            <int name="i" value="0"/>
            <while condition="i &lt; 160">
              <int name="i" value="i + 1"/>
              <matPart name="'P' + i" spec="'-10x200'" length="1000" quantity="1" weight="15.7" material="'Q235'"/>
            </while>
            <endMatMember/>
            <endMatTable/>
            <line startPoint="Point(0,0)" endPoint="Point(-1,0)"/>
          </m>)X");
    }

    const long long saved_ = interpreter::entityCeiling();
};

TEST_F(TableCeiling, ATableIsDrawnWholeWithinTheCeilingOrNotAtAll) {
    runTable(interpreter::kEntityCeiling);
    const long long table = output->container->size() - 2;
    EXPECT_GT(table, 1000) << "160 rows take more than the lowered ceiling";

    // Just room for the line before and the whole table, and the line after.
    EXPECT_EQ(runTable(table + 2).back(), prDone);
    EXPECT_EQ(output->container->size(), table + 2);
    EXPECT_TRUE(entityOutput::TakeStatementFailures().empty());

    // One entity short: the table is left out whole, and told.
    for (const long long ceiling : {table, 1000LL}) {
        const std::vector<int> results = runTable(ceiling);
        EXPECT_EQ(results[results.size() - 2], prNotHandled);
        EXPECT_EQ(results.back(), prDone) << "the run goes on";
        EXPECT_EQ(lines().size(), 2u) << "the two lines, nothing of the table";
        EXPECT_TRUE(texts().empty());
        const std::vector<StatementFailure> failures = entityOutput::TakeStatementFailures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].statement, L"<endMatTable>");
        EXPECT_EQ(failures[0].message,
                  L"entities past the run's ceiling: " + std::to_wstring(table) + L"\n" + std::to_wstring(ceiling));
        EXPECT_TRUE(output->container->messages.empty()) << "the run was not stopped";
    }
}

TEST_F(MaterialTables, StatementsThatAddNothing) {
    EXPECT_EQ(run(L"<matPart name=\"1\" spec=\"2\"/>"), prNotHandled);  // no open member
    EXPECT_EQ(run(L"<endMatMember/>"), prNotHandled);
    EXPECT_EQ(run(L"<matMember/>"), prNotHandled);
    EXPECT_EQ(run(L"<matMember name=\"1\"/>"), prDone);
    EXPECT_EQ(run(L"<matPart name=\"&quot;&quot;\" spec=\"2\"/>"), prNotHandled);
    EXPECT_EQ(run(L"<matPart name=\"1\"/>"), prNotHandled);
    EXPECT_TRUE(state().openMembers.back().parts.empty());
    // A table without a name, or without members, is not finished.
    EXPECT_EQ(run(L"<endMatTable/>"), prNotHandled);
    EXPECT_EQ(run(L"<endMatMember/>"), prDone);
    EXPECT_EQ(run(L"<endMatTable/>"), prNotHandled);
    EXPECT_EQ(state().current.members.size(), 1u);
    // Named, with a member but no part row: kept, not drawn, reset.
    EXPECT_EQ(run(L"<matTable name=\"T\" insertPoint=\"Point(0,0)\"/>"), prDone);
    EXPECT_EQ(run(L"<endMatTable/>"), prNotHandled);
    EXPECT_EQ(state().finished.size(), 1u);
    EXPECT_TRUE(state().current.members.empty());
    EXPECT_EQ(output->container->size(), 0);
}

TEST_F(MaterialTables, TableWithoutInsertPointIsKeptButNotDrawn) {
    EXPECT_EQ(runAll(LR"X(<m>
        <matTable name="T" totalLength="1" totalWeight="0" length="长" memberName="  件 "/>
        <matMember name="1"/><matPart name="1" spec="2" length="3"/><endMatMember/>
        <endMatTable/>
      </m>)X"),
              (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(output->container->size(), 0);
    ASSERT_EQ(state().finished.size(), 1u);
    const MatTable& table = state().finished[0];
    EXPECT_TRUE(table.totalLength);
    EXPECT_FALSE(table.totalWeight);
    EXPECT_FALSE(table.hasInsertPoint);
    EXPECT_EQ(table.lengthTitle, L"长");
    EXPECT_EQ(table.memberTitle, L"件");
    EXPECT_EQ(table.noteTitle, L"备注");
}

TEST_F(MaterialTables, SubMembersAreDrawnAfterTheirParentsParts) {
    runAll(LR"X(<m>
        <matTable name="T" insertPoint="Point(0,0)" totalLength="1" totalWeight="0"/>
        <matMember name="&quot;A&quot;"/>
          <matPart name="1" spec="2" length="1000.5"/>
          <matMember name="&quot;B&quot;"/>
            <matPart name="3" spec="4" length="2000.25"/>
            <matPart name="5" spec="6" length="1"/>
          <endMatMember/>
          <matPart name="7" spec="8" length="0"/>
        <endMatMember/>
        <endMatTable/>
      </m>)X");
    const qbText* a = findText(L"A");
    const qbText* b = findText(L"B");
    ASSERT_TRUE(a && b);
    EXPECT_DOUBLE_EQ(a->position.y, -13.5);  // rows 1 and 2: A's own parts 1 and 7
    EXPECT_DOUBLE_EQ(b->position.y, -25.5);  // rows 3 and 4
    ASSERT_NE(findText(L"3001.75"), nullptr);  // length total
    const auto allLines = lines();
    ASSERT_EQ(allLines.size(), 4u + 11 + 4);
    // The row line under a member's last part spans the member column too.
    const double memberWidth = allLines[4]->startPoint.x;
    EXPECT_DOUBLE_EQ(allLines[15]->startPoint.x, memberWidth);
    EXPECT_DOUBLE_EQ(allLines[16]->startPoint.x, 0);
    EXPECT_DOUBLE_EQ(allLines[17]->startPoint.x, memberWidth);
    EXPECT_DOUBLE_EQ(allLines[18]->startPoint.x, 0);
    ASSERT_NE(findText(L"7"), nullptr);
    EXPECT_DOUBLE_EQ(findText(L"7")->position.y, -18 + 1.5);
}

TEST_F(MaterialTables, HiddenMemberColumn) {
    runAll(LR"X(<m>
        <matTable name="T" insertPoint="Point(0,0)" memberName="" note=" "/>
        <matMember name="&quot;A&quot;"/><matPart name="&quot;P&quot;" spec="2"/><endMatMember/>
        <endMatTable/>
      </m>)X");
    EXPECT_EQ(lines().size(), 4u + 9 + 1);
    EXPECT_EQ(findText(L"A"), nullptr);  // no member column, no member name
    const qbText* part = findText(L"P");
    ASSERT_NE(part, nullptr);
    EXPECT_DOUBLE_EQ(part->position.x, 1.5);  // the part column comes first
}

// Interpreters of referenced modules share the container without owning it:
// they add members and parts but neither start nor finish a table.
TEST_F(MaterialTables, ReferencedModulesAddToTheTopTable) {
    run(L"<matTable name=\"T\" insertPoint=\"Point(0,0)\"/>");
    entityOutput child(expression, settings, output->container);
    XmlNode statements;
    ASSERT_TRUE(statements.ReadMemory(LR"X(<m>
        <matTable name="other"/>
        <matMember name="1"/><matPart name="1" spec="2"/><endMatMember/>
        <endMatTable/>
      </m>)X"));
    std::vector<int> results;
    for (XmlNode& s : statements.children) results.push_back(child.Parse(s));
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(state().current.name, L"T");
    EXPECT_EQ(state().current.members.size(), 1u);
    EXPECT_EQ(run(L"<endMatTable/>"), prDone);
    EXPECT_GT(output->container->size(), 0);
}

// The total row adds the values the rows show, exactly as a drafter adds them.
struct TotalCase {
    const char* label;
    const wchar_t* column;  // the summed column's attribute
    const wchar_t* flag;    // its total flag
    std::vector<const wchar_t*> values;
    const wchar_t* total;
};

void PrintTo(const TotalCase& c, std::ostream* os) { *os << c.label; }

const TotalCase kTotalCases[] = {
    {"Weights", L"weight", L"totalWeight", {L"82.42", L"11.30", L"17.04"}, L"110.76"},
    {"HundredthAdded", L"weight", L"totalWeight", {L"4.35", L"0.01"}, L"4.36"},
    {"ThreeEqual", L"length", L"totalLength", {L"1.15", L"1.15", L"1.15"}, L"3.45"},
    {"NoTrailingZero", L"painting", L"totalPainting", {L"1.1", L"2.2"}, L"3.3"},
    {"Negative", L"weight", L"totalWeight", {L"-1.1", L"-2.2", L"0.05"}, L"-3.25"},
    {"CancelsToZero", L"weight", L"totalWeight", {L"2.5", L"-2.5"}, L"0"},
    {"Quantities", L"quantity", L"totalQuantity", {L"2", L"3", L"12"}, L"17"},
    {"LargeLengths", L"length", L"totalLength", {L"12345678901234.56", L"0.01"},
     L"12345678901234.57"},
    // Rows show their values cut to two decimals: the total adds what is shown.
    {"ShownCutValues", L"weight", L"totalWeight", {L"1.999", L"0.019"}, L"2"},
    // A value written with an exponent is added as a number, and a total in
    // exponent form is shown whole.
    {"ExponentForm", L"weight", L"totalWeight", {L"1e21", L"0.5"}, L"1e+21"},
    {"LargeExponent", L"weight", L"totalWeight", {L"1.25e25"}, L"1.25e+25"},
    {"SmallExponent", L"weight", L"totalWeight", {L"1.5e-7"}, L"1.5e-07"},
    // Rows free of arithmetic noise add up to what a drafter adds.
    {"BoxColumn", L"weight", L"totalWeight",
     {L"2 * 6000 * 400 * 20 * 7.85e-6", L"2 * 6000 * 360 * 20 * 7.85e-6", L"2 * 400 * 400 * 20 * 7.85e-6"},
     L"1482.08"},
};

class MaterialTableTotals : public MaterialTables,
                            public ::testing::WithParamInterface<TotalCase> {};

TEST_P(MaterialTableTotals, TotalIsTheSumOfTheShownValues) {
    const TotalCase& c = GetParam();
    std::wstring markup = L"<m><matTable name=\"T\" insertPoint=\"Point(0,0)\" " +
                          std::wstring(c.flag) + L"=\"1\"/><matMember name=\"1\"/>";
    for (const wchar_t* value : c.values)
        markup += L"<matPart name=\"1\" spec=\"2\" " + std::wstring(c.column) + L"=\"" +
                  value + L"\"/>";
    markup += L"<endMatMember/><endMatTable/></m>";
    runAll(markup);
    const qbText* caption = findText(L"合计");
    ASSERT_NE(caption, nullptr);
    std::vector<std::wstring> totals;
    for (const qbText* t : texts())
        if (t != caption && t->position.y == caption->position.y) totals.push_back(t->text);
    // Only the tested column's total: the weight total is drawn by default.
    if (std::wstring(c.column) != L"weight") {
        ASSERT_EQ(totals.size(), 2u);
        totals.erase(std::find(totals.begin(), totals.end(), L"0"));
    }
    EXPECT_EQ(totals, std::vector<std::wstring>{c.total});
}

INSTANTIATE_TEST_SUITE_P(Cases, MaterialTableTotals, ::testing::ValuesIn(kTotalCases),
                         [](const auto& info) { return std::string(info.param.label); });

}  // namespace
