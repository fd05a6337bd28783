// Commands, prompts, selection sets, output, the view record, text measurement
// and documents: thin wrappers that convert texts for the host and pass its
// result codes through.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

#include "Bridge.h"
#include "DunvaleEditor.h"
#include "cad/cad.h"

namespace {

cad::Editor& editor() { return cad::host().editor(); }

// Runs a string prompt of the host into its narrow reply buffer (which starts
// empty) and converts the reply into the caller's buffer.
template <class Prompt>
int withReply(wchar_t* out, Prompt prompt) {
  // Zero-filled so the reply converts to an empty string when the host writes nothing into it, for
  // example on a cancelled prompt.
  char reply[cad::Editor::kReplyBytes] = {};
  int rc = prompt(reply, static_cast<int>(sizeof reply));
  // Forces a terminator into the last byte so the narrow reply ends inside the buffer, even when
  // the host fills every byte of it.
  reply[sizeof reply - 1] = '\0';
  // The reply is converted whatever the result code, so the caller's buffer always receives a
  // string, empty on a cancel. The caller's buffer must hold DUNVALE_REPLY_CHARS characters.
  dunvale::copyReply(reply, out, DUNVALE_REPLY_CHARS);
  return rc;
}

// Runs a numeric prompt of the host and copies its value into the caller's
// (optional) out when the prompt ends normally.
template <class T, class Prompt>
int withValue(T* out, Prompt prompt) {
  // Zero-initialised so the host call has a defined value to work on.
  T v = 0;
  int rc = prompt(v);
  // A null out is allowed: the prompt still runs and its code is returned. Any result other than
  // normal, such as a cancel, leaves the caller's value untouched.
  if (rc == cad::kNormal && out) *out = v;
  return rc;
}

// Handles are the host's own pointers cast back with no check, so a caller must pass a handle
// obtained from these exports.
cad::Document* doc(DocumentHandle d) { return static_cast<cad::Document*>(d); }
cad::DocumentManager* manager(DocManagerHandle m) { return static_cast<cad::DocumentManager*>(m); }

// One coordinate-system node for trans: 0 world, 1 user.
cad::ResultBuffer csNode(short which) {
  // A short-typed node. trans reads a pair of these to know which coordinate system it maps from
  // and to.
  cad::ResultBuffer rb;
  rb.type = cad::kRbShort;
  rb.value.int16 = which;
  return rb;
}

cad::Vec3 readPointVar(const char* name) {
  cad::ResultBuffer rb;
  // Any failure of getVar gives the zero vector. The point member is read without checking the
  // node's type, so this is only used for point variables.
  if (editor().getVar(name, &rb) != cad::kNormal) return {};
  return {rb.value.point[0], rb.value.point[1], rb.value.point[2]};
}

double readRealVar(const char* name) {
  cad::ResultBuffer rb;
  // A failed read gives 0.
  if (editor().getVar(name, &rb) != cad::kNormal) return 0;
  return rb.value.real;
}

cad::Vec3 userToWorld(const cad::Vec3& p, bool displacement) {
  // Maps from user (1) to world (0).
  cad::ResultBuffer from = csNode(1), to = csNode(0);
  double in[3], out[3];
  p.to(in);
  // When the host cannot transform, the input comes back unchanged, so the view data falls back to
  // user coordinates. With displacement set, the value is mapped as a direction rather than as a
  // position.
  if (editor().trans(in, &from, &to, displacement, out) != cad::kNormal) return p;
  return cad::Vec3::from(out);
}

}  // namespace

