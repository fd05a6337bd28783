// The module interpreter: control statements, void, property, entity
// statements and a whole module run against the shipped drawing settings.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../entities/src/InterpreterState.h"
#include "EntityContainer.h"
#include "Morvask.h"
#include "entityOutput.h"
#include "qbEntities.h"

namespace {

// The markup is parsed into a fresh node, and that node is returned even when parsing fails. A
// failed parse is only a non-fatal test failure, so the caller goes on and its own expectations
// report what follows.
XmlNode element(const std::wstring& markup) {
    XmlNode node;
    EXPECT_TRUE(node.ReadMemory(markup)) << "bad markup";
    return node;
}

// Each test starts from the shipped drawing settings and a new interpreter. The interpreter is
// built with no container, so it draws into its own one, output->container. Every statement a test
// runs shares the one expression, so variables such as n carry over from statement to statement
// within a test.
class Interpreter : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(settings.ReadFile(L"" QB_SOURCE_DIR "/data/Vantrel.xml"));
        // With drawingScale and blockScale at 1, coordinates come out as the markup writes them.
        // For example, a rect of width 4 centred at the origin gives corners at x = -2 and x = 2.
        expression.AddVariant(new xReal(L"drawingScale", 1));
        expression.AddVariant(new xReal(L"blockScale", 1));
        // n is the counter the loop and branch tests change and then read back through number().
        expression.AddVariant(new xInt(L"n", 0));
        output = std::make_unique<entityOutput>(expression, settings, nullptr);
    }

    // The ParserResult comes back as an int, so tests can compare it with prDone, prBreak and the
    // other results directly.
    int run(const std::wstring& markup) {
        XmlNode statement = element(markup);
        return output->Parse(statement);
    }
    double number(const std::wstring& name) {
        xVariantPointer value(expression.Eval(name));
        return value->toDouble();
    }
    EntityContainer& container() { return *output->container; }
    // The pointers follow the order in which the statements emitted the entities. They point into
    // the container and are only valid until it changes.
    std::vector<const qbEntityBase*> entities() {
        std::vector<const qbEntityBase*> all;
        for (const qbEntityBase& e : container()) all.push_back(&e);
        return all;
    }

    XmlNode settings;
    xExpression expression;
    std::unique_ptr<entityOutput> output;
};

TEST_F(Interpreter, RunsAModule) {
    XmlNode file;
    ASSERT_TRUE(file.ReadFile(L"" QB_TEST_DATA "/interp_module.xml"));
    XmlNode* out = file.GetNode(L"Modules/Module/Output");
    ASSERT_NE(out, nullptr);
    // The module reads L as an input variable, so it is added to the expression before any Output
    // statement runs.
    expression.AddVariant(new xReal(L"L", 1000));
    std::vector<int> results;
    for (XmlNode& statement : out->children) {
        results.push_back(output->Parse(statement));
        if (results.back() == prTerminate) break;
    }
    // The statements run in order until the first prTerminate. The ninth result is 4, where the
    // run stops; the eight before it are 0.
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 0, 4}));

    const auto all = entities();
    ASSERT_EQ(all.size(), 10u);  // line, circle, text, 3 points, 4 rectangle sides
    const EntityType kinds[] = {etLine, etCircle, etText, etPoint, etPoint, etPoint,
                                etLine, etLine, etLine, etLine};
    for (std::size_t i = 0; i < all.size(); ++i) EXPECT_TRUE(all[i]->IsKindOf(kinds[i])) << i;

    const auto& outline = static_cast<const qbLine&>(*all[0]);
    EXPECT_EQ(outline.layer, L"钢构件");
    EXPECT_EQ(outline.color.GetIndex(), 4);
    EXPECT_DOUBLE_EQ(outline.width, 0.5);
    const auto& title = static_cast<const qbText&>(*all[2]);
    EXPECT_EQ(title.text, L"长梁");
    EXPECT_EQ(title.layer, L"图名");
    EXPECT_DOUBLE_EQ(title.textHeight, 7);
    const auto& mark = static_cast<const qbPoint&>(*all[5]);
    EXPECT_DOUBLE_EQ(mark.x, 300);
    EXPECT_EQ(mark.pointStyle, 2);
    // The property statement changed the preset for the rectangle.
    const auto& side = static_cast<const qbLine&>(*all[6]);
    EXPECT_EQ(side.layer, L"节点板");
    EXPECT_EQ(side.color.GetIndex(), 1);
    EXPECT_DOUBLE_EQ(side.width, 0.125);

    EXPECT_DOUBLE_EQ(container().minX, -100);
    EXPECT_DOUBLE_EQ(container().maxX, 1050);
    EXPECT_DOUBLE_EQ(container().minY, -100);
    EXPECT_DOUBLE_EQ(container().maxY, 50);
    // The caller's settings node is never changed.
    EXPECT_EQ(settings.children[1].GetProperty(L"color"), L"5");
}

