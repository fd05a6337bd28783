#pragma once
// The model read from a 3D3S text export (nodes, elements, sections, layers),
// its bar table and the part table of one component.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "IdTable.h"

namespace skarnet {

using Point3 = std::array<double, 3>;

// A text held by the model store (a layer or section name), referred to by
// every record that carries it; empty when unset.
class TextRef {
 public:
  TextRef() = default;
  explicit TextRef(const std::wstring* text) : text_(text) {}
  const std::wstring& str() const { return text_ ? *text_ : none(); }
  bool empty() const { return str().empty(); }
  const wchar_t* c_str() const { return str().c_str(); }
  friend bool operator==(const TextRef& a, const std::wstring& b) { return a.str() == b; }

 private:
  static const std::wstring& none() {
    static const std::wstring none;
    return none;
  }
  const std::wstring* text_ = nullptr;
};

struct ElementNodes {
  int first = 0;
  int second = 0;
};

struct SectionRef {
  int type = 0;
  int index = 0;
};

struct BarRecord {
  int firstNode = 0;
  int secondNode = 0;
  Point3 firstPoint{};
  Point3 secondPoint{};
  TextRef layer;
  int sectionType = 0;
  int sectionIndex = 0;
  TextRef sectionName;
};

struct PartRecord {
  int firstNode = 0;
  int secondNode = 0;
  Point3 firstEnd{};
  Point3 secondEnd{};
};

// The tables of the model, each ordered by its id. The large ones, filled
// once per file, are sorted arrays; the part table, changed entry by entry,
// is a tree. Layer and section names are held once (layerNames and the
// section name table) and referred to by the records; the store is not
// copied.
// The code page of an export's texts (layer and section names).
enum class ExportText { Gbk, Utf8 };

struct ModelStore {
  ModelStore() = default;
  ModelStore(const ModelStore&) = delete;
  ModelStore& operator=(const ModelStore&) = delete;

  IdTable<Point3> nodes;
  IdTable<ElementNodes> elements;
  IdTable<SectionRef> elementSections;
  IdTable<TextRef> elementLayers;
  std::deque<std::wstring> layerNames;
  std::map<int, std::map<int, std::wstring>> sectionNames;
  IdTable<BarRecord> bars;
  std::map<int, PartRecord> parts;
  // Elements left out of the bar table (a node of theirs is missing).
  std::size_t barsWithoutNodes = 0;
  // How the texts of the export being read are decoded.
  ExportText text = ExportText::Gbk;

  void clear();
};

// The model of the last qbLoad3D3S in this process.
ModelStore& modelStore();

// The bytes of a file, read in one piece; nothing when it cannot be read.
std::optional<std::string> readExportBytes(const std::filesystem::path& file);

// Reads the bytes of an export (its texts in code page 936, or in UTF-8)
// into `model`, which is emptied first, and builds the bar table. A large
// file is cut at line breaks into parts read side by side on the process's
// worker threads.
void read3D3S(std::string_view bytes, ModelStore& model, ExportText text = ExportText::Gbk);

// The same with the bytes cut into about `parts` parts (one: read on the
// calling thread alone); the result does not depend on the count.
void read3D3S(std::string_view bytes, ModelStore& model, std::size_t parts, ExportText text = ExportText::Gbk);

}  // namespace skarnet
