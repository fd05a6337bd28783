// What XML cannot hold, at the write: characters (control characters, U+FFFE,
// U+FFFF, lone surrogates, values beyond U+10FFFF) in texts and attribute
// values, and names that are no XML names, are left out by Save, XmlWriter
// and GetContent, and said; the document always reads back, with everything
// else as it was.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "Morvask.h"
#include "TestFolders.h"
#include "UnstorableText.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/message_box.h"
#include "os/notice.h"

namespace fs = std::filesystem;
using qb_test::Unstorable;

namespace {

std::wstring wide(const fs::path& path) { return os::from_utf8(path.string()); }

bool noticeHas(const std::string& part) {
  for (const std::string& line : os::notice_record())
    if (line.find(part) != std::string::npos) return true;
  return false;
}

// Every file in the folder but `keep`: what a write left behind.
std::vector<std::string> strayFiles(const fs::path& folder, const std::string& keep) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder))
    if (e.path().filename() != keep) names.push_back(e.path().filename().string());
  return names;
}

// How a document is written: XmlNode::Save, XmlWriter::Write of the element,
// XmlWriter::Open of it (its attributes only), GetContent.
enum class Way { save, writer_write, writer_open, content };
// Where the character stands.
enum class Place { attribute, text };

std::string wayName(Way w) {
  switch (w) {
    case Way::save: return "Save";
    case Way::writer_write: return "WriterWrite";
    case Way::writer_open: return "WriterOpen";
    case Way::content: return "GetContent";
  }
  return "?";
}

void PrintTo(Way w, std::ostream* out) { *out << wayName(w); }
void PrintTo(Place p, std::ostream* out) { *out << (p == Place::attribute ? "Attribute" : "Text"); }

using Case = std::tuple<Unstorable, Way, Place>;

std::vector<Case> allCases() {
  std::vector<Case> cases;
  for (Unstorable c : qb_test::allUnstorables())
    for (Way w : {Way::save, Way::writer_write, Way::writer_open, Way::content})
      for (Place p : {Place::attribute, Place::text})
        if (w != Way::writer_open || p == Place::attribute) cases.emplace_back(c, w, p);
  return cases;
}

class UnstorableAtTheWrite : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    os::clear_notice_record();
    file_ = folder_.path() / "settings.xml";
  }
  qb_test::TempFolder folder_;
  fs::path file_;
};

// A value typed with the character between the user's other values: the
// document reads back with the value less the character and every other
// value as it was; what was left out is said, naming the file.
TEST_P(UnstorableAtTheWrite, IsLeftOutAndTheRestReadsBack) {
  const auto [c, way, place] = GetParam();
  XmlNode before(L"entry");
  before.SetProperty(L"key", L"mark");
  before.SetProperty(L"value", L"GJZ-7");
  XmlNode typed(L"entry");
  typed.SetProperty(L"key", L"Expr");
  if (place == Place::attribute)
    typed.SetProperty(L"value", qb_test::withUnstorable(L"1+2", c));
  else
    typed.text = qb_test::withUnstorable(L"1+2", c);
  XmlNode after(L"entry");
  after.SetProperty(L"key", L"steel");
  after.text = L"Q345";

  XmlNode read;
  if (way == Way::content || way == Way::save) {
    // Named for the case: a notice is said once per process.
    XmlNode root(place == Place::attribute ? L"settings" : L"settingsText");
    root.children = {before, typed, after};
    if (way == Way::save) {
      ASSERT_TRUE(root.Save(wide(file_)));
      ASSERT_TRUE(read.ReadFile(wide(file_)));
    } else {
      ASSERT_TRUE(read.ReadMemory(root.GetContent()));
    }
  } else {
    os::AtomicFile out(file_);
    XmlWriter writer(out);
    writer.Open(XmlNode(L"settings"));
    writer.Write(before);
    if (way == Way::writer_write) {
      writer.Write(typed);
    } else {
      writer.Open(typed);
      writer.Close();
    }
    writer.Write(after);
    writer.Close();
    ASSERT_TRUE(writer.Finish());
    ASSERT_TRUE(out.commit());
    ASSERT_TRUE(read.ReadFile(wide(file_)));
  }
  ASSERT_EQ(read.children.size(), 3u);
  EXPECT_EQ(read.children[0].GetProperty(L"value"), L"GJZ-7");
  EXPECT_EQ(read.children[1].GetProperty(L"key"), L"Expr");
  EXPECT_EQ(place == Place::attribute ? read.children[1].GetProperty(L"value") : read.children[1].text, L"1+2");
  EXPECT_EQ(read.children[2].text, L"Q345");

  char code[16];
  std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(qb_test::unstorableChar(c)));
  EXPECT_TRUE(noticeHas(std::string("1 character (") + code + ")")) << code;
  if (way != Way::content) {
    EXPECT_TRUE(noticeHas("XML file " + file_.string()));
    EXPECT_TRUE(strayFiles(folder_.path(), "settings.xml").empty());
  }
}