// These statements have unknown names or lack what they need, so they return prNotHandled and draw
// nothing. Entity names are case-sensitive here: <Line/> is not line.
TEST_F(Interpreter, ControlResults) {
    EXPECT_EQ(run(L"<break/>"), prBreak);
    EXPECT_EQ(run(L"<continue/>"), prContinue);
    EXPECT_EQ(run(L"<terminate/>"), prTerminate);
    EXPECT_EQ(run(L"<msg/>"), prDone);
    for (const wchar_t* markup : {L"<Line/>", L"<foo/>", L"<void/>", L"<property color=\"1\"/>",
                                  L"<text position=\"Point(1,1)\"/>"})
        EXPECT_EQ(run(markup), prNotHandled) << markup;
    EXPECT_EQ(container().size(), 0);
}

// With a condition that always holds, the loop runs exactly 1000 passes, so n = 1000. A loop whose
// condition is false at the start runs no pass, and n is left alone.
TEST_F(Interpreter, WhileStopsAfterAThousandPasses) {
    EXPECT_EQ(run(L"<while condition=\"1\"><void expression=\"n = n + 1\"/></while>"), prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 1000);
    EXPECT_EQ(run(L"<while condition=\"0\"><void expression=\"n = 5\"/></while>"), prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 1000);
}

// The cut stays as it is, and is told once a run when the condition still
// held after the 1000th pass (a module asking for 2000 rows gets 1000); a
// loop that ends by its condition at its 1000th pass, or by break, says
// nothing.
TEST_F(Interpreter, AWhileCutAtAThousandPassesIsToldOnceARun) {
    // Starting from n = 0, the condition fails just as the 1000th pass ends, so the loop is not
    // cut. The next loop starts at n = 1000 and breaks at 1900, after 901 passes.
    EXPECT_EQ(run(L"<while condition=\"n &lt; 1000\"><void expression=\"n = n + 1\"/></while>"), prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 1000);
    EXPECT_EQ(run(L"<while condition=\"1\"><if condition=\"n == 1900\"><break/></if>"
                  L"<void expression=\"n = n + 1\"/></while>"),
              prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 1900);
    EXPECT_TRUE(container().messages.empty());
    EXPECT_FALSE(container().cutShort);

    // Each run starts at n = 1900, then 2900, and is cut at 1000 passes. Each run draws 1000 lines
    // and leaves n at 2900, then at 3900. The second cut adds no second message.
    const std::wstring rows = L"<while condition=\"n &lt; 4000\"><void expression=\"n = n + 1\"/>"
                              L"<line startPoint=\"Point(0, n)\" endPoint=\"Point(10, n)\"/></while>";
    EXPECT_EQ(run(rows), prDone);
    EXPECT_EQ(run(rows), prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 3900) << "each loop cut after its 1000th pass";
    EXPECT_EQ(container().size(), 2000);
    EXPECT_EQ(container().messages, std::vector<std::wstring>{interpreter::kLoopCutMessage}) << "told once";
    EXPECT_TRUE(container().cutShort) << "part of the drawing left out";
}

