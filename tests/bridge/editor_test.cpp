// Commands, prompts and their replies, selection, output, the view record,
// text measurement and documents.
#include <cmath>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <string>

#include "BridgeTestSupport.h"
#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"

using bridge_test::HostTest;

namespace {

class EditorTest : public HostTest {};

constexpr int kNorm = 5100, kNone = 5000, kError = -5001, kCancel = -5002, kKeyword = -5005;

int ranCount = 0;
void countingCommand() { ++ranCount; }

// Registering the same command name twice is refused, a command with non-ASCII names runs through
// its GBK-converted name, and removing the group unregisters its commands.
TEST_F(EditorTest, CommandsAreRegisteredAndRemovedByGroup) {
  // The fourth argument is stored on the command entry as its flags, which is checked below as 2.
  EXPECT_TRUE(qbAddCommand(L"qbGroup1", L"qbTest", L"qbTest", 2, countingCommand));
  // A second registration under the same name fails even with other flags, and the first entry
  // keeps flags 2.
  EXPECT_FALSE(qbAddCommand(L"qbGroup1", L"qbTest", L"qbTest", 0, countingCommand));
  EXPECT_TRUE(qbAddCommand(L"组", L"命令", L"命令", 0, countingCommand));
  // The upper-case form of the name finds the command that was registered as "qbTest".
  const cad::CommandEntry* cmd = cad::host().commands().find("QBTEST");
  ASSERT_NE(cmd, nullptr);
  EXPECT_EQ(cmd->flags, 2);
  ranCount = 0;
  // The host is given the GBK bytes of the wide name, so a command named with Chinese characters
  // is reached through its converted form.
  EXPECT_TRUE(cad::host().runCommand(os::to_gbk(L"命令")));
  EXPECT_EQ(ranCount, 1);
  // The first removal finds the group and succeeds; the second finds nothing and returns false.
  EXPECT_TRUE(qbRemoveGroup(L"qbGroup1"));
  EXPECT_FALSE(qbRemoveGroup(L"qbGroup1"));
  // After removal even the spelling used at registration finds nothing.
  EXPECT_EQ(cad::host().commands().find("qbTest"), nullptr);
}

TEST_F(EditorTest, NumberPromptsPassTheHostCodeThrough) {
  // Each case pairs one scripted reply with a wrapper that turns its prompt into a double
  // out-parameter, plus the expected status and value. The value -1 means "left untouched",
  // because the loop starts every value at -1.
  struct Case {
    const wchar_t* answer;
    int (*prompt)(double&);
    int code;
    double value;
  } cases[] = {
      {L"real 2.5", [](double& v) { return qbGetReal(L"\n实数: ", &v); }, kNorm, 2.5},
      {L"int 7", [](double& v) { int i = 0; int r = qbGetInt(L"\n整数: ", &i); v = i; return r; }, kNorm, 7},
      {L"real 2.5", [](double& v) { int i = -1; int r = qbGetInt(L"\n整数: ", &i); v = i; return r; }, kCancel, -1},
      {L"angle 90", [](double& v) { return qbGetAngle(nullptr, L"\n角度: ", &v); }, kNorm, M_PI / 2},
      {L"real 4", [](double& v) { return qbGetDist(nullptr, L"\n距离: ", &v); }, kNorm, 4},
      {L"none", [](double& v) { return qbGetReal(L"\n实数: ", &v); }, kNone, -1},
      {L"cancel", [](double& v) { return qbGetReal(L"\n实数: ", &v); }, kCancel, -1},
      {L"string abc", [](double& v) { return qbGetReal(L"\n实数: ", &v); }, kCancel, -1},
      {L"keyword Yes", [](double& v) { qbInitGet(0, L"Yes No"); return qbGetReal(L"\n实数: ", &v); }, kKeyword, -1},
  };
  // Text that cannot serve as a number ("string abc" at a real prompt) gives kCancel rather than
  // an error. A keyword reply gives kKeyword only because qbInitGet set "Yes No" first. "angle 90"
  // arrives in radians as pi/2.
  for (const Case& c : cases) {
    SCOPED_TRACE(os::to_utf8(c.answer));
    // Without clearing the script, replies left from an earlier case would answer this case's
    // prompt.
    cad::host().editor().clearScript();
    answer({c.answer});
    double value = -1;
    EXPECT_EQ(c.prompt(value), c.code);
    EXPECT_NEAR(value, c.value, 1e-12);
  }
}

TEST_F(EditorTest, PointPromptWritesThePointOnlyOnSuccess) {
  // The second reply is text given to a point prompt, which the second qbGetPoint call is expected
  // to refuse.
  answer({L"point 1,2,3", L"string x"});
  double p[3] = {9, 9, 9};
  const double base[3] = {0, 0, 0};
  // With a base point the reply 1,2,3 is written into p; the sentinel 9s show that all three cells
  // were overwritten.
  EXPECT_EQ(qbGetPoint(base, L"\n点: ", p), kNorm);
  EXPECT_EQ(p[0], 1);
  EXPECT_EQ(p[1], 2);
  EXPECT_EQ(p[2], 3);
  double q[3] = {9, 9, 9};
  // A text reply at a point prompt cancels, and q keeps its 9s.
  EXPECT_EQ(qbGetPoint(nullptr, L"\n点: ", q), kCancel);
  EXPECT_EQ(q[0], 9);
  // An exhausted script cancels.
  EXPECT_EQ(qbGetPoint(nullptr, L"\n点: ", q), kCancel);
  // The prompt text reaches the host unchanged, leading newline included.
  EXPECT_EQ(prompts().back(), L"\n点: ");
}

TEST_F(EditorTest, StringRepliesAreConvertedAndAlwaysTerminated) {
  answer({L"string 钢梁 GL-1", L"string 钢梁 GL-1", L"cancel"});
  wchar_t reply[DUNVALE_REPLY_CHARS];
  // With a first argument of 1 the reply keeps its space; with 0 (the next call) it stops at the
  // first space, leaving only "钢梁".
  EXPECT_EQ(qbGetString(1, L"\n名称: ", reply), kNorm);
  EXPECT_STREQ(reply, L"钢梁 GL-1");
  EXPECT_EQ(qbGetString(0, L"\n名称: ", reply), kNorm);
  EXPECT_STREQ(reply, L"钢梁");
  // A cancelled prompt leaves the empty reply.
  EXPECT_EQ(qbGetString(1, L"\n名称: ", reply), kCancel);
  // A cancelled prompt still writes a terminator, so the buffer reads as empty rather than holding
  // the previous reply.
  EXPECT_STREQ(reply, L"");
}

TEST_F(EditorTest, LongReplyIsCutToTheCallersBuffer) {
  answer({L"string " + std::wstring(200, L'长')});
  // Four extra cells filled with '#' act as sentinels: any write past DUNVALE_REPLY_CHARS would
  // overwrite them.
  wchar_t reply[DUNVALE_REPLY_CHARS + 4];
  std::wmemset(reply, L'#', DUNVALE_REPLY_CHARS + 4);
  EXPECT_EQ(qbGetString(1, L"\n文字: ", reply), kNorm);
  EXPECT_EQ(std::wcslen(reply), 127u);  // 254 bytes of double-byte characters
  // None of the four cells after the caller's buffer is touched.
  for (int i = DUNVALE_REPLY_CHARS; i < DUNVALE_REPLY_CHARS + 4; ++i) EXPECT_EQ(reply[i], L'#');

  answer({L"string " + std::wstring(200, L'x')});
  std::wmemset(reply, L'#', DUNVALE_REPLY_CHARS + 4);
  EXPECT_EQ(qbGetString(1, L"\n文字: ", reply), kNorm);
  // The same 200-character length in single-byte text keeps 132 characters, not 127.
  EXPECT_EQ(std::wcslen(reply), 132u);
  // Even here the first cell past the buffer keeps its sentinel.
  EXPECT_EQ(reply[DUNVALE_REPLY_CHARS], L'#');
}

TEST_F(EditorTest, KeywordPromptAndLastInput) {
  // The four replies answer, in order, two keyword prompts, a third keyword prompt with a word
  // that is no keyword, and a final prompt with nothing.
  answer({L"keyword 是", L"string 否", L"string 也许", L"none"});
  wchar_t reply[DUNVALE_REPLY_CHARS];
  // The keyword list is set again before each qbGetKword that is meant to accept a keyword.
  qbInitGet(0, L"是 否");
  EXPECT_EQ(qbGetKword(L"\n[是/否]: ", reply), kNorm);
  EXPECT_STREQ(reply, L"是");
  qbInitGet(0, L"是 否");
  // A plain string reply that matches a keyword is accepted with kNorm, just like a keyword reply.
  EXPECT_EQ(qbGetKword(L"\n[是/否]: ", reply), kNorm);
  EXPECT_STREQ(reply, L"否");
  wchar_t input[DUNVALE_REPLY_CHARS];
  // qbGetInput returns the text of the latest accepted keyword reply.
  EXPECT_EQ(qbGetInput(input), kNorm);
  EXPECT_STREQ(input, L"否");
  qbInitGet(0, L"是 否");
  // "也许" is not in the list, so the prompt cancels.
  EXPECT_EQ(qbGetKword(L"\n[是/否]: ", reply), kCancel);
  // A "none" reply gives kNone and leaves the reply empty.
  EXPECT_EQ(qbGetKword(L"\n[是/否]: ", reply), kNone);
  EXPECT_STREQ(reply, L"");
}

TEST_F(EditorTest, KeywordAtAPointPrompt) {
  answer({L"keyword 退出"});
  qbInitGet(0, L"退出");
  double p[3];
  // A keyword at a point prompt gives kKeyword, and the keyword itself is then read with
  // qbGetInput.
  EXPECT_EQ(qbGetPoint(nullptr, L"\n点或[退出]: ", p), kKeyword);
  wchar_t input[DUNVALE_REPLY_CHARS];
  EXPECT_EQ(qbGetInput(input), kNorm);
  EXPECT_STREQ(input, L"退出");
}

TEST_F(EditorTest, EntitySelectionAndSelectionSets) {
  ObjectIdHandle id = AppendEntityToCurDbs2(new cad::Line({0, 0, 0}, {10, 0, 0}));
  ASSERT_NE(id, nullptr);
  char handle[32];
  // The entity's handle is written as upper-case hex, the form the "pick" and "select" script
  // replies use to name the line.
  std::snprintf(handle, sizeof handle, "%llX",
                static_cast<unsigned long long>(static_cast<cad::ObjectId*>(id)->handle));
  const std::wstring h(handle, handle + std::strlen(handle));
  // The script's replies are a pick of the line at (5,0), a cancel for the second qbEntSel, and a
  // selection for the first qbSSGet.
  answer({L"pick " + h + L" 5,0", L"cancel", L"select " + h});

  // The ads-style entity name occupies two longs; it is turned back into an id through
  // GetObjectId.
  long name[2] = {0, 0};
  double pick[3] = {};
  EXPECT_EQ(qbEntSel(L"\n选择直线: ", name, pick), kNorm);
  EXPECT_EQ(pick[0], 5);
  ObjectIdHandle picked = nullptr;
  // GetObjectId gives a new handle that compares equal to the original id but is freed separately.
  ASSERT_TRUE(GetObjectId(&picked, name));
  EXPECT_TRUE(ObjectIdEqual(picked, id));
  EXPECT_EQ(qbEntSel(L"\n选择直线: ", name, pick), kCancel);

  // ":$" with two prompts shows them; the set holds the line.
  const wchar_t* const twoPrompts[2] = {L"\n选择构件: ", L"\n删除构件: "};
  long ss[2] = {0, 0};
  // The ":$" mode with an array of two prompts shows both of them.
  EXPECT_EQ(qbSSGet(L":$", twoPrompts, nullptr, nullptr, ss), kNorm);
  const auto shown = prompts();
  EXPECT_NE(std::find(shown.begin(), shown.end(), L"\n选择构件: "), shown.end());
  EXPECT_NE(std::find(shown.begin(), shown.end(), L"\n删除构件: "), shown.end());
  long count = 0;
  EXPECT_EQ(qbSSLength(ss, &count), kNorm);
  EXPECT_EQ(count, 1);
  long member[2];
  EXPECT_EQ(qbSSName(ss, 0, member), kNorm);
  EXPECT_EQ(member[0], name[0]);
  // Each selection set is freed before the next qbSSGet reuses ss.
  EXPECT_EQ(qbSSFree(ss), kNorm);

  // A null mode shows the host's own prompt.
  answer({L"select " + h});
  // With every argument null, the default select prompt is shown.
  EXPECT_EQ(qbSSGet(nullptr, nullptr, nullptr, nullptr, ss), kNorm);
  EXPECT_EQ(prompts().back(), L"\n选择对象: ");
  EXPECT_EQ(qbSSFree(ss), kNorm);

  // Nothing pick-first: error; ":$" without prompts goes to the host as text.
  EXPECT_EQ(qbSSGet(L"I", nullptr, nullptr, nullptr, ss), kError);
  EXPECT_EQ(qbSSGet(L":$", nullptr, nullptr, nullptr, ss), kCancel);
  // Both id and picked are freed, because each is a separate handle to the same line.
  FreeObjectId(id);
  FreeObjectId(picked);
}

// Long texts are printed whole (an error message ends with the place of the
// fault); only a text beyond 65535 characters is cut.
TEST_F(EditorTest, PrintfPrintsLongTextsWhole) {
  // A 300-character text comes out in a single print; it is not cut.
  qbPrintf(L"%ls", std::wstring(300, L'a').c_str());
  qbPrintf(L"\n%ls=%d, %.2f", L"钢梁", 3, 1.5);
  // The '%' inside an argument is printed as it stands and is not read as a format directive.
  qbPrintf(L"%ls", L"100%");
  qbPrintf(L"%ls%ls", std::wstring(250, L'b').c_str(), L"汉字汉字汉字汉字");
  qbPrintf(L"\n%ls 第 %d 个字符处", std::wstring(5000, L'c').c_str(), 4990);
  // This text of 70000 characters is cut to 65535, as the last check shows.
  qbPrintf(L"%ls", std::wstring(70000, L'd').c_str());
  const auto out = prints();
  // Each qbPrintf call gives exactly one print record.
  ASSERT_EQ(out.size(), 6u);
  EXPECT_EQ(out[0], std::wstring(300, L'a'));
  EXPECT_EQ(out[1], L"\n钢梁=3, 1.50");
  EXPECT_EQ(out[2], L"100%");
  EXPECT_EQ(out[3], std::wstring(250, L'b') + L"汉字汉字汉字汉字");
  EXPECT_EQ(out[4], L"\n" + std::wstring(5000, L'c') + L" 第 4990 个字符处");
  EXPECT_EQ(out[5], std::wstring(65535, L'd'));
}

TEST_F(EditorTest, ViewInfoOfTheDefaultView) {
  ViewInfo v;
  qbGetCurrentViewInfo(&v);
  // The 18 expected values are compared in order starting at v.center. Field 16 is 297, the
  // VIEWSIZE read below, and field 15 is 297 / 768 * 1024 = 396.
  const double expected[18] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 1, 0, 0,
                               297.0 / 768 * 1024, 297, 0};
  const double* got = &v.center[0];
  for (int i = 0; i < 18; ++i) EXPECT_NEAR(got[i], expected[i], 1e-9) << "field " << i;
}

