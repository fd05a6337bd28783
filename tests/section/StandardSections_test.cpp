// Properties of standard sections from the shipped library, computed through
// their templates and compared with the values the national tables publish,
// to the tables' rounding.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "SectionInternal.h"
#include "SectionManager.h"
#include "SectionTestSupport.h"

namespace {

class StandardSections : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        section_library::reset();
        section_library::loadFrom(shippedDataDir());
    }
    static void TearDownTestSuite() { section_library::reset(); }

    // The standard section of that designation, with its properties computed.
    static section computed(const std::wstring& type, const std::wstring& designation)
    {
        for (const section& candidate : section_manager::gbSections[type]) {
            if (candidate.detailType != designation) continue;
            section record = candidate;
            XmlNode element = record.toXml();
            record.fromXml(element);
            return record;
        }
        ADD_FAILURE() << "not in the library";
        return section();
    }
};

double prop(const section& record, const wchar_t* name)
{
    auto it = record.props.find(name);
    if (it == record.props.end()) {
        ADD_FAILURE() << "property missing";
        return NAN;
    }
    return std::get<double>(it->second.value);
}

// A published value (in cm units) against the computed one (mm units), to
// half a unit of the last printed digit. A few printed values disagree with
// the table's own other columns by more than their rounding (the radii of
// I20a do not follow from its printed Ix, Iy and area; the areas of the
// tapered-flange shapes come from the tables' approximate fillet formula):
// those few carry the wider tolerance noted beside them.
struct Published {
    const wchar_t* property;
    double value;     // as published, in cm, cm^2, cm^3 or cm^4
    int power;        // 1 length, 2 area, 3 modulus, 4 moment
    double halfUnit;  // half a unit of the last published digit
};

struct StandardCase {
    const char* label;
    const wchar_t* type;
    const wchar_t* designation;
    std::vector<Published> values;
};

void PrintTo(const StandardCase& c, std::ostream* out) { *out << c.label; }

class PublishedValues : public StandardSections,
                        public ::testing::WithParamInterface<StandardCase> {};

TEST_P(PublishedValues, MatchTheTables)
{
    const StandardCase& c = GetParam();
    const section record = computed(c.type, c.designation);
    for (const Published& p : c.values) {
        // Weights are in kg/m already (power 0).
        const double inCm = prop(record, p.property) / std::pow(10.0, p.power);
        EXPECT_NEAR(inCm, p.value, p.halfUnit)
            << std::string(p.property, p.property + std::wcslen(p.property));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Tables, PublishedValues,
    ::testing::Values(
        StandardCase{"I20a", L"工字钢", L"I20a",
                     {{L"Area", 35.578, 2, 0.03},  // tables' fillet formula
                      {L"Ix", 2370, 4, 5},
                      {L"Iy", 158, 4, 0.5},
                      {L"Wx", 237, 3, 0.5},
                      {L"Wy", 31.5, 3, 0.1},   // printed Iy / (b/2) is 31.6
                      {L"ix", 8.15, 1, 0.015},  // sqrt(2370 / 35.578) is 8.16
                      {L"iy", 2.12, 1, 0.015}}},  // sqrt(158 / 35.578) is 2.11
        StandardCase{"C20a", L"槽钢", L"[20a",
                     {{L"Area", 28.837, 2, 0.01},  // tables' fillet formula
                      {L"Ix", 1780, 4, 5},
                      {L"Iy", 128, 4, 0.5},
                      {L"Wx", 178, 3, 0.5},
                      {L"Wy", 24.2, 3, 0.05},
                      {L"ix", 7.86, 1, 0.005},
                      {L"iy", 2.11, 1, 0.005},
                      {L"Z0", 2.01, 1, 0.005}}},
        StandardCase{"L50x5", L"角钢", L"L50x5",
                     {{L"Area", 4.803, 2, 0.0005},
                      {L"Ix", 11.21, 4, 0.005},
                      {L"ix", 1.53, 1, 0.005},
                      {L"Ix0", 17.79, 4, 0.005},
                      {L"ix0", 1.92, 1, 0.005},
                      {L"Iy0", 4.64, 4, 0.01},  // Ix0 + Iy0 = 2 Ix gives 4.63
                      {L"iy0", 0.98, 1, 0.005},
                      {L"x0", 1.42, 1, 0.005}}},
        StandardCase{"L63x40x5", L"角钢", L"L63x40x5",
                     {{L"Area", 4.993, 2, 0.0005},
                      {L"Ix", 20.02, 4, 0.005},
                      {L"Iy", 6.31, 4, 0.005},
                      {L"ix", 2.00, 1, 0.005},
                      {L"iy", 1.12, 1, 0.005},
                      {L"x0", 0.95, 1, 0.005},
                      {L"y0", 2.08, 1, 0.005}}},
        StandardCase{"HW200x200", L"热轧H型钢", L"HW200x200",
                     {{L"Area", 63.53, 2, 0.005},
                      {L"Ix", 4720, 4, 5},
                      {L"Iy", 1600, 4, 5},
                      {L"Wx", 472, 3, 0.5},
                      {L"Wy", 160, 3, 0.5},
                      {L"ix", 8.61, 1, 0.006},  // sqrt(4720 / 63.53) is 8.62
                      {L"iy", 5.02, 1, 0.005}}},
        StandardCase{"HN400x200", L"热轧H型钢", L"HN400x200",
                     {{L"Area", 83.37, 2, 0.005},
                      {L"Ix", 23500, 4, 50},
                      {L"Iy", 1740, 4, 5},
                      {L"Wx", 1170, 3, 5},
                      {L"Wy", 174, 3, 0.5},
                      {L"ix", 16.8, 1, 0.05},
                      {L"iy", 4.56, 1, 0.005}}},
        StandardCase{"Pipe89x4", L"圆管", L"Φ89x4",
                     {{L"Area", 10.68, 2, 0.005},
                      {L"Ix", 96.68, 4, 0.005},
                      {L"Wx", 21.73, 3, 0.005},
                      {L"ix", 3.01, 1, 0.005},
                      {L"G", 8.38, 0, 0.005}}}),
    [](const ::testing::TestParamInfo<StandardCase>& info) { return std::string(info.param.label); });

}  // namespace