INSTANTIATE_TEST_SUITE_P(XmlWriter, UnstorableAtTheWrite, ::testing::ValuesIn(allCases()),
                         [](const ::testing::TestParamInfo<Case>& info) {
                           return qb_test::unstorableName(std::get<0>(info.param)) + "_" +
                                  wayName(std::get<1>(info.param)) + "_" +
                                  (std::get<2>(info.param) == Place::attribute ? "Attribute" : "Text");
                         });

// The boundaries of what XML holds, each character between two letters in a
// text and an attribute value: kept exactly when XML holds it.
TEST(XmlCharacters, EachIsKeptExactlyWhenXmlHoldsIt) {
  const struct {
    std::uint32_t code;
    bool holds;
  } table[] = {
      {0x0, false},      {0x1, false},      {0x8, false},       {0x9, true},       {0xA, true},
      {0xB, false},      {0xC, false},      {0xD, true},        {0xE, false},      {0x1B, false},
      {0x1F, false},     {0x20, true},      {0x7F, true},       {0x85, true},      {0x9F, true},
      {0xD7FF, true},    {0xD800, false},   {0xDBFF, false},    {0xDC00, false},   {0xDFFF, false},
      {0xE000, true},    {0xFDD0, true},    {0xFFFD, true},     {0xFFFE, false},   {0xFFFF, false},
      {0x10000, true},   {0x1FFFE, true},   {0x10FFFF, true},   {0x110000, false}, {0x7FFFFFFF, false},
      {0xFFFFFFFF, false},
  };
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "x.xml";
  for (const auto& row : table) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(row.code));
    SCOPED_TRACE(code);
    const wchar_t c = static_cast<wchar_t>(row.code);
    EXPECT_EQ(XmlNode::IsXmlChar(c), row.holds);
    const std::wstring text = std::wstring(L"a") + c + L"b";
    XmlNode root(L"r");
    root.SetProperty(L"v", text);
    root.children.emplace_back(L"t").text = text;
    ASSERT_TRUE(root.Save(wide(file)));
    XmlNode read;
    ASSERT_TRUE(read.ReadFile(wide(file)));
    const std::wstring expected = row.holds ? text : L"ab";
    EXPECT_EQ(read.GetProperty(L"v"), expected);
    ASSERT_EQ(read.children.size(), 1u);
    EXPECT_EQ(read.children[0].text, expected);
    EXPECT_EQ(XmlNode::StorableText(text), expected);
  }
}