TEST_F(EditorTest, ViewInfoFollowsTwistAndUcs) {
  cad::ResultBuffer twist;
  twist.type = cad::kRbReal;
  twist.value.real = M_PI / 2;
  // Setting VIEWTWIST to pi/2 turns the view's axes, while the view direction stays +z.
  ASSERT_EQ(cad::host().editor().setVar("VIEWTWIST", &twist), kNorm);
  // Moving the UCS origin to (10,20,0) moves the reported view centre to the same point.
  cad::host().editor().setUcs(cad::Matrix3d::translation({10, 20, 0}));
  ViewInfo v;
  qbGetCurrentViewInfo(&v);
  EXPECT_NEAR(v.center[0], 10, 1e-9);
  EXPECT_NEAR(v.center[1], 20, 1e-9);
  EXPECT_NEAR(v.direction[2], 1, 1e-9);
  // The horizontal axis turned by the twist about the negated direction.
  EXPECT_NEAR(v.horizontal[0], 0, 1e-9);
  EXPECT_NEAR(v.horizontal[1], -1, 1e-9);
  // After the quarter turn the up axis lies along +x and the horizontal axis along -y.
  EXPECT_NEAR(v.up[0], 1, 1e-9);
  EXPECT_NEAR(v.up[1], 0, 1e-9);
  EXPECT_NEAR(v.twist, M_PI / 2, 1e-12);
}

