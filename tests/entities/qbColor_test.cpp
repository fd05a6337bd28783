/*
 * Tests of qbColor's four byte fields, its default state and its conversions to and from text and
 * packed numbers. Each test changes a colour through Set or SetIndex and reads the bytes back
 * through expectBytes, so a failure names the byte that differs. The index is kept apart from the
 * bytes: the text and number setters are checked to leave it as it was.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "qbColor.h"

namespace {

void expectBytes(const qbColor& c, int r, int g, int b, int a) {
    EXPECT_EQ(c.r, r);
    EXPECT_EQ(c.g, g);
    EXPECT_EQ(c.b, b);
    EXPECT_EQ(c.a, a);
}

TEST(qbColor, DefaultsAndLayout) {
    qbColor c;
    expectBytes(c, 0, 0, 0, 255);
    EXPECT_EQ(c.GetIndex(), -1);
    // The four bytes lead the record in r, g, b, a order.
    std::uint32_t head;
    std::memcpy(&head, &c, sizeof head);
    // On a little-endian machine r lands in the lowest byte and the default alpha of 255 in the
    // highest, which gives 0xff000000.
    EXPECT_EQ(head, 0xff000000u);
}

struct ParseCase {
    const wchar_t* text;
    int r, g, b, a;
};

TEST(qbColor, TextSetsOnlyTheBytesItGives) {
    const ParseCase cases[] = {
        {L"255,0,0", 255, 0, 0, 77},
        {L"255,0,0,128", 255, 0, 0, 128},
        {L"300,0,0", 44, 0, 0, 77},       // low 8 bits
        {L"10,20", 10, 20, 9, 77},
        {L"1,2,3,4,5", 1, 2, 3, 4},       // the fifth piece is ignored
        {L"7", 7, 8, 9, 77},              // a single number is red
        {L"", 6, 8, 9, 77},               // nothing to set
        {L"x,20,y", 6, 20, 9, 77},        // a piece that is not a number keeps its byte
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "text " << c.text);
        qbColor colour;
        // Every byte and the index start from distinct values, so each case shows exactly which
        // bytes the text overwrote.
        colour.Set(6, 8, 9, 77);
        colour.SetIndex(5);
        colour.Set(std::wstring(c.text));
        expectBytes(colour, c.r, c.g, c.b, c.a);
        EXPECT_EQ(colour.GetIndex(), 5);
    }
    // Built from text, the colour starts from the defaults, so a missing alpha reads 255 rather
    // than 77.
    qbColor fromText(L"1,2,3");
    expectBytes(fromText, 1, 2, 3, 255);
    EXPECT_EQ(fromText.GetIndex(), -1);
}

TEST(qbColor, TextAndNumberForms) {
    qbColor c;
    EXPECT_EQ(c.ToString(false), L"0,0,0");
    EXPECT_EQ(c.ToString(true), L"0,0,0,255");
    EXPECT_EQ(c.ToCADULong(), 0xffffffffu);
    c.a = 3;
    EXPECT_EQ(c.ToCADULong(), 0xffffffffu);  // black whatever the alpha

    c.Set(1, 2, 3, 4);
    c.SetIndex(200);
    EXPECT_EQ(c.ToString(false), L"1,2,3");
    EXPECT_EQ(c.ToString(true), L"1,2,3,4");
    // ToULong puts r in the low byte: 1, 2, 3 give 0x00030201, and alpha 4 fills the top byte only
    // when asked.
    EXPECT_EQ(c.ToULong(false), 0x00030201u);
    EXPECT_EQ(c.ToULong(true), 0x04030201u);
    // ToCADULong reverses the order, with r high among the low 24 bits: 1, 2, 3 give 0x010203.
    EXPECT_EQ(c.ToCADULong() & 0xffffffu, 0x010203u);

    c.Set(255, 128, 0, 0);
    EXPECT_EQ(c.ToString(true), L"255,128,0,0");

    qbColor v;
    // Unpacking reads the low byte as r, so 0x33 becomes red; without alpha the 0x80 is dropped
    // and a becomes 255.
    v.Set(0x80112233u, false);
    expectBytes(v, 0x33, 0x22, 0x11, 255);
    v.Set(0x80112233u, true);
    expectBytes(v, 0x33, 0x22, 0x11, 0x80);
    EXPECT_EQ(v.GetIndex(), -1);

    qbColor back;
    back.Set(c.ToULong(true), true);
    EXPECT_EQ(back.ToULong(true), c.ToULong(true));
}

}  // namespace