// Trace: at n = 1 a line is drawn; at n = 2 continue skips the line; at n = 3 a line is drawn; at
// n = 4 break ends the loop. That leaves two lines.
TEST_F(Interpreter, BreakContinueAndTerminateInLoops) {
    // break leaves the loop; continue skips the rest of a pass.
    EXPECT_EQ(run(LR"X(<while condition="n &lt; 10">
        <void expression="n = n + 1"/>
        <if condition="n == 2"><continue/></if>
        <if condition="n == 4"><break/></if>
        <line startPoint="Point(n,0)" endPoint="Point(n,1)"/>
      </while>)X"),
              prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 4);
    EXPECT_EQ(container().size(), 2);  // passes 1 and 3

    // terminate leaves the if and the while, and the whole run returns prTerminate. The void after
    // it never runs, so n stays 7.
    EXPECT_EQ(run(LR"X(<while condition="1">
        <void expression="n = n + 1"/>
        <if condition="n == 7"><terminate/><void expression="n = 100"/></if>
      </while>)X"),
              prTerminate);
    EXPECT_DOUBLE_EQ(number(L"n"), 7);
}

// With a false condition, every else-named child runs in order. Starting from n = 0, n goes to 10
// and then to 20, while the n = 1 before them is skipped. The "false" spelling counts as an else
// too.
TEST_F(Interpreter, IfAndItsElseBranches) {
    for (const wchar_t* name : {L"else", L"Else", L"ELSE", L"false"}) {
        const std::wstring e(name);
        EXPECT_EQ(run(L"<if condition=\"0\"><void expression=\"n = 1\"/><" + e +
                      L"><void expression=\"n = n + 10\"/></" + e + L"><" + e +
                      L"><void expression=\"n = n * 2\"/></" + e + L"></if>"),
                  prDone)
            << name;
        EXPECT_DOUBLE_EQ(number(L"n"), 20) << name;
        // Adding n again as 0 resets it for the next spelling; the next pass again expects 20.
        expression.AddVariant(new xInt(L"n", 0));
    }
    // With a true condition every else branch is skipped.
    EXPECT_EQ(run(LR"X(<if condition="1"><void expression="n = 1"/><else><void expression="n = 2"/></else><void expression="n = n + 5"/></if>)X"),
              prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 6);
    EXPECT_EQ(run(LR"X(<if condition="0"><void expression="n = 1"/></if>)X"), prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 6);
    // A break inside an else branch leaves the if as prBreak, and the rest of that branch is
    // skipped.
    EXPECT_EQ(run(LR"X(<if condition="0"><else><break/><void expression="n = 1"/></else></if>)X"), prBreak);
    EXPECT_DOUBLE_EQ(number(L"n"), 6);
}

