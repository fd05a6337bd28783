// kestrum_pack: packs a folder into the installer's payload (a ZIP archive).
// Usage: kestrum_pack FOLDER ZIPFILE [LEVEL]; kestrum_pack --utf16 TEXT OUT
// writes a UTF-8 text file as UTF-16LE (the licence text).
#include <iostream>
#include <string>

#include "Payload.h"
#include "os/codepage.h"
#include "os/file.h"

int main(int argc, char** argv) {
  if (argc == 4 && std::string(argv[1]) == "--utf16") {
    auto text = os::read_file(argv[2]);
    if (!text) return 1;
    const std::u16string units = os::to_utf16(os::from_utf8(*text));
    std::string bytes;
    for (char16_t u : units) {
      bytes.push_back(static_cast<char>(u & 0xFF));
      bytes.push_back(static_cast<char>(u >> 8));
    }
    return os::write_file(argv[3], bytes) ? 0 : 1;
  }
  if (argc < 3 || argc > 4) {
    std::cerr << "usage: kestrum_pack FOLDER ZIPFILE [LEVEL 0-9]\n";
    return 2;
  }
  const int level = argc == 4 ? std::stoi(argv[3]) : 0;
  if (!kestrum::packFolder(argv[1], argv[2], level)) {
    std::cerr << "kestrum_pack: cannot pack " << argv[1] << " into " << argv[2] << "\n";
    return 1;
  }
  return 0;
}
