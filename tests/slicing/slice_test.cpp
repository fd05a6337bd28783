// qbSkarnet, qbBarProcess and qbSphereProecess over their dialogs: the slice
// files, the bar report and the copied sphere drawings.

#include <cmath>
#include <iterator>

#include <gmock/gmock.h>

#include "BarStatistics.h"
#include "FileSizeLimit.h"
#include "Commands.h"
#include "FrameDrawing.h"
#include "SkarnetState.h"
#include "SliceDialogs.h"
#include "SliceFiles.h"
#include "SlicingTestSupport.h"
#include "os/codepage.h"
#include "os/message_box.h"
#include "os/registry.h"
#include "ui/Script.h"

namespace {

using namespace slicing_test;
using namespace skarnet;

// Builds on CommandTest, which supplies folder_, act, answer, run and messages; the helpers here
// read the slice folder's files and seed a slice in it.
class Slices : public CommandTest {
 protected:
  std::wstring folder() const { return folder_.wstring(); }
  // Decodes a file of the folder into its number texts; a trailing piece shorter than one record
  // is not returned, as the SliceFiles tests show.
  std::vector<std::wstring> records(const std::string& file) const { return numberRecords(readBytes(folder_ / file)); }
  // A recorded slice "1" of the given bar and sphere numbers.
  void recorded(const std::vector<std::wstring>& bars, const std::vector<std::wstring>& spheres) {
    // The registry value must name this folder before the slice files are read from it; a failed
    // assertion returns only from this helper, and the calling test goes on.
    ASSERT_TRUE(writeSliceFolderValue(folder()));
    writeBytes(folder_ / "name.txt", nameFileBytes(L"1"));
    // Slice 1 lists bar layers 4;5;6; and sphere layers 7;8;, the same lists qbSkarnet writes for
    // the frame in the first test.
    writeBytes(folder_ / "1.txt", layerFileBytes(L"4;5;6;", L"7;8;"));
    std::string b, s;
    for (const auto& n : bars) b += numberRecord(n);
    for (const auto& n : spheres) s += numberRecord(n);
    // Each number file is a plain run of 60-byte records in the given order, so an empty list
    // gives an empty file.
    writeBytes(folder_ / "bar.1", b);
    writeBytes(folder_ / "sphere.1", s);
  }
};

// The slice dialog (7000) takes the folder and ok, then the prompt takes a window around the
// frame; the bar file keeps the drawing's order, its duplicates and one empty record.
TEST_F(Slices, NewSliceWritesItsFilesAndRecordsTheNumberTexts) {
  frame::sliceNumbers();
  // An earlier folder in the registry; the folder typed in the dialog wins.
  const std::filesystem::path earlier = folder_ / "earlier";
  std::filesystem::create_directories(earlier);
  // The earlier folder is recorded first so the test shows that the typed folder, not the registry
  // value, receives the files.
  ASSERT_TRUE(writeSliceFolderValue(earlier.wstring()));
  act({L"[7000] type 7005 " + folder(), L"[7000] ok"});
  answer({L"select window -1000,-1000 10000,6000"});
  run("qbSkarnet");
  EXPECT_EQ(readBytes(folder_ / "name.txt"), nameFileBytes(L"1"));
  EXPECT_EQ(readBytes(folder_ / "1.txt"), layerFileBytes(L"4;5;6;", L"7;8;"));
  EXPECT_EQ(readSliceFolderValue(), folder());
  // sliceFolder is the command's state in memory and must equal the registry value after a
  // successful run.
  EXPECT_EQ(sliceFolder, folder());
  EXPECT_FALSE(std::filesystem::exists(earlier / "name.txt"));
  EXPECT_EQ(records("bar.1"), (std::vector<std::wstring>{L"1", L"2", L"3", L"10", L"9", L"1",
                                                          L"12345678901234567890123456789", L""}));
  EXPECT_EQ(records("sphere.1"), (std::vector<std::wstring>{L"7", L"15", L"7"}));
  // Eight records of 60 bytes and nothing else: the file has no header or separator.
  EXPECT_EQ(readBytes(folder_ / "bar.1").size(), 8u * 60);
  EXPECT_TRUE(messages().empty());
}

TEST_F(Slices, LayerListsNameWholeLayersAndEachSliceStartsAfresh) {
  frame::sliceNumbers();
  act({L"type 7005 " + folder(), L"ok"});
  answer({L"select window -1000,-1000 10000,6000"});
  run("qbSkarnet");
  // Slice 2 lists only layer 14 (picked from the list): "14;" does not list
  // layer 4, and slice 1's layers are not listed any more.
  act({L"type 7005 " + folder(), L"type 7002 2", L"type 7001 ", L"choose 7000 14", L"type 7004 ", L"ok"});
  answer({L"select window -1000,-1000 10000,6000"});
  run("qbSkarnet");
  // The first 8 bytes are "14;" in UTF-16LE plus one zero unit, so nothing of slice 1's list
  // "4;5;6;" is carried over.
  EXPECT_EQ(readBytes(folder_ / "2.txt").substr(0, 8), utf16Block(L"14;", 8));
  EXPECT_EQ(records("bar.2"), std::vector<std::wstring>{L"99"});
  EXPECT_TRUE(records("sphere.2").empty());
  // Zero bytes, not one empty record: a slice without sphere numbers writes an empty file.
  EXPECT_EQ(readBytes(folder_ / "sphere.2").size(), 0u);
}

TEST_F(Slices, BrowsedFolderIsShownAndUsed) {
  const std::filesystem::path chosen = folder_ / "chosen";
  std::filesystem::create_directories(chosen);
  // Button 7006 opens a folder picker answered by the path line; a cancelled selection afterwards
  // still leaves the slice's files in the chosen folder.
  act({L"[7000] click 7006", L"path " + chosen.wstring(), L"[7000] ok"});
  answer({L"cancel"});
  run("qbSkarnet");
  EXPECT_TRUE(std::filesystem::exists(chosen / "name.txt"));
  EXPECT_EQ(readSliceFolderValue(), chosen.wstring());
}

TEST_F(Slices, AnEmptySliceNumberKeepsTheDialogOpen) {
  // The empty slice number is refused with a message while the dialog stays open, so the final
  // cancel closes it without writing.
  act({L"type 7005 " + folder(), L"type 7002 ", L"ok", L"cancel"});
  run("qbSkarnet");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|当前分片号不能为空"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "name.txt"));
}

// Each of the two files of a new slice has its own message when it cannot be
// made; either ends the command before the folder is recorded.
TEST_F(Slices, AFileThatCannotBeMadeIsShownAndEndsTheCommand) {
  // A folder that does not exist makes the first file fail, with one exclamation mark; the
  // directory placed at 1.txt below makes the layer file fail, with two.
  act({L"type 7005 " + folder() + L"/missing", L"ok"});
  run("qbSkarnet");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|创建文件出错!"});

  // Clears the first run's message so that the second run's message is checked alone.
  os::clear_message_box_record();
  std::filesystem::create_directories(folder_ / "1.txt");  // in the way of the slice's layer file
  act({L"type 7005 " + folder(), L"ok"});
  run("qbSkarnet");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|创建文件出错!!"});
  // name.txt names a slice only when the slice was made.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "name.txt"));
  // The registry does not name this folder, because the failure ended the command before it was
  // recorded.
  EXPECT_NE(readSliceFolderValue(), folder());
  EXPECT_FALSE(std::filesystem::exists(folder_ / "bar.1"));
}

// Slice numbers that are no plain file name, or too long for name.txt, are
// refused before any file is written: the current slice stays named.
struct BadSlice {
  // name labels the case in test names and failure output; slice is the text typed into field
  // 7002.
  const char* name;
  std::wstring slice;
};
// gtest calls PrintTo to show a parameter; without it the struct would be printed as raw bytes.
void PrintTo(const BadSlice& c, std::ostream* os) { *os << c.name; }

class BadSliceNumbers : public Slices, public ::testing::WithParamInterface<BadSlice> {};

TEST_P(BadSliceNumbers, AreRefusedBeforeAnythingIsWritten) {
  // name.txt already names slice 7, and a refused number must leave it byte for byte.
  writeBytes(folder_ / "name.txt", nameFileBytes(L"7"));
  act({L"type 7005 " + folder(), L"type 7002 " + GetParam().slice, L"ok"});
  run("qbSkarnet");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|创建文件出错!!"});
  EXPECT_EQ(readBytes(folder_ / "name.txt"), nameFileBytes(L"7"));
  // The folder still holds only name.txt, so no layer file or number file was made.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 1) << "only name.txt";
  // A slice "../1" would put 1.txt into the parent folder; its absence there shows that the path
  // never left the folder.
  EXPECT_FALSE(std::filesystem::exists(folder_.parent_path() / "1.txt"));
}

// The lambda names each instance after its case, as in
// Slices/BadSliceNumbers.AreRefusedBeforeAnythingIsWritten/ParentFolder.
INSTANTIATE_TEST_SUITE_P(
    Slices, BadSliceNumbers,
    ::testing::Values(BadSlice{"ParentFolder", L"../1"}, BadSlice{"SubFolder", L"a/b"},
                      BadSlice{"Backslash", L"a\\b"},
                      BadSlice{"TooLongForNameTxt", std::wstring(256, L'9')}),
    [](const ::testing::TestParamInfo<BadSlice>& i) { return std::string(i.param.name); });

// A full disk (here: a file size limit) while a slice is written: the old
// files stay whole, and the message names what was not saved.
TEST_F(Slices, AFullDiskLeavesTheOldNumberListsWhole) {
  frame::sliceNumbers();
  std::vector<std::wstring> old;
  // 120 numbers make the old bar.1 7200 bytes, much larger than the new list of 8 records.
  for (int i = 0; i < 120; ++i) old.push_back(std::to_wstring(1000 + i));
  recorded(old, {L"5"});
  // The old contents are kept so they can be compared byte for byte after the failed write.
  const std::string oldBars = readBytes(folder_ / "bar.1"), oldSpheres = readBytes(folder_ / "sphere.1");
  {
    qb_test::FileSizeLimit limit(256);  // the new bar list needs 480 bytes
    answer({L"select window -1000,-1000 10000,6000"});
    // recordSlice is called without the dialog and works from the folder and slice 1 that
    // recorded() wrote.
    skarnet::recordSlice();
  }
  EXPECT_EQ(readBytes(folder_ / "bar.1"), oldBars);
  EXPECT_EQ(readBytes(folder_ / "sphere.1"), oldSpheres);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_THAT(messages()[0], ::testing::HasSubstr(L"bar.1没有写入成功"));
  // The message gives the record count of each file it did not save: the frame's 8 bars and 3
  // spheres.
  EXPECT_THAT(messages()[0], ::testing::HasSubstr(L"bar.1(8项)"));
  EXPECT_THAT(messages()[0], ::testing::HasSubstr(L"sphere.1(3项)"));
  // Four entries, name.txt, 1.txt, bar.1 and sphere.1; a leftover temporary file would make five.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 4) << "no temporary file left";
  // Without the limit the same slice is written.
  os::clear_message_box_record();
  answer({L"select window -1000,-1000 10000,6000"});
  skarnet::recordSlice();
  EXPECT_TRUE(messages().empty());
  // The limit ended with its scope, so the rewrite succeeds and bar.1 holds the frame's 8 numbers
  // in place of the old 120.
  EXPECT_EQ(records("bar.1").size(), 8u);
}

TEST_F(Slices, AFullDiskKeepsTheCurrentSliceNamed) {
  ASSERT_TRUE(writeSliceFolderValue(folder()));
  writeBytes(folder_ / "name.txt", nameFileBytes(L"1"));
  writeBytes(folder_ / "1.txt", layerFileBytes(L"4;5;6;", L"7;8;"));
  {
    qb_test::FileSizeLimit limit(256);  // name.txt needs 520 bytes
    act({L"type 7005 " + folder(), L"type 7002 2", L"ok"});
    run("qbSkarnet");
  }
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|写入文件出错"});
  EXPECT_EQ(readBytes(folder_ / "name.txt"), nameFileBytes(L"1"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "2.txt"));
  // Only name.txt and 1.txt remain, and both are untouched.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 2) << "no temporary file left";
}

// The slice-number field takes digits only: what else is typed is refused,
// so no path can be typed into it.
TEST_F(Slices, SliceNumberFieldRefusesWhatIsNotADigit) {
  // One recorded slice, so that the slice-number dialog has a folder to open.
  recorded({L"1"}, {});
  for (const auto& [typed, taken] : {std::pair<std::wstring, std::wstring>{L"../12", L"12"},
                                     {L"a/b", L""}, {L"3", L"3"}, {L" 4 5", L"45"}}) {
    // A sentinel value, so that a dialog which never stored the field would be caught.
    currentSliceNumber = L"unset";
    act({L"type 7001 " + typed, L"ok"});
    ASSERT_TRUE(runSliceNumberDialog(L"杆件统计"));
    EXPECT_EQ(currentSliceNumber, taken) << typed;
  }
}

// Without a recorded folder, qbBarProcess shows the error; the one dialog run recorded has an
// empty caption, unlike the titled run of a normal report.
TEST_F(Slices, SliceNumberDialogWithoutFolderShowsTheError) {
  act({L"ok"});
  run("qbBarProcess");
  ASSERT_FALSE(messages().empty());
  EXPECT_EQ(messages()[0], L"信息错误|信息错误");
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].caption, L"");
}

