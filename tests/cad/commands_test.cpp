// Command stack, queued command-line text, documents, transcript, applications.
#include <dlfcn.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "fixture.h"

using namespace cad;
using cadtest::CadTest;
using cadtest::gbk;

namespace {

class CommandsTest : public CadTest {};

// Commands record each run here. The lambdas capture nothing, so they reach it as a global, and
// each test that reads it clears it first.
std::vector<std::string> g_log;

TEST_F(CommandsTest, GroupsNamesAndRemoval) {
  CommandStack& cs = host().commands();
  auto a = [] { g_log.push_back("a"); };
  auto b = [] { g_log.push_back("b"); };
  EXPECT_EQ(cs.add("G1", "CmdA", "CmdA", 0, a), Status::Ok);
  // Group names and command names both compare without case, so "g1"/"CMDA" collides with
  // "G1"/"CmdA". An empty name or a null callback is refused before any lookup.
  EXPECT_EQ(cs.add("g1", "CMDA", "x", 0, b), Status::DuplicateKey);
  EXPECT_EQ(cs.add("G1", "", "", 0, a), Status::InvalidInput);
  EXPECT_EQ(cs.add("G1", "N", "N", 0, nullptr), Status::InvalidInput);
  EXPECT_EQ(cs.add("G2", "CmdA", "LocalA", 0, b), Status::Ok);  // the later group wins
  g_log.clear();
  // A lower-case global name, the same name after a leading underscore, and the local name all
  // reach b, the callback of G2.
  EXPECT_TRUE(host().runCommand("cmda"));
  EXPECT_TRUE(host().runCommand("_CMDA"));
  EXPECT_TRUE(host().runCommand("LOCALA"));
  EXPECT_EQ(g_log, (std::vector<std::string>{"b", "b", "b"}));
  // Removal also ignores case, so "g2" removes G2 and the second removal finds nothing. "CmdA"
  // then reaches a from G1 again.
  EXPECT_EQ(cs.removeGroup("g2"), Status::Ok);
  EXPECT_EQ(cs.removeGroup("G2"), Status::KeyNotFound);
  EXPECT_TRUE(host().runCommand("CmdA"));
  EXPECT_EQ(g_log.back(), "a");
  EXPECT_EQ(cs.removeGroup("G1"), Status::Ok);
  // With both groups gone the run fails, and the transcript gets a print naming the unknown
  // command.
  EXPECT_FALSE(host().runCommand("CmdA"));
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Print, "CmdA"));
}

// FIRST queues "SECOND 3,4 " while it runs. The queued text waits until FIRST returns, so "first
// ends" is logged first. Its "3,4" then answers SECOND's point prompt, so SECOND reads x = 3 and
// getPoint returns 5100.
TEST_F(CommandsTest, QueuedTextRunsAfterTheCurrentCommandAndAnswersItsPrompts) {
  g_log.clear();
  host().commands().add("G", "FIRST", "FIRST", 0, [] {
    Document* doc = host().documents().current();
    host().documents().sendStringToExecute(doc, "SECOND 3,4 ");
    g_log.push_back("first ends");
  });
  host().commands().add("G", "SECOND", "SECOND", 0, [] {
    Point3 p;
    int r = host().editor().getPoint(nullptr, "\nPoint: ", p);
    g_log.push_back("second " + std::to_string(r) + " " + std::to_string(p.x));
  });
  host().execute("FIRST ");
  ASSERT_EQ(g_log.size(), 2u);
  EXPECT_EQ(g_log[0], "first ends");
  EXPECT_EQ(g_log[1], "second 5100 3.000000");
  // Command entries keep only the command names; the point typed to SECOND is not among them.
  auto commands = host().transcript().texts(Transcript::Kind::Command);
  EXPECT_EQ(commands, (std::vector<std::string>{"FIRST", "SECOND"}));
}

