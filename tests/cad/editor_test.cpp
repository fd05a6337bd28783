// Prompts answered from the script, selection sets, transforms, variables, drag.
#include <cstdlib>
#include <cstring>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::gbk;

namespace {

class EditorTest : public CadTest {
 protected:
  Editor& ed() { return host().editor(); }
  // Queues one scripted answer; addAnswerText refuses any text that Answer::parse rejects, and the
  // helper then fails the test.
  void answer(const char* text) { ASSERT_TRUE(ed().addAnswerText(text)) << text; }
};

// Each good line must survive a round trip: parse it, print it with toText, parse that text again,
// and get the same text back.
TEST_F(EditorTest, AnswerTextRoundTripsAndRejectsBadLines) {
  for (const char* line : {"point 1,2", "real 2.5", "angle 90", "int -3", "string a b",
                           "keyword Yes", "none", "cancel", "pick 2A 1,1", "pick last",
                           "select 2A 2B", "select all", "select last",
                           "select window 0,0 10,10", "select crossing 0,0 1,1"}) {
    Answer a, b;
    ASSERT_TRUE(Answer::parse(line, a)) << line;
    ASSERT_TRUE(Answer::parse(a.toText(), b)) << a.toText();
    EXPECT_EQ(a.toText(), b.toText());
  }
  // These fail for a missing coordinate, non-numbers, a fraction given to an int, a missing
  // argument, an unknown verb, a half-given window and a pick handle that does not parse.
  for (const char* bad : {"point 1", "point a,b", "int 1.5", "real", "pick", "select",
                          "keyword", "select window 0,0", "frobnicate 1", "pick zz"}) {
    Answer a;
    EXPECT_FALSE(Answer::parse(bad, a)) << bad;
  }
  // Angle answers are written in degrees and held in radians, so 90 becomes pi/2 in a.real.
  Answer a;
  ASSERT_TRUE(Answer::parse("angle 90", a));
  EXPECT_NEAR(a.real, kPi / 2, 1e-15);
}

struct PromptCase {
  const char* answer;
  int expected;
};

// initGet sets the keywords "Near Far" for the next prompt only. A real number or an unlisted
// keyword given to a point prompt cancels it, and a string that matches a keyword regardless of
// case counts as that keyword.
TEST_F(EditorTest, PointPromptTakesEachKindOfAnswer) {
  const PromptCase cases[] = {
      {"point 1,2,3", kNormal}, {"none", kNone},          {"cancel", kCancel},
      {"real 4", kCancel},      {"keyword Far", kKeyword}, {"keyword Other", kCancel},
      {"string near", kKeyword},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer(c.answer);
    ed().initGet(0, "Near Far");
    Point3 p;
    EXPECT_EQ(ed().getPoint(nullptr, "\nPoint: ", p), c.expected);
    // Each prompt takes exactly one answer from the script, even an answer it refuses.
    EXPECT_EQ(ed().pendingAnswers(), 0u);
  }
  // getInput returns the keyword of the last prompt, which here is the "string near" case.
  char buf[Editor::kReplyBytes];
  EXPECT_EQ(ed().getInput(buf, sizeof buf), kNormal);
  EXPECT_STREQ(buf, "Near");  // "near" matched the keyword's own spelling
}

// With nothing queued, every kind of prompt cancels. Each prompt is still written to the
// transcript, so the nine calls leave nine prompts and an answer noting that the script ran out.
TEST_F(EditorTest, ExhaustedScriptCancelsEveryPrompt) {
  Point3 p;
  double d;
  int i;
  char s[Editor::kReplyBytes] = "junk";
  long name[2], ss[2];
  EXPECT_EQ(ed().getPoint(nullptr, "a", p), kCancel);
  EXPECT_EQ(ed().getDist(nullptr, "b", d), kCancel);
  EXPECT_EQ(ed().getAngle(nullptr, "c", d), kCancel);
  EXPECT_EQ(ed().getReal("d", d), kCancel);
  EXPECT_EQ(ed().getInt("e", i), kCancel);
  EXPECT_EQ(ed().getString(true, "f", s, sizeof s), kCancel);
  EXPECT_STREQ(s, "");  // the reply starts empty
  EXPECT_EQ(ed().getKword("g", s, sizeof s), kCancel);
  EXPECT_EQ(ed().entSel("h", name, p), kCancel);
  EXPECT_EQ(ed().ssGet(nullptr, nullptr, nullptr, nullptr, ss), kCancel);
  auto prompts = host().transcript().texts(Transcript::Kind::Prompt);
  EXPECT_EQ(prompts.size(), 9u);
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Answer, "script exhausted"));
}

