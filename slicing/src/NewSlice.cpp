// qbSkarnet: a new slice recorded: the number texts of the selection written
// to the slice's bar and sphere number lists.
#include <cstdio>
#include <memory>

#include "BridgeHandles.h"
#include "Commands.h"
#include "DrawingLayers.h"
#include "SkarnetState.h"
#include "SliceDialogs.h"
#include "SliceFiles.h"

namespace skarnet {

namespace {

// Deleter for File: closes the stream when the handle leaves its scope, and does nothing for a
// null handle.
struct FileCloser {
  void operator()(std::FILE* f) const { if (f) std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Gives an empty File both when slicePath yields no path and when fopen fails, so callers test
// only the handle.
File openFile(const std::wstring& name, const char* mode) {
  auto path = slicePath(sliceFolder, name);
  return File(path ? std::fopen(path->c_str(), mode) : nullptr);
}

// Compares whole strings and stops at the first match; an empty list gives false.
bool listed(const std::vector<std::wstring>& list, const std::wstring& name) {
  for (const std::wstring& item : list)
    if (item == name) return true;
  return false;
}

}  // namespace

void recordSlice() {
  std::wstring slice;
  {
    File f = openFile(L"name.txt", "rb");
    if (!f) {
      showMessage(L"创建文件失败！");
      return;
    }
    // name.txt must hold at least 512 bytes; a shorter file counts as a read failure.
    std::string bytes(512, '\0');
    if (std::fread(bytes.data(), 1, bytes.size(), f.get()) != bytes.size()) {
      showMessage(L"读取文件失败！");
      return;
    }
    slice = *sliceOfNameFile(bytes);
  }
  LayerLists lists;
  {
    File f = openFile(slice + L".txt", "rb");
    if (!f) {
      showMessage(L"读取文件失败！");
      return;
    }
    // Up to two layer blocks are read; a shorter file is padded back with zeros, so
    // layerListsOfFile always gets 2 * kLayerBlockBytes bytes (for example, 100 bytes read, then
    // zeros up to the full size).
    std::string bytes(2 * kLayerBlockBytes, '\0');
    const std::size_t got = std::fread(bytes.data(), 1, bytes.size(), f.get());
    bytes.resize(got);
    bytes.resize(2 * kLayerBlockBytes, '\0');
    lists = *layerListsOfFile(bytes);
  }
  std::vector<std::wstring> layers;
  if (!drawingLayers(layers)) {
    showMessage(L"打开层失败！");
    return;
  }
  // The lists name whole layers ("14;" does not list "4"), and each slice
  // starts from its own lists only.
  barNumberLayerMap.clear();
  sphereNumberLayerMap.clear();
  const std::vector<std::wstring> barList = splitLayerList(lists.bar);
  const std::vector<std::wstring> sphereList = splitLayerList(lists.sphere);
  for (const std::wstring& layer : layers) {
    if (listed(barList, layer)) barNumberLayerMap.insert(layer);
    if (listed(sphereList, layer)) sphereNumberLayerMap.insert(layer);
  }

  SelectionSet selection;
  // A cancelled selection returns with the layer maps already rebuilt for this slice, but with no
  // file written.
  if (selectEntities(L"\n选择对象:", selection) != DUNVALE_RTNORM) return;
  const auto barPath = slicePath(sliceFolder, L"bar." + slice);
  const auto spherePath = slicePath(sliceFolder, L"sphere." + slice);
  if (!barPath || !spherePath) {
    showMessage(L"打开文件失败！");
    return;
  }
  // Both lists are gathered first and replace the old files together, once
  // both are written whole: a failure leaves the old lists as they were.
  std::string barRecords, sphereRecords;
  int barCount = 0, sphereCount = 0;
  const long n = selection.length();
  for (long i = 0; i < n; ++i) {
    IdCell id = selection.id(i);
    OpenObject e(id.get(), false);
    // Only text entities are recorded; any other selected entity is skipped.
    if (!e.is(typeDbText)) continue;
    const std::wstring layer = layerName(e.get());
    const std::string record = numberRecord(textString(e.get(), kNumberTextBuffer));
    // A layer named in both lists adds the same record to both files and to both counts.
    if (barNumberLayerMap.count(layer)) {
      barRecords += record;
      ++barCount;
    }
    if (sphereNumberLayerMap.count(layer)) {
      sphereRecords += record;
      ++sphereCount;
    }
  }
  const SaveOutcome saved = replaceFiles({{*barPath, barRecords}, {*spherePath, sphereRecords}});
  if (!saved) {
    // saved.file tells which write failed: 0 is the bar file, any other value the sphere file.
    const std::wstring failed = (saved.file == 0 ? L"bar." : L"sphere.") + slice;
    showMessage(format(L"%ls没有写入成功：bar.%ls(%d项)和sphere.%ls(%d项)都没有保存，原有文件未改变",
                       failed.c_str(), slice.c_str(), barCount, slice.c_str(), sphereCount));
  }
}

void cmdNewSlice() {
  // The slice is recorded only when the dialog returns true.
  if (!runNewSliceDialog()) return;
  recordSlice();
}

}  // namespace skarnet