// An expression that cannot be evaluated ends its statement, not the module.
TEST_F(Interpreter, ExpressionErrorsAreNotHandled) {
    // Each failing expression ends only its own statement, with prNotHandled. Nothing is assigned
    // and nothing is drawn.
    EXPECT_EQ(run(L"<void expression=\"1 +\"/>"), prNotHandled);
    EXPECT_EQ(run(L"<if condition=\"nosuch\"><void expression=\"n = 1\"/></if>"), prNotHandled);
    EXPECT_EQ(run(L"<while condition=\"(\"><void expression=\"n = 1\"/></while>"), prNotHandled);
    EXPECT_EQ(run(L"<rect center=\"Point(1,\"/>"), prNotHandled);
    EXPECT_EQ(run(L"<line startPoint=\"x.y.z\"/>"), prNotHandled);
    EXPECT_DOUBLE_EQ(number(L"n"), 0);
    EXPECT_EQ(container().size(), 0);
    // Inside a loop only the failing statement is lost.
    EXPECT_EQ(run(LR"X(<while condition="n &lt; 3"><void expression="n = n + 1"/><void expression="bad("/></while>)X"),
              prDone);
    EXPECT_DOUBLE_EQ(number(L"n"), 3);
}

// A property whose name is new adds one preset. The same name again updates that preset in place
// and keeps the attributes it does not repeat, such as lineStyle. Values are stored as text, so
// "2*3" is not evaluated.
TEST_F(Interpreter, PropertyChangesOnlyTheInterpretersCopy) {
    const std::size_t presets = output->settings.children.size();
    EXPECT_EQ(run(LR"X(<property name="新类" layer="新层" lineStyle="虚线"/>)X"), prDone);
    ASSERT_EQ(output->settings.children.size(), presets + 1);
    const XmlNode& added = output->settings.children.back();
    EXPECT_EQ(added.name, L"property");
    EXPECT_EQ(added.GetProperty(L"layer"), L"新层");
    EXPECT_EQ(run(LR"X(<property name="新类" layer="另一层" color="2*3"/>)X"), prDone);
    ASSERT_EQ(output->settings.children.size(), presets + 1);
    EXPECT_EQ(added.GetProperty(L"layer"), L"另一层");
    EXPECT_EQ(added.GetProperty(L"color"), L"2*3");  // copied as written
    EXPECT_EQ(added.GetProperty(L"lineStyle"), L"虚线");
    EXPECT_EQ(settings.children.size(), presets);

    // A line given propName takes that preset, and its lineStyle shows as curveStyle 2.
    EXPECT_EQ(run(LR"X(<line propName="新类"/>)X"), prDone);
    const auto& line = static_cast<const qbLine&>(*entities().back());
    EXPECT_EQ(line.layer, L"另一层");
    EXPECT_EQ(line.curveStyle, 2);
}

// GetProperty in an unrelated expression reads the presets of the interpreter that owns its
// container. A child given an existing container registers nothing. A copy shares the container
// without owning it, so the container outlives the copy.
TEST_F(Interpreter, GetPropertyFollowsTheRegisteredSettings) {
    xExpression other;
    auto read = [&](const wchar_t* text) { return xVariantPointer(other.Eval(text)); };
    EXPECT_EQ(read(LR"X(GetProperty("构件轮廓", "layer"))X")->toString(), L"钢构件");
    run(LR"X(<property name="构件轮廓" layer="改"/>)X");
    EXPECT_EQ(read(LR"X(GetProperty("构件轮廓", "layer"))X")->toString(), L"改");

    {
        // An interpreter given a container (a referenced module's) registers nothing.
        XmlNode empty(L"drawingSettings");
        entityOutput child(expression, empty, output->container);
        EXPECT_FALSE(child.ownsContainer);
        EXPECT_EQ(read(LR"X(GetProperty("构件轮廓", "layer"))X")->toString(), L"改");
    }
    {
        entityOutput copy(*output);
        EXPECT_EQ(copy.container, output->container);
        EXPECT_FALSE(copy.ownsContainer);
    }
    EXPECT_EQ(output->container->size(), 0);  // still alive after the copy went

    // Once the owning interpreter is gone, GetProperty yields a plain xVariant instead of a preset
    // value.
    output.reset();
    xVariantPointer none = read(LR"X(GetProperty("构件轮廓", "layer"))X");
    EXPECT_TRUE(none->IsKindOf("xVariant"));
}

// Corners are listed clockwise from the top left, and side i runs from corner i to corner i + 1
// mod 4. In the second case, widthDirection (0,3) turns the width onto the y axis, so y spans
// -2..2 and x spans 9..11.
TEST_F(Interpreter, Rectangles) {
    struct Case {
        const wchar_t* markup;
        double corners[4][2];
    } cases[] = {
        {LR"X(<rect center="Point(0,0)" width="4" height="2"/>)X",
         {{-2, 1}, {2, 1}, {2, -1}, {-2, -1}}},
        {LR"X(<rect center="Point(10,0)" width="4" height="2" widthDirection="Point(0,3)"/>)X",
         {{9, -2}, {9, 2}, {11, 2}, {11, -2}}},
    };
    for (const Case& c : cases) {
        // Clearing the container between cases makes entities() hold only the four sides of the
        // current rect.
        output->container->clear();
        EXPECT_EQ(run(c.markup), prDone);
        const auto all = entities();
        ASSERT_EQ(all.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            const auto& line = static_cast<const qbLine&>(*all[i]);
            EXPECT_NEAR(line.startPoint.x, c.corners[i][0], 1e-12) << c.markup << i;
            EXPECT_NEAR(line.startPoint.y, c.corners[i][1], 1e-12) << c.markup << i;
            EXPECT_NEAR(line.endPoint.x, c.corners[(i + 1) % 4][0], 1e-12) << c.markup << i;
            EXPECT_NEAR(line.endPoint.y, c.corners[(i + 1) % 4][1], 1e-12) << c.markup << i;
            EXPECT_EQ(line.curveStyle, 1);
        }
    }
}

}  // namespace
