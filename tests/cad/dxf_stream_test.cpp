// The buffered DXF writer writes exactly the bytes of dxflib's own writer,
// but for reals that dxflib's sixteen decimals do not give back: those it
// writes in the shortest form that does.
#include <gtest/gtest.h>

#include <dl_dxf.h>

#include <climits>
#include <cstdlib>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "dxf_stream.h"
#include "FileSizeLimit.h"

namespace fs = std::filesystem;
using cad::detail::DxfFileStream;

namespace {

// Reads the whole file as raw bytes, in binary mode so that no newline is translated. A file that
// cannot be opened gives an empty string, which the byte test rejects with
// ASSERT_FALSE(a.empty()).
std::string readAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// One sequence of writes, run once against dxflib's writer and once against ours. The version is
// passed to both constructors, so both write the same dialect.
struct Case {
  const char* name;
  DL_Codes::version version;
  std::function<void(DL_WriterA&)> write;
};

// Gives 28 fixed edge values and then 4000 random ones. The seed 7 makes every call give the same
// sequence, so the byte test can call reals() again and find the value of each line by its
// position.
std::vector<double> reals() {
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<double> v = {0.0,     -0.0,    1.0,      -1.0,     0.5,       1.5,      2.0,
                           0.1,     1.0 / 3, -2.0 / 3, 1e-17,    1e-16,     5e-17,    123456.789,
                           -98765.4321, 1e15, 1e16,   9.999999999999999e22, 1.234567e100,
                           -1e200,  5e-324,  1e-300,   inf,      -inf,      std::nan(""),
                           -std::nan(""), 10.25,     3.125};
  // Each pass adds two values. The ldexp one spreads magnitudes over binary exponents -20 to 40.
  // The rounded one has at most three decimals, for example mantissa 0.1234567 gives
  // round(123456.7) / 1e3 = 123.457.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    double mantissa = std::uniform_real_distribution<double>(-1, 1)(rng);
    int exponent = std::uniform_int_distribution<int>(-20, 40)(rng);
    v.push_back(std::ldexp(mantissa, exponent));
    v.push_back(std::round(mantissa * 1e6) / 1e3);
  }
  return v;
}

// Twelve group codes, which is why the writers index them with k % 12. They take one to four
// digits and negative signs, so that the padding of each code width is compared as well.
const int kCodes[] = {0, 5, 9, 10, 40, 99, 100, 999, 1071, -1, -10, -100};