// getReal takes an int answer, but getInt cancels on a real one. kNoNegative refuses -2, and
// kNoNull refuses "none".
TEST_F(EditorTest, NumberPromptsAndControlBits) {
  double d;
  int i;
  answer("real 2.5");
  EXPECT_EQ(ed().getReal("r", d), kNormal);
  EXPECT_DOUBLE_EQ(d, 2.5);
  answer("int 7");
  EXPECT_EQ(ed().getReal("r", d), kNormal);
  EXPECT_DOUBLE_EQ(d, 7);
  answer("real 7.5");
  EXPECT_EQ(ed().getInt("i", i), kCancel);
  answer("int -2");
  ed().initGet(kNoNegative, nullptr);
  EXPECT_EQ(ed().getInt("i", i), kCancel);
  answer("int -2");  // bits apply to one prompt only
  EXPECT_EQ(ed().getInt("i", i), kNormal);
  EXPECT_EQ(i, -2);
  answer("none");
  ed().initGet(kNoNull, nullptr);
  EXPECT_EQ(ed().getReal("r", d), kCancel);
  answer("point 3,4");
  Point3 base(0, 0, 0);
  // With a base point, getDist returns the distance from the base to the answered point: (0,0) to
  // (3,4) is 5.
  EXPECT_EQ(ed().getDist(&base, "d", d), kNormal);
  EXPECT_DOUBLE_EQ(d, 5);
  answer("point 0,1");
  // With a base point, the angle is the direction from the base to (0,1), which is pi/2. Without a
  // base, an angle answer of 45 gives pi/4.
  EXPECT_EQ(ed().getAngle(&base, "a", d), kNormal);
  EXPECT_NEAR(d, kPi / 2, 1e-15);
  answer("angle 45");
  EXPECT_EQ(ed().getAngle(nullptr, "a", d), kNormal);
  EXPECT_NEAR(d, kPi / 4, 1e-15);
}

TEST_F(EditorTest, StringRepliesAreCutAndTerminated) {
  char buf[Editor::kReplyBytes];
  answer("string hello world");
  // When spaces are not allowed, the reply stops at the first space. When they are, the whole
  // string is kept, and "none" gives an empty reply with kNormal.
  EXPECT_EQ(ed().getString(false, "s", buf, sizeof buf), kNormal);
  EXPECT_STREQ(buf, "hello");
  answer("string hello world");
  EXPECT_EQ(ed().getString(true, "s", buf, sizeof buf), kNormal);
  EXPECT_STREQ(buf, "hello world");
  answer("none");
  EXPECT_EQ(ed().getString(true, "s", buf, sizeof buf), kNormal);
  EXPECT_STREQ(buf, "");

  // 200 Chinese characters: cut to whole characters within the buffer and
  // at most 132 characters.
  std::wstring many(200, L'中');
  ed().addAnswer(Answer::string(gbk(many)));
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(ed().getString(true, "s", buf, sizeof buf), kNormal);
  // Each character is two GBK bytes, so 127 of them fill the buffer with 254 bytes plus the
  // terminator. A 128th character would not fit whole, so it is dropped rather than split.
  EXPECT_EQ(os::from_gbk(buf), std::wstring(127, L'中'));  // 254 bytes + terminator
  ed().addAnswer(Answer::string(std::string(300, 'a')));
  EXPECT_EQ(ed().getString(true, "s", buf, sizeof buf), kNormal);
  // Plain single-byte text is cut at kMaxReplyChars rather than at the buffer size.
  EXPECT_EQ(std::strlen(buf), static_cast<std::size_t>(Editor::kMaxReplyChars));
  // A small buffer is never overrun.
  char small[4] = {'x', 'x', 'x', 'x'};
  char guard = 'g';
  answer("string abcdef");
  // A size of 3 leaves room for two characters and the terminator. small[3] and the neighbouring
  // guard must keep their values.
  EXPECT_EQ(ed().getString(true, "s", small, 3), kNormal);
  EXPECT_STREQ(small, "ab");
  EXPECT_EQ(small[3], 'x');
  EXPECT_EQ(guard, 'g');
}

