// XmlNode: reading the three encodings, writing and reading back, attribute
// presence, paths, malformed input.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "DamagedFile.h"
#include "Morvask.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/notice.h"

namespace fs = std::filesystem;

namespace {

std::wstring dataFile(const char* name) {
  std::string path = std::string(QB_TEST_DATA) + "/" + name;
  return std::wstring(path.begin(), path.end());  // the data path is ASCII
}

std::string readBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TempFolder {
 public:
  TempFolder() {
    char pattern[] = "/tmp/morvask_xml_XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempFolder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
  std::wstring file(const char* name) const {
    std::string p = (path / name).string();
    return std::wstring(p.begin(), p.end());
  }
  fs::path path;
};

// Name, text, attributes (present ones) and children, recursively.
void expectSameTree(const XmlNode& a, const XmlNode& b, const std::wstring& where = L"") {
  std::wstring here = where + L"/" + a.name;
  EXPECT_EQ(a.name, b.name) << here;
  EXPECT_EQ(a.text, b.text) << here;
  EXPECT_EQ(a.properties, b.properties) << here;
  ASSERT_EQ(a.children.size(), b.children.size()) << here;
  for (size_t i = 0; i < a.children.size(); ++i) expectSameTree(a.children[i], b.children[i], here);
}

// The tree that every encoding fixture holds.
void expectSectionLibrary(const XmlNode& root) {
  EXPECT_EQ(root.name, L"截面库");
  EXPECT_EQ(root.GetProperty(L"版本"), L"2");
  EXPECT_EQ(root.text, L"");
  ASSERT_EQ(root.children.size(), 2u);
  const XmlNode* section = root.GetNode(L"截面库/group/section");
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->GetProperty(L"name"), L"L50x5");
  EXPECT_EQ(section->GetProperty(L"type"), L"角钢");
  EXPECT_EQ(section->GetProperty(L"note"), L"等边 & 热轧");
  ASSERT_EQ(section->children.size(), 3u);
  EXPECT_EQ(section->children[0].name, L"b1");
  EXPECT_EQ(section->children[0].text, L"50");
  EXPECT_EQ(section->children[2].name, L"t");
  EXPECT_EQ(section->children[2].text, L"5");
  EXPECT_EQ(root.children[1].name, L"说明");
  EXPECT_EQ(root.children[1].text, L"中文文本 ABC 堃");  // 堃 is GBK, not GB2312
}

TEST(XmlNode, ReadsUtf8Utf16AndGbkFilesAndWritesThemBackAsUtf8) {
  TempFolder temp;
  for (const char* name : {"utf8_plain.xml", "utf8_bom.xml", "utf16le_bom.xml", "utf16be_bom.xml",
                           "utf16le_declared.xml", "gbk_declared.xml", "gb2312_declared.xml"}) {
    SCOPED_TRACE(name);
    XmlNode root;
    ASSERT_TRUE(root.ReadFile(dataFile(name)));
    expectSectionLibrary(root);

    ASSERT_TRUE(root.Save(temp.file(name)));
    XmlNode back;
    ASSERT_TRUE(back.ReadFile(temp.file(name)));
    expectSameTree(root, back);
    XmlNode fromContent;
    ASSERT_TRUE(fromContent.ReadMemory(root.GetContent()));
    expectSameTree(root, fromContent);
  }
}

// UTF-16 files, with a byte-order mark or known by '<' as a 16-bit unit, in
// either byte order: a surrogate pair reads as its one character, an
// unpaired surrogate as U+FFFD.
TEST(XmlNode, ReadsSurrogatesOfUtf16Files) {
  TempFolder temp;
  // <a x="(pair)(high alone)">(low alone)钢</a>
  const std::u16string units = u"<a x=\"\xD83D\xDE00\xD800\">\xDC00\u94a2</a>";
  struct Case {
    const char* name;
    bool mark;
    bool littleEndian;
  };
  for (const Case& c : {Case{"le_mark.xml", true, true}, Case{"be_mark.xml", true, false},
                        Case{"le.xml", false, true}, Case{"be.xml", false, false}}) {
    SCOPED_TRACE(c.name);
    std::string bytes;
    for (char16_t unit : (c.mark ? u"\uFEFF" : u"") + units) {
      const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
      bytes += c.littleEndian ? low : high;
      bytes += c.littleEndian ? high : low;
    }
    { std::ofstream(temp.path / c.name, std::ios::binary) << bytes; }
    XmlNode node;
    ASSERT_TRUE(node.ReadFile(temp.file(c.name)));
    EXPECT_EQ(node.name, L"a");
    EXPECT_EQ(node.GetProperty(L"x"), L"\U0001F600\uFFFD");
    EXPECT_EQ(node.text, L"\uFFFD\u94a2");
  }
}

// Bad files give false and an empty node, and nothing is printed (libxml2
// would report encoding errors on standard error).
TEST(XmlNode, BadFilesGiveFalseAndAnEmptyNode) {
  for (const char* name : {"malformed.xml", "unknown_encoding.xml", "utf32le_bom.xml",
                           "gbk_undeclared.xml", "gbk_invalid_bytes.xml", "utf8_invalid_bytes.xml",
                           "greek_invalid_bytes.xml", "no_such_file.xml", "."}) {
    SCOPED_TRACE(name);
    XmlNode node(L"before");
    node.text = L"text";
    node.SetProperty(L"a", L"1");
    node.children.emplace_back(L"child");
    ::testing::internal::CaptureStderr();
    bool tooDeep = true, tooMuchMemory = true;
    EXPECT_FALSE(node.ReadFile(dataFile(name), tooDeep, tooMuchMemory));
    EXPECT_FALSE(tooDeep);
    EXPECT_FALSE(tooMuchMemory);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(node.name.empty());
    EXPECT_TRUE(node.text.empty());
    EXPECT_TRUE(node.properties.empty());
    EXPECT_TRUE(node.children.empty());
  }
}

TEST(XmlNode, MalformedMemoryGivesFalseAndAnEmptyNode) {
  for (const wchar_t* markup :
       {L"", L"   ", L"<a>", L"<a></b>", L"<a x=1/>", L"<a/><b/>", L"text", L"<a>&undefined;</a>"}) {
    XmlNode node(L"before");
    EXPECT_FALSE(node.ReadMemory(markup)) << markup;
    EXPECT_TRUE(node.name.empty()) << markup;
    EXPECT_TRUE(node.children.empty()) << markup;
  }
  // External entities are never loaded.
  XmlNode node;
  node.ReadMemory(L"<!DOCTYPE a [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><a>&e;</a>");
  EXPECT_EQ(node.text.find(L"root:"), std::wstring::npos);
}

// Elements nest kMaxDepth deep at most, through either way of reading (a
// document type declaration takes libxml2's reader); a deeper document fails
// and says why, other failures do not.
TEST(XmlNode, ADocumentNestedTooDeepSaysSo) {
  auto nested = [](int depth, const std::wstring& lead) {
    std::wstring markup = lead;
    for (int i = 0; i < depth; ++i) markup += L"<a>";
    for (int i = 0; i < depth; ++i) markup += L"</a>";
    return markup;
  };
  for (const std::wstring lead : {L"", L"<!DOCTYPE a>"}) {
    SCOPED_TRACE(lead.empty() ? "elements read straight" : "libxml2's reader");
    XmlNode node;
    bool tooDeep = true;
    EXPECT_TRUE(node.ReadMemory(nested(XmlNode::kMaxDepth, lead), tooDeep));
    EXPECT_FALSE(tooDeep);
    const XmlNode* inner = &node;
    int depth = 1;
    for (; !inner->children.empty(); ++depth) inner = &inner->children.front();
    EXPECT_EQ(depth, XmlNode::kMaxDepth);
    for (int depth : {XmlNode::kMaxDepth + 1, 300, 100000}) {
      EXPECT_FALSE(node.ReadMemory(nested(depth, lead), tooDeep)) << depth;
      EXPECT_TRUE(tooDeep) << depth;
      EXPECT_TRUE(node.name.empty());
    }
    EXPECT_FALSE(node.ReadMemory(lead + L"<a><b></a>", tooDeep));
    EXPECT_FALSE(tooDeep) << "malformed, not too deep";
  }
  // Through a file as well.
  TempFolder folder;
  const std::wstring deep = nested(XmlNode::kMaxDepth + 1, L"");
  std::ofstream(folder.path / "deep.xml") << std::string(deep.begin(), deep.end());
  XmlNode node;
  bool tooDeep = false;
  EXPECT_FALSE(node.ReadFile(folder.file("deep.xml"), tooDeep));
  EXPECT_TRUE(tooDeep);
  EXPECT_FALSE(node.ReadFile(folder.file("none.xml"), tooDeep));
  EXPECT_FALSE(tooDeep);
}

XmlNode sampleTree() {
  XmlNode root(L"模块");
  root.SetProperty(L"TypeName", L"钢梯 & <栏杆>");
  root.SetProperty(L"empty", L"");
  root.SetProperty(L"quotes", L"say \"hi\" it's");
  root.SetProperty(L"lines", L"one\ntwo\tthree\r\n");
  XmlNode& module = root.children.emplace_back(L"Module");
  module.SetProperty(L"Name", L"直梯");
  XmlNode& input = module.children.emplace_back(L"Input");
  input.children.emplace_back(L"real").SetProperty(L"name", L"h");
  input.children.back().SetProperty(L"defaultValue", L"3000");
  XmlNode& output = module.children.emplace_back(L"Output");
  XmlNode& text = output.children.emplace_back(L"text");
  text.text = L"  leading and trailing blanks  ";
  XmlNode& mixed = output.children.emplace_back(L"mixed");
  mixed.text = L"a<b>&c";
  mixed.children.emplace_back(L"inner").text = L"x";
  output.children.emplace_back(L"blank").text = L" ";
  root.children.emplace_back(L"空");
  return root;
}

TEST(XmlNode, SaveWritesUtf8ThatReadsBack) {
  TempFolder temp;
  XmlNode root = sampleTree();
  ASSERT_TRUE(root.Save(temp.file("out.xml")));
  std::string bytes = readBytes(temp.path / "out.xml");
  EXPECT_EQ(bytes.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", 0), 0u);
  EXPECT_NE(bytes.find("\xe6\xa8\xa1\xe5\x9d\x97"), std::string::npos);  // 模块 in UTF-8

  XmlNode back;
  ASSERT_TRUE(back.ReadFile(temp.file("out.xml")));
  expectSameTree(root, back);
  EXPECT_TRUE(back.HasProperty(L"empty"));

  // Saving over an existing file replaces it and leaves no temporary file.
  back.GetNode(L"模块/Module")->SetProperty(L"Name", L"斜梯");
  ASSERT_TRUE(back.Save(temp.file("out.xml")));
  XmlNode again;
  ASSERT_TRUE(again.ReadFile(temp.file("out.xml")));
  EXPECT_EQ(again.GetNode(L"模块/Module")->GetProperty(L"Name"), L"斜梯");
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);

  EXPECT_FALSE(XmlNode().Save(temp.file("empty.xml")));
  EXPECT_FALSE(root.Save(temp.file("no_such_folder/out.xml")));
}

// A document of many pieces of markup is written as a whole: every element
// in its place and laid out as a small one is, and a write into a folder
// that cannot be written leaves nothing behind.
TEST(XmlNode, SaveWritesALargeDocumentWhole) {
  TempFolder temp;
  XmlNode root(L"库");
  std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<库>\n";
  for (int g = 0; g < 3; ++g) {
    XmlNode& group = root.children.emplace_back(L"组" + std::to_wstring(g));
    expected += "  <组" + std::to_string(g) + ">\n";
    for (int i = 0; i < 4'000; ++i) {
      XmlNode& item = group.children.emplace_back(L"section");
      item.SetProperty(L"name", L"H" + std::to_wstring(i) + L"&");
      item.children.emplace_back(L"h").text = std::to_wstring(i);
      expected += "    <section name=\"H" + std::to_string(i) + "&amp;\">\n      <h>" + std::to_string(i) +
                  "</h>\n    </section>\n";
    }
    expected += "  </组" + std::to_string(g) + ">\n";
  }
  expected += "</库>\n";
  ASSERT_GT(expected.size(), std::size_t(512) << 10);
  ASSERT_TRUE(root.Save(temp.file("large.xml")));
  EXPECT_EQ(readBytes(temp.path / "large.xml"), expected);
  EXPECT_EQ(std::distance(fs::directory_iterator(temp.path), fs::directory_iterator()), 1);
}

// Written element by element, a document comes out as Save writes it
// whole: each element of the root's children opened, its children written
// whole (an element opened and closed with nothing in it is an empty one).
TEST(XmlWriter, WritesWhatSaveWrites) {
  TempFolder temp;
  XmlNode root = sampleTree();
  root.children.emplace_back(L"没有内容").SetProperty(L"a", L"<\">");
  ASSERT_TRUE(root.Save(temp.file("saved.xml")));
  {
    os::AtomicFile file(temp.path / "written.xml");
    XmlWriter writer(file);
    writer.Open(root);
    for (const XmlNode& child : root.children) {
      if (!child.text.empty()) {
        writer.Write(child);
        continue;
      }
      writer.Open(child);
      for (const XmlNode& grandchild : child.children) writer.Write(grandchild);
      writer.Close();
    }
    ASSERT_TRUE(writer.Finish());  // closes the root
    ASSERT_TRUE(file.commit());
  }
  EXPECT_EQ(readBytes(temp.path / "written.xml"), readBytes(temp.path / "saved.xml"));

  // A file that cannot be written fails the writer.
  os::AtomicFile file(temp.path / "no_such_folder" / "out.xml");
  XmlWriter writer(file);
  writer.Write(root);
  EXPECT_FALSE(writer.Finish());
}

TEST(XmlNode, GetContentReadsBackWithReadMemory) {
  XmlNode root = sampleTree();
  std::wstring markup = root.GetContent();
  EXPECT_EQ(markup.find(L"<?xml"), std::wstring::npos);
  XmlNode back;
  ASSERT_TRUE(back.ReadMemory(markup));
  expectSameTree(root, back);
  EXPECT_EQ(XmlNode().GetContent(), L"");

  // Text given to ReadMemory is already decoded: a declared encoding is ignored.
  XmlNode declared;
  ASSERT_TRUE(declared.ReadMemory(L"<?xml version=\"1.0\" encoding=\"GBK\"?><a b=\"中\">文</a>"));
  EXPECT_EQ(declared.GetProperty(L"b"), L"中");
  EXPECT_EQ(declared.text, L"文");
  // Nor is a byte-order mark before the markup (text decoded from a file
  // that has one) anything but that.
  for (const std::wstring lead : {L"", L"<!DOCTYPE a>"}) {
    XmlNode marked;
    ASSERT_TRUE(marked.ReadMemory(L"\uFEFF<?xml version=\"1.0\"?>" + lead + L"<a b=\"中\">文</a>"));
    EXPECT_EQ(marked.GetProperty(L"b"), L"中");
    EXPECT_EQ(marked.text, L"文");
  }
}

// UTF-8 bytes read as ReadMemory reads them made wide: well-formed ones
// parsed as they are, others (each byte not UTF-8 a U+FFFD) through the
// wide text; the same tree, or the same failure, either way.
TEST(XmlNode, Utf8BytesReadAsTheirWideText) {
  using namespace std::string_literals;
  const std::string cases[] = {
      "<a b=\"中\">文<c/></a>",
      "<?xml version=\"1.0\" encoding=\"GBK\"?><a b=\"中\">文</a>",  // declaration ignored
      "\xEF\xBB\xBF<a b=\"x\"/>",                                      // byte-order mark
      "<!DOCTYPE a><a b=\"\xF0\x9F\x98\x80\"/>",                    // reader way, 4-byte character
      "<a b=\"\xFF\"/>",                                                // not UTF-8
      "<a b=\"\xC0\xAF\"/>",                                           // overlong
      "<a b=\"\xED\xA0\x80\"/>",                                      // surrogate
      "<a b=\"\xF4\x90\x80\x80\"/>",                                 // above U+10FFFF
      "<a>\xE4\xB8</a>",                                                // cut short
      "<a>x</a>\xE4",                                                    // cut short at the end
      "<a>\0</a>"s,                                                      // NUL
      "<a><b></a>",                                                      // malformed
      "",
  };
  for (const std::string& bytes : cases) {
    XmlNode wide, utf8;
    bool wideDeep = false, utf8Deep = true;
    const bool wideOk = wide.ReadMemory(os::from_utf8(bytes), wideDeep);
    EXPECT_EQ(utf8.ReadUtf8(bytes, XmlNode::MemoryAllowed(bytes.size()), utf8Deep), wideOk) << bytes;
    EXPECT_EQ(utf8Deep, wideDeep) << bytes;
    EXPECT_EQ(utf8.GetContent(), wide.GetContent()) << bytes;
  }
  XmlNode replaced;
  bool tooDeep = false;
  ASSERT_TRUE(replaced.ReadUtf8("<a b=\"\xFF\"/>", XmlNode::MemoryAllowed(0), tooDeep));
  EXPECT_EQ(replaced.GetProperty(L"b"), L"\uFFFD");

  // Within the memory given, which several documents may share: the same
  // document reads in room for it and not in less.
  std::string many = "<r>";
  for (int i = 0; i < 20'000; ++i) many += "<a/>";
  many += "</r>";
  XmlNode whole;
  ASSERT_TRUE(whole.ReadUtf8(many, XmlNode::MemoryAllowed(many.size()), tooDeep));
  const std::size_t taken = whole.MemoryBytes();
  XmlNode again;
  EXPECT_TRUE(again.ReadUtf8(many, taken * 2, tooDeep));
  EXPECT_FALSE(again.ReadUtf8(many, taken / 2, tooDeep));
  EXPECT_TRUE(again.name.empty());
}

TEST(XmlNode, ReadingAnAbsentAttributeDoesNotAddIt) {
  TempFolder temp;
  XmlNode node;
  ASSERT_TRUE(node.ReadMemory(L"<a present=\"1\" empty=\"\"/>"));
  EXPECT_TRUE(node.HasProperty(L"present"));
  EXPECT_TRUE(node.HasProperty(L"empty"));
  EXPECT_FALSE(node.HasProperty(L"absent"));

  // Reading the absent one gives an empty text and leaves it absent.
  EXPECT_EQ(node.GetProperty(L"absent"), L"");
  EXPECT_EQ(node.GetProperty(L"other"), L"");
  EXPECT_FALSE(node.HasProperty(L"absent"));
  EXPECT_EQ(node.GetContent().find(L"absent"), std::wstring::npos);
  ASSERT_TRUE(node.Save(temp.file("a.xml")));
  EXPECT_EQ(readBytes(temp.path / "a.xml").find("absent"), std::string::npos);
  XmlNode copy = node;
  EXPECT_FALSE(copy.HasProperty(L"absent"));

  // Each reference is the node's own: assigning one changes nothing else.
  XmlNode other(L"b");
  node.GetProperty(L"absent") = L"set";
  EXPECT_EQ(node.GetProperty(L"other"), L"");
  EXPECT_EQ(other.GetProperty(L"absent"), L"");
  EXPECT_EQ(copy.GetProperty(L"absent"), L"");
  EXPECT_TRUE(node.HasProperty(L"absent"));
  EXPECT_NE(node.GetContent().find(L"absent=\"set\""), std::wstring::npos);

  // The read-only form never adds anything.
  const XmlNode untouched(L"c");
  EXPECT_EQ(untouched.GetProperty(L"x"), L"");
  EXPECT_TRUE(untouched.properties.empty());

  // An attribute set empty on purpose is present and saved.
  other.SetProperty(L"memberName", L"");
  EXPECT_TRUE(other.HasProperty(L"memberName"));
  EXPECT_EQ(other.GetContent(), L"<b memberName=\"\"/>");
}

TEST(XmlNode, GetNodeFollowsTheFirstMatchingChild) {
  XmlNode root;
  ASSERT_TRUE(root.ReadMemory(
      L"<section><input><real name=\"b\"/></input><input><real name=\"c\"/></input>"
      L"<attachedSections/></section>"));
  ASSERT_NE(root.GetNode(L"section/input/real"), nullptr);
  EXPECT_EQ(root.GetNode(L"section/input/real")->GetProperty(L"name"), L"b");
  EXPECT_EQ(root.GetNode(L"section"), &root);
  EXPECT_NE(root.GetNode(L"section/attachedSections"), nullptr);
  EXPECT_EQ(root.GetNode(L"input/real"), nullptr);  // the first step is the node itself
  EXPECT_EQ(root.GetNode(L"section/output"), nullptr);
  EXPECT_EQ(root.GetNode(L"section/input/real/deeper"), nullptr);
  EXPECT_EQ(root.GetNode(L""), nullptr);

  // The pointer leads into the tree: changes through it stay.
  root.GetNode(L"section/input/real")->GetProperty(L"name") = L"changed";
  EXPECT_EQ(root.children[0].children[0].GetProperty(L"name"), L"changed");
}

TEST(XmlNode, CopiesAreDeepAndDocumentOrderIsKept) {
  XmlNode root;
  ASSERT_TRUE(root.ReadMemory(L"<r z=\"1\" a=\"2\"><c1/><c2>t</c2><!-- note --><c1 n=\"second\"/>"
                              L"<?pi data?><c3><![CDATA[<raw> & text]]></c3></r>"));
  ASSERT_EQ(root.children.size(), 4u);
  EXPECT_EQ(root.children[0].name, L"c1");
  EXPECT_EQ(root.children[1].name, L"c2");
  EXPECT_EQ(root.children[2].GetProperty(L"n"), L"second");
  EXPECT_EQ(root.children[3].text, L"<raw> & text");
  EXPECT_EQ(root.properties.begin()->first, L"a");  // sorted by name

  XmlNode copy = root;
  copy.children[1].text = L"changed";
  copy.children.emplace_back(L"c4");
  EXPECT_EQ(root.children[1].text, L"t");
  EXPECT_EQ(root.children.size(), 4u);

  root.Clear();
  EXPECT_TRUE(root.name.empty());
  EXPECT_TRUE(root.children.empty());
  EXPECT_EQ(copy.children.size(), 5u);
}

TEST(XmlNode, MutatedMarkupNeverBreaksTheReader) {
  const std::wstring markup = sampleTree().GetContent();
  const std::wstring pieces[] = {L"<", L">", L"/", L"\"", L"&", L"&amp;", L"<![CDATA[", L"]]>",
                                 L"<!--", L"=", L"\u4e2d", L"<?", L"\n", L""};
  std::mt19937 random(7);
  int parsed = 0;
  for (int i = 0; i < 3000; ++i) {
    std::wstring text = markup;
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      size_t at = random() % (text.size() + 1);
      size_t cut = random() % 4;
      text.replace(at, std::min(cut, text.size() - at), pieces[random() % std::size(pieces)]);
    }
    XmlNode node;
    if (node.ReadMemory(text)) {
      ++parsed;
      EXPECT_FALSE(node.name.empty());
      XmlNode back;
      EXPECT_TRUE(back.ReadMemory(node.GetContent())) << node.GetContent();
    } else {
      EXPECT_TRUE(node.name.empty());
    }
  }
  EXPECT_GT(parsed, 0);
}

// Documents with a document type declaration take libxml2's reader, the
// others its element callbacks: both must give the same tree, and fail alike.
void expectReadAlike(const std::wstring& markup) {
  XmlNode direct;
  XmlNode reader;
  const bool directOk = direct.ReadMemory(markup);
  const bool readerOk = reader.ReadMemory(L"<!DOCTYPE any>" + markup);
  ASSERT_EQ(directOk, readerOk) << testing::PrintToString(markup);
  if (directOk) expectSameTree(direct, reader);
}

TEST(XmlNode, BothWaysOfReadingGiveTheSameTree) {
  const wchar_t* markups[] = {
      L"<a/>",
      L"<a x='1' b=\"2\" a=\"&amp;&lt;&gt;&quot;&apos;&#38;&#x4E2D;&#10;\"/>",
      L"<a v=\"tab\there\nline  two\"/>",
      L"<a>one &amp; two<b/>three<![CDATA[<raw> & ]]>four<!-- no --><?pi x?></a>",
      L"<a>\n  <b>x</b>\n  <c/>\n</a>",
      L"<a> <b/> </a>",
      L"<p:a xmlns:p=\"urn:p\" xmlns=\"urn:d\" p:x=\"1\" y=\"2\"><p:b/></p:a>",
      L"<p:a q:x=\"1\"><r:b xml:lang=\"zh\"/></p:a>",  // undeclared prefixes
      L"<截面库 版本=\"2\"><工字钢 名=\"热轧 &amp; 焊接\">中文</工字钢></截面库>",
      L"<a>&#x1F600; &#65;</a>",
      L"<a>&undefined;</a>",
      L"<a><b></a>",
      L"<a/><b/>",
      L"",
  };
  for (const wchar_t* markup : markups) expectReadAlike(markup);
  // And every variant of a sample tree that random edits make.
  const std::wstring sample = sampleTree().GetContent();
  const std::wstring pieces[] = {L"<", L">", L"/", L"\"", L"&", L"&amp;", L"&#38;", L"<![CDATA[",
                                 L"]]>", L"<!--", L"=", L"\u4e2d", L"\n", L" a='&lt;'", L""};
  std::mt19937 random(11);
  for (int i = 0; i < 2000; ++i) {
    std::wstring text = sample;
    for (int edits = 1 + static_cast<int>(random() % 3); edits > 0; --edits) {
      size_t at = random() % (text.size() + 1);
      size_t cut = random() % 4;
      text.replace(at, std::min(cut, text.size() - at), pieces[random() % std::size(pieces)]);
    }
    expectReadAlike(text);
  }
}

// ---- files that are not what a reader expects ---------------------------------

class XmlNodeDamagedFile : public ::testing::TestWithParam<qb_test::Damage> {};

// Every form gives false and an empty node without waiting (a FIFO without
// writer) or reading without end (a link to /dev/zero); a well-formed file
// of another root still reads.
TEST_P(XmlNodeDamagedFile, GivesFalseWithoutWaitingOrReadingWithoutEnd) {
  using qb_test::Damage;
  TempFolder temp;
  const fs::path file = temp.path / "file.xml";
  qb_test::makeDamaged(file, GetParam(), "<root><a x=\"1\"/><b>text</b></root>", "<other/>");
  XmlNode node(L"before");
  node.children.emplace_back(L"child");
  bool read = false;
  {
    qb_test::FifoWatchdog watchdog(file);
    read = node.ReadFile(file.wstring());
  }
  if (GetParam() == Damage::wrong_root) {
    EXPECT_TRUE(read);
    EXPECT_EQ(node.name, L"other");
    return;
  }
  EXPECT_FALSE(read);
  EXPECT_TRUE(node.name.empty());
  EXPECT_TRUE(node.children.empty());
}

INSTANTIATE_TEST_SUITE_P(Forms, XmlNodeDamagedFile, ::testing::ValuesIn(qb_test::allDamages()),
                         [](const auto& info) { return qb_test::damageName(info.param); });

TEST(XmlNode, AFileOver64MBIsNotRead) {
  TempFolder temp;
  const fs::path file = temp.path / "big.xml";
  { std::ofstream(file) << "<root/>"; }
  XmlNode node;
  ASSERT_TRUE(node.ReadFile(file.wstring()));
  fs::resize_file(file, (std::uintmax_t(64) << 20) + 1);  // sparse: no disk space taken
  EXPECT_FALSE(node.ReadFile(file.wstring()));
  EXPECT_TRUE(node.name.empty());
}

}  // namespace