TEST_F(CommandsTest, TranscriptKeepsPromptsAnswersAndPrintsInOrder) {
  host().commands().add("G", "TALK", "TALK", 0, [] {
    host().editor().print(gbk(L"\n你好"));
    int i;
    host().editor().getInt(gbk(L"\n输入整数:").c_str(), i);
  });
  // The answer is queued before the command runs, so getInt takes it without waiting for input. It
  // is logged as the fourth entry, "int 3".
  host().editor().addAnswer(Answer::intValue(3));
  host().runCommand("TALK");
  const auto& e = host().transcript().entries();
  ASSERT_EQ(e.size(), 4u);
  EXPECT_EQ(e[0].kind, Transcript::Kind::Command);
  EXPECT_EQ(e[1].kind, Transcript::Kind::Print);
  EXPECT_EQ(e[1].wide(), L"\n你好");
  EXPECT_EQ(e[2].kind, Transcript::Kind::Prompt);
  EXPECT_EQ(e[3].text, "int 3");
  // The command line holds only the print and the prompt, joined in order. The command name and
  // the answer stay out of it.
  EXPECT_EQ(host().transcript().commandLine(), gbk(L"\n你好\n输入整数:"));
  EXPECT_NE(host().transcript().toUtf8().find("print: \n你好"), std::string::npos);
}

TEST_F(CommandsTest, TypedSystemVariableTakesItsNewValue) {
  host().execute("PDMODE 3 ");
  ResultBuffer rb;
  ASSERT_EQ(host().editor().getVar("PDMODE", &rb), kNormal);
  EXPECT_EQ(rb.value.int16, 3);
  // A good typed value leaves no error, so the single error counted below comes from the unknown
  // word alone.
  EXPECT_TRUE(errors().empty());
  host().execute("PDMODE x ");
  host().editor().getVar("PDMODE", &rb);
  EXPECT_EQ(rb.value.int16, 3);  // a bad value changes nothing
  host().execute("NOSUCHWORD ");
  EXPECT_EQ(errors().size(), 1u);  // unknown command
}

// Typed values outside a variable's range are refused (never wrapped) and
// leave the value as it was.
struct TypedValue {
  const char* name;
  const char* typed;  // "VAR value "
  // The variable read before and after the typed text, which can differ from the word typed.
  const char* var;
  // Whether the value is taken; when false, the transcript must show the invalid-value print.
  bool accepted;
};

class TypedValueTest : public CommandsTest, public ::testing::WithParamInterface<TypedValue> {};

// A refused value shows as the invalid-value print. memcmp over the raw value union then proves
// nothing changed, including a stored NaN, which == could not compare.
TEST_P(TypedValueTest, RangeIsChecked) {
  const TypedValue& c = GetParam();
  ResultBuffer before, after;
  ASSERT_EQ(host().editor().getVar(c.var, &before), kNormal);
  host().execute(c.typed);
  ASSERT_EQ(host().editor().getVar(c.var, &after), kNormal);
  bool invalid = host().transcript().contains(Transcript::Kind::Print, gbk(L"\n无效的值。"));
  EXPECT_EQ(invalid, !c.accepted);
  if (!c.accepted) {
    EXPECT_EQ(std::memcmp(&before.value, &after.value, sizeof before.value), 0);
  }
}

// 70000 is beyond a 16-bit short (at most 32767), and 1e400 overflows a double. Both are refused
// rather than wrapped or rounded to infinity. A negative PDSIZE is taken while a negative PDMODE
// is not.
INSTANTIATE_TEST_SUITE_P(
    Variables, TypedValueTest,
    ::testing::Values(TypedValue{"PdmodeCircleDot", "PDMODE 33 ", "PDMODE", true},
                      TypedValue{"PdmodeSquareCircleCross", "PDMODE 98 ", "PDMODE", true},
                      TypedValue{"PdmodeBeyondShort", "PDMODE 70000 ", "PDMODE", false},
                      TypedValue{"PdmodeNoStyle", "PDMODE 5 ", "PDMODE", false},
                      TypedValue{"PdmodeNegative", "PDMODE -1 ", "PDMODE", false},
                      TypedValue{"PdsizeNegativeIsPercent", "PDSIZE -5 ", "PDSIZE", true},
                      TypedValue{"PdsizeNan", "PDSIZE nan ", "PDSIZE", false},
                      TypedValue{"PdsizeInfinite", "PDSIZE inf ", "PDSIZE", false},
                      TypedValue{"ViewsizeZero", "VIEWSIZE 0 ", "VIEWSIZE", false},
                      TypedValue{"TextsizeHuge", "TEXTSIZE 1e400 ", "TEXTSIZE", false},
                      TypedValue{"LtscaleGood", "LTSCALE 2.5 ", "LTSCALE", true},
                      TypedValue{"TilemodeTwo", "TILEMODE 2 ", "TILEMODE", false}),
    [](const auto& info) { return std::string(info.param.name); });

