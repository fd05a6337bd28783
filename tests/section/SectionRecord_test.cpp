// The section record: comparison, its XML forms, the property listing and
// the property receivers.
#include <gtest/gtest.h>

#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionTestSupport.h"

namespace {

// Reads a numeric parameter by name; `at` throws if the name is absent, and `std::get` throws if
// the parameter holds a nested section instead of a number.
double number(const section& record, const wchar_t* name)
{
    return std::get<double>(record.params.at(name));
}

// Loads the shipped section library once for the whole suite, because property values are computed
// from the type templates it holds. Resetting before loading keeps state from earlier suites out,
// and resetting afterwards leaves later suites an empty library.
class SectionRecord : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        section_library::reset();
        section_library::loadFrom(shippedDataDir());
    }
    static void TearDownTestSuite() { section_library::reset(); }
};

// Only the name takes part in `==` and `<`, so different types still compare equal. "L50x5" sorts
// before "L63x6" because '5' < '6' at the first differing character.
TEST_F(SectionRecord, ComparesByNameAlone)
{
    section a, b;
    a.name = b.name = L"L50x5";
    a.type = L"角钢";
    b.type = L"槽钢";
    EXPECT_TRUE(a == b);
    b.name = L"L63x6";
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a == b);
}

// An attached section belongs to its record: a copy of the record copies it,
// and records compare their attached sections as sections compare.
TEST_F(SectionRecord, AttachedSectionsAreCopiedWithTheRecordAndComparedAsSections)
{
    // An attached section is stored as a `NestedSection` parameter. Changing the copy's "d" to 70
    // leaves the original at 60, so the copy owns its own nested section. Equality of the
    // parameter maps still holds because nested sections compare by name alone.
    section inner;
    inner.name = L"pipe";
    inner.params[L"d"] = 60.0;
    section record;
    record.params[L"inner"] = inner;
    record.params[L"w"] = 80.0;

    section copy = record;
    section& copied = *std::get<NestedSection>(copy.params.at(L"inner"));
    copied.params[L"d"] = 70.0;
    copied.type = L"圆管";
    EXPECT_EQ(number(*std::get<NestedSection>(record.params.at(L"inner")), L"d"), 60);
    EXPECT_EQ(copy.params, record.params);  // same name: the same section
    copied.name = L"other";
    EXPECT_NE(copy.params, record.params);

    // Assignment copies the nested section as well, so renaming the copy's section afterwards does
    // not reach `record`.
    record = copy;
    EXPECT_EQ(std::get<NestedSection>(record.params.at(L"inner"))->name, L"other");
    copied.name = L"changed after";
    EXPECT_EQ(std::get<NestedSection>(record.params.at(L"inner"))->name, L"other");
}

// All four attributes are written even when only `name` is set. Properties are never written, so a
// record with only properties has no child elements.
TEST_F(SectionRecord, ElementFormHasTheFourTextsAndNoProperties)
{
    section record;
    record.name = L"x";
    record.props[L"Area"] = SectionPropValue{1.0, L""};
    XmlNode node = record.toXml();
    EXPECT_EQ(node.name, L"section");
    for (const wchar_t* attribute : {L"name", L"type", L"detailType", L"libName"})
        EXPECT_TRUE(node.HasProperty(attribute));
    EXPECT_TRUE(node.children.empty());
}

// On reading, Area is recomputed from the template: 80 x 120 gives 9600, and the stale description
// is dropped. The nested pipe's area is π/4·(60² − 53²), where 53 = 60 − 2·3.5 is the inner
// diameter.
TEST_F(SectionRecord, RoundTripKeepsTextsAndParametersAndRecomputesProperties)
{
    section inner;
    inner.name = L"60x3.5";
    inner.type = L"圆管";
    inner.params = {{L"d", 60.0}, {L"t", 3.5}};

    section record;
    record.name = L"80x120";
    record.type = L"矩形截面";
    record.detailType = L"detail";
    record.libName = L"lib";
    record.params = {{L"w", 80.0}, {L"h", 120.0}, {L"odd", 0.1 + 0.2}, {L"pipe", inner}};
    record.props[L"Area"] = SectionPropValue{1.0, L"stale"};

    XmlNode node = record.toXml();
    section read;
    read.fromXml(node);
    EXPECT_EQ(read.name, record.name);
    EXPECT_EQ(read.type, record.type);
    EXPECT_EQ(read.detailType, record.detailType);
    EXPECT_EQ(read.libName, record.libName);
    EXPECT_EQ(number(read, L"odd"), 0.1 + 0.2);  // numbers read back exactly
    const section& pipe = *std::get<NestedSection>(read.params.at(L"pipe"));
    EXPECT_EQ(pipe.type, L"圆管");
    EXPECT_EQ(number(pipe, L"t"), 3.5);
    // Properties are computed from the type's template, never copied.
    EXPECT_DOUBLE_EQ(std::get<double>(read.props.at(L"Area").value), 9600);
    EXPECT_TRUE(read.props.at(L"Area").desc.empty());
    EXPECT_NEAR(std::get<double>(pipe.props.at(L"Area").value),
                3.14159265358979 / 4 * (60 * 60 - 53 * 53), 1e-6);
}