extern "C" {

// Commands ----------------------------------------------------------------------

DUNVALE_API bool qbAddCommand(const wchar_t* group, const wchar_t* globalName,
                              const wchar_t* localName, int flags, CommandFunction fn) {
  // All three names are converted to host text. The result is true only when the host reports
  // Status::Ok.
  return cad::host().commands().add(dunvale::toHostPlain(group), dunvale::toHostPlain(globalName),
                                    dunvale::toHostPlain(localName), flags, fn) == cad::Status::Ok;
}

DUNVALE_API bool qbRemoveGroup(const wchar_t* group) {
  return cad::host().commands().removeGroup(dunvale::toHostPlain(group)) == cad::Status::Ok;
}

// Prompts -------------------------------------------------------------------------

DUNVALE_API int qbInitGet(int controlBits, const wchar_t* keywords) {
  // The keyword list is converted to host text. The host's result code is returned unchanged.
  return editor().initGet(controlBits, dunvale::toHostPlain(keywords).c_str());
}

DUNVALE_API int qbGetPoint(const double* basePoint, const wchar_t* prompt, double out[3]) {
  cad::Point3 base = cad::Vec3::from(basePoint), p;
  // A base point is handed to the host only when the caller supplied one. Otherwise the prompt has
  // no rubber band origin.
  int rc = editor().getPoint(basePoint ? &base : nullptr, dunvale::toHostPlain(prompt).c_str(), p);
  // The caller's array is written only on a normal result.
  if (rc == cad::kNormal) dunvale::put(p, out);
  return rc;
}

DUNVALE_API int qbGetDist(const double* basePoint, const wchar_t* prompt, double* out) {
  cad::Point3 base = cad::Vec3::from(basePoint);
  // withValue copies the distance out only on a normal result and tolerates a null out.
  return withValue(out, [&](double& v) {
    return editor().getDist(basePoint ? &base : nullptr, dunvale::toHostPlain(prompt).c_str(), v);
  });
}

DUNVALE_API int qbGetAngle(const double* basePoint, const wchar_t* prompt, double* out) {
  cad::Point3 base = cad::Vec3::from(basePoint);
  return withValue(out, [&](double& v) {
    return editor().getAngle(basePoint ? &base : nullptr, dunvale::toHostPlain(prompt).c_str(), v);
  });
}

DUNVALE_API int qbGetReal(const wchar_t* prompt, double* out) {
  return withValue(out, [&](double& v) {
    return editor().getReal(dunvale::toHostPlain(prompt).c_str(), v);
  });
}

DUNVALE_API int qbGetInt(const wchar_t* prompt, int* out) {
  return withValue(out, [&](int& v) {
    return editor().getInt(dunvale::toHostPlain(prompt).c_str(), v);
  });
}

DUNVALE_API int qbGetString(int allowSpaces, const wchar_t* prompt, wchar_t* out) {
  // The prompt is converted once, before the lambda runs. p keeps the narrow text alive for the
  // whole host call, because the lambda captures it by reference.
  std::string p = dunvale::toHostPlain(prompt);
  return withReply(out, [&](char* reply, int size) {
    return editor().getString(allowSpaces != 0, p.c_str(), reply, size);
  });
}

DUNVALE_API int qbGetKword(const wchar_t* prompt, wchar_t* out) {
  std::string p = dunvale::toHostPlain(prompt);
  return withReply(out, [&](char* reply, int size) {
    return editor().getKword(p.c_str(), reply, size);
  });
}

DUNVALE_API int qbGetInput(wchar_t* out) {
  // There is no prompt text here. The reply goes through the same zero-filled, forcibly terminated
  // buffer as the other string prompts.
  return withReply(out, [&](char* reply, int size) { return editor().getInput(reply, size); });
}

DUNVALE_API int qbEntSel(const wchar_t* prompt, long entityName[2], double pickPoint[3]) {
  // Zeroed so that, if the host writes nothing, the name is not garbage.
  long name[2] = {0, 0};
  cad::Point3 pick;
  int rc = editor().entSel(dunvale::toHostPlain(prompt).c_str(), name, pick);
  // The entity name and pick point are copied only on a normal result. A null entityName skips the
  // name but still writes the pick point.
  if (rc == cad::kNormal) {
    if (entityName) {
      entityName[0] = name[0];
      entityName[1] = name[1];
    }
    dunvale::put(pick, pickPoint);
  }
  return rc;
}

DUNVALE_API int qbGetVar(const wchar_t* variableName, HostResultBuffer* out) {
  // The caller's node is passed straight to the host, which fills it. Only the variable name is
  // converted.
  return editor().getVar(dunvale::toHostPlain(variableName).c_str(), out);
}

// Selection sets, transformation, redraw, result buffers, drag ------------------------

DUNVALE_API int qbSSGet(const wchar_t* mode, const void* point1, const void* point2,
                        const HostResultBuffer* filter, long selectionSet[2]) {
  // A null mode is passed through with nothing converted.
  if (!mode) return editor().ssGet(nullptr, point1, point2, filter, selectionSet);
  std::string narrowMode = dunvale::toHostPlain(mode);
  // In the ":$" mode, point1 points to two wide prompt texts, one for adding and one for removing.
  // Both are read, so the caller must supply both. They are narrowed into strings that outlive the
  // ssGet call.
  if (std::wcscmp(mode, L":$") == 0 && point1) {
    const wchar_t* const* prompts = static_cast<const wchar_t* const*>(point1);
    std::string add = dunvale::toHostPlain(prompts[0]), remove = dunvale::toHostPlain(prompts[1]);
    const char* narrow[2] = {add.c_str(), remove.c_str()};
    return editor().ssGet(narrowMode.c_str(), narrow, point2, filter, selectionSet);
  }
  // For every other mode, point1 and point2 reach the host unchanged. Any text they carry is not
  // converted.
  return editor().ssGet(narrowMode.c_str(), point1, point2, filter, selectionSet);
}

DUNVALE_API int qbSSFree(const long selectionSet[2]) { return editor().ssFree(selectionSet); }

DUNVALE_API int qbSSName(const long selectionSet[2], long index, long entityName[2]) {
  return editor().ssName(selectionSet, index, entityName);
}

DUNVALE_API int qbSSLength(const long selectionSet[2], long* out) {
  long n = 0;
  int rc = editor().ssLength(selectionSet, n);
  // Same rule as withValue: the count is written only on a normal result, and a null out is
  // allowed.
  if (rc == cad::kNormal && out) *out = n;
  return rc;
}

DUNVALE_API int qbSSAdd(const long* entityName, const long* selectionSet, long out[2]) {
  return editor().ssAdd(entityName, selectionSet, out);
}

DUNVALE_API int qbTrans(const double point[3], const HostResultBuffer* from,
                        const HostResultBuffer* to, int displacement, double out[3]) {
  return editor().trans(point, from, to, displacement != 0, out);
}

DUNVALE_API int qbRedraw(const long* entityName, int mode) {
  return editor().redraw(entityName, mode);
}

DUNVALE_API HostResultBuffer* qbNewRb(int typeCode) { return cad::newResultBuffer(typeCode); }

DUNVALE_API int qbRelRb(HostResultBuffer* list) {
  // Always reports a normal result, whatever the list held.
  cad::releaseResultBuffers(list);
  return cad::kNormal;
}

DUNVALE_API int qbDragGen(const long selectionSet[2], const wchar_t* prompt, int cursor,
                          DragTransformFunction fn, double out[3]) {
  return editor().dragGen(selectionSet, dunvale::toHostPlain(prompt).c_str(), cursor, fn, out);
}

DUNVALE_API bool qbGetAdsName(long entityName[2], ObjectIdHandle id) {
  // A null output array or a null id cell gives false without calling the host.
  if (!entityName || !id) return false;
  return editor().entityName(dunvale::idOf(id), entityName);
}

// The nodes come from the host's allocator, so qbRelRb releases the list.
DUNVALE_API HostResultBuffer* qbBulidStringList(int typeCode, const wchar_t* text, ...) {
  // tail always points at the link where the next node goes, so nodes are appended in argument
  // order without walking the list.
  cad::ResultBuffer* head = nullptr;
  cad::ResultBuffer** tail = &head;
  va_list args;
  va_start(args, text);
  // The arguments come in pairs of a type code and a wide text, and a lone 0 type code ends them.
  // A first type code of 0 returns a null list. The code is read as int because variadic arguments
  // are promoted.
  while (typeCode != 0) {
    cad::ResultBuffer* node = cad::newResultBuffer(static_cast<short>(typeCode));
    node->type = static_cast<short>(typeCode);
    node->next = nullptr;
    std::string narrow = dunvale::toHost(text);
    // Capped at 255 bytes. The node's text block is a 256-byte zero-filled allocation, so the copy
    // stays terminated. For example, a 300-byte narrow text keeps only its first 255 bytes.
    if (narrow.size() > 255) narrow.resize(255);
    node->value.text = static_cast<char*>(std::calloc(256, 1));
    if (node->value.text) std::memcpy(node->value.text, narrow.data(), narrow.size());
    *tail = node;
    tail = &node->next;
    typeCode = va_arg(args, int);
    // A text is read only after a nonzero code, so the terminating 0 must not be followed by a
    // text.
    if (typeCode != 0) text = va_arg(args, const wchar_t*);
  }
  va_end(args);
  return head;
}

// Output and view ------------------------------------------------------------------

DUNVALE_API int qbPrintf(const wchar_t* format, ...) {
  // Formatted whole (a long error message keeps its end, where the place of
  // the fault is said): the buffer grows until the text fits, up to
  // kMaxPrintLength characters. The buffer starts zeroed and its last unit is
  // forced to the terminator: the C library leaves a failed result unterminated.
  constexpr std::size_t kFirstLength = 256;
  constexpr std::size_t kMaxPrintLength = 1u << 16;
  // With the growth factor of four, the tries use 256, 1024, 4096, 16384 and 65536 units. The loop
  // stops at 65536 even if the text still does not fit.
  std::vector<wchar_t> buffer(kFirstLength, L'\0');
  va_list args;
  va_start(args, format);
  // A null format skips the loop, so the zeroed buffer prints as an empty line.
  while (format) {
    va_list pass;
    // Each vswprintf call consumes the argument list it receives. Every try therefore works on a
    // fresh copy, and args is left intact for the next try.
    va_copy(pass, args);
    const int written = std::vswprintf(buffer.data(), buffer.size(), format, pass);
    va_end(pass);
    // Unlike narrow snprintf, vswprintf gives a negative result when the text does not fit. A
    // negative result is therefore taken as "grow". Other failures also grow the buffer, up to the
    // cap.
    if (written >= 0 || buffer.size() >= kMaxPrintLength) break;
    buffer.assign(buffer.size() * 4, L'\0');
  }
  va_end(args);
  buffer.back() = L'\0';
  editor().print(dunvale::toHostPlain(buffer.data()));
  // Always returns 0, whatever was printed.
  return 0;
}

DUNVALE_API void qbGetCurrentViewInfo(ViewInfo* out) {
  if (!out) return;
  // Centre and target are mapped as positions. The view direction below is mapped as a
  // displacement and normalised.
  userToWorld(readPointVar("VIEWCTR"), false).to(out->center);
  userToWorld(readPointVar("TARGET"), false).to(out->target);
  cad::Vec3 dir = userToWorld(readPointVar("VIEWDIR"), true).normal();
  dir.to(out->direction);
  out->size = readRealVar("VIEWSIZE");
  cad::Vec3 screen = readPointVar("SCREENSIZE");
  // The width follows the screen's aspect ratio. For example, a size of 10 on an 800 by 400 screen
  // gives 10 / 400 × 800 = 20. A zero screen height gives a width of 0.
  out->width = screen.y != 0 ? out->size / screen.y * screen.x : 0;
  out->twist = readRealVar("VIEWTWIST");
  // The horizontal axis is a perpendicular of the view direction, turned by the twist angle about
  // the reversed direction. The up axis is then the direction crossed with it.
  cad::Vec3 horizontal = dir.perpendicular().normal().rotateBy(out->twist, -dir).normal();
  horizontal.to(out->horizontal);
  dir.cross(horizontal).to(out->up);
}

namespace {

// Measures a text (raw, every character) with the engine in the style at the
// given height and width factor. Each measuring export keeps an engine of its
// own for the life of the bridge (a static object: nothing is left behind
// when the bridge unloads).
void textExtents(const cad::TextEngine& engine, cad::TextStyleSpec style, double height,
                 double widthFactor, const wchar_t* text, double* outWidth, double* outHeight) {
  // The style is taken by value, so the height and width factor override only this copy.
  style.textSize = height;
  style.xScale = widthFactor;
  double w = 0, h = 0;
  engine.extents(style, dunvale::toHost(text), -1, true, w, h);
  if (outWidth) *outWidth = w;
  if (outHeight) *outHeight = h;
}

}  // namespace

DUNVALE_API void qbGetTextExtents(const wchar_t* fontFile, const wchar_t* bigFontFile,
                                  double height, double widthFactor, const wchar_t* text,
                                  double* outWidth, double* outHeight) {
  cad::TextStyleSpec style;
  // The style is built from the two font file names alone. Every other field keeps its default.
  style.fontFile = dunvale::toHostPlain(fontFile);
  style.bigFontFile = dunvale::toHostPlain(bigFontFile);
  static const cad::TextEngine engine{};
  textExtents(engine, style, height, widthFactor, text, outWidth, outHeight);
}

DUNVALE_API void qbGetTextExtentsById(ObjectIdHandle textStyle, double height, double widthFactor,
                                      const wchar_t* text, double* outWidth, double* outHeight) {
  cad::TextStyleSpec style;
  cad::ObjectId id = dunvale::idOf(textStyle);
  cad::TextStyleTableRecord* record = nullptr;
  // With a null id or a failed open, the default style is used. The record is closed right after
  // its spec is copied.
  if (!id.isNull() && id.db->openAs(id, cad::OpenMode::Read, record) == cad::Status::Ok) {
    style = cad::TextStyleSpec::fromRecord(*record);
    record->close();
  }
  static const cad::TextEngine engine{};
  textExtents(engine, style, height, widthFactor, text, outWidth, outHeight);
}

DUNVALE_API ObjectIdHandle qbGetTextStyleId(DataBaseHandle database, const wchar_t* styleName) {
  auto* db = static_cast<cad::Database*>(database);
  // Returns null for a null database, an unopened table, a missing name or a failed lookup.
  if (!db) return nullptr;
  cad::TextStyleTable* table = nullptr;
  if (db->getTextStyleTable(table, cad::OpenMode::Read) != cad::Status::Ok) return nullptr;
  std::string name = dunvale::toHost(styleName);
  if (!table->has(name)) {
    table->close();
    return nullptr;
  }
  // A cell holding a null id is allocated first, for getAt to fill. It is freed again on failure,
  // so a null return leaves nothing to release.
  ObjectIdHandle cell = dunvale::newCell(cad::ObjectId());
  cad::Status s = table->getAt(name, *dunvale::cell(cell));
  // The table is closed before the result is checked, so it is closed on every path after it was
  // opened.
  table->close();
  if (s != cad::Status::Ok) {
    cad::host().freeIdCell(dunvale::cell(cell));
    return nullptr;
  }
  return cell;
}

DUNVALE_API void qbSetWorkingDatabase(DataBaseHandle database) {
  // The handle is passed to the host without a check.
  cad::host().setWorkingDatabase(static_cast<cad::Database*>(database));
}

// Documents ---------------------------------------------------------------------------

DUNVALE_API DocManagerHandle GetDocManager(void) { return &cad::host().documents(); }

// Like every document export, this casts the manager handle without a check.
DUNVALE_API DocumentHandle GetCurDocument(DocManagerHandle m) { return manager(m)->current(); }

DUNVALE_API DocumentHandle GetActiveDocument(DocManagerHandle m) { return manager(m)->active(); }

DUNVALE_API DocumentHandle GetDatabaseDocument(DocManagerHandle m, DataBaseHandle database) {
  return manager(m)->documentOf(static_cast<cad::Database*>(database));
}

DUNVALE_API bool LockDocument(DocManagerHandle m, DocumentHandle d) {
  // Requests a write lock. Only the host's Status::Ok gives true.
  return manager(m)->lock(doc(d), cad::LockMode::Write, nullptr, nullptr, true) ==
         cad::Status::Ok;
}

DUNVALE_API bool UnLockDocument(DocManagerHandle m, DocumentHandle d) {
  return manager(m)->unlock(doc(d)) == cad::Status::Ok;
}

DUNVALE_API bool DocManagerSendStringToExecute(DocManagerHandle m, DocumentHandle d,
                                               const wchar_t* text) {
  // The text is converted to host text. The result is true only when the host accepts it for
  // execution.
  return manager(m)->sendStringToExecute(doc(d), dunvale::toHostPlain(text), true, false, true) ==
         cad::Status::Ok;
}

}  // extern "C"