// The report is compared with the 1_bar.txt under QB_TEST_DATA, so any change to its layout must
// update that file too.
TEST_F(Slices, BarReportOfTheSliceMatchesItsFixedForm) {
  frame::barTables();
  recorded({L"1", L"2", L"1", L"10", L"3", L"1", L"77", L"9"}, {});
  act({L"ok"});
  answer({L"select window 19000,40000 80000,51000"});
  run("qbBarProcess");
  const std::filesystem::path report = folder_ / "1_bar.txt";
  ASSERT_TRUE(std::filesystem::exists(report));
  const std::string expected = readBytes(std::filesystem::path(QB_TEST_DATA) / "1_bar.txt");
  EXPECT_EQ(readBytes(report), expected);
  ASSERT_EQ(messages().size(), 1u);
  EXPECT_EQ(messages()[0], L"Skarnet|处理结果已保存：" + report.wstring() + L"\n\n如不正确,建议重新操作！");
  const auto runs = ui::dialogRuns();
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].caption, L"网架分片工具：杆处理");
}

TEST_F(Slices, AFullDiskKeepsTheOldBarReportAndSaysSo) {
  frame::barTables();
  recorded({L"1", L"2", L"1", L"10", L"3", L"1", L"77", L"9"}, {});
  const std::filesystem::path report = folder_ / "1_bar.txt";
  writeBytes(report, "the report of before\n");
  {
    qb_test::FileSizeLimit limit(64);
    act({L"ok"});
    answer({L"select window 19000,40000 80000,51000"});
    run("qbBarProcess");
  }
  EXPECT_EQ(readBytes(report), "the report of before\n");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|写入文件出错！"});
  // Five entries: name.txt, 1.txt, bar.1, sphere.1 and the old report; no temporary file remains.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_), {}), 5) << "no temporary file left";
}