// Reading merges into the existing record. "keep" survives and "h" becomes 5. "b" keeps 2 because
// its text is not a number. The nested section and the property element add no parameters.
TEST_F(SectionRecord, ReadingKeepsUnnamedParametersAndSkipsOddChildren)
{
    XmlNode node = parseXml(
        L"<section name='n' type='无模板'><h>5</h><section type='圆钢'><d>3</d></section>"
        L"<property name='Area' value='7'/><b>notanumber</b></section>");
    section record;
    record.params[L"keep"] = 1.0;
    record.params[L"h"] = 1.0;
    record.params[L"b"] = 2.0;
    record.props[L"Area"] = SectionPropValue{42.0, L""};
    record.fromXml(node);
    EXPECT_EQ(number(record, L"keep"), 1);
    EXPECT_EQ(number(record, L"h"), 5);
    EXPECT_EQ(number(record, L"b"), 2);  // text that is not a number is skipped
    EXPECT_EQ(record.params.size(), 3u);   // no nested record without innerName, no property
    // No template for the type: the properties stay.
    EXPECT_EQ(std::get<double>(record.props.at(L"Area").value), 42);
}

// One declaration, the type it should produce and the numeric parameters expected afterwards.
struct DefaultValueCase {
    const wchar_t* markup;
    const wchar_t* type;  // empty: the record stays unchanged
    std::map<std::wstring, double> params;
};

// Prints a fixed word, so gtest does not dump the struct's bytes when a case fails.
void PrintTo(const DefaultValueCase&, std::ostream* out) { *out << "declaration"; }

// Combines the library-loading fixture with a parameter, so default values can be matched to
// templates.
class DefaultValues : public SectionRecord, public ::testing::WithParamInterface<DefaultValueCase> {};

// `detailType` must survive, and properties exist exactly when a type was recognised.
TEST_P(DefaultValues, FillTheRecord)
{
    const DefaultValueCase& c = GetParam();
    XmlNode declaration = parseXml(c.markup);
    section record;
    record.detailType = L"kept";
    record.fromDefaultValueXml(declaration);
    EXPECT_EQ(record.type, c.type);
    EXPECT_EQ(record.detailType, L"kept");
    std::map<std::wstring, double> params;
    for (const auto& [name, value] : record.params) params[name] = std::get<double>(value);
    EXPECT_EQ(params, c.params);
    EXPECT_EQ(record.props.empty(), std::wstring(c.type).empty());
}

// The numbers after the colon are split at 'x' and assigned in template parameter order. The
// seventh number, 99, for the six-parameter 工字钢 is dropped. A bare type name, or a declaration
// such as 扁钢:60x6, leaves the record unchanged. A `defaultSection` of type 不等边角钢 becomes 角钢, with
// B and b also copied to b1 and b2. A 焊接H型钢 copies t1 and t2 to tf1 and tf2.
INSTANTIATE_TEST_SUITE_P(
    Declarations, DefaultValues,
    ::testing::Values(
        DefaultValueCase{L"<section name='s' defaultValue='角钢:63x40x5x7x2.3'/>",
                         L"角钢",
                         {{L"b1", 63}, {L"b2", 40}, {L"t", 5}, {L"r", 7}, {L"r1", 2.3}}},
        DefaultValueCase{L"<section name='s' defaultValue='工字钢:200x100x7x11.4x9x4.5x99'/>",
                         L"工字钢",
                         {{L"h", 200}, {L"b", 100}, {L"tw", 7}, {L"t", 11.4}, {L"r", 9}, {L"r1", 4.5}}},
        // Fewer numbers than parameters: the rest stay unset.
        DefaultValueCase{L"<section name='s' defaultValue='圆管:60'/>", L"圆管", {{L"d", 60}}},
        DefaultValueCase{L"<section name='s' defaultValue='角钢'/>", L"", {}},
        DefaultValueCase{L"<section name='s' defaultValue='扁钢:60x6'/>", L"", {}},
        DefaultValueCase{
            L"<section name='s'><defaultSection type='不等边角钢' name='L63x40x5' category='GB'>"
            L"<B>63</B><b>40</b><t>5</t></defaultSection></section>",
            L"角钢",
            {{L"B", 63}, {L"b", 40}, {L"b1", 63}, {L"b2", 40}, {L"t", 5}}},
        DefaultValueCase{
            L"<section name='s'><defaultSection type='焊接H型钢' name='w'>"
            L"<h>400</h><t1>12</t1><t2>10</t2></defaultSection></section>",
            L"焊接H型钢",
            {{L"h", 400}, {L"t1", 12}, {L"t2", 10}, {L"tf1", 12}, {L"tf2", 10}}},
        // Only an input element named "section" has a default section.
        DefaultValueCase{L"<input name='s'><defaultSection type='圆钢'><d>3</d></defaultSection></input>",
                         L"", {}},
        DefaultValueCase{L"<section name='s'><defaultSection type='工字型'><h>3</h></defaultSection></section>",
                         L"", {}}),
    [](const ::testing::TestParamInfo<DefaultValueCase>& info) {
        // Test names are built from the index, because the wide-string markup cannot form a valid
        // gtest name.
        return "case" + std::to_string(info.index);
    });