// Element and attribute names: one that is no XML name is left out with
// what it holds (a child element's content, an attribute's value); the rest
// of the document reads back.
TEST(XmlNames, ANameXmlCannotHoldIsLeftOutWithWhatItHolds) {
  const struct {
    const wchar_t* name;
    bool holds;
  } table[] = {
      {L"h", true},        {L"_h1.2-x", true},  {L"截面", true},      {L"a:b", true},     {L"h\u00B7\u0300", true},
      {L"", false},        {L"t w", false},     {L"1h", false},       {L"-h", false},     {L".h", false},
      {L"a\x0B" L"b", false}, {L"a\x01", false}, {L"\u00B7h", false}, {L":a", false},     {L"a:", false},
      {L"a:b:c", false},   {L"a:1", false},     {L"a=b", false},      {L"a\"", false},    {L"a<", false},
      {L"\xD800", false},  {L"a\xFFFE", false},
  };
  os::clear_notice_record();
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "x.xml";
  for (const auto& row : table) {
    SCOPED_TRACE(os::to_utf8(XmlNode::StorableText(row.name)));
    EXPECT_EQ(XmlNode::IsXmlName(row.name), row.holds);
    XmlNode root(L"r");
    root.SetProperty(L"kept", L"1");
    XmlNode& named = root.children.emplace_back(row.name);
    named.SetProperty(L"a", L"2");
    named.children.emplace_back(L"inner").text = L"3";
    XmlNode& carrier = root.children.emplace_back(L"carrier");
    carrier.SetProperty(row.name, L"4");
    carrier.SetProperty(L"b", L"5");
    root.children.emplace_back(L"last").text = L"6";
    ASSERT_TRUE(root.Save(wide(file)));
    XmlNode read;
    ASSERT_TRUE(read.ReadFile(wide(file)));
    EXPECT_EQ(read.GetProperty(L"kept"), L"1");
    ASSERT_EQ(read.children.size(), row.holds ? 3u : 2u);
    std::size_t at = 0;
    if (row.holds) {
      EXPECT_EQ(read.children[0].name, row.name);
      EXPECT_EQ(read.children[0].GetProperty(L"a"), L"2");
      ASSERT_EQ(read.children[0].children.size(), 1u);
      EXPECT_EQ(read.children[0].children[0].text, L"3");
      at = 1;
    }
    const XmlNode& readCarrier = read.children[at];
    EXPECT_EQ(readCarrier.name, L"carrier");
    EXPECT_EQ(readCarrier.HasProperty(row.name), row.holds);
    if (row.holds) {
      EXPECT_EQ(readCarrier.GetProperty(row.name), L"4");
    }
    EXPECT_EQ(readCarrier.GetProperty(L"b"), L"5");
    EXPECT_EQ(read.children[at + 1].text, L"6");
    if (!row.holds) {
      EXPECT_TRUE(noticeHas("whose name is no XML name"));
    }
  }
}

// A root whose name XML cannot hold leaves no document: nothing is written,
// the file stays as it was and no temporary file is left.
TEST(XmlNames, ARootXmlCannotHoldIsNotWrittenAndTheFileStays) {
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "x.xml";
  XmlNode old(L"old");
  old.SetProperty(L"v", L"1");
  ASSERT_TRUE(old.Save(wide(file)));
  for (const wchar_t* name : {L"t w", L"a\x0B"}) {
    XmlNode root(name);
    root.SetProperty(L"v", L"2");
    EXPECT_FALSE(root.Save(wide(file)));
    EXPECT_EQ(root.GetContent(), L"");
    os::AtomicFile out(file);
    XmlWriter writer(out);
    writer.Open(root);
    writer.Write(XmlNode(L"child"));
    writer.Close();
    EXPECT_FALSE(writer.Finish());
  }
  XmlNode read;
  ASSERT_TRUE(read.ReadFile(wide(file)));
  EXPECT_EQ(read.name, L"old");
  EXPECT_EQ(read.GetProperty(L"v"), L"1");
  EXPECT_TRUE(strayFiles(folder.path(), "x.xml").empty());
}

// XmlWriter: an element opened under a name XML cannot hold takes what is
// written into it along (nested opens too) until its Close; what follows it
// is written where it belongs.
TEST(XmlNames, AnOpenedElementXmlCannotHoldTakesItsContentAlong) {
  qb_test::TempFolder folder;
  const fs::path file = folder.path() / "x.xml";
  os::AtomicFile out(file);
  XmlWriter writer(out);
  writer.Open(XmlNode(L"自定义"));
  writer.Write(XmlNode(L"first"));
  writer.Open(XmlNode(L"H 型钢"));
  writer.Open(XmlNode(L"inner"));
  writer.Write(XmlNode(L"section"));
  writer.Close();
  writer.Write(XmlNode(L"section"));
  writer.Close();
  writer.Open(XmlNode(L"槽钢"));
  writer.Write(XmlNode(L"section"));
  writer.Close();
  ASSERT_TRUE(writer.Finish());
  ASSERT_TRUE(out.commit());
  XmlNode read;
  ASSERT_TRUE(read.ReadFile(wide(file)));
  ASSERT_EQ(read.children.size(), 2u);
  EXPECT_EQ(read.children[0].name, L"first");
  EXPECT_EQ(read.children[1].name, L"槽钢");
  ASSERT_EQ(read.children[1].children.size(), 1u);
  EXPECT_EQ(read.children[1].children[0].name, L"section");
}