TEST_F(EditorTest, TextExtentsFollowTheEngineMetric) {
  double w = -1, h = -1;
  qbGetTextExtents(L"romans.shx", L"hztxt.shx", 2.5, 0.7, L"AB钢", &w, &h);
  // The width is height 2.5 times width factor 0.7 times 2.0, which is 3.5; the height is the text
  // height itself.
  EXPECT_NEAR(w, 2.5 * 0.7 * 2.0, 1e-12);
  EXPECT_NEAR(h, 2.5, 1e-12);
  // Raw: control codes are measured as they stand.
  qbGetTextExtents(L"romans.shx", L"hztxt.shx", 1, 1, L"%%c", &w, &h);
  // The three characters of "%%c" at height 1 measure 1.5.
  EXPECT_NEAR(w, 1.5, 1e-12);
  // A null big-font name is accepted, and empty text measures zero in both directions.
  qbGetTextExtents(L"romans.shx", nullptr, 3, 1, L"", &w, &h);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(h, 0);

  ASSERT_TRUE(TextStyleAdd(CurrentDataBase(), L"romans.shx", L"hztxt.shx", L"qb_文字样式"));
  // The style added as "qb_文字样式" is found under the name "QB_文字样式", with the letters in a
  // different case.
  ObjectIdHandle style = qbGetTextStyleId(CurrentDataBase(), L"QB_文字样式");
  ASSERT_NE(style, nullptr);
  qbGetTextExtentsById(style, 2, 1, L"钢梁", &w, &h);
  // "钢梁" at height 2 and width factor 1 measures 4 wide.
  EXPECT_NEAR(w, 4, 1e-12);
  EXPECT_NEAR(h, 2, 1e-12);
  FreeObjectId(style);
  EXPECT_EQ(qbGetTextStyleId(CurrentDataBase(), L"missing"), nullptr);
}