// An older `defaultSection` also carries a name and a category, which land in `name` and
// `libName`. Area is computed from the template.
TEST_F(SectionRecord, OlderDefaultSectionTakesNameAndCategory)
{
    XmlNode declaration = parseXml(
        L"<section><defaultSection type='等边角钢' name='L50x5' category='GB/T 706'>"
        L"<B>50</B><b>50</b><t>5</t><r>5.5</r></defaultSection></section>");
    section record;
    record.fromDefaultValueXml(declaration);
    EXPECT_EQ(record.name, L"L50x5");
    EXPECT_EQ(record.libName, L"GB/T 706");
    EXPECT_NEAR(std::get<double>(record.props.at(L"Area").value), 480.3, 0.5);
}

// `getPropString` appends to the given text, so the leading ">" stays. Each block opens with a
// CRLF and a heading framed by 12 em dashes. Properties follow in name order (Area, Iy, spec) and
// attached sections in ascending index. 1234567.891234 shows as 1234567.891, and 1e-12 keeps
// exponent form.
TEST_F(SectionRecord, PropertyListing)
{
    const std::wstring dashes(12, L'\u2014');
    section record;
    std::wstring text = L">";
    record.getPropString(text);
    EXPECT_EQ(text, L">\r\n" + dashes + L"全截面" + dashes + L"\r\n");

    record.props[L"Iy"] = SectionPropValue{1234567.891234, L""};
    record.props[L"Area"] = SectionPropValue{9600.0, L"面积"};
    record.props[L"spec"] = SectionPropValue{std::wstring(L"I20a"), L"d"};
    record.attachedProps[2][L"Area"] = SectionPropValue{1e-12, L""};
    record.attachedProps[1][L"Area"] = SectionPropValue{0.5, L""};
    text.clear();
    record.getPropString(text);
    EXPECT_EQ(text, L"\r\n" + dashes + L"全截面" + dashes + L"\r\n" +
                        L"Area:\t\t\t9600\t\t\t面积\r\n"
                        L"Iy:\t\t\t1234567.891\t\t\t\r\n"
                        L"spec:\t\t\tI20a\t\t\td\r\n" +
                        L"\r\n" + dashes + L"第1个附属截面" + dashes + L"\r\n" +
                        L"Area:\t\t\t0.5\t\t\t\r\n" +
                        L"\r\n" + dashes + L"第2个附属截面" + dashes + L"\r\n" +
                        L"Area:\t\t\t1e-12\t\t\t\r\n");
}

// Both receivers write into the same record, so the later call replaces Area's value and
// description (6, "second"). When a text is given it is stored and the number 7 is ignored. A
// non-zero index goes into `attachedProps` under that index, and no entry is created for index 1.
TEST_F(SectionRecord, ReceiversStoreByIndexTextBeforeNumber)
{
    section record;
    EnumSectionProperty receiver{&record};
    EnumSectionProperty2 receiver2{&record};
    receiver.onSectionProperty(0, L"Area", nullptr, 5, L"");
    receiver2.onSectionProperty(0, L"Area", nullptr, 6, L"second");
    receiver.onSectionProperty(0, L"spec", L"I20a", 7, L"text wins");
    receiver2.onSectionProperty(2, L"Ix", nullptr, 8, L"");
    EXPECT_EQ(std::get<double>(record.props.at(L"Area").value), 6);
    EXPECT_EQ(record.props.at(L"Area").desc, L"second");
    EXPECT_EQ(std::get<std::wstring>(record.props.at(L"spec").value), L"I20a");
    EXPECT_EQ(std::get<double>(record.attachedProps.at(2).at(L"Ix").value), 8);
    EXPECT_EQ(record.attachedProps.count(1), 0u);
}

}  // namespace