// Against the keywords "F FX XF X", "fx" must match FX exactly, not F as a prefix. A string answer
// may name a keyword, and an unlisted keyword or a point cancels.
TEST_F(EditorTest, KeywordPrompt) {
  char buf[Editor::kReplyBytes];
  const PromptCase cases[] = {{"keyword fx", kNormal}, {"string X", kNormal},
                              {"keyword Q", kCancel},  {"none", kNone},
                              {"point 1,1", kCancel}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    answer(c.answer);
    ed().initGet(0, "F FX XF X");
    EXPECT_EQ(ed().getKword(gbk(L"\n铰-铰[F]/固-固[X] <F>: ").c_str(), buf, sizeof buf), c.expected);
  }
  answer("keyword fx");
  ed().initGet(0, "F FX XF X");
  ed().getKword("k", buf, sizeof buf);
  // The reply holds the keyword's own spelling from the list, not the typed "fx".
  EXPECT_STREQ(buf, "FX");
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Prompt, gbk(L"铰-铰")));
}

// A pick answer carries a handle and a pick point. entSel turns the handle into an entity name,
// and objectId maps that name back to the same ObjectId.
TEST_F(EditorTest, EntityPickAndNames) {
  ObjectId a = appendLine({0, 0}, {1, 0});
  ObjectId b = appendLine({0, 1}, {1, 1});
  long name[2];
  Point3 pick;
  ed().addAnswer(Answer::pick(a.handle, {0.5, 0, 0}));
  ASSERT_EQ(ed().entSel("pick", name, pick), kNormal);
  ObjectId got;
  ASSERT_TRUE(ed().objectId(name, got));
  EXPECT_EQ(got, a);
  EXPECT_EQ(pick, Point3(0.5, 0, 0));
  // "pick last" takes b, the line appended last.
  answer("pick last");
  ASSERT_EQ(ed().entSel("pick", name, pick), kNormal);
  ed().objectId(name, got);
  EXPECT_EQ(got, b);
  // Unlike other prompts, an unknown handle and a "none" answer both give kError here, not kCancel
  // or kNone.
  ed().addAnswer(Answer::pick(0xFFFF));
  EXPECT_EQ(ed().entSel("pick", name, pick), kError);
  answer("none");
  EXPECT_EQ(ed().entSel("pick", name, pick), kError);
  // A table record has no entity name.
  EXPECT_FALSE(ed().entityName(db()->layerZeroId(), name));
}

// Builds a line, a circle with colour 1 and a text at x=20, so the window, crossing and filter
// cases below each pick out a known subset.
class SelectionTest : public EditorTest {
 protected:
  void SetUp() override {
    EditorTest::SetUp();
    line = appendLine({0, 0}, {1, 0});
    circle = append(new Circle({5, 5, 0}, {0, 0, 1}, 1));
    auto* t = new Text({20, 0, 0}, "t", ObjectId(), 1, 0);
    text = append(t);
    Circle* c = open<Circle>(circle, OpenMode::Write);
    c->setColorIndex(1);
    c->close();
  }
  // Walks a set by index with ssLength and ssName and maps each name back to an ObjectId, keeping
  // the set's own order.
  std::vector<ObjectId> members(const long ss[2]) {
    long n = 0;
    EXPECT_EQ(ed().ssLength(ss, n), kNormal);
    std::vector<ObjectId> r;
    for (long i = 0; i < n; ++i) {
      long name[2];
      EXPECT_EQ(ed().ssName(ss, i, name), kNormal);
      ObjectId id;
      EXPECT_TRUE(ed().objectId(name, id));
      r.push_back(id);
    }
    return r;
  }
  ObjectId line, circle, text;
};

TEST_F(SelectionTest, PickFirstModeAndHostPrompt) {
  long ss[2];
  // Mode "I" fails while no pick-first set exists. Once one is set, its members come back in the
  // order given to setPickFirst.
  EXPECT_EQ(ed().ssGet("I", nullptr, nullptr, nullptr, ss), kError);
  ed().setPickFirst({circle, line});
  ASSERT_EQ(ed().ssGet("I", nullptr, nullptr, nullptr, ss), kNormal);
  EXPECT_EQ(members(ss), (std::vector<ObjectId>{circle, line}));
  EXPECT_EQ(ed().ssFree(ss), kNormal);
  // Freeing a set a second time is an error.
  EXPECT_EQ(ed().ssFree(ss), kError);

  ed().addAnswer(Answer::select({text.handle, line.handle}));
  // With no mode, ssGet shows the host's own prompt and takes a select answer in its order. A
  // "none" answer gives kError and no set.
  ASSERT_EQ(ed().ssGet(nullptr, nullptr, nullptr, nullptr, ss), kNormal);
  EXPECT_EQ(members(ss), (std::vector<ObjectId>{text, line}));
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Prompt, gbk(L"选择对象")));
  ed().ssFree(ss);
  answer("none");
  EXPECT_EQ(ed().ssGet(nullptr, nullptr, nullptr, nullptr, ss), kError);
  EXPECT_EQ(ed().liveSelectionSets(), 0u);
}

