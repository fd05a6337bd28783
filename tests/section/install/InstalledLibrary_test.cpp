// The installed Section.so finds its shipped files beside itself.
#include <gtest/gtest.h>

#include "Section.h"
#include "ui/Script.h"

namespace {

// Loading the library alone has read the shipped files, so the base types
// are known before anyone calls init.
TEST(InstalledLibrary, LoadingTheLibraryReadsItsFiles)
{
    EXPECT_EQ(section_manager::baseSectionTypes.size(), 14u);
    EXPECT_TRUE(section_manager::isBaseSectionType(L"热轧H型钢"));
    EXPECT_FALSE(section_manager::gbSections.empty());
}

TEST(InstalledLibrary, InitReadsTheShippedLibraryAndTemplates)
{
    section_manager::init();
    EXPECT_EQ(section_manager::baseSectionTypes.size(), 14u);
    const auto it = section_manager::gbSections.find(L"热轧H型钢");
    ASSERT_NE(it, section_manager::gbSections.end());
    const section* hw200 = nullptr;
    for (const section& record : it->second)
        if (record.detailType == L"HW200x200") hw200 = &record;
    ASSERT_NE(hw200, nullptr);
    // Library records carry no properties until a template computes them.
    EXPECT_TRUE(hw200->props.empty());

    section record = *hw200;
    XmlNode element = record.toXml();
    record.fromXml(element);
    EXPECT_NEAR(std::get<double>(record.props.at(L"Area").value), 6353, 5);
    EXPECT_NEAR(std::get<double>(record.props.at(L"Ix").value), 4.72e7, 5e4);
    EXPECT_NEAR(std::get<double>(record.props.at(L"G").value), 49.9, 0.05);

    XmlNode declaration;
    ASSERT_TRUE(declaration.ReadMemory(L"<section name='s' defaultValue='角钢:50x50x5x5.5x1.67'/>"));
    section angle;
    angle.fromDefaultValueXml(declaration);
    EXPECT_NEAR(std::get<double>(angle.props.at(L"Area").value), 480.3, 0.5);
    std::wstring listing;
    angle.getPropString(listing);
    EXPECT_NE(listing.find(L"ix0:"), std::wstring::npos);
}

// The exported dialog over the shipped library: a standard section chosen by
// the scripted user comes back with its computed properties.
TEST(InstalledLibrary, BasicDialogReturnsAShippedSectionWithItsProperties)
{
    ui::resetDialogLayer();
    for (const wchar_t* action :
         {L"choose 5002 热轧H型钢", L"choose 5003 200x200x8x12x13", L"prop 6005 名称 = HW200", L"ok"})
        ASSERT_TRUE(ui::scriptedUser().add(action));
    section result;
    ASSERT_EQ(ShowBasicSectionDlg(result, section(), L"热轧H型钢,热轧T型钢"), 1);
    EXPECT_EQ(ui::scriptedUser().errorCount(), 0);
    EXPECT_EQ(result.type, L"热轧H型钢");
    EXPECT_EQ(result.name, L"HW200");
    EXPECT_EQ(std::get<double>(result.params.at(L"tw")), 8);
    EXPECT_NEAR(std::get<double>(result.props.at(L"Area").value), 6353, 5);
    ui::resetDialogLayer();
}

}  // namespace
