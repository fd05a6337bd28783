#pragma once
// Shared helpers of the slicing tests: a fresh host per test with a slice
// folder of its own, scripted answers, the message boxes and prints shown,
// and a snapshot of model space read through the bridge.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace slicing_test {

// One entity of model space as the tests look at it.
struct Shape {
  enum Kind { Line, Text, Circle, Arc, Polyline, Other } kind = Other;
  std::wstring layer;
  int color = 0;
  double a[3] = {0, 0, 0};  // line start, text position, circle/arc centre
  double b[3] = {0, 0, 0};  // line end, text alignment point
  std::wstring text;
  double height = 0;
  double rotation = 0;
  int horizontalMode = 0;
  double radius = 0;
};

class SlicingTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static void answer(const std::vector<std::wstring>& answers);
  // Queues actions of the scripted dialog user.
  static void act(const std::vector<std::wstring>& actions);
  // Message boxes shown since the test began: "caption|text".
  static std::vector<std::wstring> messages();
  static std::vector<std::wstring> prints();
  static std::vector<std::wstring> prompts();
  // Every entity of model space, in drawing order.
  static std::vector<Shape> modelSpace();
  static std::vector<Shape> shapesOf(Shape::Kind kind);
  // The texts of model space with the string.
  static std::vector<Shape> textsWith(const std::wstring& s);
  // The colour index of a layer of the working drawing (-1 when missing).
  static int layerColor(const std::wstring& name);

  static std::string readBytes(const std::filesystem::path& file);
  static void writeBytes(const std::filesystem::path& file, const std::string& bytes);

  std::filesystem::path folder_;
};

// With the plug-in's commands registered (its entry got message 1).
class CommandTest : public SlicingTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  static void run(const char* command);
};

}  // namespace slicing_test
