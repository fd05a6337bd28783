#pragma once
// A temporary machine for installer tests: a registry store and host
// folders under a folder of the test's own, an exe folder with a payload,
// and helpers to run the installer's dialogs against a script.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Kestrum.h"
#include "KestrumApp.h"
#include "Payload.h"

namespace fs = std::filesystem;

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A host product key <release key>\<key> with ProductName (left out when
  // empty) and AcadLocation = root/hosts/<key> (created); the host folder.
  fs::path addProduct(const std::wstring& releaseKey, const std::wstring& key, const std::wstring& name);
  // data.bin in the exe folder with these entries.
  void writePayload(const std::vector<kestrum::PackEntry>& entries, int level = 0);
  // A payload shaped like the toolbox: a library, a data file in a folder,
  // both release folders with the bridge (and release 15's geometry library).
  void writeToolboxPayload();
  // Queues dialog actions for the scripted user.
  static void script(const std::vector<std::wstring>& actions);
  // The wizard actions that install into `folder` for the products checked
  // (list indexes).
  static std::vector<std::wstring> installActions(const fs::path& folder, const std::vector<int>& products);
  // Runs the installer's start as the program does.
  kestrum::RunResult runInstaller();
  // The message boxes shown so far ("[caption] text").
  static std::vector<std::wstring> messages();
  static bool shown(const std::wstring& text);

  // Every key of the machine root, with its values ("name=text" lines).
  static std::map<std::wstring, std::wstring> registryKeys();

  static std::string slurp(const fs::path& file);
  static void spit(const fs::path& file, const std::string& bytes);
  static std::wstring wide(const fs::path& path);

  fs::path root_, exe_, hosts_;
};
