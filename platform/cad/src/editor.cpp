/*
 * Answers interactive prompts from a script instead of a user. Each prompt first takes one word
 * queued by typeWords, parsed for the kind of value wanted. If none is queued it takes the next
 * Answer from the script queue, and cancels when both are empty. Every prompt and answer is
 * written to the host transcript. The get* methods read pending_, which initGet fills and a scope
 * guard clears when each prompt returns, so initGet must come right before the prompt it controls.
 * Selection sets are numbered entries in sets_ (ordered ids) and members_ (the same ids for
 * duplicate checks), built from the working database's model-space entities and narrowed by
 * result-buffer filters; coordinate transforms and system variables are served here too.
 */
#include "cad/editor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "cad/database.h"
#include "cad/document.h"
#include "cad/entity.h"
#include "cad/host.h"
#include "cad/symbols.h"
#include "cad/text.h"
#include "geom_internal.h"
#include "internal.h"
#include "os/codepage.h"

namespace cad {

namespace {
// The host's own prompt for selecting objects (GBK).
const std::string& selectPrompt() {
  // Converted once on the first call and then kept; every caller gets a reference to the same
  // string.
  static const std::string text = os::to_gbk(L"\n选择对象: ");
  return text;
}
}  // namespace

// Result buffers ---------------------------------------------------------------------------

ResultBuffer* newResultBuffer(int type) {
  // The caller owns the node and releases it, with any text it holds, through
  // releaseResultBuffers.
  auto* rb = new ResultBuffer;
  rb->type = static_cast<short>(type);
  return rb;
}

namespace {
// These types are taken to own a malloc'd text pointer. releaseResultBuffers frees value.text only
// for them, so a buffer of one of these types must hold null or malloc'd memory.
bool holdsText(short type) {
  return type == kRbString || (type >= 0 && type <= 9) || (type >= 100 && type <= 102) ||
         (type >= 300 && type <= 309) || (type >= 1000 && type <= 1009);
}

// Copies the terminating zero as well and returns null if allocation fails. malloc pairs with the
// free in releaseResultBuffers.
char* dupText(const std::string& s) {
  char* p = static_cast<char*>(std::malloc(s.size() + 1));
  if (p) std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}
}  // namespace

// Reads next before deleting each node; a null list does nothing.
void releaseResultBuffers(ResultBuffer* list) {
  while (list) {
    ResultBuffer* next = list->next;
    if (holdsText(list->type)) std::free(list->value.text);
    delete list;
    list = next;
  }
}

// Answers ------------------------------------------------------------------------------------

namespace {

// Strips spaces, tabs and line breaks at both ends, and an all-blank string gives empty. For
// example " 3,4 \n" gives "3,4".
std::string trim(const std::string& s) {
  std::size_t a = s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return {};
  std::size_t b = s.find_last_not_of(" \t\r\n");
  return s.substr(a, b - a + 1);
}

// Succeeds only when strtod consumed the whole string and the value is finite. So "1e3" gives
// 1000, but "1.5x", "inf", "nan" and text with trailing blanks fail.
bool parseNumber(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  out = std::strtod(s.c_str(), &end);
  return end && *end == 0 && std::isfinite(out);
}

// Decimal only, limited to the 16-bit signed range: "32767" passes and "32768" fails.
bool parseInt(const std::string& s, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (!end || *end != 0 || v < -32768 || v > 32767) return false;
  out = static_cast<int>(v);
  return true;
}

// Splits on commas, and every piece must be a number. "1, 2" gives (1,2,0). "1,2,3,4" fails on the
// count and "1," fails on its empty last piece.
bool parsePoint(const std::string& s, Point3& out) {
  std::vector<double> v;
  std::size_t start = 0;
  for (;;) {
    std::size_t comma = s.find(',', start);
    double d;
    if (!parseNumber(trim(s.substr(start, comma == std::string::npos ? std::string::npos
                                                                      : comma - start)),
                     d))
      return false;
    v.push_back(d);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  // Two numbers make a point in the XY plane with z 0; three give z as well.
  if (v.size() < 2 || v.size() > 3) return false;
  out = {v[0], v[1], v.size() == 3 ? v[2] : 0.0};
  return true;
}

// At most 16 hex digits, so the value fits 64 bits, and zero is refused, so parsing never yields
// handle 0. For example "1A" gives 26.
bool parseHandle(const std::string& s, Handle& out) {
  if (s.empty() || s.size() > 16) return false;
  char* end = nullptr;
  unsigned long long v = std::strtoull(s.c_str(), &end, 16);
  if (!end || *end != 0 || v == 0) return false;
  out = v;
  return true;
}

// Splits on runs of whitespace; blank text gives no words.
std::vector<std::string> words(const std::string& s) {
  std::vector<std::string> r;
  std::istringstream in(s);
  std::string w;
  while (in >> w) r.push_back(w);
  return r;
}

// Seventeen significant digits are enough for a double to read back to the same value, so toText
// output replays exactly.
std::string pointText(const Point3& p) {
  return detail::format("%.17g,%.17g,%.17g", p.x, p.y, p.z);
}

}  // namespace

// Reads a case-insensitive kind word and then its arguments. The Answer is built in a local, so on
// any failure out is untouched and false is returned.
bool Answer::parse(const std::string& line, Answer& out) {
  std::string t = trim(line);
  std::size_t sp = t.find_first_of(" \t");
  std::string kind = detail::foldCase(t.substr(0, sp));
  // Without a blank after the kind word, rest and r are empty, which fails every kind that needs
  // an argument.
  std::string rest = sp == std::string::npos ? "" : t.substr(sp + 1);
  std::string r = trim(rest);
  Answer a;
  if (kind == "point") {
    a.kind = Kind::Point;
    if (!parsePoint(r, a.point)) return false;
  } else if (kind == "real" || kind == "dist" || kind == "distance") {
    a.kind = Kind::Real;
    if (!parseNumber(r, a.real)) return false;
  } else if (kind == "angle") {
    a.kind = Kind::Angle;
    if (!parseNumber(r, a.real)) return false;
    // Written in degrees, kept in radians: "angle 90" stores pi/2.
    a.real = a.real * kPi / 180.0;
  } else if (kind == "int") {
    a.kind = Kind::Int;
    if (!parseInt(r, a.integer)) return false;
  } else if (kind == "string") {
    a.kind = Kind::String;
    a.text = rest;  // as written after the first blank, blanks included
  } else if (kind == "keyword") {
    a.kind = Kind::Keyword;
    a.text = r;
    // An empty keyword fails, and the partly filled local is discarded.
    if (r.empty()) return false;
  } else if (kind == "none" || kind == "enter") {
    a.kind = Kind::None;
  } else if (kind == "cancel" || kind == "esc") {
    a.kind = Kind::Cancel;
  } else if (kind == "pick") {
    a.kind = Kind::Pick;
    auto w = words(r);
    // The form is "pick <hex handle|last> [point]". The point is one word, so it must be written
    // without blanks, as "1,2".
    if (w.empty() || w.size() > 2) return false;
    if (detail::equalNoCase(w[0], "last")) {
      a.last = true;
    } else {
      Handle h;
      if (!parseHandle(w[0], h)) return false;
      a.handles = {h};
    }
    if (w.size() == 2 && !parsePoint(w[1], a.point)) return false;
  } else if (kind == "select") {
    a.kind = Kind::Select;
    auto w = words(r);
    if (w.empty()) return false;
    std::string first = detail::foldCase(w[0]);
    // "all" and "last" count only when alone. Any other word list is read as hex handles, as in
    // "select 1A 2F", and one bad handle fails the whole line.
    if (first == "all" && w.size() == 1) {
      a.how = SelectHow::All;
    } else if (first == "last" && w.size() == 1) {
      a.how = SelectHow::Last;
    } else if ((first == "window" || first == "crossing") && w.size() == 3) {
      a.how = first == "window" ? SelectHow::Window : SelectHow::Crossing;
      if (!parsePoint(w[1], a.point) || !parsePoint(w[2], a.point2)) return false;
    } else {
      for (const auto& x : w) {
        Handle h;
        if (!parseHandle(x, h)) return false;
        a.handles.push_back(h);
      }
    }
  } else {
    return false;
  }
  out = a;
  return true;
}

// Writes the syntax that parse reads, so recorded answers can be replayed. Angles go back to
// degrees, and a pick always gets its point appended.
std::string Answer::toText() const {
  switch (kind) {
    case Kind::Point: return "point " + pointText(point);
    case Kind::Real: return detail::format("real %.17g", real);
    case Kind::Angle: return detail::format("angle %.17g", real * 180.0 / kPi);
    case Kind::Int: return detail::format("int %d", integer);
    case Kind::String: return "string " + text;
    case Kind::Keyword: return "keyword " + text;
    case Kind::None: return "none";
    case Kind::Cancel: return "cancel";
    case Kind::Pick: {
      std::string s = last ? "pick last" : "pick " + (handles.empty() ? "0" : detail::hex(handles[0]));
      return s + " " + pointText(point);
    }
    case Kind::Select:
      switch (how) {
        case SelectHow::All: return "select all";
        case SelectHow::Last: return "select last";
        case SelectHow::Window: return "select window " + pointText(point) + " " + pointText(point2);
        case SelectHow::Crossing:
          return "select crossing " + pointText(point) + " " + pointText(point2);
        case SelectHow::Handles: {
          std::string s = "select";
          for (Handle h : handles) s += " " + detail::hex(h);
          return s;
        }
      }
  }
  // Reached only when kind or how holds a value outside the listed enumerators.
  return "cancel";
}

// Script ---------------------------------------------------------------------------------------

void Editor::addAnswer(const Answer& a) { script_.push_back(a); }

// Appends in order; next consumes answers from the front.
void Editor::addAnswers(const std::vector<Answer>& list) {
  script_.insert(script_.end(), list.begin(), list.end());
}

// A line that does not parse leaves the script unchanged.
bool Editor::addAnswerText(const std::string& line) {
  Answer a;
  if (!Answer::parse(line, a)) return false;
  script_.push_back(a);
  return true;
}

void Editor::clearScript() { script_.clear(); }

// Queued words take priority over scripted answers, one word per prompt.
void Editor::typeWords(const std::string& text) {
  for (auto& w : words(text)) typed_.push_back(w);
}

bool Editor::takeTypedWord(std::string& out) {
  if (typed_.empty()) return false;
  out = typed_.front();
  typed_.pop_front();
  return true;
}

// nextSet_ is left alone, so set numbers keep rising across resets. lastDrag_ gets a far-off
// point, so the next dragPoint almost surely counts as a move. Clearing vars_ and varsReady_
// restores the view defaults on the next read.
void Editor::reset() {
  script_.clear();
  typed_.clear();
  pending_ = {};
  lastInput_.clear();
  pickFirst_.clear();
  sets_.clear();
  members_.clear();
  ucs_ = Matrix3d();
  vars_.clear();
  varsReady_ = false;
  lastDrag_ = {1e300, 1e300, 1e300};
}

// Prompts ----------------------------------------------------------------------------------------

Answer Editor::next(const char* prompt, Want want, const Point3* base) {
  // Logs the prompt first. The answer then comes from a typed word, else the script's front, else
  // a cancel.
  Transcript& t = host().transcript();
  t.add(Transcript::Kind::Prompt, prompt ? prompt : "");
  Answer a;
  std::string word;
  if (takeTypedWord(word)) {
    std::string kw;
    Point3 p;
    double d;
    int i;
    Handle h;
    // A word that starts with kSetToken names a selection set by the number after the token. An
    // unknown number gives an empty handle list.
    std::string token = kSetToken;
    if (word.empty()) {
      a = Answer::none();  // Enter
    } else if (word.rfind(token, 0) == 0) {
      // A selection set passed by a command's argument list.
      auto it = sets_.find(std::strtol(word.c_str() + token.size(), nullptr, 10));
      std::vector<Handle> hs;
      if (it != sets_.end())
        for (const ObjectId& id : it->second) hs.push_back(id.handle);
      // A set reference answers only a selection prompt; any other prompt gets a cancel.
      a = want == Want::Select ? Answer::select(hs) : Answer::cancel();
    } else if (matchKeyword(word, kw) && want != Want::String) {
      a = Answer::keyword(kw);
    } else {
      switch (want) {
        case Want::Point:
        case Want::Drag:
          // A word that does not fit the wanted kind becomes a String answer. keywordOrCancel
          // later lets it through only as a keyword or under kArbitraryInput.
          a = parsePoint(word, p) ? Answer::pointAt(p) : Answer::string(word);
          break;
        // Besides a number, a point word is accepted here, so getDist can measure from its base.
        case Want::Dist:
        case Want::Real:
          if (parseNumber(word, d)) a = Answer::realValue(d);
          else if (parsePoint(word, p)) a = Answer::pointAt(p);
          else a = Answer::string(word);
          break;
        case Want::Angle:
          // Typed angles are degrees: "45" becomes pi/4.
          if (parseNumber(word, d)) a = Answer::angleRadians(d * kPi / 180.0);
          else if (parsePoint(word, p)) a = Answer::pointAt(p);
          else a = Answer::string(word);
          break;
        case Want::Int:
          a = parseInt(word, i) ? Answer::intValue(i) : Answer::string(word);
          break;
        case Want::String:
        case Want::Kword:
          a = Answer::string(word);
          break;
        case Want::Pick:
          a = parseHandle(word, h) ? Answer::pick(h) : Answer::string(word);
          break;
        case Want::Select:
          if (detail::equalNoCase(word, "all")) a = Answer::selectAll();
          else if (parseHandle(word, h)) a = Answer::select({h});
          else a = Answer::string(word);
          break;
      }
    }
  } else if (!script_.empty()) {
    a = script_.front();
    script_.pop_front();
  } else {
    a = Answer::cancel();
    // The exhausted case logs its own answer line and skips the regular toText log below.
    t.add(Transcript::Kind::Answer, "cancel (script exhausted)");
    return a;
  }
  (void)base;
  t.add(Transcript::Kind::Answer, a.toText());
  return a;
}

// An exact case-insensitive match is tried first, so "Line" is not ambiguous among "Line LineTo".
// Failing that, a unique prefix matches: with "Line Lasso", "li" gives "Line" but "l" matches both
// and fails.
bool Editor::matchKeyword(const std::string& text, std::string& canonical) const {
  if (text.empty()) return false;
  for (const auto& k : pending_.keywords)
    if (detail::equalNoCase(k, text)) {
      canonical = k;
      return true;
    }
  // A unique prefix.
  const std::string* found = nullptr;
  std::string f = detail::foldCase(text);
  for (const auto& k : pending_.keywords)
    if (detail::foldCase(k).rfind(f, 0) == 0) {
      if (found) return false;
      found = &k;
    }
  if (!found) return false;
  canonical = *found;
  return true;
}

// Answers that every prompt treats alike: none, cancel, keywords and
// arbitrary text. Any other answer (one the prompt did not take) cancels.
int Editor::keywordOrCancel(const Answer& a) {
  switch (a.kind) {
    case Answer::Kind::Cancel: return kCancel;
    // Enter gives kNone unless kNoNull is set, in which case it cancels.
    case Answer::Kind::None: return (pending_.bits & kNoNull) ? kCancel : kNone;
    case Answer::Kind::Keyword:
    case Answer::Kind::String: {
      std::string kw;
      if (matchKeyword(a.text, kw)) {
        lastInput_ = kw;
        return kKeyword;
      }
      // kArbitraryInput lets text that matches no keyword through unchanged. Either way lastInput_
      // keeps the result for getInput.
      if (pending_.bits & kArbitraryInput) {
        lastInput_ = a.text;
        return kKeyword;
      }
      return kCancel;
    }
    default: return kCancel;
  }
}

// Only the next prompt uses these controls, since its scope guard clears them. Words after a lone
// "_" are dropped: "Yes No _ Y N" keeps Yes and No.
int Editor::initGet(int bits, const char* keywords) {
  pending_.bits = bits;
  pending_.keywords.clear();
  for (auto& w : words(keywords ? keywords : "")) {
    if (w == "_") break;  // global forms follow; the local ones are matched
    pending_.keywords.push_back(w);
  }
  return kNormal;
}

namespace {
// The prompt's control bits apply once.
struct PendingScope {
  // Runs the callback on destruction, so pending_ is cleared on every return path of a prompt,
  // early returns included.
  explicit PendingScope(std::function<void()> f) : done(std::move(f)) {}
  ~PendingScope() { done(); }
  std::function<void()> done;
};

// Checks only kNoZero and kNoNegative. A refused value cancels the prompt instead of asking again.
int checkNumber(double v, int bits) {
  if ((bits & kNoZero) && v == 0) return kCancel;
  if ((bits & kNoNegative) && v < 0) return kCancel;
  return kNormal;
}

// The end of a numeric prompt: the number is stored unless the control bits
// refuse it (kCancel).
template <class T>
int acceptNumber(T v, int bits, T& out) {
  // out is written only when the value passes, so a refused number leaves the caller's variable as
  // it was.
  if (checkNumber(v, bits) != kNormal) return kCancel;
  out = v;
  return kNormal;
}
}  // namespace

// The guard is a local, so the prompt can still read pending_.bits until it returns and the
// destructor clears them.
#define QBCAD_PROMPT_SCOPE PendingScope scope_([this] { pending_ = {}; })

// A point answer is returned as given, with no base or UCS conversion.
int Editor::getPoint(const Point3* base, const char* prompt, Point3& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Point, base);
  if (a.kind == Answer::Kind::Point) {
    out = a.point;
    return kNormal;
  }
  return keywordOrCancel(a);
}

int Editor::getDist(const Point3* base, const char* prompt, double& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Dist, base);
  double v;
  if (a.kind == Answer::Kind::Real) v = a.real;
  else if (a.kind == Answer::Kind::Int) v = a.integer;
  else if (a.kind == Answer::Kind::Point && base) {
    Vec3 d = a.point - *base;
    if (pending_.bits & kUse2dDistance) d.z = 0;
    v = d.length();
  } else {
    return keywordOrCancel(a);
  }
  return acceptNumber(v, pending_.bits, out);
}

