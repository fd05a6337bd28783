#pragma once
// The editor: prompts answered from a script, selection sets, the pick-first
// selection, coordinate transforms, system variables, drag and command-line
// output. Narrow strings are GBK. Prompt functions give the editor result
// codes of status.h (kNormal 5100, kNone 5000, kError -5001, kCancel -5002,
// kKeyword -5005).
//
// Script: a queue of answers. Each prompt takes the next answer. An answer of
// the wrong kind for the prompt, or an empty queue, ends the prompt as
// kCancel (the answer is used up). Text typed through the command line
// (sendStringToExecute) is consumed before the script: each blank-separated
// word answers one prompt, read as the prompt expects it.
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "QbcadApi.h"
#include "cad/geometry.h"
#include "cad/object.h"

namespace cad {

class Database;

// Type codes of result buffers.
enum RbType : short {
  kRbNone = 5000,
  kRbReal = 5001,
  kRbPoint = 5002,   // 2-D point (z ignored)
  kRbShort = 5003,
  kRbAngle = 5004,
  kRbString = 5005,
  kRbEntityName = 5006,
  kRbPickSet = 5007,
  kRbOrient = 5008,
  kRbPoint3 = 5009,
  kRbLong = 5010,
};

// A node of a typed-value list: system variables, coordinate systems of
// trans, selection filters. Filter nodes carry DXF group codes as their type
// (0 entity type, 8 layer, 62 colour index, 6 linetype, 7 text style; texts
// may list several names separated by commas and use * and ? wildcards).
struct ResultBuffer {
  ResultBuffer* next = nullptr;
  short type = kRbNone;
  union {
    double real;
    double point[3];
    short int16;
    int int32;
    char* text;  // allocated with malloc; released by releaseResultBuffers
    long name[2];
  } value{};
};

QBCAD_API ResultBuffer* newResultBuffer(int type);
// Releases a whole list (text values of string-typed nodes and of filter
// nodes with text group codes included). Null is allowed.
QBCAD_API void releaseResultBuffers(ResultBuffer* list);

// One scripted answer.
struct QBCAD_API Answer {
  enum class Kind { Point, Real, Angle, Int, String, Keyword, None, Cancel, Pick, Select };
  enum class SelectHow { Handles, All, Last, Window, Crossing };

  Kind kind = Kind::Cancel;
  Point3 point;             // Point; Pick: the pick point; Window/Crossing: first corner
  Point3 point2;            // Window/Crossing: second corner
  double real = 0;          // Real; Angle in radians
  int integer = 0;          // Int
  std::string text;         // String, Keyword (GBK)
  std::vector<Handle> handles;  // Pick (one), Select/Handles
  bool last = false;        // Pick: the last entity of the database
  SelectHow how = SelectHow::Handles;

  static Answer pointAt(const Point3& p) { Answer a; a.kind = Kind::Point; a.point = p; return a; }
  static Answer realValue(double v) { Answer a; a.kind = Kind::Real; a.real = v; return a; }
  static Answer angleRadians(double v) { Answer a; a.kind = Kind::Angle; a.real = v; return a; }
  static Answer intValue(int v) { Answer a; a.kind = Kind::Int; a.integer = v; return a; }
  static Answer string(const std::string& s) { Answer a; a.kind = Kind::String; a.text = s; return a; }
  static Answer keyword(const std::string& s) { Answer a; a.kind = Kind::Keyword; a.text = s; return a; }
  static Answer none() { Answer a; a.kind = Kind::None; return a; }
  static Answer cancel() { return Answer(); }
  static Answer pick(Handle h, const Point3& at = Point3()) {
    Answer a; a.kind = Kind::Pick; a.handles = {h}; a.point = at; return a;
  }
  static Answer select(std::vector<Handle> hs) {
    Answer a; a.kind = Kind::Select; a.handles = std::move(hs); return a;
  }
  static Answer selectAll() { Answer a; a.kind = Kind::Select; a.how = SelectHow::All; return a; }

  // Reads one answer from its text form (README: "Editor script"), e.g.
  // "point 1,2", "real 2.5", "angle 90" (degrees), "int 3", "string 文字",
  // "keyword Yes", "none", "cancel", "pick 2A 1,1", "pick last",
  // "select 2A 2B", "select all", "select window 0,0 10,10". false on bad text.
  static bool parse(const std::string& gbkLine, Answer& out);
  // The text form (as parse reads it).
  std::string toText() const;
};

// Drag callback of dragGen: fills the matrix that carries the selection to the
// cursor point; gives kNormal to go on.
using DragSampler = int (*)(const double point[3], double matrix[4][4]);

// Control bits of initGet.
enum InitGetBits : int {
  kNoNull = 1, kNoZero = 2, kNoNegative = 4, kNoLimits = 8, kUse3d = 16, kDashed = 32,
  kUse2dDistance = 64, kArbitraryInput = 128,
};

class QBCAD_API Editor {
 public:
  // Longest reply of a string or keyword prompt, in characters, and the
  // size of the narrow reply buffer the editor writes (terminator included).
  static constexpr int kMaxReplyChars = 132;
  static constexpr int kReplyBytes = 256;
  // Typed word that stands for a selection set (followed by its number).
  static constexpr const char* kSetToken = "\x01ss:";

  // Script ------------------------------------------------------------------
  void addAnswer(const Answer& a);
  void addAnswers(const std::vector<Answer>& list);
  // Parses and adds; false (nothing added) on bad text.
  bool addAnswerText(const std::string& gbkLine);
  void clearScript();
  std::size_t pendingAnswers() const { return script_.size(); }
  // Typed command-line words consumed before the script.
  void typeWords(const std::string& gbkText);
  std::size_t pendingTyped() const { return typed_.size(); }
  // Takes the next typed word (used by the command loop).
  bool takeTypedWord(std::string& out);