TEST_F(EditorTest, StringListNodesCarryTypeAndText) {
  // A zero type ends the list at once, so no node is made and the result is null.
  HostResultBuffer* list = qbBulidStringList(0, nullptr);
  EXPECT_EQ(list, nullptr);
  // The arguments come in type/text pairs, and the list ends at the zero type.
  list = qbBulidStringList(8, L"钢梁", 5005, std::wstring(300, L'x').c_str(), 0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->type, 8);
  // Node text is stored in GBK, so it is converted back before being compared.
  EXPECT_EQ(os::from_gbk(list->value.text), L"钢梁");
  ASSERT_NE(list->next, nullptr);
  EXPECT_EQ(list->next->type, 5005);
  // The 300-character text is cut to 255 bytes in its node.
  EXPECT_EQ(std::strlen(list->next->value.text), 255u);
  EXPECT_EQ(list->next->next, nullptr);
  // qbRelRb is given only the head and releases the whole chain.
  EXPECT_EQ(qbRelRb(list), kNorm);
}

TEST_F(EditorTest, TransAndSystemVariables) {
  // The UCS is shifted by 5 along x, so converting between the two systems changes x by 5.
  cad::host().editor().setUcs(cad::Matrix3d::translation({5, 0, 0}));
  HostResultBuffer* from = qbNewRb(cad::kRbShort);
  HostResultBuffer* to = qbNewRb(cad::kRbShort);
  from->value.int16 = 1;
  to->value.int16 = 0;
  const double p[3] = {1, 1, 0};
  double out[3];
  // Converting the point from code 1 to code 0 adds the shift: x becomes 1 + 5 = 6.
  EXPECT_EQ(qbTrans(p, from, to, 0, out), kNorm);
  EXPECT_NEAR(out[0], 6, 1e-12);
  // With the fourth argument set to 1, the point is treated as a displacement and the shift is not
  // applied, so x stays 1.
  EXPECT_EQ(qbTrans(p, from, to, 1, out), kNorm);
  EXPECT_NEAR(out[0], 1, 1e-12);
  qbRelRb(from);
  qbRelRb(to);

  cad::ResultBuffer size;
  // VIEWSIZE 297 is the same default view height that the view record reports.
  EXPECT_EQ(qbGetVar(L"VIEWSIZE", &size), kNorm);
  EXPECT_EQ(size.value.real, 297);
  // An unknown variable name gives kError.
  EXPECT_EQ(qbGetVar(L"NOSUCHVAR", &size), kError);
}