int Editor::getAngle(const Point3* base, const char* prompt, double& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Angle, base);
  double v;
  // Typed numbers here already arrive as Angle answers. Real and Int answers therefore come from
  // scripts such as "real 90" and are read as degrees.
  if (a.kind == Answer::Kind::Angle) v = a.real;
  else if (a.kind == Answer::Kind::Real) v = a.real * kPi / 180.0;  // typed degrees
  else if (a.kind == Answer::Kind::Int) v = a.integer * kPi / 180.0;
  else if (a.kind == Answer::Kind::Point && base) {
    // A point gives the XY direction from base. With base (0,0) and point (0,2), atan2 yields pi/2
    // before normalizeAngle.
    v = normalizeAngle(std::atan2(a.point.y - base->y, a.point.x - base->x));
  } else {
    return keywordOrCancel(a);
  }
  return acceptNumber(v, pending_.bits, out);
}

int Editor::getReal(const char* prompt, double& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Real, nullptr);
  double v;
  // Int answers widen to double, and points are not accepted at this prompt.
  if (a.kind == Answer::Kind::Real) v = a.real;
  else if (a.kind == Answer::Kind::Int) v = a.integer;
  else return keywordOrCancel(a);
  return acceptNumber(v, pending_.bits, out);
}

int Editor::getInt(const char* prompt, int& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Int, nullptr);
  if (a.kind != Answer::Kind::Int) return keywordOrCancel(a);
  // The integer is checked against kNoZero and kNoNegative like other numbers.
  return acceptNumber(a.integer, pending_.bits, out);
}