TEST_F(SelectionTest, OwnPromptsAndFilters) {
  std::string add = gbk(L"\n选择曲线:"), remove = "";
  const char* prompts[2] = {add.c_str(), remove.c_str()};
  answer("select all");
  long ss[2];
  // With mode ":$", the first of the two given prompts is shown for adding objects.
  ASSERT_EQ(ed().ssGet(":$", prompts, nullptr, nullptr, ss), kNormal);
  EXPECT_EQ(members(ss).size(), 3u);
  EXPECT_EQ(host().transcript().texts(Transcript::Kind::Prompt).back(), add);
  ed().ssFree(ss);

  // The filter is a chain linked through next. Group 0 names the types and group 62 a colour, and
  // all the groups must hold, so only the colour-1 circle passes.
  ResultBuffer* f = newResultBuffer(0);
  f->value.text = strdup("LINE,CIRCLE");
  ResultBuffer* colour = newResultBuffer(62);
  colour->value.int16 = 1;
  f->next = colour;
  ASSERT_EQ(ed().ssGet("X", nullptr, nullptr, f, ss), kNormal);
  EXPECT_EQ(members(ss), (std::vector<ObjectId>{circle}));
  ed().ssFree(ss);
  releaseResultBuffers(f);

  double p1[3] = {-1, -1, 0}, p2[3] = {7, 7, 0};
  // The window from (-1,-1) to (7,7) holds the line and the circle whole. The text at x=20 is
  // outside it.
  ASSERT_EQ(ed().ssGet("W", p1, p2, nullptr, ss), kNormal);
  EXPECT_EQ(members(ss), (std::vector<ObjectId>{line, circle}));
  ed().ssFree(ss);
  // The crossing box from (0.5,-1) to (4.5,5) cuts the line and reaches into the circle's extent,
  // which spans 4 to 6 on both axes.
  double q1[3] = {0.5, -1, 0}, q2[3] = {4.5, 5, 0};
  ASSERT_EQ(ed().ssGet("C", q1, q2, nullptr, ss), kNormal);
  EXPECT_EQ(members(ss), (std::vector<ObjectId>{line, circle}));
  ed().ssFree(ss);

  long a[2], name[2];
  ed().entityName(text, name);
  // With no name and no set given, ssAdd makes an empty set. Adding the same name again keeps a
  // single member.
  ASSERT_EQ(ed().ssAdd(nullptr, nullptr, a), kNormal);
  ASSERT_EQ(ed().ssAdd(name, a, a), kNormal);
  ASSERT_EQ(ed().ssAdd(name, a, a), kNormal);  // once only
  EXPECT_EQ(members(a), (std::vector<ObjectId>{text}));
  ed().ssFree(a);
}

TEST_F(SelectionTest, PickFirstSurvivesOnlyIntoCommandsThatTakeIt) {
  // Static so the command lambdas can set it without capturing anything.
  static long seen = -1;
  host().commands().add("G", "TAKES", "TAKES", kCmdUsePickSet, [] {
    long ss[2];
    seen = host().editor().ssGet("I", nullptr, nullptr, nullptr, ss) == kNormal ? 1 : 0;
    if (seen) host().editor().ssFree(ss);
  });
  host().commands().add("G", "PLAIN", "PLAIN", kCmdModal, [] {
    long ss[2];
    seen = host().editor().ssGet("I", nullptr, nullptr, nullptr, ss) == kNormal ? 1 : 0;
  });
  ed().setPickFirst({line});
  // PLAIN is modal and does not take the pick-first set, so "I" finds nothing inside it.
  host().runCommand("PLAIN");
  EXPECT_EQ(seen, 0);
  // The set is given again so that TAKES, which uses the pick set, sees it. After the command
  // ends, the set is empty.
  ed().setPickFirst({line});
  host().runCommand("TAKES");
  EXPECT_EQ(seen, 1);
  EXPECT_TRUE(ed().pickFirst().empty());
}