TEST_F(EditorTest, DocumentsAndTheirLocks) {
  DocManagerHandle dm = GetDocManager();
  DocumentHandle doc = GetCurDocument(dm);
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(GetActiveDocument(dm), doc);
  EXPECT_EQ(GetDatabaseDocument(dm, CurrentDataBase()), doc);
  // A database created on the side belongs to no document, so the lookup below returns null.
  DataBaseHandle side = CreateDataBase(true, true);
  EXPECT_EQ(GetDatabaseDocument(dm, side), nullptr);
  FreeDataBase(side);

  EXPECT_TRUE(LockDocument(dm, doc));
  EXPECT_TRUE(static_cast<cad::Document*>(doc)->isLocked());
  EXPECT_TRUE(UnLockDocument(dm, doc));
  // Once the lock is released, a second unlock fails.
  EXPECT_FALSE(UnLockDocument(dm, doc));

  ranCount = 0;
  qbAddCommand(L"g", L"qbCount", L"qbCount", 0, countingCommand);
  // The string is only queued; the command runs when the host pumps, and the trailing space ends
  // the command name.
  EXPECT_TRUE(DocManagerSendStringToExecute(dm, doc, L"qbCount "));
  cad::host().pump();
  EXPECT_EQ(ranCount, 1);
}