// Fills a caller buffer of size bytes, stopping before a character would pass size-1 bytes or
// kMaxReplyChars characters. A byte of 0x80 or more starts a two-byte GBK character, which is
// never split. With size 4 and "ab" plus one such character, the character would need bytes 3 and
// 4, so the reply is "ab". A null reply or non-positive size writes nothing.
void Editor::setReply(const std::string& text, char* reply, int size) const {
  if (!reply || size <= 0) return;
  std::size_t limit = static_cast<std::size_t>(size - 1);
  std::size_t bytes = 0;
  int chars = 0;
  while (bytes < text.size() && chars < kMaxReplyChars) {
    std::size_t w = static_cast<unsigned char>(text[bytes]) >= 0x80 ? 2 : 1;
    if (bytes + w > text.size() || bytes + w > limit) break;
    bytes += w;
    ++chars;
  }
  std::memcpy(reply, text.data(), bytes);
  reply[bytes] = 0;
}

int Editor::getString(bool allowSpaces, const char* prompt, char* reply, int replySize) {
  QBCAD_PROMPT_SCOPE;
  // Emptying the reply first leaves a terminated string on every return path, cancels included.
  setReply("", reply, replySize);
  Answer a = next(prompt, Want::String, nullptr);
  switch (a.kind) {
    case Answer::Kind::String:
    case Answer::Kind::Keyword: {
      std::string s = a.text;
      // Without allowSpaces only the text before the first blank is kept: "a b" gives "a".
      if (!allowSpaces) s = s.substr(0, s.find(' '));
      setReply(s, reply, replySize);
      return kNormal;
    }
    case Answer::Kind::None: return kNormal;  // an empty reply
    case Answer::Kind::Cancel: return kCancel;
    default: return kCancel;
  }
}