std::vector<Case> cases() {
  std::vector<Case> out;
  // The R12 run also writes the reals, but it falls under the byte-for-byte branch of the test, so
  // only the AC1015 "Reals" case may differ from dxflib.
  for (auto version : {DL_Codes::AC1015, DL_Codes::AC1009_MIN}) {
    bool r12 = version == DL_Codes::AC1009_MIN;
    out.push_back({r12 ? "RealsR12" : "Reals", version, [](DL_WriterA& w) {
                     int k = 0;
                     // Each real takes the next code in turn: the first goes with 0, the second
                     // with 5, and the thirteenth with 0 again.
                     for (double v : reals()) w.dxfReal(kCodes[k++ % 12], v);
                   }});
  }
  // 9 values times 12 codes give 108 steps, with k running from 0 to 107. Each step writes an int,
  // a hex value and a bool, so the three formats are compared on the same numbers.
  out.push_back({"Integers", DL_Codes::AC1015, [](DL_WriterA& w) {
                   int k = 0;
                   for (int v : {0, 1, -1, 7, 255, 0x30, INT_MAX, INT_MIN, 1000000})
                     for (int gc : kCodes) {
                       // Wrapping on purpose (in unsigned: signed overflow is undefined).
                       const int up = static_cast<int>(static_cast<unsigned>(v) + static_cast<unsigned>(k));
                       // Wraps the other way, for example INT_MIN - 1 becomes INT_MAX.
                       const int down = static_cast<int>(static_cast<unsigned>(v) - static_cast<unsigned>(k));
                       w.dxfInt(gc, up);
                       w.dxfHex(gc, down);
                       // A negative odd number has a remainder of -1, which is why the test is !=
                       // 0 rather than == 1.
                       w.dxfBool(gc, up % 2 != 0);
                       ++k;
                     }
                 }});
  // The empty string is written both as std::string() and as "", so both argument forms are
  // covered. withNul is built with an explicit length of 3, so the NUL and the "b" after it reach
  // the writer.
  out.push_back({"Strings", DL_Codes::AC1015, [](DL_WriterA& w) {
                   std::string gbk = "\xd6\xd0\xce\xc4 A1";
                   std::string withNul("a\0b", 3);
                   for (int gc : kCodes) {
                     w.dxfString(gc, "SECTION");
                     w.dxfString(gc, std::string());
                     w.dxfString(gc, gbk);
                     w.dxfString(gc, withNul);
                     w.dxfString(gc, "");
                   }
                 }});
  // Values enough to pass the buffer's block size several times.
  out.push_back({"ManyBlocks", DL_Codes::AC1015, [](DL_WriterA& w) {
                   for (int i = 0; i < 150000; ++i) {
                     w.dxfString(0, "LINE");
                     w.dxfReal(10, i * 1.234567);
                     w.dxfInt(70, i);
                   }
                 }});
  // dxflib's own composite writes, which call the value writers virtually.
  out.push_back({"DxflibSections", DL_Codes::AC1015, [](DL_WriterA& w) {
                   // dxflib's composite writers receive ours only as a DL_WriterA&. The calls
                   // follow a file's order: header, tables with a viewport and one layer,
                   // entities, objects, then EOF.
                   DL_Dxf dxf;
                   dxf.writeHeader(w);
                   w.sectionEnd();
                   w.sectionTables();
                   dxf.writeVPort(w);
                   w.tableLayers(1);
                   dxf.writeLayer(w, DL_LayerData("0", 0), DL_Attributes("0", 7, 0x112233, 25, "CONTINUOUS"));
                   w.tableEnd();
                   w.sectionEnd();
                   w.sectionEntities();
                   DL_Attributes a("0", 256, -1, -1, "BYLAYER");
                   dxf.writeLine(w, DL_LineData(0.5, 1, 0, 10.25, 3.125, 0), a);
                   dxf.writeCircle(w, DL_CircleData(1, 2, 0, 3.5), a);
                   w.sectionEnd();
                   dxf.writeObjects(w);
                   dxf.writeObjectsEnd(w);
                   w.dxfEOF();
                 }});
  return out;
}

// The folder name carries the process id and the case name, so concurrent runs and cases get
// separate folders. The removal takes an error_code, so a failed removal throws nothing in
// TearDown.
class DxfStreamBytes : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("qbcad_dxf_stream_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_P(DxfStreamBytes, SameAsDxflibsWriter) {
  const Case& c = GetParam();
  fs::path expected = dir_ / "dxflib.dxf", actual = dir_ / "ours.dxf";
  {
    // Scoped so that dxflib's writer is closed, and its file complete, before the files are read.
    DL_WriterA reference(expected.c_str(), c.version);
    ASSERT_FALSE(reference.openFailed());
    c.write(reference);
    reference.close();
  }
  {
    // Our close returns whether every byte reached the file, so its result is checked as well.
    DxfFileStream ours(actual.string(), c.version);
    ASSERT_TRUE(ours.isOpen());
    c.write(ours);
    EXPECT_TRUE(ours.close());
  }
  std::string a = readAll(expected), b = readAll(actual);
  ASSERT_FALSE(a.empty());
  // Every case except AC1015 "Reals" must match dxflib byte for byte, the R12 reals included.
  if (c.version == DL_Codes::AC1009_MIN || std::string(c.name) != "Reals") {
    ASSERT_EQ(a.size(), b.size());
    // The sizes are asserted equal first, so std::mismatch never reads past the end of b. It gives
    // the offset of the first differing byte.
    EXPECT_TRUE(a == b) << "first difference at byte "
                        << std::mismatch(a.begin(), a.end(), b.begin()).first - a.begin();
    return;
  }
  // Line by line: a value line of ours that is not dxflib's holds the real
  // exactly where dxflib's does not.
  std::istringstream la(a), lb(b);
  // Rebuilt with the same seed, so values[i] is the i-th real that both writers wrote.
  const std::vector<double> values = reals();
  std::size_t line = 0, exact = 0;
  for (std::string x, y; std::getline(la, x);) {
    ASSERT_TRUE(std::getline(lb, y)) << "ours ends at line " << line;
    if (x != y) {
      // A group code line must never differ; only the text of a real may.
      ASSERT_EQ(line % 2, 1u) << "group code line " << line << ": " << x << " | " << y;
      const double v = values[line / 2];
      EXPECT_NE(std::strtod(x.c_str(), nullptr), v) << x;
      EXPECT_EQ(std::strtod(y.c_str(), nullptr), v) << y;
      // The shortest exact form stays short. For example, 0.1 + 0.2 is written with 19 characters.
      EXPECT_LT(y.size(), 26u) << y;
      ++exact;
    }
    ++line;
  }
  std::string rest;
  EXPECT_FALSE(std::getline(lb, rest)) << "ours goes on: " << rest;
  // At least one real must take the exact path, or the comparison above would prove nothing.
  EXPECT_GT(exact, 0u);
}

