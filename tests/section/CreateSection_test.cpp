// Template evaluation: CreateSection and FreeSection.
#include <gtest/gtest.h>

#include <algorithm>

#include "SectionDrawing.h"
#include "SectionScript.h"
#include "SectionTestSupport.h"

namespace {

// A 10 x 20 rectangle placed by its corner points.
const wchar_t* const kRectanglePieces =
    L"<point name='p1' valueString='0,0'/><point name='p2' valueString='w,0'/>"
    L"<point name='p3' valueString='w,hh'/><point name='p4' valueString='0,hh'/>"
    L"<subSec><point value='p1'/><point value='p2'/><point value='p3'/><point value='p4'/></subSec>";

// Wraps the rectangle pieces in a composition that first declares w as 10 and hh as 20; any extra
// markup goes after the outline, still inside the composition.
std::wstring rectangleComposition(const std::wstring& extra = L"")
{
    return L"<composition><real name='w' value='10'/><real name='hh' value='20'/>" +
           std::wstring(kRectanglePieces) + extra + L"</composition>";
}

// Owns the drawing of one evaluation; the destructor hands it to FreeSection even when creation
// returned null.
struct Evaluation {
    ReportedProps props;
    SectionDrawing* drawing = nullptr;
    ~Evaluation() { FreeSection(drawing); }
};

// Both markups are parsed first; properties reach result.props through its callback, and the
// drawing is kept for the destructor to free.
void evaluate(Evaluation& result, const std::wstring& templateMarkup,
              const std::wstring& sectionMarkup = L"<section/>")
{
    XmlNode tmpl = parseXml(templateMarkup);
    XmlNode element = parseXml(sectionMarkup);
    result.drawing = CreateSection(tmpl, element, result.props.callback());
}

TEST(CreateSection, RectangleReportsTheStandardPropertiesInOrderAndDrawsItsOutline)
{
    Evaluation e;
    evaluate(e, L"<section type='t'><input/>" + rectangleComposition() + L"</section>");
    ASSERT_NE(e.drawing, nullptr);
    // The twenty standard properties in the order they must arrive. Wy1 and Wy2 are left out here:
    // the loop below filters them and the size check counts them back in.
    const std::vector<std::wstring> names = {
        L"MinX", L"MinY", L"MaxX", L"MaxY", L"NAxisX", L"NAxisY", L"Peri", L"Area",
        L"Ix",   L"Iy",   L"Wx1",  L"Wx2",  L"Ixy",    L"Alpha",  L"Ix0",  L"Iy0",
        L"CntX", L"CntY", L"Wpx",  L"Wpy"};
    std::vector<std::wstring> reported;
    for (const auto& [index, name] : e.props.order) {
        EXPECT_EQ(index, 0);
        if (name != L"Wy1" && name != L"Wy2") reported.push_back(name);
    }
    EXPECT_EQ(reported, names);
    // 20 names plus Wy1 and Wy2 make 22 entries, with Wy2 at position 13.
    EXPECT_EQ(e.props.order.size(), 22u);
    EXPECT_EQ(e.props.order[13].second, L"Wy2");
    EXPECT_NEAR(e.props.number(0, L"Area"), 200, 1e-9);
    // For b 10 and h 20, Ix = b h^3 / 12 = 10 * 8000 / 12, about 6666.67; the perimeter is 2 * (10
    // + 20) = 60.
    EXPECT_NEAR(e.props.number(0, L"Ix"), 10.0 * 20 * 20 * 20 / 12, 1e-6);
    EXPECT_NEAR(e.props.number(0, L"NAxisX"), 10, 1e-8);
    EXPECT_NEAR(e.props.number(0, L"Peri"), 60, 1e-9);
    // Standard properties carry an empty description.
    EXPECT_TRUE(e.props.byIndex[0][L"Area"].desc.empty());
    // One line record per side of the four-corner outline; the drawing's extent matches w and hh.
    ASSERT_EQ(e.drawing->entities.size(), 4u);
    for (const auto& record : e.drawing->entities) EXPECT_TRUE(record->IsKindOf(kLine));
    EXPECT_EQ(e.drawing->maxX, 10);
    EXPECT_EQ(e.drawing->maxY, 20);
}

TEST(CreateSection, WithoutAnInputListThereIsNoSection)
{
    Evaluation e;
    // Without an input element no section is made and nothing is reported.
    evaluate(e, L"<section type='t'>" + rectangleComposition() + L"</section>");
    EXPECT_EQ(e.drawing, nullptr);
    EXPECT_TRUE(e.props.order.empty());
    // FreeSection accepts null, which the Evaluation destructor also relies on.
    FreeSection(nullptr);
}

TEST(CreateSection, SectionValuesOverrideInputDefaults)
{
    Evaluation e;
    // Input b defaults to 20, but the section element's b child gives 30; c has no child and keeps
    // 4; M_PI is known to expressions; o is declared by an element other than real.
    evaluate(e,
             L"<section type='t'><input><real name='b' defaultValue='20'/>"
             L"<real name='c' defaultValue='4'/><other name='o'/>"
             L"</input><composition/><property><p name='b' value='b'/><p name='c' value='c'/>"
             L"<p name='pi' value='M_PI'/><p name='o' value='o'/></property></section>",
             L"<section name='n'><b>30</b><section><d>1</d></section></section>");
    ASSERT_NE(e.drawing, nullptr);
    EXPECT_EQ(e.props.number(0, L"b"), 30);
    EXPECT_EQ(e.props.number(0, L"c"), 4);
    EXPECT_EQ(e.props.number(0, L"pi"), 3.14159265358979323846);
    EXPECT_FALSE(e.props.has(0, L"o"));  // the input was not declared: the entry is skipped
}

// A value or input default that is not a finite number makes no section:
// keeping the default or computing with a non-number would give a section
// that looks right and is not.
struct BadNumber {
    // Test instance name; defaultValue goes into the template's input declaration of w, and value
    // into the section element's w child.
    const char* name;
    const wchar_t* defaultValue;
    const wchar_t* value;
};

class BadNumbers : public ::testing::TestWithParam<BadNumber> {};

TEST_P(BadNumbers, MakeNoSection)
{
    Evaluation e;
    evaluate(e,
             std::wstring(L"<section type='t'><input><real name='w' defaultValue='") +
                 GetParam().defaultValue + L"'/></input>" + rectangleComposition() + L"</section>",
             std::wstring(L"<section name='n'><w>") + GetParam().value + L"</w></section>");
    // A bad number in either place gives no drawing and reports no property at all.
    EXPECT_EQ(e.drawing, nullptr);
    EXPECT_TRUE(e.props.order.empty());
}

// As the section value: text, empty, NaN, infinity, and 1e999, which overflows a double. As the
// default: text and NaN.
INSTANTIATE_TEST_SUITE_P(
    CreateSection, BadNumbers,
    ::testing::Values(BadNumber{"ValueText", L"10", L"abc"}, BadNumber{"ValueEmpty", L"10", L""},
                      BadNumber{"ValueNan", L"10", L"nan"}, BadNumber{"ValueInfinite", L"10", L"inf"},
                      BadNumber{"ValueOverflow", L"10", L"1e999"},
                      BadNumber{"DefaultText", L"x", L"10"}, BadNumber{"DefaultNan", L"nan", L"10"}),
    [](const ::testing::TestParamInfo<BadNumber>& info) { return std::string(info.param.name); });

TEST(CreateSection, SectionInputsAndAttachedValues)
{
    Evaluation e;
    // byText takes type and size from its default text, 80x120 giving Area 9600; byChild takes d
    // from its decl; bare has nothing, so its Area reads 0. inner and listed come from section
    // children matched by innerName: inner from the text 2x3 (Area 6), listed from its type
    // attribute and children (h 5).
    evaluate(e,
             L"<section type='t'><input>"
             L"<section name='byText' defaultValue='矩形截面:80x120'/>"
             L"<section name='byChild'><decl type='圆钢'><d>10</d></decl></section>"
             L"<section name='bare'/></input><composition/><property>"
             L"<p name='a1' value='byText.Area'/><p name='a2' value='byChild.d'/>"
             L"<p name='a3' value='bare.Area'/><p name='a4' value='inner.Area'/>"
             L"<p name='a5' value='listed.h'/></property></section>",
             L"<section><section innerName='inner'>矩形截面:2x3</section>"
             L"<section innerName='listed' type='矩形截面'><w>4</w><h>5</h></section></section>");
    EXPECT_NEAR(e.props.number(0, L"a1"), 9600, 1e-6);
    EXPECT_EQ(e.props.number(0, L"a2"), 10);
    EXPECT_EQ(e.props.number(0, L"a3"), 0);
    EXPECT_NEAR(e.props.number(0, L"a4"), 6, 1e-9);
    EXPECT_EQ(e.props.number(0, L"a5"), 5);
}

TEST(CreateSection, AttachedSectionsTakeTheNextIndexAndAreNotDrawn)
{
    Evaluation e;
    // Three attached children are sections. The first has no composition and takes no index, so
    // the x of 2.5 lands at index 1 and the last rectangle at index 2; the other element takes
    // none.
    evaluate(e, L"<section type='t'><input/>" + rectangleComposition() +
                    L"<attachedSections><section><property><p name='x' value='1'/></property></section>"
                    L"<section>" + rectangleComposition() + L"<property><p name='x' value='2.5'/></property></section>"
                    L"<other>" + rectangleComposition() + L"</other>"
                    L"<section>" + rectangleComposition() + L"</section>"
                    L"</attachedSections></section>");
    ASSERT_NE(e.drawing, nullptr);
    EXPECT_EQ(e.props.byIndex.size(), 3u);
    EXPECT_EQ(e.props.number(1, L"x"), 2.5);
    EXPECT_TRUE(e.props.has(2, L"Area"));
    // Only the main composition's outline is drawn; attached rectangles add no records.
    EXPECT_EQ(e.drawing->entities.size(), 4u);
}

TEST(CreateSection, WithoutAMainCompositionTheFirstAttachedSectionIsIndexZero)
{
    Evaluation e;
    evaluate(e, L"<section type='t'><input/><attachedSections><section>" + rectangleComposition() +
                    L"</section></attachedSections></section>");
    ASSERT_NE(e.drawing, nullptr);
    EXPECT_EQ(e.props.byIndex.size(), 1u);
    EXPECT_NEAR(e.props.number(0, L"Area"), 200, 1e-9);
    // Attached sections draw nothing, so the drawing exists but stays empty.
    EXPECT_TRUE(e.drawing->entities.empty());
}

TEST(CreateSection, MainDeclarationsAreNotSeenByAttachedSections)
{
    Evaluation e;
    evaluate(e, L"<section type='t'><input/><composition><real name='mine' value='7.5'/></composition>"
                L"<property><p name='v' value='mine'/></property><attachedSections><section>"
                L"<composition/><property><p name='v' value='mine'/><p name='w' value='1'/></property>"
                L"</section></attachedSections></section>");
    EXPECT_EQ(e.props.number(0, L"v"), 7.5);
    EXPECT_FALSE(e.props.has(1, L"v"));  // unknown there: skipped, the next entry still runs
    EXPECT_TRUE(e.props.has(1, L"w"));
}

TEST(CreateSection, PropertyEntries)
{
    // The entries of both evaluations below.
    const std::wstring entries =
        L"<p name='double' value='this.Area*2' desc='twice'/>"
        L"<p name='text' value='\"abc\"'/>"
        L"<p name='int' value='3'/>"
        L"<p name='' value='1'/>"
        L"<p name='nothing'/>"
        L"<p name='computed' desc='by statements'><real name='k' value='this.Area'/>"
        L"<real name='computed' value='k + 1'/></p>"
        L"<p name='absent'><real name='other' value='1'/></p>"
        L"<p name='early'><real name='early' value='1.5'/><terminate/><real name='early' value='2'/></p>";

    Evaluation e;
    // Two property elements: the first, holding all entries and seesOwn, gives way to the second.
    evaluate(e, L"<section type='t'><input/>" + rectangleComposition() + L"<property>" +
                    entries +
                    L"<p name='seesOwn' value='double'/>"
                    L"</property><property><p name='last' value='1'/></property></section>");
    // Only the last property element counts.
    EXPECT_FALSE(e.props.has(0, L"double"));
    EXPECT_TRUE(e.props.has(0, L"last"));

    Evaluation f;
    evaluate(f, L"<section type='t'><input/>" + rectangleComposition() + L"<property>" +
                    entries + L"</property></section>");
    // this.Area of the 10 x 20 rectangle doubled gives 400; the quoted value is stored as the text
    // abc, and the literal 3 also arrives as text.
    EXPECT_NEAR(f.props.number(0, L"double"), 400, 1e-9);
    EXPECT_EQ(f.props.byIndex[0][L"double"].desc, L"twice");
    EXPECT_EQ(std::get<std::wstring>(f.props.byIndex[0][L"text"].value), L"abc");
    EXPECT_EQ(std::get<std::wstring>(f.props.byIndex[0][L"int"].value), L"3");
    // computed's statements set k to the Area, 200, then assign k + 1 = 201 to a variable named
    // like the entry, which becomes its value.
    EXPECT_NEAR(f.props.number(0, L"computed"), 201, 1e-9);
    EXPECT_EQ(f.props.byIndex[0][L"computed"].desc, L"by statements");
    // absent assigns no variable of its own name, and nothing has no value, so neither is
    // reported.
    EXPECT_FALSE(f.props.has(0, L"absent"));
    EXPECT_FALSE(f.props.has(0, L"nothing"));
    // terminate stops the statements after the first assignment, so early keeps 1.5.
    EXPECT_EQ(f.props.number(0, L"early"), 1.5);
    // 22 standard entries plus double, text, int, computed and early; the entries named '',
    // nothing and absent add none.
    EXPECT_EQ(f.props.byIndex[0].size(), 22u + 5u);
}

TEST(CreateSection, DrawingHoldsScriptRecordsBeforeTheOutline)
{
    Evaluation e;
    evaluate(e, L"<section type='t'><input/>" +
                    rectangleComposition(L"<text textString='caption' position='p1'/>"
                                         L"<dimLen startPoint='p1' endPoint='p2' dimPoint='p4'/>") +
                    L"</section>");
    ASSERT_NE(e.drawing, nullptr);
    // The text and the length dimension from the composition come first, then the four outline
    // lines.
    ASSERT_EQ(e.drawing->entities.size(), 6u);
    EXPECT_TRUE(e.drawing->entities[0]->IsKindOf(kText));
    EXPECT_TRUE(e.drawing->entities[1]->IsKindOf(kDimLength));
    EXPECT_TRUE(e.drawing->entities[2]->IsKindOf(kLine));
}

TEST(CreateSection, AFailingScriptNeverEscapes)
{
    Evaluation e;
    // A malformed subSec path, member access and nested section value do not stop creation; the
    // drawing still comes back and the later entry q is still evaluated.
    evaluate(e, L"<section type='t'><input><real name='w' defaultValue='1e300'/></input>"
                L"<composition><subSec from='1/'/><real name='x' value='this.'/>"
                L"<section name='s' type='矩形截面'><w>(</w></section></composition>"
                L"<property><p name='p' value='x.y.z('/><p name='q' value='1.5'/></property></section>");
    ASSERT_NE(e.drawing, nullptr);
    EXPECT_EQ(e.props.number(0, L"Area"), 0);
    EXPECT_EQ(e.props.number(0, L"q"), 1.5);
    EXPECT_FALSE(e.props.has(0, L"p"));

    // A receiver that throws ends the evaluation without a section.
    XmlNode tmpl = parseXml(L"<section type='t'><input/>" + rectangleComposition() + L"</section>");
    // The section element is built directly, empty, without parsing.
    XmlNode element(L"section");
    SectionDrawing* drawing = CreateSection(
        tmpl, element, [](int, const wchar_t*, const wchar_t*, double, const wchar_t*) {
            throw std::runtime_error("receiver failed");
        });
    EXPECT_EQ(drawing, nullptr);
}

// Templates whose loops would run for minutes: one statement budget covers
// the whole creation (compositions, attached sections, property entries), so
// the creation ends, keeps what was made and says why in the drawing's
// messages. The budget is lowered here to keep the cases quick.
struct HostileTemplate {
    // Test instance name and the template markup, each made of nested while loops whose condition
    // 1 never ends them.
    const char* name;
    const wchar_t* markup;
};

class HostileTemplates : public ::testing::TestWithParam<HostileTemplate> {
protected:
    // Lowers the shared statement budget for each case and restores kSectionStatementBudget
    // afterwards, so later tests run with the standard budget.
    void SetUp() override { setSectionStatementBudget(20000); }
    void TearDown() override { setSectionStatementBudget(kSectionStatementBudget); }
};

TEST_P(HostileTemplates, StopAtTheBudget)
{
    Evaluation e;
    evaluate(e, GetParam().markup);
    ASSERT_NE(e.drawing, nullptr);
    // The budget's message last; an inner loop cut on the way is told before it.
    ASSERT_FALSE(e.drawing->messages.empty());
    EXPECT_LE(e.drawing->messages.size(), 2u);
    EXPECT_EQ(e.drawing->messages.back(), kSectionBudgetMessage);

    // A sound template runs as before, without a message.
    Evaluation sound;
    // Still under the budget lowered in SetUp, the rectangle finishes within 20000 statements.
    evaluate(sound, L"<section type='t'><input/>" + rectangleComposition() + L"</section>");
    ASSERT_NE(sound.drawing, nullptr);
    EXPECT_TRUE(sound.drawing->messages.empty());
    EXPECT_NEAR(sound.props.number(0, L"Area"), 200, 1e-9);
}

// Nested loops with a statement inside, nested loops with empty bodies, and loops spread over a
// composition, a property entry and an attached section, so that only the shared budget stops
// them.
INSTANTIATE_TEST_SUITE_P(
    CreateSection, HostileTemplates,
    ::testing::Values(
        HostileTemplate{"NestedLoops",
                        L"<section type='t'><input/><composition><while condition='1'><while condition='1'>"
                        L"<while condition='1'><real name='a' value='1'/></while></while></while>"
                        L"</composition></section>"},
        HostileTemplate{"NestedEmptyLoops",
                        L"<section type='t'><input/><composition><while condition='1'><while condition='1'>"
                        L"<while condition='1'/></while></while></composition></section>"},
        HostileTemplate{"LoopsSpreadOverPropertiesAndAttachedSections",
                        L"<section type='t'><input/><composition><while condition='1'><while condition='1'>"
                        L"<real name='a' value='1'/></while></while></composition>"
                        L"<property><p name='p'><while condition='1'><while condition='1'>"
                        L"<real name='p' value='1'/></while></while></p></property>"
                        L"<attachedSections><section><composition><while condition='1'><while condition='1'>"
                        L"<real name='a' value='1'/></while></while></composition></section></attachedSections>"
                        L"</section>"}),
    [](const ::testing::TestParamInfo<HostileTemplate>& info) { return std::string(info.param.name); });

// A while loop cut at its 1000 passes keeps the cut and is told once a
// creation; a loop whose condition ends by itself at 1000 is not cut.
TEST(CreateSection, AWhileCutAtAThousandPassesIsToldOnce)
{
    // A case's while loops, and whether the cut message should appear.
    struct Case {
        const wchar_t* loops;
        bool told;
    };
    // i < 999 and i < 1000 end by themselves after 999 and 1000 passes. In the third case the
    // first loop is cut at 1000 with i at 1000; the second, needing 3000 more passes, is cut too,
    // yet the message appears once.
    const Case cases[] = {
        {L"<while condition='i &lt; 999'><int name='i' value='i + 1'/></while>", false},
        {L"<while condition='i &lt; 1000'><int name='i' value='i + 1'/></while>", false},
        {L"<while condition='i &lt; 2000'><int name='i' value='i + 1'/></while>"
         L"<while condition='i &lt; 4000'><int name='i' value='i + 1'/></while>", true},
    };
    for (const Case& c : cases) {
        Evaluation e;
        evaluate(e, L"<section type='t'><input/>" +
                        rectangleComposition(L"<int name='i' value='0'/>" + std::wstring(c.loops)) +
                        L"</section>");
        ASSERT_NE(e.drawing, nullptr) << c.loops;
        const auto told = std::count(e.drawing->messages.begin(), e.drawing->messages.end(),
                                     std::wstring(kSectionLoopCutMessage));
        EXPECT_EQ(told, c.told ? 1 : 0) << c.loops;
        // The cut message is the only message, so nothing else is reported.
        EXPECT_EQ(e.drawing->messages.size(), static_cast<std::size_t>(told)) << c.loops;
    }
}

}  // namespace