// Keywords match as in keywordOrCancel, but the accepted text is also copied into reply.
int Editor::getKword(const char* prompt, char* reply, int replySize) {
  QBCAD_PROMPT_SCOPE;
  setReply("", reply, replySize);
  Answer a = next(prompt, Want::Kword, nullptr);
  if (a.kind == Answer::Kind::Keyword || a.kind == Answer::Kind::String) {
    std::string kw;
    if (matchKeyword(a.text, kw)) {
      lastInput_ = kw;
    } else if (pending_.bits & kArbitraryInput) {
      lastInput_ = a.text;
    } else {
      return kCancel;
    }
    setReply(lastInput_, reply, replySize);
    return kNormal;
  }
  if (a.kind == Answer::Kind::None) return (pending_.bits & kNoNull) ? kCancel : kNone;
  return kCancel;
}

// Returns what the last accepting keyword prompt stored; the prompt scope does not clear
// lastInput_.
int Editor::getInput(char* reply, int replySize) {
  setReply(lastInput_, reply, replySize);
  return kNormal;
}

// Names ------------------------------------------------------------------------------------------

bool Editor::entityName(const ObjectId& id, long name[2]) const {
  // A name is the pair (database pointer, handle). It is produced only for a live database that
  // holds the id and whose class for it derives from Entity.
  if (!name || id.isNull() || !host().isLive(id.db) || !id.db->has(id)) return false;
  const ClassInfo* c = id.db->classOf(id);
  if (!c || !c->isDerivedFrom(Entity::desc())) return false;
  name[0] = reinterpret_cast<long>(id.db);
  name[1] = static_cast<long>(id.handle);
  return true;
}

// Reverses entityName. The database pointer is checked with isLive before use, and it must hold
// the handle; the class is not checked here.
bool Editor::objectId(const long name[2], ObjectId& out) const {
  out = {};
  if (!name) return false;
  auto* db = reinterpret_cast<Database*>(name[0]);
  if (!host().isLive(db)) return false;
  ObjectId id{db, static_cast<Handle>(name[1])};
  if (!db->has(id)) return false;
  out = id;
  return true;
}