// setVar is checked the same way as typed text: a NaN real, a zero direction vector and an
// infinite coordinate each return kError. The refused PDMODE 200 leaves the 35 set just before.
TEST_F(CommandsTest, SetVarRefusesValuesOutsideTheRange) {
  ResultBuffer rb;
  rb.type = kRbReal;
  rb.value.real = std::nan("");
  EXPECT_EQ(host().editor().setVar("VIEWTWIST", &rb), kError);
  rb.type = kRbPoint3;
  rb.value.point[0] = rb.value.point[1] = rb.value.point[2] = 0;
  EXPECT_EQ(host().editor().setVar("VIEWDIR", &rb), kError);
  rb.value.point[2] = INFINITY;
  EXPECT_EQ(host().editor().setVar("TARGET", &rb), kError);
  rb.type = kRbShort;
  rb.value.int16 = 35;
  EXPECT_EQ(host().editor().setVar("PDMODE", &rb), kNormal);
  rb.value.int16 = 200;
  EXPECT_EQ(host().editor().setVar("PDMODE", &rb), kError);
  ResultBuffer now;
  host().editor().getVar("PDMODE", &now);
  EXPECT_EQ(now.value.int16, 35);
}

TEST_F(CommandsTest, BuiltinLineAndPolylineJoin) {
  host().editor().addAnswerText("none");
  host().execute("LINE 0,0 10,0 10,5");
  auto* ms = open<BlockTableRecord>(db()->modelSpaceId());
  auto ids = ms->entityIds();
  ms->close();
  // Three typed points give two line segments.
  ASSERT_EQ(ids.size(), 2u);

  // Add an arc from (10,5) round to (0,5), then join all three.
  append(new Arc({5, 5, 0}, {0, 0, 1}, 5, 0, kPi));
  ms = open<BlockTableRecord>(db()->modelSpaceId());
  ids = ms->entityIds();
  ms->close();
  // ss starts empty, so the first ssAdd gets nullptr and makes a new set in ss. Each later call
  // passes ss to add to that same set.
  long ss[2] = {0, 0}, name[2];
  for (const ObjectId& id : ids) {
    ASSERT_TRUE(host().editor().entityName(id, name));
    ASSERT_EQ(host().editor().ssAdd(name, ss[0] ? ss : nullptr, ss), kNormal);
  }
  // The list is read as typed input: the command name, "M", the pick set, then five text answers
  // for the prompts that follow.
  std::vector<ResultBuffer*> list;
  auto text = [&](const char* t) {
    ResultBuffer* rb = newResultBuffer(kRbString);
    rb->value.text = strdup(t);
    list.push_back(rb);
  };
  text("_.PEDIT");
  text("M");
  ResultBuffer* set = newResultBuffer(kRbPickSet);
  set->value.name[0] = ss[0];
  set->value.name[1] = ss[1];
  list.push_back(set);
  for (const char* t : {"", "Y", "J", "", ""}) text(t);
  // Each buffer is linked to the next, so qbcadCommand reads them in the order they were pushed.
  for (std::size_t i = 0; i + 1 < list.size(); ++i) list[i]->next = list[i + 1];
  EXPECT_EQ(qbcadCommand(list[0]), kNormal);
  set->type = kRbLong;  // a pick set holds no text to release
  releaseResultBuffers(list[0]);
  host().editor().ssFree(ss);

  ms = open<BlockTableRecord>(db()->modelSpaceId());
  ids = ms->entityIds();
  ms->close();
  ASSERT_EQ(ids.size(), 1u);
  auto* pl = open<Polyline>(ids[0]);
  EXPECT_FALSE(pl->isClosed());  // (0,5) and (0,0) do not meet
  // Four vertices: (0,0), (10,0), (10,5) and the arc's end at (0,5). The length is 10 + 5 + the
  // half circle 5π, so 15 + 5π.
  EXPECT_EQ(pl->numVerts(), 4u);
  double len;
  pl->length(len);
  EXPECT_NEAR(len, 15 + 5 * kPi, 1e-9);
  pl->close();
  EXPECT_TRUE(errors().empty());

  // This buffer sits on the stack with its text in a local array, so it is never given to
  // releaseResultBuffers. An unknown command name returns kError.
  ResultBuffer unknown;
  unknown.type = kRbString;
  char nosuch[] = "NOSUCH";
  unknown.value.text = nosuch;
  EXPECT_EQ(qbcadCommand(&unknown), kError);
}