TEST_F(EditorTest, WorkingDatabaseCanBeSwitched) {
  DataBaseHandle side = CreateDataBase(true, true);
  DataBaseHandle drawing = CurrentDataBase();
  // CurrentDataBase follows the working database that was set, and setting it back restores the
  // drawing.
  qbSetWorkingDatabase(side);
  EXPECT_EQ(CurrentDataBase(), side);
  qbSetWorkingDatabase(drawing);
  EXPECT_EQ(CurrentDataBase(), drawing);
  FreeDataBase(side);
}

// lastDragPoint holds the point of the latest sampler call, so the test can check the point the
// drag passed in.
double lastDragPoint[3];
int dragSampler(const double point[3], double matrix[4][4]) {
  for (int i = 0; i < 3; ++i) lastDragPoint[i] = point[i];
  // The sampler writes point x into matrix[0][3]; a y or z offset is not set.
  matrix[0][3] = point[0];
  // It returns the same value as kNorm.
  return 5100;
}

TEST_F(EditorTest, DragCallsTheCallbackWithThePlacementPoint) {
  ObjectIdHandle id = AppendEntityToCurDbs2(new cad::Line({0, 0, 0}, {1, 0, 0}));
  long name[2], ss[2];
  ASSERT_TRUE(qbGetAdsName(name, id));
  // With a null second name, qbSSAdd makes a new set holding the one line.
  ASSERT_EQ(qbSSAdd(name, nullptr, ss), kNorm);
  long count = 0;
  qbSSLength(ss, &count);
  EXPECT_EQ(count, 1);
  // The 2D reply "7,8" drives the first drag; the "cancel" reply ends the second one.
  answer({L"point 7,8", L"cancel"});
  double out[3] = {};
  // On success out gets the final point, and the sampler has seen y = 8.
  EXPECT_EQ(qbDragGen(ss, L"\n插入点: ", 0, dragSampler, out), kNorm);
  EXPECT_EQ(out[0], 7);
  EXPECT_EQ(lastDragPoint[1], 8);
  EXPECT_EQ(qbDragGen(ss, L"\n插入点: ", 0, dragSampler, out), kCancel);
  // qbRedraw is called on the entity name with mode 3.
  EXPECT_EQ(qbRedraw(name, 3), kNorm);
  EXPECT_EQ(qbSSFree(ss), kNorm);
  FreeObjectId(id);
}

}  // namespace