namespace {
Database* workDb() { return host().workingDatabase(); }

// Returns model-space entity ids in the order entityIds gives them, or empty when there is no
// database or model space. Callers take the final id as "last".
std::vector<ObjectId> modelSpaceEntities(Database* db) {
  std::vector<ObjectId> r;
  if (!db) return r;
  auto* ms = static_cast<BlockTableRecord*>(db->peek(db->modelSpaceId()));
  if (!ms) return r;
  // Opened for read when it can be; a caller holding it open for write
  // leaves it readable anyway.
  Object* o = nullptr;
  // peek already gave the record; the open only takes read access, and close runs only if the open
  // succeeded.
  bool opened = db->open(db->modelSpaceId(), OpenMode::Read, o) == Status::Ok;
  r = ms->entityIds(true);
  if (opened) o->close();
  return r;
}

// Unlike entityName, this also rejects erased objects.
bool liveEntity(const ObjectId& id) {
  if (id.isNull() || !host().isLive(id.db) || id.db->isErased(id)) return false;
  const ClassInfo* c = id.db->classOf(id);
  return c && c->isDerivedFrom(Entity::desc());
}
}  // namespace

int Editor::entSel(const char* prompt, long name[2], Point3& pick) {
  QBCAD_PROMPT_SCOPE;
  // Without a prompt of its own, the host's select-objects prompt is shown.
  Answer a = next(prompt ? prompt : selectPrompt().c_str(), Want::Pick, nullptr);
  if (a.kind == Answer::Kind::Pick) {
    Database* db = workDb();
    ObjectId id;
    // "last" means the final entity in model space; an empty model space leaves id null, which
    // fails below.
    if (a.last) {
      auto all = modelSpaceEntities(db);
      if (!all.empty()) id = all.back();
    } else if (db && !a.handles.empty()) {
      db->getObjectId(a.handles[0], id);
    }
    // An unresolved handle, an erased object or a non-entity gives kError rather than kCancel.
    if (!liveEntity(id) || !entityName(id, name)) return kError;
    pick = a.point;
    return kNormal;
  }
  // Enter also gives kError, so callers cannot tell it from a missed pick.
  if (a.kind == Answer::Kind::None) return kError;
  return keywordOrCancel(a);
}

// Selection sets ------------------------------------------------------------------------------

int Editor::newSet(std::vector<ObjectId> ids, long out[2]) {
  // Numbers come from a counter that only rises, so a freed number is not reused; out[1] is always
  // 0.
  long n = nextSet_++;
  // members_ mirrors sets_ for ssAdd's duplicate test. Repeats in ids stay in sets_ but appear
  // once in members_.
  members_[n] = std::set<ObjectId>(ids.begin(), ids.end());
  sets_[n] = std::move(ids);
  out[0] = n;
  out[1] = 0;
  return kNormal;
}

// Every buffer in the chain must pass. Codes 0, 8 and 6 match the class's dxfName, layer name and
// linetype name against wildcard patterns, and 62 compares the color index exactly. A text code
// with a null pointer rejects, other codes are ignored, and a null filter accepts any entity.
bool Editor::filterAccepts(const ObjectId& id, const ResultBuffer* filter) const {
  Object* o = id.db->peek(id);
  auto* e = dynamic_cast<Entity*>(o);
  if (!e) return false;
  for (const ResultBuffer* rb = filter; rb; rb = rb->next) {
    switch (rb->type) {
      case 0:
        if (!rb->value.text || !detail::wildcardMatch(rb->value.text, e->isA()->dxfName)) return false;
        break;
      case 8:
        if (!rb->value.text ||
            !detail::wildcardMatch(rb->value.text, id.db->recordName(HostPeek::layer(*e))))
          return false;
        break;
      case 6:
        if (!rb->value.text ||
            !detail::wildcardMatch(rb->value.text, id.db->recordName(HostPeek::linetype(*e))))
          return false;
        break;
      case 62:
        if (HostPeek::color(*e).index() != rb->value.int16) return false;
        break;
      // Code 7 applies to Text entities only; any other entity is rejected by it.
      case 7: {
        auto* t = dynamic_cast<Text*>(e);
        if (!t || !rb->value.text ||
            !detail::wildcardMatch(rb->value.text, id.db->recordName(HostPeek::style(*t))))
          return false;
        break;
      }
      default:
        break;  // other group codes do not restrict
    }
  }
  return true;
}

// Picks resolve one handle or "last"; Select answers resolve by how. The filter runs afterwards,
// and an empty result is kError with no set made.
int Editor::selectInto(const Answer& a, const ResultBuffer* filter, long out[2]) {
  Database* db = workDb();
  std::vector<ObjectId> ids;
  auto all = modelSpaceEntities(db);
  if (a.kind == Answer::Kind::Pick) {
    ObjectId id;
    if (a.last && !all.empty()) id = all.back();
    else if (db && !a.handles.empty()) db->getObjectId(a.handles[0], id);
    if (liveEntity(id)) ids.push_back(id);
  } else {
    switch (a.how) {
      case Answer::SelectHow::All: ids = all; break;
      case Answer::SelectHow::Last:
        if (!all.empty()) ids.push_back(all.back());
        break;
      // Handles that don't resolve or aren't live entities are skipped silently, and repeats are
      // dropped.
      case Answer::SelectHow::Handles:
        for (Handle h : a.handles) {
          ObjectId id;
          if (db && db->getObjectId(h, id) == Status::Ok && liveEntity(id) &&
              std::find(ids.begin(), ids.end(), id) == ids.end())
            ids.push_back(id);
        }
        break;
      case Answer::SelectHow::Window:
      case Answer::SelectHow::Crossing: {
        // The box is the axis-aligned rectangle of the two points in XY; z is ignored.
        double x0 = std::min(a.point.x, a.point2.x), x1 = std::max(a.point.x, a.point2.x);
        double y0 = std::min(a.point.y, a.point2.y), y1 = std::max(a.point.y, a.point2.y);
        for (const ObjectId& id : all) {
          auto* e = dynamic_cast<Entity*>(db->peek(id));
          Extents3d ex;
          Object* o = nullptr;
          // Entities that can't be opened or report no extents are skipped.
          if (!e || db->open(id, OpenMode::Read, o) != Status::Ok) continue;
          Status s = e->geomExtents(ex);
          o->close();
          if (s != Status::Ok) continue;
          // Edges count as inside. For a box from 0,0 to 10,10, extents spanning x 2 to 12 fail a
          // window but pass a crossing.
          bool inside = ex.min.x >= x0 && ex.max.x <= x1 && ex.min.y >= y0 && ex.max.y <= y1;
          bool touch = ex.max.x >= x0 && ex.min.x <= x1 && ex.max.y >= y0 && ex.min.y <= y1;
          if (a.how == Answer::SelectHow::Window ? inside : touch) ids.push_back(id);
        }
        break;
      }
    }
  }
  std::erase_if(ids, [&](const ObjectId& id) { return !filterAccepts(id, filter); });
  if (ids.empty()) return kError;
  return newSet(std::move(ids), out);
}