TEST_F(Slices, ATableRowOfSixCellsFailsTheTable) {
  frame::barTables();
  // Extra texts inside the table's rows, so that a row no longer has the expected number of cells
  // and the whole table is refused.
  frame::text(20000 + 17000, 50000 - 1000, L"extra");  // a ninth cell in row 1
  frame::text(20000 + 2000, 50000 - 2000 + 50, L"x");  // ... and one more in row 2
  recorded({L"1"}, {});
  act({L"ok"});
  answer({L"select window 19000,40000 59000,51000"});
  run("qbBarProcess");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|您选择的表格有错误"});
  EXPECT_FALSE(std::filesystem::exists(folder_ / "1_bar.txt"));
}

TEST_F(Slices, AnUnrecordedSliceCannotBeOpened) {
  frame::barTables();
  recorded({L"1"}, {});
  // Slice 5 has no number files, so opening it fails although slice 1 is recorded.
  act({L"type 7001 5", L"ok"});
  answer({L"select window 19000,40000 80000,51000"});
  run("qbBarProcess");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|打开文件出错"});
}

TEST_F(Slices, SpheresOfTheSliceAreCopiedWithTheirCounts) {
  frame::sphereDrawings();
  // Sphere 7 is listed twice, so its label counts 2; only one label counts 1, so 99 yields no
  // label.
  recorded({}, {L"7", L"15", L"7", L"99"});
  act({L"ok"});
  // The window picks the sphere drawings; the point is where the copies are laid out.
  answer({L"select window -3000,-21000 30000,-11000", L"point 0,-50000"});
  run("qbSphereProecess");
  const auto labels2 = textsWith(L"该球数量= 2");
  const auto labels1 = textsWith(L"该球数量= 1");
  ASSERT_EQ(labels2.size(), 1u);
  ASSERT_EQ(labels1.size(), 1u);
  EXPECT_DOUBLE_EQ(labels2[0].a[0], 0);
  // The first label sits 100 above the picked point (0,-50000) and is 300 high; the next label is
  // 8000 to the right.
  EXPECT_DOUBLE_EQ(labels2[0].a[1], -49900);
  EXPECT_DOUBLE_EQ(labels2[0].height, 300);
  EXPECT_DOUBLE_EQ(labels1[0].a[0], 8000);
  // Sphere 7's drawing lands with its window's corner on the picked point.
  const auto copies = textsWith(L"No.7");
  // Two No.7 texts: the drawing's own and its copy.
  ASSERT_EQ(copies.size(), 2u);
  EXPECT_DOUBLE_EQ(copies[1].a[0], 2300);
  EXPECT_DOUBLE_EQ(copies[1].a[1], -58000);
  // No.22 stays single, because spheres the slice does not list are not copied.
  EXPECT_EQ(textsWith(L"No.22").size(), 1u);
  // The circles already drawn plus one circle for each of the two copied spheres.
  EXPECT_EQ(shapesOf(Shape::Circle).size(), 3u + 2u);
}

