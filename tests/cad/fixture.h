#pragma once
// Shared fixture of the CAD host tests: a fresh host with one drawing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "cad/cad.h"
#include "os/codepage.h"

namespace cadtest {

inline std::string gbk(const std::wstring& s) { return os::to_gbk(s); }

// The bytes of a file ("" when it cannot be read).
inline std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The system's Python 3 when it has ezdxf, else "": the drawings other
// programs write are made, and our saves read, by ezdxf.
inline std::string pythonWithEzdxf() {
  for (const char* candidate : {"/usr/bin/python3", "python3"})
    if (std::system((std::string(candidate) + " -c 'import ezdxf' >/dev/null 2>&1").c_str()) == 0)
      return candidate;
  return {};
}

// Runs a script of the test data with ezdxf's Python and the arguments
// given; its error output goes to `dir`/err.txt. "" when it succeeded, else
// `what` and the script's error output.
inline std::string runEzdxfScript(const std::string& python, const std::string& script,
                                  const std::vector<std::string>& args, const std::filesystem::path& dir,
                                  const std::string& what) {
  std::string cmd = python + " " QB_TEST_DATA "/" + script;
  for (const std::string& a : args) cmd += " '" + a + "'";
  cmd += " 2>'" + (dir / "err.txt").string() + "'";
  if (std::system(cmd.c_str()) == 0) return {};
  return what + ": " + readAll(dir / "err.txt");
}

// Opens a drawing in a fresh host and saves it as another file, as a user's
// open and save do; the open's notes go to `notes`.
inline bool openAndSave(const std::filesystem::path& from, const std::filesystem::path& to,
                        std::vector<std::string>* notes = nullptr) {
  cad::host().reset();
  cad::Database d(false, true);
  if (!d.readDxf(from.string())) return false;
  if (notes) *notes = d.readNotes();
  const bool saved = d.saveDxf(to.string());
  return saved;
}

// Default tolerance of the geometry checks.
constexpr double kEps = 1e-9;

inline void expectNear(const cad::Point3& a, const cad::Point3& b, double eps = kEps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class CadTest : public ::testing::Test {
 protected:
  void SetUp() override { cad::host().reset(); }
  void TearDown() override { cad::host().reset(); }

  cad::Database* db() { return cad::host().workingDatabase(); }
  const std::vector<std::string>& errors() { return cad::host().errors(); }

  // Appends a new entity to model space and closes it; its id.
  cad::ObjectId append(cad::Entity* e, cad::Database* target = nullptr) {
    cad::Database* d = target ? target : db();
    cad::BlockTableRecord* ms = nullptr;
    EXPECT_EQ(d->openAs(d->modelSpaceId(), cad::OpenMode::Write, ms), cad::Status::Ok);
    cad::ObjectId id;
    EXPECT_EQ(ms->append(e, &id), cad::Status::Ok);
    EXPECT_EQ(e->close(), cad::Status::Ok);
    EXPECT_EQ(ms->close(), cad::Status::Ok);
    return id;
  }
  cad::ObjectId appendLine(cad::Point3 a, cad::Point3 b) { return append(new cad::Line(a, b)); }

  template <class T>
  T* open(const cad::ObjectId& id, cad::OpenMode mode = cad::OpenMode::Read) {
    T* out = nullptr;
    EXPECT_EQ(id.db->openAs(id, mode, out), cad::Status::Ok);
    return out;
  }
};

}  // namespace cadtest