// Modes compare case-insensitively after dropping one leading underscore. "I" filters pickFirst_,
// "X" takes all, "L" the last entity, and "W"/"C" a box whose corners p1 and p2 are read as three
// doubles each. Any other mode prompts.
int Editor::ssGet(const char* mode, const void* p1, const void* p2, const ResultBuffer* filter,
                  long out[2]) {
  QBCAD_PROMPT_SCOPE;
  if (!out) return kError;
  std::string m = mode ? mode : "";
  if (!m.empty() && m[0] == '_') m.erase(0, 1);
  std::string fm = detail::foldCase(m);
  Answer a;
  a.kind = Answer::Kind::Select;
  if (fm == "i") {
    std::vector<ObjectId> ids;
    for (const ObjectId& id : pickFirst_)
      if (liveEntity(id) && filterAccepts(id, filter)) ids.push_back(id);
    if (ids.empty()) return kError;
    return newSet(std::move(ids), out);
  }
  if (fm == "x") {
    a.how = Answer::SelectHow::All;
    return selectInto(a, filter, out);
  }
  if (fm == "l") {
    a.how = Answer::SelectHow::Last;
    return selectInto(a, filter, out);
  }
  if (fm == "w" || fm == "c") {
    if (!p1 || !p2) return kError;
    a.how = fm == "w" ? Answer::SelectHow::Window : Answer::SelectHow::Crossing;
    a.point = Vec3::from(static_cast<const double*>(p1));
    a.point2 = Vec3::from(static_cast<const double*>(p2));
    return selectInto(a, filter, out);
  }
  std::string prompt = selectPrompt();
  // For ":$", p1 points to two strings. The first replaces the prompt; the second, if not empty,
  // is logged as an extra prompt line before it.
  if (fm == ":$" && p1) {
    auto prompts = static_cast<const char* const*>(p1);
    prompt = prompts[0] ? prompts[0] : "";
    if (prompts[1] && *prompts[1]) host().transcript().add(Transcript::Kind::Prompt, prompts[1]);
  }
  Answer ans = next(prompt.c_str(), Want::Select, nullptr);
  if (ans.kind == Answer::Kind::Select || ans.kind == Answer::Kind::Pick)
    return selectInto(ans, filter, out);
  // Enter ends with kError and no set.
  if (ans.kind == Answer::Kind::None) return kError;
  return keywordOrCancel(ans);
}

// Frees by set number; an unknown number is kError and ss[1] is ignored.
int Editor::ssFree(const long ss[2]) {
  if (!ss || !sets_.erase(ss[0])) return kError;
  members_.erase(ss[0]);
  return kNormal;
}

// Counts ids in insertion order, repeats included.
int Editor::ssLength(const long ss[2], long& out) const {
  if (!ss) return kError;
  auto it = sets_.find(ss[0]);
  if (it == sets_.end()) return kError;
  out = static_cast<long>(it->second.size());
  return kNormal;
}

// The index is zero-based. A member that no longer passes entityName gives kError.
int Editor::ssName(const long ss[2], long index, long out[2]) const {
  if (!ss || !out) return kError;
  auto it = sets_.find(ss[0]);
  if (it == sets_.end() || index < 0 || index >= static_cast<long>(it->second.size())) return kError;
  return entityName(it->second[static_cast<std::size_t>(index)], out) ? kNormal : kError;
}

// Without ss, a new set is made holding the entity, or nothing when entity is null too. With ss,
// the entity is appended unless it is already a member, and out echoes ss.
int Editor::ssAdd(const long entity[2], const long ss[2], long out[2]) {
  if (!out) return kError;
  ObjectId id;
  if (entity && (!objectId(entity, id) || !liveEntity(id))) return kError;
  if (!ss) {
    std::vector<ObjectId> ids;
    if (entity) ids.push_back(id);
    return newSet(std::move(ids), out);
  }
  auto it = sets_.find(ss[0]);
  if (it == sets_.end()) return kError;
  // members_ rejects a repeat, so sets_ gains each id once.
  if (entity && members_[ss[0]].insert(id).second) it->second.push_back(id);
  out[0] = ss[0];
  out[1] = ss[1];
  return kNormal;
}

void Editor::setPickFirst(const std::vector<ObjectId>& ids) { pickFirst_ = ids; }

// Coordinate systems ---------------------------------------------------------------------------