TEST_F(Slices, SpheresAreLaidOutTenInARowAndSixRowsInABlock) {
  std::vector<std::wstring> numbers;
  // 61 spheres, each a text 10000 apart on one line and each listed once.
  for (int i = 1; i <= 61; ++i) {
    frame::text(10000.0 * i, 0, L"No." + std::to_wstring(i));
    numbers.push_back(std::to_wstring(i));
  }
  recorded({}, numbers);
  act({L"ok"});
  answer({L"select all", L"point 0,0"});
  run("qbSphereProecess");
  std::vector<Shape> labels = textsWith(L"该球数量= 1");
  ASSERT_EQ(labels.size(), 61u);
  // The 10th label is at 9 × 8000; the 11th starts a new row at x 0, 11000 lower plus the 100
  // offset.
  EXPECT_DOUBLE_EQ(labels[9].a[0], 72000);
  EXPECT_DOUBLE_EQ(labels[10].a[0], 0);
  EXPECT_DOUBLE_EQ(labels[10].a[1], -11000 + 100);
  // The 61st label opens a second block of 10 × 6, 120000 to the right, back on the top row.
  EXPECT_DOUBLE_EQ(labels[60].a[0], 120000);
  EXPECT_DOUBLE_EQ(labels[60].a[1], 100);
}