// Values that sixteen decimals lose are written in the shortest exact form.
TEST(DxfStream, RealsTheDecimalsLoseAreWrittenExactly) {
  fs::path file = fs::temp_directory_path() / ("qbcad_dxf_exact_" + std::to_string(::getpid()));
  {
    DxfFileStream stream(file.string(), DL_Codes::AC1015);
    for (double v : {1e-300, 0.1 + 0.2, 5e-324, 2.5, 1e-17}) stream.dxfReal(40, v);
    ASSERT_TRUE(stream.close());
  }
  // Group code 40 is padded to " 40". 0.1 + 0.2 needs 17 significant digits to give itself back,
  // while 2.5 stays "2.5".
  EXPECT_EQ(readAll(file), " 40\n1e-300\n 40\n0.30000000000000004\n 40\n5e-324\n 40\n2.5\n 40\n1e-17\n");
  fs::remove(file);
}

// Each case is named after Case::name, so runs appear as
// Values/DxfStreamBytes.SameAsDxflibsWriter/Reals and so on.
INSTANTIATE_TEST_SUITE_P(Values, DxfStreamBytes, ::testing::ValuesIn(cases()),
                         [](const ::testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(DxfStream, AFileThatCannotBeCreatedIsReported) {
  // The folder does not exist, so the open fails.
  DxfFileStream stream("/nonexistent-folder/x.dxf", DL_Codes::AC1015);
  EXPECT_FALSE(stream.isOpen());
  stream.dxfString(0, "SECTION");  // dropped, no crash
  // Close reports the failed open even though nothing was written.
  EXPECT_FALSE(stream.close());
}

// dxflib's writer stops writing anything after a null text; ours leaves the
// value out and goes on.
TEST(DxfStream, ANullTextIsLeftOut) {
  fs::path file = fs::temp_directory_path() / ("qbcad_dxf_null_" + std::to_string(::getpid()));
  {
    DxfFileStream stream(file.string(), DL_Codes::AC1015);
    // The cast picks the const char* overload. The expected file holds only the EOF group, with
    // its code padded to "  0".
    stream.dxfString(1, static_cast<const char*>(nullptr));
    stream.dxfString(0, "EOF");
    ASSERT_TRUE(stream.close());
  }
  EXPECT_EQ(readAll(file), "  0\nEOF\n");
  fs::remove(file);
}

// A write that fails (a full disk) is reported at close, and the file that
// was there stays as it was, with no temporary file left beside it.
TEST(DxfStream, AFailedWriteIsReportedAndLeavesTheOldFile) {
  const fs::path folder = fs::temp_directory_path() / ("qbcad_dxf_full_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  const fs::path file = folder / "old.dxf";
  std::ofstream(file, std::ios::binary) << "  0\nEOF\n";
  {
    // Kept in scope until after close, so both the writes and the close run under the 4096-byte
    // limit.
    qb_test::FileSizeLimit full(4096);
    DxfFileStream stream(file.string(), DL_Codes::AC1015);
    ASSERT_TRUE(stream.isOpen());
    // Each group is "  0\nLINE\n", which is 9 bytes, so 300000 of them come to about 2.7 MB. That
    // is far above the limit, so some write must fail.
    for (int i = 0; i < 300000; ++i) stream.dxfString(0, "LINE");
    EXPECT_FALSE(stream.close());
  }
  EXPECT_EQ(readAll(file), "  0\nEOF\n");
  // Only old.dxf remains in the folder.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1);
  fs::remove_all(folder);
}

}  // namespace