// Random trees of names and texts drawn from what XML holds and what it
// does not: the markup always reads back, as the tree with what XML cannot
// hold taken out.
XmlNode storableTree(const XmlNode& node) {
  XmlNode out(node.name);
  out.text = XmlNode::StorableText(node.text);
  for (const auto& [key, value] : node.properties)
    if (XmlNode::IsXmlName(key)) out.SetProperty(key, XmlNode::StorableText(value));
  for (const XmlNode& child : node.children)
    if (XmlNode::IsXmlName(child.name)) out.children.push_back(storableTree(child));
  return out;
}

void expectSameTree(const XmlNode& a, const XmlNode& b) {
  EXPECT_EQ(a.name, b.name);
  EXPECT_EQ(a.text, b.text) << os::to_utf8(a.name);
  EXPECT_EQ(a.properties, b.properties) << os::to_utf8(a.name);
  ASSERT_EQ(a.children.size(), b.children.size()) << os::to_utf8(a.name);
  for (std::size_t i = 0; i < a.children.size(); ++i) expectSameTree(a.children[i], b.children[i]);
}

TEST(XmlCharacters, RandomTreesAlwaysReadBack) {
  std::mt19937 random(20240611);
  const std::vector<wchar_t> nameChars = {L'a', L'b', L'_', L':', L'-', L'.', L'1', L'截', L'\u00B7',
                                          L'\u0300', L' ', L'\x0B', static_cast<wchar_t>(0xD800)};
  const std::vector<wchar_t> textChars = {L'x', L'<', L'&', L'"', L'>', L'\t', L'\n', L'\r', L'\x0B',
                                          L'\x01', L'\x1B', L'\0', L'值', static_cast<wchar_t>(0xFFFE),
                                          static_cast<wchar_t>(0xFFFF), static_cast<wchar_t>(0xDC00),
                                          static_cast<wchar_t>(0x10FFFF), static_cast<wchar_t>(0x110000)};
  auto draw = [&](const std::vector<wchar_t>& from, std::size_t most) {
    std::wstring s;
    const std::size_t n = random() % (most + 1);
    for (std::size_t i = 0; i < n; ++i) s += from[random() % from.size()];
    return s;
  };
  // A text starts with a letter: white space alone reads as layout.
  auto text = [&] { return L"x" + draw(textChars, 6); };
  auto name = [&] { return std::wstring(1, L"ab截"[random() % 3]) + draw(nameChars, 3); };
  for (int round = 0; round < 300; ++round) {
    SCOPED_TRACE(round);
    XmlNode root(L"root");
    for (int i = 0; i < 4; ++i) {
      XmlNode& child = root.children.emplace_back(random() % 4 == 0 ? draw(nameChars, 3) : name());
      for (int j = 0; j < 3; ++j) child.SetProperty(name(), text());
      if (random() % 2) child.text = text();
      else child.children.emplace_back(name()).SetProperty(name(), text());
    }
    XmlNode read;
    ASSERT_TRUE(read.ReadMemory(root.GetContent()));
    expectSameTree(read, storableTree(root));
  }
}

// A dialog's refusal: the characters are taken out of the typed text and
// the user is told once in a message box; a text XML holds is left alone.
TEST(XmlCharacters, ADialogRefusesThemWithAMessage) {
  os::clear_message_box_record();
  std::wstring clean = L"GJZ-7\t值";
  EXPECT_FALSE(RefuseUnstorableCharacters(clean, nullptr));
  EXPECT_EQ(clean, L"GJZ-7\t值");
  EXPECT_TRUE(os::message_box_record().empty());
  for (Unstorable c : qb_test::allUnstorables()) {
    std::wstring typed = qb_test::withUnstorable(L"GJZ-7", c);
    EXPECT_TRUE(RefuseUnstorableCharacters(typed, nullptr));
    EXPECT_EQ(typed, L"GJZ-7");
  }
  const auto boxes = os::message_box_record();
  ASSERT_EQ(boxes.size(), qb_test::allUnstorables().size());
  EXPECT_EQ(boxes[0].text, L"输入的文字中含有无法保存的字符（如控制字符），这些字符已被删除。");
}

}  // namespace