Matrix3d Editor::toWorld(const ResultBuffer* cs, bool& ok) const {
  // Maps a coordinate-system spec to world. Codes 0 and 3 give the identity, 1 the UCS and 2 the
  // display system; an entity name gives its ECS and a 3D point the plane with that normal. ok is
  // false for a null, unknown, unresolvable or zero spec.
  ok = true;
  if (!cs) {
    ok = false;
    return {};
  }
  int code = -1;
  switch (cs->type) {
    case kRbShort: code = cs->value.int16; break;
    case kRbLong: code = cs->value.int32; break;
    case kRbEntityName: {
      ObjectId id;
      auto* e = objectId(cs->value.name, id) ? dynamic_cast<Entity*>(id.db->peek(id)) : nullptr;
      if (!e) {
        ok = false;
        return {};
      }
      return e->ecs();
    }
    case kRbPoint3: {
      Vec3 n = Vec3::from(cs->value.point);
      if (n.isZero()) {
        ok = false;
        return {};
      }
      return Matrix3d::planeToWorld(n);
    }
    default: ok = false; return {};
  }
  switch (code) {
    case 0: return {};
    case 1: return ucs_;
    case 2: {
      // Display coordinates: origin at the view target, z towards the viewer
      // along the view direction, x the horizontal axis turned by the twist.
      initVars();
      // VIEWDIR and TARGET are taken as UCS values and mapped to world, so they move with ucs_.
      Vec3 dir = ucs_.applyVector(Vec3::from(vars_["VIEWDIR"].value.point)).normal();
      // A zero view direction falls back to +Z.
      if (dir.isZero()) dir = {0, 0, 1};
      Point3 target = ucs_.apply(Vec3::from(vars_["TARGET"].value.point));
      double twist = vars_["VIEWTWIST"].value.real;
      Vec3 x = dir.perpendicular().rotateBy(-twist, dir).normal();
      Vec3 y = dir.cross(x).normal();
      return Matrix3d::coordSystem(target, x, y, dir);
    }
    case 3: return {};
    default: ok = false; return {};
  }
}

// Maps through world: the inverse of the target system times the source system. A displacement
// uses only the linear part, dropping translation. From a UCS that is a pure shift by (5,0,0) to
// world, point (1,0,0) gives (6,0,0) but displacement (1,0,0) stays (1,0,0).
int Editor::trans(const double point[3], const ResultBuffer* from, const ResultBuffer* to,
                  bool displacement, double out[3]) const {
  if (!point || !out) return kError;
  bool ok1, ok2;
  Matrix3d f = toWorld(from, ok1), t = toWorld(to, ok2);
  if (!ok1 || !ok2) return kError;
  Matrix3d m = t.inverse() * f;
  Vec3 p = Vec3::from(point);
  Vec3 r = displacement ? m.applyVector(p) : m.apply(p);
  r.to(out);
  return kNormal;
}

// Checks that mode is 0 to 4 and that a given name resolves, then reports success.
int Editor::redraw(const long* name, int mode) {
  if (mode < 0 || mode > 4) return kError;
  if (name) {
    ObjectId id;
    if (!objectId(name, id)) return kError;
  }
  return kNormal;
}

// System variables ---------------------------------------------------------------------------

void Editor::initVars() const {
  // Fills the view variables once; they live in mutable members so const getters can call this.
  if (varsReady_) return;
  varsReady_ = true;
  auto pt = [this](const char* n, short type, double x, double y, double z) {
    ResultBuffer rb;
    rb.type = type;
    rb.value.point[0] = x;
    rb.value.point[1] = y;
    rb.value.point[2] = z;
    vars_[n] = rb;
  };
  auto real = [this](const char* n, double v) {
    ResultBuffer rb;
    rb.type = kRbReal;
    rb.value.real = v;
    vars_[n] = rb;
  };
  pt("VIEWCTR", kRbPoint3, 0, 0, 0);
  pt("TARGET", kRbPoint3, 0, 0, 0);
  pt("VIEWDIR", kRbPoint3, 0, 0, 1);
  pt("SCREENSIZE", kRbPoint, 1024, 768, 0);
  real("VIEWSIZE", 297);
  real("VIEWTWIST", 0);
  real("PDSIZE", 0);
  ResultBuffer mode;
  mode.type = kRbShort;
  mode.value.int16 = 0;
  vars_["PDMODE"] = mode;
}

// Names are upper-cased, so "clayer" works. View variables are copied whole but keep out->next so
// the caller's chain stays intact. String results are malloc'd copies that releaseResultBuffers
// frees.
int Editor::getVar(const char* name, ResultBuffer* out) const {
  if (!name || !out) return kError;
  initVars();
  std::string n = name;
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = vars_.find(n);
  if (it != vars_.end()) {
    ResultBuffer* keepNext = out->next;
    *out = it->second;
    out->next = keepNext;
    return kNormal;
  }
  Database* db = host().workingDatabase();
  auto str = [&](const std::string& s) {
    out->type = kRbString;
    out->value.text = dupText(s);
    return kNormal;
  };
  auto shrt = [&](int v) {
    out->type = kRbShort;
    out->value.int16 = static_cast<short>(v);
    return kNormal;
  };
  auto real = [&](double v) {
    out->type = kRbReal;
    out->value.real = v;
    return kNormal;
  };
  auto point = [&](const Vec3& v) {
    out->type = kRbPoint3;
    v.to(out->value.point);
    return kNormal;
  };
  if (!db) return kError;
  if (n == "CLAYER") return str(db->recordName(db->clayer()));
  if (n == "CELTYPE") return str(db->recordName(db->celtype()));
  if (n == "TEXTSTYLE") return str(db->recordName(db->textstyle()));
  if (n == "DIMSTYLE") return str(db->recordName(db->dimstyle()));
  if (n == "CELTSCALE") return real(db->celtscale());
  if (n == "LTSCALE") return real(db->ltscale());
  if (n == "TEXTSIZE") return real(db->textsize());
  if (n == "TILEMODE") return shrt(db->tilemode());
  // 256 gives "BYLAYER", 0 gives "BYBLOCK", and other indexes their digits: 1 gives "1".
  if (n == "CECOLOR") {
    int c = db->cecolor();
    return str(c == 256 ? "BYLAYER" : c == 0 ? "BYBLOCK" : std::to_string(c));
  }
  if (n == "PICKFIRST") return shrt(1);
  if (n == "CMDACTIVE") return shrt(host().isCommandActive() ? 1 : 0);
  if (n == "DWGCODEPAGE") return str(db->codePage());
  if (n == "DWGNAME") {
    Document* d = host().documents().documentOf(db);
    return str(d ? d->name() : "");
  }
  if (n == "UCSORG") return point(ucs_.translationPart());
  if (n == "UCSXDIR") return point(ucs_.applyVector({1, 0, 0}).normal());
  if (n == "UCSYDIR") return point(ucs_.applyVector({0, 1, 0}).normal());
  // WORLDUCS is 1 only when ucs_ equals the identity exactly.
  if (n == "WORLDUCS") return shrt(ucs_ == Matrix3d() ? 1 : 0);
  return kError;
}