  // Prompts -----------------------------------------------------------------
  // Control bits and keywords (blank-separated) for the next prompt only.
  int initGet(int bits, const char* keywords);
  int getPoint(const Point3* base, const char* prompt, Point3& out);
  int getDist(const Point3* base, const char* prompt, double& out);
  int getAngle(const Point3* base, const char* prompt, double& out);
  int getReal(const char* prompt, double& out);
  int getInt(const char* prompt, int& out);
  // Replies are written into reply[replySize] always terminated, cut at
  // kMaxReplyChars characters and replySize - 1 bytes without splitting a
  // double-byte character; the reply starts as the empty text.
  int getString(bool allowSpaces, const char* prompt, char* reply, int replySize);
  int getKword(const char* prompt, char* reply, int replySize);
  // The keyword (or arbitrary text) that the last prompt returned with
  // kKeyword or kNormal from getKword.
  int getInput(char* reply, int replySize);
  int entSel(const char* prompt, long name[2], Point3& pick);

  // Entity and selection-set names (two longs) --------------------------------
  bool entityName(const ObjectId& id, long name[2]) const;
  bool objectId(const long name[2], ObjectId& out) const;

  // Selection. mode: null (the host's prompt), "I" (pick-first), ":$" with
  // p1 = const char* const[2] (select and remove prompts), "X" (all of the
  // working database), "L" (last), "W"/"C" (window/crossing with p1, p2 =
  // const double[3]). A leading "_" is ignored. Nothing selected: kError.
  int ssGet(const char* mode, const void* p1, const void* p2, const ResultBuffer* filter,
            long out[2]);
  int ssFree(const long ss[2]);
  int ssLength(const long ss[2], long& out) const;
  int ssName(const long ss[2], long index, long out[2]) const;
  // Creates a set (ss null) with the entity (or empty when entity is null),
  // or adds the entity to the set ss; out names the set.
  int ssAdd(const long entity[2], const long ss[2], long out[2]);
  std::size_t liveSelectionSets() const { return sets_.size(); }

  // Pick-first selection: entities selected before a command starts.
  void setPickFirst(const std::vector<ObjectId>& ids);
  const std::vector<ObjectId>& pickFirst() const { return pickFirst_; }
  void clearPickFirst() { pickFirst_.clear(); }

  // Coordinate systems: 0 world, 1 user, 2 display, 3 paper-space display,
  // an entity name (its entity coordinate system) or a 3-D point (the
  // coordinate system of that normal). displacement: vectors are not moved.
  int trans(const double point[3], const ResultBuffer* from, const ResultBuffer* to,
            bool displacement, double out[3]) const;
  void setUcs(const Matrix3d& ucsToWorld) { ucs_ = ucsToWorld; }
  const Matrix3d& ucs() const { return ucs_; }

  // Redraw (mode 1 redraw, 2 undraw, 3 highlight, 4 unhighlight): recorded.
  int redraw(const long* name, int mode);

  // System variables. getVar fills out (a string value is a new malloc'd text
  // the caller releases with releaseResultBuffers or free); kError when unknown.
  int getVar(const char* name, ResultBuffer* out) const;
  int setVar(const char* name, const ResultBuffer* value);

  // Drag: prompts for the placement point; the sampler is called with the
  // point (and may be called more often); kNormal and the point, or the
  // prompt's code.
  int dragGen(const long ss[2], const char* prompt, int cursor, DragSampler sampler,
              double out[3]);
  // Drag of a picture: asks a point; onMove is called whenever the point
  // changes. kNormal when a point was picked.
  int dragPoint(const char* prompt, const std::function<void(const Point3&)>& onMove,
                Point3& out);

  // Command-line output (GBK, printed as it stands).
  int print(const std::string& gbk);

  void reset();

 private:
  struct Pending {
    int bits = 0;
    std::vector<std::string> keywords;
  };
  enum class Want { Point, Dist, Angle, Real, Int, String, Kword, Pick, Select, Drag };
  // Takes the next answer for a prompt (typed words first); records the
  // prompt and the answer in the transcript.
  Answer next(const char* prompt, Want want, const Point3* base);
  bool matchKeyword(const std::string& text, std::string& canonical) const;
  int keywordOrCancel(const Answer& a);
  void setReply(const std::string& text, char* reply, int size) const;
  int selectInto(const Answer& a, const ResultBuffer* filter, long out[2]);
  int newSet(std::vector<ObjectId> ids, long out[2]);
  bool filterAccepts(const ObjectId& id, const ResultBuffer* filter) const;
  Matrix3d toWorld(const ResultBuffer* cs, bool& ok) const;

  std::deque<Answer> script_;
  std::deque<std::string> typed_;
  Pending pending_;
  std::string lastInput_;
  std::vector<ObjectId> pickFirst_;
  std::map<long, std::vector<ObjectId>> sets_;
  // The members of each set for the duplicate check of ssAdd (a set built one
  // entity at a time of a large drawing would otherwise take quadratic time).
  std::map<long, std::set<ObjectId>> members_;
  long nextSet_ = 1;
  Matrix3d ucs_;
  mutable std::map<std::string, ResultBuffer> vars_;  // view variables (upper-case names)
  mutable bool varsReady_ = false;
  Point3 lastDrag_{1e300, 1e300, 1e300};
  void initVars() const;
  friend class Host;
};

}  // namespace cad