TEST_F(CommandsTest, ExceptionInACommandIsCaughtAndRecorded) {
  host().commands().add("G", "THROWS", "THROWS", 0, [] { throw 42; });
  // runCommand still reports true because the command was found. The thrown value becomes one
  // recorded error, and the command is no longer active.
  EXPECT_TRUE(host().runCommand("THROWS"));
  ASSERT_EQ(errors().size(), 1u);
  EXPECT_FALSE(host().isCommandActive());
}

TEST_F(CommandsTest, DocumentsLocksAndWorkingDatabase) {
  DocumentManager& dm = host().documents();
  Document* first = dm.current();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(dm.documentOf(db()), first);
  // Locks nest: unlocking an unlocked document fails, and two locks need two unlocks before
  // isLocked turns false.
  EXPECT_EQ(dm.unlock(first), Status::NotLocked);
  EXPECT_EQ(dm.lock(first), Status::Ok);
  EXPECT_EQ(dm.lock(first), Status::Ok);
  EXPECT_EQ(first->lockCount(), 2);
  EXPECT_EQ(dm.unlock(first), Status::Ok);
  EXPECT_EQ(dm.unlock(first), Status::Ok);
  EXPECT_FALSE(first->isLocked());

  Database side(true, true);
  EXPECT_EQ(dm.documentOf(&side), nullptr);
  host().setWorkingDatabase(&side);
  EXPECT_EQ(host().workingDatabase(), &side);
  // A database that belongs to no document can be made the working one; nullptr goes back to the
  // current document's database.
  host().setWorkingDatabase(nullptr);
  EXPECT_EQ(host().workingDatabase(), first->database());

  Document* second = dm.newDocument("Drawing2.dwg");
  EXPECT_EQ(dm.current(), second);
  // A new document becomes current, and closing it makes the first one current again.
  EXPECT_EQ(dm.closeDocument(second), Status::Ok);
  EXPECT_EQ(dm.current(), first);
}

TEST_F(CommandsTest, ApplicationsReceiveTheFourMessages) {
  const char* path = QBCAD_TEST_APP;
  Applications& apps = host().applications();
  ASSERT_TRUE(apps.load(path));
  EXPECT_FALSE(apps.load(path));  // once
  // RTLD_NOLOAD returns a handle only for a library already loaded, so success shows the host
  // loaded the app. The dlclose below balances this dlopen.
  void* h = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
  ASSERT_NE(h, nullptr);
  auto messages = reinterpret_cast<const std::vector<int>* (*)()>(dlsym(h, "testAppMessages"))();
  auto runs = reinterpret_cast<int (*)()>(dlsym(h, "testAppRuns"));
  EXPECT_TRUE(host().runCommand("TestAppCmd"));
  EXPECT_EQ(runs(), 1);
  Document* doc = host().documents().newDocument("Other.dwg");
  host().documents().closeDocument(doc);
  // Expected order: the app's start-up, then the new document opening and then closing.
  std::vector<int> expected{kInitAppMsg, kLoadDrawingMsg, kUnloadDrawingMsg};
  EXPECT_EQ(*messages, expected);
  ASSERT_TRUE(apps.unload(path));
  EXPECT_FALSE(host().commands().hasGroup("TestAppGroup"));
  dlclose(h);
  // A path that cannot be loaded returns false and leaves an Application entry saying "cannot
  // load".
  EXPECT_FALSE(apps.load("/nonexistent/app.so"));
  EXPECT_TRUE(host().transcript().contains(Transcript::Kind::Application, "cannot load"));
}

}  // namespace