namespace {

std::string repeatedItems(const std::string& item, std::size_t times) {
  std::string body = "<r v=\"1\">";
  body.reserve(item.size() * times + 16);
  for (std::size_t i = 0; i < times; ++i) body += item;
  return body + "</r>";
}

// Each element and attribute takes memory of its own however few bytes it
// has: a file whose elements and attributes would take more than nine times
// its size (ten with its own bytes) beyond a fixed allowance is not read,
// and said; a small file of the same is read.
TEST(XmlNode, AFileOfMoreElementsAndAttributesThanItsSizeAllowsIsNotRead) {
  TempFolder temp;
  struct Case {
    const char* name;
    std::string item;
    std::size_t itemsEach;  // elements and attributes in one item
  };
  const Case cases[] = {{"Elements", "<a/>", 1},
                        {"Attributes", "<a x=\"\" y=\"\"/>", 3},
                        {"Nested", "<a><b/><c/><d/></a>", 4},
                        {"ShortTexts", "<a>abcd</a>", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = temp.path / (std::string(c.name) + ".xml");  // each said once
    // Some 10 000 elements and attributes fit in the allowance.
    { std::ofstream(file, std::ios::binary) << repeatedItems(c.item, 10'000 / c.itemsEach); }
    os::clear_notice_record();
    XmlNode node;
    ASSERT_TRUE(node.ReadFile(file.wstring()));
    EXPECT_EQ(node.children.size(), 10'000 / c.itemsEach);
    EXPECT_TRUE(os::notice_record().empty());
    // What it takes, as counted for the limit: a node for each element at
    // least, and within what the file's size allows.
    EXPECT_GE(node.MemoryBytes(), node.children.size() * sizeof(XmlNode));
    EXPECT_LE(node.MemoryBytes(), XmlNode::MemoryAllowed(fs::file_size(file)));
    // 500 000 of them do not, as a file of 2 to 6 MB.
    { std::ofstream(file, std::ios::binary) << repeatedItems(c.item, 500'000 / c.itemsEach); }
    bool tooDeep = true, tooMuchMemory = false;
    EXPECT_FALSE(node.ReadFile(file.wstring(), tooDeep, tooMuchMemory));
    EXPECT_TRUE(tooMuchMemory) << "told, for a caller that tells the user why";
    EXPECT_FALSE(tooDeep);
    EXPECT_TRUE(node.name.empty());
    ASSERT_EQ(os::notice_record().size(), 1u);
    const std::string said = os::notice_record()[0];
    EXPECT_NE(said.find("XML file " + file.string() + " holds more elements and attributes"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find(" MB of memory; it is not read"), std::string::npos) << said;
    // Nor from memory (nothing said there: the caller knows the text).
    tooDeep = true;
    EXPECT_FALSE(node.ReadMemory(os::from_utf8(repeatedItems(c.item, 500'000 / c.itemsEach)), tooDeep));
    EXPECT_FALSE(tooDeep);
    const std::string items = repeatedItems(c.item, 500'000 / c.itemsEach);
    EXPECT_FALSE(node.ReadUtf8(items, XmlNode::MemoryAllowed(items.size()), tooDeep));
    EXPECT_EQ(os::notice_record().size(), 1u);
  }
}

// What the parser holds while it reads counts as well: libxml2 holds a
// comment whole until it ends, and copies it then. 400 000 empty elements
// (38.4 MB in memory) read with 2.45 MB of comments beside them in short
// comments (each held on its own), not in one.
TEST(XmlNode, ALongCommentTheParserHoldsCountsInTheLimit) {
  TempFolder temp;
  const std::string items = repeatedItems("<a/>", 400'000);
  const std::size_t commentBytes = 2'450'000;
  auto withComments = [&](std::size_t each) {
    std::string comments;
    for (std::size_t done = 0; done < commentBytes; done += each)
      comments += "<!--" + std::string(std::min(each, commentBytes - done), ' ') + "-->";
    return "<r>" + comments + items + "</r>";
  };
  const fs::path file = temp.path / "commented.xml";
  { std::ofstream(file, std::ios::binary) << withComments(1'000); }
  os::clear_notice_record();
  XmlNode node;
  ASSERT_TRUE(node.ReadFile(file.wstring()));
  EXPECT_EQ(node.children.size(), 1u);
  EXPECT_EQ(node.children[0].children.size(), 400'000u);
  EXPECT_TRUE(os::notice_record().empty());

  { std::ofstream(file, std::ios::binary) << withComments(commentBytes); }
  EXPECT_FALSE(node.ReadFile(file.wstring()));
  EXPECT_TRUE(node.name.empty());
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find("XML file " + file.string() + " holds more elements and attributes"),
            std::string::npos);
}

// The elements of a shipped file's root over and over, to some `bytes` in
// all, as a larger file of the same kind.
std::string grownFile(const std::string& shipped, std::size_t bytes, std::size_t& copies) {
  std::size_t root = shipped.find('<');
  while (shipped[root + 1] == '?' || shipped[root + 1] == '!') root = shipped.find('<', root + 1);
  const std::size_t open = shipped.find('>', root) + 1;
  const std::size_t close = shipped.rfind("</");
  const std::string body = shipped.substr(open, close - open);
  copies = bytes / body.size() + 1;
  std::string text = shipped.substr(0, open);
  text.reserve(body.size() * copies + shipped.size());
  for (std::size_t i = 0; i < copies; ++i) text += body;
  return text + shipped.substr(close);
}

// Files as dense as those the toolbox ships (section libraries, modules,
// drawing settings, section templates) are read at any size up to the
// largest that is read: a user's library of 200 000 sections written like
// the shipped one, and 10 MB of each other kind.
TEST(XmlNode, FilesLikeTheShippedOnesAreReadAtAnySize) {
  TempFolder temp;
  struct Case {
    const char* file;
    std::size_t bytes;
  };
  const Case cases[] = {{"data/Sections/截面库_GB.xml", 0},
                        {"data/Modules/连接节点.xml", 10u << 20},
                        {"data/Vantrel.xml", 10u << 20},
                        {"data/Templates/V2/WeldedH.xml", 10u << 20}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string shipped = readBytes(fs::path(QB_SOURCE_DIR) / c.file);
    ASSERT_FALSE(shipped.empty());
    XmlNode original;
    ASSERT_TRUE(original.ReadMemory(os::from_utf8(shipped)));
    std::size_t bytes = c.bytes;
    if (bytes == 0) {  // 200 000 sections
      std::size_t sections = 0;
      for (const XmlNode& group : original.children) sections += group.children.size();
      bytes = shipped.size() * (200'000 / sections + 1);
    }
    std::size_t copies = 0;
    const std::string grown = grownFile(shipped, bytes, copies);
    const fs::path file = temp.path / "grown.xml";
    { std::ofstream(file, std::ios::binary) << grown; }
    os::clear_notice_record();
    XmlNode node;
    ASSERT_TRUE(node.ReadFile(file.wstring()));
    EXPECT_TRUE(os::notice_record().empty());
    ASSERT_EQ(node.children.size(), original.children.size() * copies);
    expectSameTree(node.children.back(), original.children.back());
    EXPECT_EQ(node.properties, original.properties);
  }
}

}  // namespace

namespace {

// An element reads with up to 1024 attributes, in every encoding and both
// ways of reading (a document type declaration takes libxml2's reader, a
// declared 8-bit encoding other than GBK libxml2's own decoding); one of
// more is not read, and the file is named in a notice. libxml2 checks each
// attribute of a start tag against every one before it: the bound keeps
// the time of a read in step with the file's size.
struct AttributeForm {
  const char* name;
  std::string (*encode)(const std::string& utf8Markup);
};

std::string asUtf8(const std::string& markup) { return markup; }
std::string asGbk(const std::string& markup) {
  return "<?xml version=\"1.0\" encoding=\"GBK\"?>" + os::to_gbk(os::from_utf8(markup));
}
std::string asUtf16(const std::string& markup) {
  const std::u16string units = u"\uFEFF" + os::to_utf16(os::from_utf8(markup));
  std::string bytes;
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}
std::string asLatin1(const std::string& markup) {
  return "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" + markup;  // ASCII markup
}
std::string withDocumentType(const std::string& markup) { return "<!DOCTYPE r>" + markup; }

class XmlNodeAttributeBound : public ::testing::TestWithParam<AttributeForm> {};

TEST_P(XmlNodeAttributeBound, AnElementOfMoreThan1024AttributesIsNotRead) {
  // Elements of n attributes, one of them with a namespace declaration
  // (which reads as an attribute too).
  auto document = [](std::size_t n, std::size_t elements) {
    std::string markup = "<r>";
    for (std::size_t e = 0; e < elements; ++e) {
      markup += "<e xmlns:p=\"urn:p\"";
      for (std::size_t i = 1; i < n; ++i) markup += " a" + std::to_string(i) + "='v = \"" + std::to_string(i) + "\"'";
      markup += "/>";
    }
    return markup + "</r>";
  };
  TempFolder folder;
  auto write = [&](const char* name, const std::string& markup) {
    std::ofstream(folder.path / name, std::ios::binary) << GetParam().encode(markup);
    return folder.file(name);
  };
  os::clear_notice_record();
  XmlNode node;
  ASSERT_TRUE(node.ReadFile(write("most.xml", document(1024, 3))));
  ASSERT_EQ(node.children.size(), 3u);
  for (const XmlNode& e : node.children) {
    EXPECT_EQ(e.properties.size(), 1024u);
    EXPECT_EQ(e.GetProperty(L"a1023"), L"v = \"1023\"");
  }
  EXPECT_TRUE(os::notice_record().empty());

  const std::wstring over = write("over.xml", document(1025, 1));
  bool tooDeep = true, tooMuchMemory = true;
  EXPECT_FALSE(node.ReadFile(over, tooDeep, tooMuchMemory));
  EXPECT_TRUE(node.name.empty());
  EXPECT_FALSE(tooDeep);
  EXPECT_FALSE(tooMuchMemory);
  ASSERT_EQ(os::notice_record().size(), 1u);
  EXPECT_NE(os::notice_record()[0].find(os::to_utf8(over)), std::string::npos);
  EXPECT_NE(os::notice_record()[0].find("1024 attributes"), std::string::npos);
  os::clear_notice_record();
}

INSTANTIATE_TEST_SUITE_P(Forms, XmlNodeAttributeBound,
                         ::testing::Values(AttributeForm{"Utf8", asUtf8}, AttributeForm{"Gbk", asGbk},
                                           AttributeForm{"Utf16", asUtf16}, AttributeForm{"Latin1", asLatin1},
                                           AttributeForm{"DocumentType", withDocumentType}),
                         [](const ::testing::TestParamInfo<AttributeForm>& info) { return std::string(info.param.name); });

// Markup already in memory (wide or UTF-8) is bound alike, without a notice.
TEST(XmlNode, MarkupOfAnElementOfMoreThan1024AttributesIsNotRead) {
  auto element = [](std::size_t n) {
    std::string markup = "<e";
    for (std::size_t i = 0; i < n; ++i) markup += " a" + std::to_string(i) + "=\"\"";
    return markup + "/>";
  };
  XmlNode node;
  bool tooDeep = false;
  EXPECT_TRUE(node.ReadMemory(os::from_utf8(element(1024))));
  EXPECT_FALSE(node.ReadMemory(os::from_utf8(element(1025))));
  EXPECT_TRUE(node.ReadUtf8(element(1024), XmlNode::MemoryAllowed(0), tooDeep));
  EXPECT_FALSE(node.ReadUtf8(element(1025), XmlNode::MemoryAllowed(0), tooDeep));
  EXPECT_TRUE(node.name.empty());
}

}  // namespace