TEST_F(EditorTest, TransBetweenWorldUserAndEntitySystems) {
  // The UCS rotates by 90 degrees about z and then moves by 100 in x. So the UCS point (1,0,0)
  // becomes (0,1,0) and then the world point (100,1,0).
  ed().setUcs(Matrix3d::translation({100, 0, 0}) * Matrix3d::rotation(kPi / 2, {0, 0, 1}));
  ResultBuffer from, to;
  from.type = to.type = kRbShort;
  from.value.int16 = 1;
  to.value.int16 = 0;
  double p[3] = {1, 0, 0}, out[3];
  ASSERT_EQ(ed().trans(p, &from, &to, false, out), kNormal);
  EXPECT_NEAR(out[0], 100, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  // As a displacement, the point ignores the translation and gives (0,1,0). The code 9 names no
  // system and is an error.
  ASSERT_EQ(ed().trans(p, &from, &to, true, out), kNormal);
  EXPECT_NEAR(out[0], 0, 1e-12);
  EXPECT_NEAR(out[1], 1, 1e-12);
  to.value.int16 = 9;
  EXPECT_EQ(ed().trans(p, &from, &to, false, out), kError);

  // The coordinate system of a normal: (0,0,1) in the plane of the x axis
  // normal is the x axis.
  to.type = kRbPoint3;
  to.value.point[0] = 1;
  to.value.point[1] = 0;
  to.value.point[2] = 0;
  from.value.int16 = 0;
  double z[3] = {1, 0, 0};
  ASSERT_EQ(ed().trans(z, &from, &to, true, out), kNormal);
  EXPECT_NEAR(out[2], 1, 1e-12);
}

TEST_F(EditorTest, SystemVariables) {
  ResultBuffer rb;
  // The lower-case "viewdir" shows that names are found regardless of case. VIEWDIR is a 3D point
  // and SCREENSIZE a 2D one.
  ASSERT_EQ(ed().getVar("viewdir", &rb), kNormal);
  EXPECT_EQ(rb.type, kRbPoint3);
  EXPECT_EQ(rb.value.point[2], 1);
  ASSERT_EQ(ed().getVar("SCREENSIZE", &rb), kNormal);
  EXPECT_EQ(rb.type, kRbPoint);
  ResultBuffer size;
  size.type = kRbReal;
  size.value.real = 500;
  ASSERT_EQ(ed().setVar("VIEWSIZE", &size), kNormal);
  ASSERT_EQ(ed().getVar("VIEWSIZE", &rb), kNormal);
  EXPECT_EQ(rb.value.real, 500);
  size.type = kRbString;
  size.value.text = nullptr;
  // A value of the wrong type for VIEWSIZE is refused.
  EXPECT_EQ(ed().setVar("VIEWSIZE", &size), kError);
  auto* s = newResultBuffer(kRbNone);
  ASSERT_EQ(ed().getVar("CLAYER", s), kNormal);
  EXPECT_STREQ(s->value.text, "0");
  releaseResultBuffers(s);
  EXPECT_EQ(ed().getVar("NOSUCHVAR", &rb), kError);
}

int g_samples = 0;
// Counts its calls and puts the sample's x into m[0][3], the x translation of the drag matrix.
// kNormal lets the drag go on.
int sampler(const double pt[3], double m[4][4]) {
  ++g_samples;
  m[0][3] = pt[0];
  return kNormal;
}

TEST_F(EditorTest, DragCallsTheSamplerAndLeavesEntitiesAlone) {
  ObjectId id = appendLine({0, 0}, {1, 0});
  long name[2], ss[2];
  ed().entityName(id, name);
  ed().ssAdd(name, nullptr, ss);
  answer("point 5,5");
  double out[3];
  g_samples = 0;
  // dragGen samples at least once and returns the final point in out. It never moves the line
  // itself.
  ASSERT_EQ(ed().dragGen(ss, "drag", 0, sampler, out), kNormal);
  EXPECT_GE(g_samples, 1);
  EXPECT_EQ(out[0], 5);
  Line* l = open<Line>(id);
  EXPECT_EQ(l->startPointValue(), Point3(0, 0, 0));
  l->close();
  answer("cancel");
  EXPECT_EQ(ed().dragGen(ss, "drag", 0, sampler, out), kCancel);
  ed().ssFree(ss);

  // moves counts over both dragPoint calls. The first drag to (1,1) is one move, and the second
  // adds none.
  int moves = 0;
  Point3 at;
  answer("point 1,1");
  answer("point 1,1");
  EXPECT_EQ(ed().dragPoint("p", [&](const Point3&) { ++moves; }, at), kNormal);
  EXPECT_EQ(ed().dragPoint("p", [&](const Point3&) { ++moves; }, at), kNormal);
  EXPECT_EQ(moves, 1);  // the same point again is no move
}

}  // namespace
