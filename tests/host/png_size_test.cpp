// qbhost's picture size: --png-size WxH sets the PNG's pixels; sizes it cannot
// make are refused before anything runs. --png-window takes two opposite
// corners of the window to picture; a window that is no rectangle is refused.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

// Wraps the text in single quotes and turns each embedded quote into '\'' (close, escaped quote,
// reopen); for example it's becomes 'it'\''s'.
std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// All output is discarded. The result is the exit code, or -1 when the shell did not exit
// normally.
int runHost(const std::string& args) {
  const std::string command = quote(QBHOST_FILE) + " " + args + " >/dev/null 2>&1";
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Width and height from a PNG's header; 0 x 0 when it is none.
std::pair<unsigned, unsigned> pngSize(const fs::path& file) {
  // A PNG starts with an 8-byte signature, then the IHDR chunk's 4-byte length and 4-byte type.
  // Width and height follow at offsets 16 and 20.
  std::ifstream in(file, std::ios::binary);
  unsigned char h[24] = {};
  in.read(reinterpret_cast<char*>(h), sizeof h);
  // A file shorter than 24 bytes leaves the stream failed, so it also gives 0 x 0.
  if (!in || h[1] != 'P' || h[2] != 'N' || h[3] != 'G') return {0, 0};
  auto be = [&](int at) {
    // Big-endian: bytes 00 00 04 00 give 1024.
    return (unsigned{h[at]} << 24) | (unsigned{h[at + 1]} << 16) | (unsigned{h[at + 2]} << 8) | h[at + 3];
  };
  return {be(16), be(20)};
}

// width and height are checked only when accepted is true.
struct SizeCase {
  const char* name;
  std::string option;  // empty: not given
  bool accepted;
  unsigned width, height;
};

class PngSizeTest : public ::testing::TestWithParam<SizeCase> {
 protected:
  void SetUp() override {
    // The folder name carries the process id and the case name, so separate processes and cases do
    // not collide. remove_all clears anything left from an earlier run.
    root_ = fs::temp_directory_path() / ("qbhost_png_" + std::to_string(::getpid()) + "_" + GetParam().name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    setenv("QB_REGISTRY_DIR", (root_ / "registry").c_str(), 1);
    // An empty script, so the run only produces the picture.
    std::ofstream(root_ / "empty.scr");
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

TEST_P(PngSizeTest, PictureHasTheAskedSize) {
  const SizeCase& c = GetParam();
  const fs::path png = root_ / "out.png";
  std::string args = "--script " + quote((root_ / "empty.scr").string()) + " --png " + quote(png.string());
  if (!c.option.empty()) args += " --png-size " + quote(c.option);
  const int status = runHost(args);
  // A refused size must give a nonzero status and leave no picture behind.
  if (!c.accepted) {
    EXPECT_NE(status, 0);
    EXPECT_FALSE(fs::exists(png));
    return;
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(pngSize(png), std::make_pair(c.width, c.height));
}

// Without --png-size the picture is 1024x768. An upper-case X is accepted; 8x8 and 20000x100 are
// out of range.
const SizeCase kSizes[] = {
    {"Default", "", true, 1024, 768},
    {"Large", "3000x2000", true, 3000, 2000},
    {"Small", "64x48", true, 64, 48},
    {"UpperCaseX", "200X100", true, 200, 100},
    {"TooSmall", "8x8", false, 0, 0},
    {"TooLarge", "20000x100", false, 0, 0},
    {"NoHeight", "640x", false, 0, 0},
    {"Negative", "-640x480", false, 0, 0},
    {"NotANumber", "wide", false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Sizes, PngSizeTest, ::testing::ValuesIn(kSizes),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

// Reuses SizeCase and the fixture: option holds the window text, and width and height go unused
// because every picture is 64x48.
class PngWindowTest : public PngSizeTest {};

TEST_P(PngWindowTest, WindowIsCheckedBeforeAnythingRuns) {
  const SizeCase& c = GetParam();
  const fs::path png = root_ / "out.png";
  const int status = runHost("--script " + quote((root_ / "empty.scr").string()) + " --png " + quote(png.string()) +
                             " --png-size 64x48 --png-window " + quote(c.option));
  if (!c.accepted) {
    // A refused window must exit with exactly 2, whereas the size cases only require a nonzero
    // status.
    EXPECT_EQ(status, 2);
    EXPECT_FALSE(fs::exists(png));
    return;
  }
  ASSERT_EQ(status, 0);
  EXPECT_EQ(pngSize(png), std::make_pair(64u, 48u));
}

// Corners may come in either order and use fractions or exponents. Equal y values make a flat
// window, which is refused, as are inf and trailing text.
const SizeCase kWindows[] = {
    {"Corners", "0,0,100,50", true, 0, 0},
    {"CornersSwapped", "100,50,-20.5,-1e3", true, 0, 0},
    {"ThreeNumbers", "0,0,100", false, 0, 0},
    {"FiveNumbers", "0,0,100,50,1", false, 0, 0},
    {"Flat", "0,10,100,10", false, 0, 0},
    {"EmptyPart", "0,,100,50", false, 0, 0},
    {"NotANumber", "a,b,c,d", false, 0, 0},
    {"Infinite", "0,0,inf,50", false, 0, 0},
    {"TrailingText", "0,0,100,50mm", false, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Windows, PngWindowTest, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<SizeCase>& info) { return std::string(info.param.name); });

}  // namespace
