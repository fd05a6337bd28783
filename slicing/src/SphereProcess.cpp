// qbSphereProecess: the sphere drawings of one slice copied to a picked place
// in rows, each with its count in the slice.
#include <cwctype>
#include <map>

#include "Commands.h"
#include "EntityWindow.h"
#include "SkarnetState.h"
#include "SliceDialogs.h"
#include "SliceFiles.h"
#include "os/file.h"

namespace skarnet {

namespace {

// Removes leading and trailing characters that iswspace counts as blank, so "  No.7 " gives "No.7"
// and an all-blank string gives an empty string.
std::wstring trimmed(const std::wstring& s) {
  std::size_t b = 0, e = s.size();
  while (b < e && std::iswspace(static_cast<wint_t>(s[b]))) ++b;
  while (e > b && std::iswspace(static_cast<wint_t>(s[e - 1]))) --e;
  return s.substr(b, e - b);
}

// Skips a leading run of 'N', 'o' and '.' characters in any order and number, so "No.12" gives
// "12" and "NoNo.5" gives "5"; it stops at the first other character, and a text such as "A No.3"
// is returned whole.
std::wstring sphereNumberOf(const std::wstring& text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == L'N' || text[i] == L'o' || text[i] == L'.')) ++i;
  return text.substr(i);
}

// Copies the entity by `offset` into model space.
void copyMoved(ObjectIdHandle id, const double offset[3]) {
  // The source is open for reading only inside the block, so it is closed before the clone is
  // transformed and appended; when the source cannot be opened, or cloning or transforming fails,
  // nothing is appended.
  NewObject copy;
  {
    OpenObject source(id, false);
    if (!source) return;
    copy = NewObject(DbObjectClone(source.get()));
  }
  if (!copy) return;
  Matrix m;
  m.translation(offset);
  if (!EntityTransformBy(copy.get(), m.get())) return;
  copy.append();
}

}  // namespace

// Cancelling either the selection or the point prompt leaves the drawing untouched. Afterwards the
// selection is sorted into arcs, numbered texts and a pool of all ids, and the slice's sphere file
// is counted per number. The drawing window at each counted text is then copied to a grid that
// starts at the picked point.
void sphereProcessOfSlice(const std::wstring& slice) {
  qbPrintf(L"%ls", L"请选择球图，可以多次选择！\n");
  SelectionSet selection;
  if (selectEntities(L"\n请选择球图:", selection) != DUNVALE_RTNORM) return;
  qbPrintf(L"%ls", L"请选择插入点\n");
  double place[3] = {0, 0, 0};
  if (qbGetPoint(nullptr, L"\n选择球体插入点：", place) != DUNVALE_RTNORM) return;
  const long count = selection.length();
  if (count <= 0) return;

  double scale = 1, radiusSum = 0;
  int arcs = 0;
  IdSet all;
  std::map<std::wstring, IdCell> index;
  for (long i = 0; i < count; ++i) {
    IdCell id = selection.id(i);
    if (!id) continue;
    {
      OpenObject e(id.get(), false);
      if (e.is(typeDbArc)) {
        const double r = ArcRadius(e.get());
        radiusSum += r;
        ++arcs;
        // The scale follows an arc only when its radius is at least 0.999 of the running mean,
        // which includes that arc, so the first arc always sets it. Radii 100 then 50 give a scale
        // of 0.05, because 50 is below 0.999×75. Radii 50 then 100 also give 0.05, because 100 is
        // above that mean.
        if (r >= 0.999 * (radiusSum / arcs)) scale = r / 2000;
      } else if (e.is(typeDbText)) {
        const std::wstring text = trimmed(textString(e.get(), 256));
        if (text.find(L"No.") != std::wstring::npos) {
          const std::wstring number = sphereNumberOf(text);
          // A repeated number stops the whole command before anything is read or drawn.
          if (index.count(number)) {
            showMessage(L"有重复的球号！\n请确保球号唯一再次操作~");
            return;
          }
          index.emplace(number, cloneCell(id.get()));
        }
      }
    }
    // Every selected id goes into the pool, whatever its type, so the windows can later take arcs,
    // lines and texts alike.
    all.insert(std::move(id));
  }
  selection.free();

  auto path = slicePath(sliceFolder, L"sphere." + slice);
  // When there is no path or the file cannot be read, the command returns without a message; only
  // an empty record list is reported.
  auto bytes = path ? os::read_file(*path) : std::nullopt;
  if (!bytes) return;
  const std::vector<std::wstring> records = numberRecords(*bytes);
  if (records.empty()) {
    showMessage(L"读取数据失败！");
    return;
  }
  std::map<ObjectIdHandle, int, IdLess> counts;
  // Records with no matching text in the selection are dropped. Because the map is ordered by
  // IdLess, that order also sets where each drawing is placed.
  for (const std::wstring& r : records)
    if (auto it = index.find(r); it != index.end()) counts[it->second.get()] += 1;

  std::map<ObjectIdHandle, IdSet, IdLess> drawings;
  for (const auto& [textId, n] : counts) {
    double p[3];
    if (!textPosition(textId, p)) {
      showMessage(L"有一项没有操作，命令将继续执行");
      continue;
    }
    // With a scale of 1 and the text at (0,0), the window runs from (-2300,8000) to (4200,-200).
    const double tl[2] = {p[0] - 2300 * scale, p[1] + 8000 * scale};
    const double br[2] = {p[0] + 4200 * scale, p[1] - 200 * scale};
    IdSet drawing;
    takeEntitiesInWindow(tl, br, drawing, all);
    drawings.emplace(textId, std::move(drawing));
  }

  double at[3] = {place[0], place[1], place[2]};
  int k = 0;
  // k counts every entry, including those whose position fails, but the row and block wraps below
  // run only when the k-th entry was drawn.
  for (const auto& [textId, n] : counts) {
    ++k;
    double p[3];
    if (!textPosition(textId, p)) {
      showMessage(L"有一项没有操作，命令将继续执行");
    } else if (auto d = drawings.find(textId); d != drawings.end()) {
      // This offset puts the window's top-left corner, as computed in the first loop, exactly at
      // the current grid point.
      const double offset[3] = {at[0] - (p[0] - 2300 * scale), at[1] - (p[1] + 8000 * scale), at[2]};
      for (ObjectIdHandle id : d->second) copyMoved(id, offset);
      // The label sits 100 units above the grid point, unscaled and always at z 0.
      const double labelAt[3] = {at[0], at[1] + 100, 0};
      NewObject label(TextCreate2(labelAt, format(L"该球数量= %d", n).c_str(), nullObjectId,
                                  300 * scale, 0));
      label.append();
      // With a scale of 1 the drawings step 8000 to the right. After every 10th, x goes back 80000
      // (ten steps) and y drops 11000. After every 60th, x moves a further 120000 right and y
      // returns 66000 (six rows), so entry 61 lands at (place.x+120000, place.y).
      at[0] += 8000 * scale;
      if (k % 10 == 0) {
        at[0] -= 80000 * scale;
        at[1] -= 11000 * scale;
      }
      if (k % 60 == 0) {
        at[0] += 120000 * scale;
        at[1] += 66000 * scale;
      }
    }
  }
}

// The slice number comes from currentSliceNumber, so the dialog must have accepted before it is
// read.
void cmdSphereProcess() {
  if (!runSliceNumberDialog(L"网架分片工具：球处理")) return;
  sphereProcessOfSlice(currentSliceNumber);
}

}  // namespace skarnet