TEST_F(Slices, CancelledSelectionsAndPointsLeaveNothingBehind) {
  frame::sphereDrawings();
  act({L"type 7005 " + folder(), L"ok"});
  answer({L"cancel"});
  run("qbSkarnet");
  // qbSkarnet writes 1.txt before the selection prompt, so a cancelled selection leaves the layer
  // file but no bar.1.
  EXPECT_TRUE(std::filesystem::exists(folder_ / "1.txt"));
  EXPECT_FALSE(std::filesystem::exists(folder_ / "bar.1"));
  recorded({}, {L"7"});
  act({L"ok"});
  // Cancelling at the insertion point copies nothing, and No.7 stays single.
  answer({L"select all", L"cancel"});
  run("qbSphereProecess");
  EXPECT_EQ(textsWith(L"No.7").size(), 1u);
}

TEST_F(Slices, DuplicateSphereNumbersEndTheCommandBeforeCopying) {
  frame::text(0, 0, L"No.7");
  // The second text has spaces around it and still counts as the same sphere number, so the
  // duplicate is found.
  frame::text(10000, 0, L"  No.7 ");
  recorded({}, {L"7"});
  // The entity count before the run; the duplicate check must end the command before any copy is
  // added.
  const std::size_t before = modelSpace().size();
  act({L"ok"});
  answer({L"select all", L"point 0,0"});
  run("qbSphereProecess");
  EXPECT_EQ(messages(), std::vector<std::wstring>{L"Skarnet|有重复的球号！\n请确保球号唯一再次操作~"});
  EXPECT_EQ(modelSpace().size(), before);
}

}  // namespace