namespace {
// Whether a value suits the variable: reals and points finite; PDMODE one
// of the point styles 0 to 4, plus 32 (circle), 64 (square) or both; sizes
// of the view and the screen positive; the view direction not zero.
bool varInRange(const std::string& n, const ResultBuffer& rb) {
  if (rb.type == kRbReal && !std::isfinite(rb.value.real)) return false;
  if (rb.type == kRbPoint || rb.type == kRbPoint3)
    for (double c : rb.value.point)
      if (!std::isfinite(c)) return false;
  // The point style sits in the low bits and 32 and 64 are flags. 35 (32+3) passes, 37 (32+5)
  // fails, and 100 (64+32+4) passes.
  if (n == "PDMODE") {
    int v = rb.value.int16;
    return v >= 0 && (v & ~96) <= 4;
  }
  if (n == "VIEWSIZE") return rb.value.real > 0;
  if (n == "SCREENSIZE") return rb.value.point[0] > 0 && rb.value.point[1] > 0;
  if (n == "VIEWDIR") return !Vec3::from(rb.value.point).isZero();
  return true;
}
}  // namespace

// For view variables, a short is widened when the variable is real, and 2D and 3D points stand in
// for each other while the stored type is kept. Other type mismatches fail. Setting VIEWSIZE to
// short 200 stores real 200.
int Editor::setVar(const char* name, const ResultBuffer* value) {
  if (!name || !value) return kError;
  initVars();
  std::string n = name;
  for (char& c : n) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto it = vars_.find(n);
  if (it != vars_.end()) {
    ResultBuffer rb = *value;
    // Clearing next keeps the stored copy from pointing into the caller's chain.
    rb.next = nullptr;
    if (it->second.type == kRbReal && rb.type == kRbShort) {
      rb.type = kRbReal;
      rb.value.real = value->value.int16;
    }
    if (rb.type != it->second.type &&
        !(it->second.type == kRbPoint3 && rb.type == kRbPoint) &&
        !(it->second.type == kRbPoint && rb.type == kRbPoint3))
      return kError;
    rb.type = it->second.type;
    if (!varInRange(n, rb)) return kError;
    it->second = rb;
    return kNormal;
  }
  Database* db = host().workingDatabase();
  if (!db) return kError;
  auto real = [&](double& v) {
    if (value->type == kRbReal) v = value->value.real;
    else if (value->type == kRbShort) v = value->value.int16;
    else return false;
    return true;
  };
  // Non-string or null text becomes an empty name, and the database's lookup and setter judge it.
  std::string text = (value->type == kRbString && value->value.text) ? value->value.text : "";
  double v;
  Status s = Status::InvalidInput;
  if (n == "CLAYER") s = db->setClayer(db->layerId(text));
  else if (n == "CELTYPE") s = db->setCeltype(db->linetypeId(text));
  else if (n == "TEXTSTYLE") s = db->setTextstyle(db->textStyleId(text));
  else if (n == "DIMSTYLE") s = db->setDimstyle(db->dimStyleId(text));
  else if (n == "CELTSCALE" && real(v)) s = db->setCeltscale(v);
  else if (n == "LTSCALE" && real(v)) s = db->setLtscale(v);
  else if (n == "TEXTSIZE" && real(v)) s = db->setTextsize(v);
  else if (n == "TILEMODE" && value->type == kRbShort) s = db->setTilemode(value->value.int16);
  // Unknown names and values of the wrong type leave InvalidInput and return kError.
  return s == Status::Ok ? kNormal : kError;
}

// Drag ------------------------------------------------------------------------------------------

int Editor::dragGen(const long ss[2], const char* prompt, int, DragSampler sampler,
                    double out[3]) {
  // The set must exist. The sampler is called once with the answered point and an identity 4x4
  // matrix. Its exceptions are reported to the host and swallowed, and the point is returned
  // either way; the unnamed int is not used.
  QBCAD_PROMPT_SCOPE;
  if (!ss || !out || !sets_.count(ss[0])) return kError;
  Answer a = next(prompt, Want::Drag, nullptr);
  if (a.kind == Answer::Kind::Point) {
    if (sampler) {
      double p[3];
      a.point.to(p);
      double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
      try {
        sampler(p, m);
      } catch (...) {
        host().reportError("drag sampler threw an exception");
      }
    }
    a.point.to(out);
    return kNormal;
  }
  return keywordOrCancel(a);
}

int Editor::dragPoint(const char* prompt, const std::function<void(const Point3&)>& onMove,
                      Point3& out) {
  QBCAD_PROMPT_SCOPE;
  Answer a = next(prompt, Want::Drag, nullptr);
  if (a.kind == Answer::Kind::Point) {
    // The callback runs only when the point differs from the previous drag point. A repeated point
    // skips it but is still returned.
    if (!(a.point == lastDrag_) && onMove) {
      try {
        onMove(a.point);
      } catch (...) {
        host().reportError("drag callback threw an exception");
      }
    }
    lastDrag_ = a.point;
    out = a.point;
    return kNormal;
  }
  return keywordOrCancel(a);
}

// The text is logged as given with no code-page conversion, and the result is always kNormal.
int Editor::print(const std::string& gbk) {
  host().transcript().add(Transcript::Kind::Print, gbk);
  return kNormal;
}

}  // namespace cad
