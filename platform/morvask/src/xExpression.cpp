// The expression evaluator: a tokenizer, a recursive-descent parser building a
// small tree, and a tree walker that works through the values' virtual
// operations. The grammar is in the folder's README.
#include "morvask/xExpression.h"
#include "morvask/ValueLimits.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <cwchar>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>
#include <unordered_map>

#include "ValueBlocks.h"
#include "morvask/TextFunctions.h"
#include "os/codepage.h"

namespace {

std::string describe(const std::wstring& message, const std::wstring& expression,
                     std::size_t position) {
  std::wstring text = message;
  if (!expression.empty()) {
    text += L" in \"" + expression + L"\"";
    if (position != xExpressionError::npos)
      text += L" at offset " + lexical_cast<std::wstring>(position);
  }
  return os::to_utf8(text);
}

// ---- tokens ------------------------------------------------------------------

enum class Tok {
  End, Int, Real, Str, Ident,
  Plus, Minus, Star, Slash, Percent,
  LT, LE, GT, GE, EQ, NE, Assign,
  And, Or, Not, True, False,
  LParen, RParen, Comma, Dot
};

struct Token {
  Tok kind;
  std::size_t pos;
  std::wstring text;  // identifier name or string literal
  double real = 0;
  int integer = 0;
};

bool isIdentStart(wchar_t c) {
  return (c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') || c == L'_' ||
         (c >= 0x80 && c != 0x3000 && c != 0xa0);
}
bool isIdentChar(wchar_t c) { return isIdentStart(c) || (c >= L'0' && c <= L'9'); }
bool isDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }
bool isSpace(wchar_t c) {
  return c == L' ' || c == L'\t' || c == L'\n' || c == L'\r' || c == L'\v' || c == L'\f' ||
         c == 0x3000 || c == 0xa0;
}

// a equals the lower-case ASCII word b, ignoring the case of a.
bool equalsNoCase(const std::wstring& a, const wchar_t* b) {
  size_t i = 0;
  for (; i < a.size() && b[i] != L'\0'; ++i) {
    wchar_t c = a[i];
    if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
    if (c != b[i]) return false;
  }
  return i == a.size() && b[i] == L'\0';
}

class Tokenizer {
 public:
  explicit Tokenizer(const std::wstring& text) : m_text(text) {}

  std::vector<Token> run() {
    std::vector<Token> tokens;
    tokens.reserve(m_text.size() / 2 + 2);
    for (;;) {
      while (m_pos < m_text.size() && isSpace(m_text[m_pos])) ++m_pos;
      if (m_pos >= m_text.size()) {
        tokens.push_back(Token{Tok::End, m_pos, {}});
        return tokens;
      }
      tokens.push_back(next());
    }
  }

 private:
  [[noreturn]] void fail(const std::wstring& message, std::size_t pos) {
    throw xExpressionError(message, m_text, pos);
  }

  Token next() {
    std::size_t start = m_pos;
    wchar_t c = m_text[m_pos];
    if (isDigit(c) || (c == L'.' && m_pos + 1 < m_text.size() && isDigit(m_text[m_pos + 1])))
      return number();
    if (c == L'"' || c == L'\'') return string(c);
    if (isIdentStart(c)) {
      while (m_pos < m_text.size() && isIdentChar(m_text[m_pos])) ++m_pos;
      Token t{Tok::Ident, start, m_text.substr(start, m_pos - start)};
      if (equalsNoCase(t.text, L"and")) t.kind = Tok::And;
      else if (equalsNoCase(t.text, L"or")) t.kind = Tok::Or;
      else if (equalsNoCase(t.text, L"not")) t.kind = Tok::Not;
      else if (equalsNoCase(t.text, L"true")) t.kind = Tok::True;
      else if (equalsNoCase(t.text, L"false")) t.kind = Tok::False;
      return t;
    }
    wchar_t d = m_pos + 1 < m_text.size() ? m_text[m_pos + 1] : L'\0';
    auto two = [&](Tok kind) {
      m_pos += 2;
      return Token{kind, start, {}};
    };
    auto one = [&](Tok kind) {
      m_pos += 1;
      return Token{kind, start, {}};
    };
    switch (c) {
      case L'+': return one(Tok::Plus);
      case L'-': return one(Tok::Minus);
      case L'*': return one(Tok::Star);
      case L'/': return one(Tok::Slash);
      case L'%': return one(Tok::Percent);
      case L'(': return one(Tok::LParen);
      case L')': return one(Tok::RParen);
      case L',': return one(Tok::Comma);
      case L'.': return one(Tok::Dot);
      case L'<':
        if (d == L'=') return two(Tok::LE);
        if (d == L'>') return two(Tok::NE);
        return one(Tok::LT);
      case L'>':
        if (d == L'=') return two(Tok::GE);
        return one(Tok::GT);
      case L'=':
        if (d == L'=') return two(Tok::EQ);
        return one(Tok::Assign);
      case L'!':
        if (d == L'=') return two(Tok::NE);
        return one(Tok::Not);
      case L'&':
        if (d == L'&') return two(Tok::And);
        break;
      case L'|':
        if (d == L'|') return two(Tok::Or);
        break;
      default:
        break;
    }
    fail(L"unexpected character '" + std::wstring(1, c) + L"'", start);
  }

  Token number() {
    std::size_t start = m_pos;
    bool real = false;
    while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
    if (m_pos < m_text.size() && m_text[m_pos] == L'.') {
      real = true;
      ++m_pos;
      while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
    }
    if (m_pos < m_text.size() && (m_text[m_pos] == L'e' || m_text[m_pos] == L'E')) {
      std::size_t save = m_pos;
      ++m_pos;
      if (m_pos < m_text.size() && (m_text[m_pos] == L'+' || m_text[m_pos] == L'-')) ++m_pos;
      if (m_pos < m_text.size() && isDigit(m_text[m_pos])) {
        real = true;
        while (m_pos < m_text.size() && isDigit(m_text[m_pos])) ++m_pos;
      } else {
        m_pos = save;
      }
    }
    if (m_pos < m_text.size() && isIdentChar(m_text[m_pos]))
      fail(L"malformed number", start);
    std::wstring_view digits(m_text.data() + start, m_pos - start);
    Token t{Tok::Real, start, {}};
    if (!real) {
      long long value = 0;
      if (morvask_detail::parse_integer(digits, value) && value <= 2147483647LL) {
        t.kind = Tok::Int;
        t.integer = static_cast<int>(value);
        return t;
      }
    }
    // Integers beyond the int range become reals.
    if (!morvask_detail::parse_real(digits, t.real)) fail(L"malformed number", start);
    return t;
  }

  Token string(wchar_t quote) {
    std::size_t start = m_pos++;
    std::wstring value;
    while (m_pos < m_text.size() && m_text[m_pos] != quote) {
      wchar_t c = m_text[m_pos++];
      if (c == L'\\' && m_pos < m_text.size()) {
        wchar_t e = m_text[m_pos++];
        switch (e) {
          case L'n': c = L'\n'; break;
          case L't': c = L'\t'; break;
          case L'r': c = L'\r'; break;
          default: c = e; break;  // \\, \", \' and any other character as itself
        }
      }
      value.push_back(c);
    }
    if (m_pos >= m_text.size()) fail(L"unterminated string", start);
    ++m_pos;
    return Token{Tok::Str, start, std::move(value)};
  }

  const std::wstring& m_text;
  std::size_t m_pos = 0;
};

// ---- syntax tree -------------------------------------------------------------

enum class Op {
  Int, Real, Str, Bool, Var, Call, Member, MemberCall,
  Neg, Pos, Not, Add, Sub, Mul, Div, Mod,
  LT, LE, GT, GE, EQ, NE, And, Or, Assign
};

// Moves each time a function leaves the registry, so parsed texts that kept a
// function know to look it up again.
std::atomic<std::uint64_t>& registryGeneration() {
  static std::atomic<std::uint64_t> generation{1};
  return generation;
}

// A numeric subtree compiled for one expression's values: a tree of small
// functions, each chosen for its operation, the kinds of its operands (known
// once the names are bound) and where the operands come from (another node,
// a constant, or a name's value read through its address), so that running
// it decides nothing that compiling could decide.
struct CompiledNode;
struct RunState {
  bool failed = false;  // the exact way must decide (see runProgram)
};
using IntFunction = long long (*)(const CompiledNode&, RunState&);
using RealFunction = double (*)(const CompiledNode&, RunState&);

struct CompiledNode {
  IntFunction integer = nullptr;  // the node's function: integer and truth kinds
  RealFunction real = nullptr;    // real kind
  const CompiledNode* a = nullptr;  // operands in other nodes
  const CompiledNode* b = nullptr;
  union {  // the left operand's address, or a constant
    const int* leftInt = nullptr;
    const double* leftReal;
    long long leftConstInt;
    double leftConstReal;
  };
  union {  // a constant, the right operand's address, a leaf's address
    long long constInt = 0;
    double constReal;
    const int* rightInt;
    const double* rightReal;
    const bool* boolValue;
  };
  // A call: its function and arguments (real nodes in Program::arguments;
  // for a constant or a name's value, its address in Program::addresses,
  // read without calling the node).
  const xNumericFunction* function = nullptr;
  int argCount = 0;
  const CompiledNode* const* arguments = nullptr;
  const double* const* addresses = nullptr;
  // A real +, -, * or / of two names' values (both read through their
  // addresses): the operation (a BinaryOp), which an operation using this
  // node as an operand works out itself instead of calling it; else -1.
  std::int8_t pairOp = -1;
};

struct alignas(64) Program {  // the fields a run checks share a cache line
  // The values it was compiled for: the expression and its stamp.
  const xExpression* context = nullptr;
  std::uint64_t stamp = 0;
  const CompiledNode* root = nullptr;  // nodes.back() once ready
  // The root's function for the result's kind, beside the root (one load
  // fewer before the call in a run).
  IntFunction rootInteger = nullptr;
  RealFunction rootReal = nullptr;
  bool tried = false;  // compiling was tried for these values
  bool ready = false;  // and succeeded
  std::uint8_t kind = 0;  // of the result: 0 xInt, 1 xBool, 2 xReal
  std::vector<CompiledNode> nodes;  // the root last
  std::vector<const CompiledNode*> arguments;
  std::vector<const double*> addresses;  // beside arguments (null: call the node)
};

struct Node {
  // Fields read by every evaluation first, so that a node's hot part shares
  // a cache line.
  Op op;
  // Literals, names, operators and numeric functions only below this node
  // (and it is not a leaf): it may be worked out on plain numbers.
  bool numeric = false;
  // A name's value is exactly an xInt, xReal or xBool (see boundValue).
  enum Kind : std::uint8_t { Other, IntValue, RealValue, BoolValue };
  mutable Kind boundKind = Other;
  int a = -1;  // first operand / call target
  int b = -1;  // second operand
  int integer = 0;
  double real = 0;

  // Kept with the parsed text (which is used by one thread only):
  // a name's value in the expression that last evaluated it, valid while that
  // expression's values stay as they were (same stamp), and its kind above (a
  // value's class cannot change while the stamp stands: replacing or deleting
  // values takes a new stamp);
  mutable const xExpression* boundContext = nullptr;
  mutable std::uint64_t boundStamp = 0;
  mutable xVariant* boundValue = nullptr;
  // a numeric call's function, found when the text is parsed;
  const xNumericFunction* numericFunction = nullptr;
  int argFirst = 0;
  int argCount = 0;
  // a call's function, once found (valid while the parse is kept: the store
  // of parsed texts drops them all when a function leaves the registry);
  mutable xFunction* function = nullptr;
  // a literal's value, made once and lent to each evaluation;
  std::unique_ptr<xVariant> literal;
  // a numeric subtree compiled for the values it was last evaluated with.
  mutable std::unique_ptr<Program> program;

  std::size_t pos;
  int depth = 1;
  std::wstring text;  // name or string value
};

// At most this many arguments go to a numeric function's CallNumbers.
constexpr int kMaxNumericArgs = 8;

constexpr int kMaxDepth = 400;

class Parser {
 public:
  Parser(const std::wstring& text, std::vector<Token> tokens)
      : m_text(text), m_tokens(std::move(tokens)) {}

  // The root node; fills nodes and args.
  int run(std::vector<Node>& nodes, std::vector<int>& args) {
    m_nodes = &nodes;
    m_args = &args;
    int root;
    // Assignment only at the top: `name = expression`.
    if (peek().kind == Tok::Ident && m_tokens[m_index + 1].kind == Tok::Assign) {
      Token name = take();
      take();
      int value = orExpr();
      root = add(Op::Assign, name.pos, value);
      (*m_nodes)[root].text = name.text;
    } else {
      root = orExpr();
    }
    if (peek().kind == Tok::Assign) fail(L"'=' assigns only to a name at the start; compare with '=='");
    if (peek().kind != Tok::End) fail(L"unexpected text after the expression");
    return root;
  }

 private:
  const Token& peek() const { return m_tokens[m_index]; }
  Token take() { return m_tokens[m_index++]; }
  bool accept(Tok kind) {
    if (peek().kind != kind) return false;
    ++m_index;
    return true;
  }
  [[noreturn]] void fail(const std::wstring& message) {
    throw xExpressionError(message, m_text, peek().pos);
  }
  void expect(Tok kind, const wchar_t* what) {
    if (!accept(kind)) fail(std::wstring(L"expected ") + what);
  }

  int add(Op op, std::size_t pos, int a = -1, int b = -1) {
    Node n;
    n.op = op;
    n.pos = pos;
    n.a = a;
    n.b = b;
    if (a >= 0) n.depth = std::max(n.depth, (*m_nodes)[a].depth + 1);
    if (b >= 0) n.depth = std::max(n.depth, (*m_nodes)[b].depth + 1);
    if (n.depth > kMaxDepth) throw xExpressionError(L"expression nested too deeply", m_text, pos);
    m_nodes->push_back(std::move(n));
    return static_cast<int>(m_nodes->size() - 1);
  }

  int orExpr() {
    int left = andExpr();
    while (peek().kind == Tok::Or) {
      std::size_t pos = take().pos;
      left = add(Op::Or, pos, left, andExpr());
    }
    return left;
  }

  int andExpr() {
    int left = comparison();
    while (peek().kind == Tok::And) {
      std::size_t pos = take().pos;
      left = add(Op::And, pos, left, comparison());
    }
    return left;
  }

  int comparison() {
    int left = additive();
    for (;;) {
      Op op;
      switch (peek().kind) {
        case Tok::LT: op = Op::LT; break;
        case Tok::LE: op = Op::LE; break;
        case Tok::GT: op = Op::GT; break;
        case Tok::GE: op = Op::GE; break;
        case Tok::EQ: op = Op::EQ; break;
        case Tok::NE: op = Op::NE; break;
        default: return left;
      }
      std::size_t pos = take().pos;
      left = add(op, pos, left, additive());
    }
  }

  int additive() {
    int left = multiplicative();
    for (;;) {
      Op op;
      if (peek().kind == Tok::Plus) op = Op::Add;
      else if (peek().kind == Tok::Minus) op = Op::Sub;
      else return left;
      std::size_t pos = take().pos;
      left = add(op, pos, left, multiplicative());
    }
  }

  int multiplicative() {
    int left = unary();
    for (;;) {
      Op op;
      if (peek().kind == Tok::Star) op = Op::Mul;
      else if (peek().kind == Tok::Slash) op = Op::Div;
      else if (peek().kind == Tok::Percent) op = Op::Mod;
      else return left;
      std::size_t pos = take().pos;
      left = add(op, pos, left, unary());
    }
  }

  int unary() {
    Op op;
    if (peek().kind == Tok::Minus) op = Op::Neg;
    else if (peek().kind == Tok::Plus) op = Op::Pos;
    else if (peek().kind == Tok::Not) op = Op::Not;
    else return postfix();
    std::size_t pos = take().pos;
    Guard guard(*this);
    return add(op, pos, unary());
  }

  int postfix() {
    int target = primary();
    while (peek().kind == Tok::Dot) {
      std::size_t pos = take().pos;
      if (peek().kind != Tok::Ident) fail(L"expected a member name after '.'");
      Token name = take();
      if (accept(Tok::LParen)) {
        target = call(Op::MemberCall, pos, name.text, target);
      } else {
        target = add(Op::Member, pos, target);
        (*m_nodes)[target].text = name.text;
      }
    }
    return target;
  }

  // Parses the arguments after '(' and makes the call node.
  int call(Op op, std::size_t pos, const std::wstring& name, int target) {
    Guard guard(*this);
    std::vector<int> list;
    if (!accept(Tok::RParen)) {
      do {
        list.push_back(orExpr());
      } while (accept(Tok::Comma));
      expect(Tok::RParen, L"')' or ',' in the argument list");
    }
    int node = add(op, pos, target);
    Node& n = (*m_nodes)[node];
    n.text = name;
    n.argFirst = static_cast<int>(m_args->size());
    n.argCount = static_cast<int>(list.size());
    for (int arg : list) n.depth = std::max(n.depth, (*m_nodes)[arg].depth + 1);
    if (n.depth > kMaxDepth) throw xExpressionError(L"expression nested too deeply", m_text, pos);
    m_args->insert(m_args->end(), list.begin(), list.end());
    return node;
  }

  int primary() {
    const Token& t = peek();
    std::size_t pos = t.pos;
    switch (t.kind) {
      case Tok::Int: {
        int node = add(Op::Int, pos);
        (*m_nodes)[node].integer = take().integer;
        return node;
      }
      case Tok::Real: {
        int node = add(Op::Real, pos);
        (*m_nodes)[node].real = take().real;
        return node;
      }
      case Tok::Str: {
        int node = add(Op::Str, pos);
        (*m_nodes)[node].text = take().text;
        return node;
      }
      case Tok::True:
      case Tok::False: {
        int node = add(Op::Bool, pos);
        (*m_nodes)[node].integer = take().kind == Tok::True ? 1 : 0;
        return node;
      }
      case Tok::Ident: {
        Token name = take();
        if (accept(Tok::LParen)) return call(Op::Call, pos, name.text, -1);
        int node = add(Op::Var, pos);
        (*m_nodes)[node].text = name.text;
        return node;
      }
      case Tok::LParen: {
        take();
        Guard guard(*this);
        int inner = orExpr();
        expect(Tok::RParen, L"')'");
        return inner;
      }
      case Tok::End: fail(L"unexpected end of the expression");
      default: fail(L"expected a value");
    }
  }

  // Bounds the parser's recursion.
  struct Guard {
    explicit Guard(Parser& p) : parser(p) {
      if (++parser.m_nesting > kMaxDepth) parser.fail(L"expression nested too deeply");
    }
    ~Guard() { --parser.m_nesting; }
    Parser& parser;
  };

  const std::wstring& m_text;
  std::vector<Token> m_tokens;
  std::size_t m_index = 0;
  int m_nesting = 0;
  std::vector<Node>* m_nodes = nullptr;
  std::vector<int>* m_args = nullptr;
};

}  // namespace

// The stamp of an expression's values, for the evaluator's name bindings.
struct xExpressionStamp {
  // Taken when first asked for after a change (0: changed since), so that a
  // run of changes takes one number.
  static std::uint64_t of(xExpression& e) {
    if (e.m_stamp == 0) e.m_stamp = newStamp();
    return e.m_stamp;
  }
  static std::uint64_t newStamp();
};

namespace {

// ---- parsed expressions ------------------------------------------------------

// A text parsed into its tree. Used by one thread only.
struct Parsed {
  std::vector<Node> nodes;
  std::vector<int> args;
  int root = -1;
  // Evaluations running on it (an evaluation can start others through a
  // function); the store of parsed texts keeps it while any runs.
  mutable int pins = 0;
  // When the store of parsed texts last handed it out.
  std::uint64_t lastUse = 0;
};

std::unique_ptr<Parsed> parse(const std::wstring& text) {
  auto parsed = std::make_unique<Parsed>();
  parsed->nodes.reserve(16);
  parsed->root = Parser(text, Tokenizer(text).run()).run(parsed->nodes, parsed->args);
  // Operands come before their operator, so one pass marks the numeric
  // subtrees bottom-up (leaves count as numeric operands, not as roots).
  std::vector<char> operand(parsed->nodes.size(), 0);
  for (std::size_t i = 0; i < parsed->nodes.size(); ++i) {
    Node& n = parsed->nodes[i];
    auto ok = [&](int k) { return k >= 0 && operand[static_cast<std::size_t>(k)] != 0; };
    switch (n.op) {
      case Op::Int: case Op::Real: case Op::Bool: case Op::Var: operand[i] = 1; break;
      case Op::Neg: case Op::Not: n.numeric = ok(n.a); break;
      case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod:
      case Op::LT: case Op::LE: case Op::GT: case Op::GE: case Op::EQ: case Op::NE:
      case Op::And: case Op::Or: n.numeric = ok(n.a) && ok(n.b); break;
      case Op::Call: {
        // A registered function with a numeric entry keeps it while the parse
        // is kept (a function leaving the registry drops every kept parse),
        // so the call may be worked out on numbers whenever its arguments are.
        if (n.argCount > kMaxNumericArgs) break;
        bool args = true;
        for (int k = 0; k < n.argCount; ++k)
          args = args && ok(parsed->args[static_cast<std::size_t>(n.argFirst + k)]);
        if (!args) break;
        xFunction* function = FunctionFind(n.text);
        n.numericFunction = dynamic_cast<const xNumericFunction*>(function);
        if (n.numericFunction != nullptr) {
          n.function = function;
          n.numeric = true;
        }
        break;
      }
      default: break;
    }
    if (n.numeric) operand[i] = 1;
  }
  for (Node& n : parsed->nodes) {
    switch (n.op) {
      case Op::Int: n.literal.reset(new xInt(std::wstring(), n.integer)); break;
      case Op::Real: n.literal.reset(new xReal(std::wstring(), n.real)); break;
      case Op::Str: n.literal.reset(new xString(std::wstring(), n.text)); break;
      case Op::Bool: n.literal.reset(new xBool(std::wstring(), n.integer != 0)); break;
      default: break;
    }
  }
  return parsed;
}

// The parsed form of a text for one evaluation: held by the store of parsed
// texts (pinned while the evaluation runs) or, for a text too long to keep,
// by itself.
class ParsedUse {
 public:
  ParsedUse(const Parsed* kept, std::unique_ptr<Parsed> own)
      : m_own(std::move(own)), m_parsed(kept != nullptr ? kept : m_own.get()) {
    ++m_parsed->pins;
  }
  ~ParsedUse() { --m_parsed->pins; }
  ParsedUse(const ParsedUse&) = delete;
  ParsedUse& operator=(const ParsedUse&) = delete;
  const Parsed& operator*() const { return *m_parsed; }
  const Parsed* operator->() const { return m_parsed; }

 private:
  std::unique_ptr<Parsed> m_own;
  const Parsed* m_parsed;
};

// Where a text lay when last looked up, the kept copy's characters (keys of
// the table of kept parses never move) and its parse (null: empty slot).
struct Recent {
  const wchar_t* data = nullptr;
  std::size_t size = 0;
  const wchar_t* key = nullptr;
  Parsed* parsed = nullptr;
  const Program* program = nullptr;  // the parse's root program, once seen here
};

class ParseCache;

constexpr std::size_t kRecentSlots = 64;

// The part of the thread's store that every look-up reads: the slots by
// address, the use clock and the registry generation the kept parses belong
// to. Thread-local data with a constant initial value and nothing to destroy,
// reached directly (no pointer to follow, no initialisation check); the
// table itself lies behind `table` (null before the thread's first
// evaluation and after the thread ended).
struct RecentTexts {
  std::uint64_t clock = 0;
  std::uint64_t generation = 0;
  ParseCache* table = nullptr;
  // The text looked up last (where it lay, its length) and its slot: a text
  // evaluated again and again finds its slot without working out the hash.
  const wchar_t* lastData = nullptr;
  std::size_t lastSize = 0;
  Recent* lastSlot = nullptr;
  Recent slots[kRecentSlots];
};
constinit thread_local RecentTexts t_recent;
thread_local bool t_cacheGone = false;

// Whether the n characters at a and b are the same: 32 bytes at a time,
// the rest in blocks of 16 (8, 4) bytes, the last one overlapping the one
// before, so no loop over a tail (short texts: cheaper inline than a
// library call).
[[gnu::always_inline]] inline bool sameCharacters(const wchar_t* a, const wchar_t* b,
                                                  std::size_t n) {
  const char* x = reinterpret_cast<const char*>(a);
  const char* y = reinterpret_cast<const char*>(b);
  const std::size_t bytes = n * sizeof(wchar_t);
#ifdef __SSE2__
  if (bytes >= 16) {
    auto differs = [&](std::size_t i) {
      const __m128i u = _mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i));
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i));
      return _mm_movemask_epi8(_mm_cmpeq_epi8(u, v)) != 0xFFFF;
    };
    std::size_t i = 0;
    for (; i + 32 <= bytes; i += 32) {
      const __m128i e0 =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)));
      const __m128i e1 =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 16)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 16)));
      if (_mm_movemask_epi8(_mm_and_si128(e0, e1)) != 0xFFFF) return false;
    }
    if (i + 16 <= bytes && differs(i)) return false;
    return i == bytes || !differs(bytes - 16);
  }
#endif
  if (bytes >= 8) {
    std::uint64_t u, v, p, q;
    std::memcpy(&u, x, 8);
    std::memcpy(&v, y, 8);
    std::memcpy(&p, x + bytes - 8, 8);
    std::memcpy(&q, y + bytes - 8, 8);
    if (bytes > 16) return u == v && p == q && std::memcmp(x + 8, y + 8, bytes - 16) == 0;
    return ((u ^ v) | (p ^ q)) == 0;
  }
  if (bytes >= 4) {
    std::uint32_t u, v, p, q;
    std::memcpy(&u, x, 4);
    std::memcpy(&v, y, 4);
    std::memcpy(&p, x + bytes - 4, 4);
    std::memcpy(&q, y + bytes - 4, 4);
    return ((u ^ v) | (p ^ q)) == 0;
  }
  return true;
}

inline std::size_t slotOf(const wchar_t* data, std::size_t size) {
  auto address = reinterpret_cast<std::uintptr_t>(data);
  std::uint64_t h = (static_cast<std::uint64_t>(address) ^ (size << 48)) *
                    0x9E3779B97F4A7C15ULL;
  return static_cast<std::size_t>(h >> 58);  // the top 6 bits: 64 slots
}

// The parsed forms of the texts evaluated lately on this thread. Bounded in
// the number of texts and in their total length; when full, the less recently
// used half goes (except texts being evaluated, which stay until the next
// time). A text that fails to parse is not kept (it fails again the same
// way).
//
// In front of the table by text, the slots of RecentTexts remember where the
// texts seen lately lay in memory: a text at the same address with the same
// length is compared with the kept one, without hashing it.
class ParseCache {
 private:
  static constexpr std::size_t kMaxEntries = 512;
  static constexpr std::size_t kMaxChars = 256 * 1024;
  static constexpr std::size_t kMaxTextLength = 16 * 1024;

  using Entries = std::unordered_map<std::wstring, std::unique_ptr<Parsed>>;

 public:
  ~ParseCache() { forgetSlots(); }

  // The kept parse of text, or null (then get parses it).
  // program, when given, is set to where the slot remembers the parse's
  // root program (null when the text was not found through a slot).
  [[gnu::always_inline]] static const Parsed* find(const std::wstring& text,
                                                   const Program*** program = nullptr) {
    // The address once, held in a register (the compiler would otherwise
    // ask for it again at each access).
    RecentTexts* here = &t_recent;
    asm("" : "+r"(here));
    RecentTexts& recent = *here;
    ++recent.clock;
    // Kept parses hold the functions they call: once a function has left the
    // registry (its library unloaded and freed it), they are parsed again.
    const std::uint64_t generation = registryGeneration().load(std::memory_order_acquire);
    if (generation != recent.generation) [[unlikely]] {
      if (recent.table != nullptr) recent.table->dropUnpinned();
      recent.generation = generation;
    }
    // The slot holds what the check needs (the kept characters, the parse)
    // so that it follows no pointers besides the two texts.
    const wchar_t* data = text.data();
    const std::size_t size = text.size();
    Recent* where = recent.lastSlot;
    if (__builtin_expect(recent.lastData != data || recent.lastSize != size || where == nullptr,
                         0)) {
      where = &recent.slots[slotOf(data, size)];
      recent.lastData = data;
      recent.lastSize = size;
      recent.lastSlot = where;
    }
    Recent& slot = *where;
    if (__builtin_expect(slot.data == data && slot.size == size && slot.parsed != nullptr &&
                             sameCharacters(slot.key, data, size),
                         1)) {
      slot.parsed->lastUse = recent.clock;
      if (program != nullptr) *program = &slot.program;
      return slot.parsed;
    }
    return recent.table != nullptr ? recent.table->findInTable(text, slot) : nullptr;
  }

  ParsedUse get(const std::wstring& text) {
    if (const Parsed* kept = find(text)) return ParsedUse(kept, nullptr);
    std::unique_ptr<Parsed> parsed = parse(text);
    if (text.size() > kMaxTextLength) return ParsedUse(nullptr, std::move(parsed));
    if (m_entries.size() >= kMaxEntries || m_chars + text.size() > kMaxChars) evictOlderHalf();
    parsed->lastUse = t_recent.clock;
    auto added = m_entries.emplace(text, std::move(parsed)).first;
    m_chars += text.size();
    remember(t_recent.slots[slotOf(text.data(), text.size())], text, added);
    return ParsedUse(added->second.get(), nullptr);
  }

 private:
  [[gnu::noinline]] const Parsed* findInTable(const std::wstring& text, Recent& slot) {
    auto found = m_entries.find(text);
    if (found != m_entries.end()) {
      found->second->lastUse = t_recent.clock;
      remember(slot, text, found);
      return found->second.get();
    }
    return nullptr;
  }

  static void remember(Recent& slot, const std::wstring& text, Entries::iterator it) {
    slot.data = text.data();
    slot.size = text.size();
    slot.key = it->first.data();
    slot.parsed = it->second.get();
    slot.program = nullptr;
  }

  static void forgetSlots() {
    for (Recent& slot : t_recent.slots) slot = Recent();
  }

  [[gnu::noinline]] void dropUnpinned() {
    forgetSlots();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second->pins == 0) {
        m_chars -= it->first.size();
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  void evictOlderHalf() {
    forgetSlots();
    std::vector<std::uint64_t> uses;
    uses.reserve(m_entries.size());
    for (const auto& e : m_entries) uses.push_back(e.second->lastUse);
    auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    std::uint64_t cut = uses.empty() ? 0 : *middle;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second->lastUse <= cut && it->second->pins == 0) {
        m_chars -= it->first.size();
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  Entries m_entries;
  std::size_t m_chars = 0;
};

// The thread's table, made on its first evaluation; the owner frees it when
// the thread ends. An evaluation after that (from another object's
// destructor at thread end) parses without keeping.
struct ParseCacheOwner {
  std::unique_ptr<ParseCache> cache;
  ~ParseCacheOwner() {
    t_recent.table = nullptr;
    t_cacheGone = true;
    cache.reset();
  }
};
thread_local ParseCacheOwner t_cacheOwner;

ParsedUse parsedExpression(const std::wstring& text) {
  ParseCache* cache = t_recent.table;
  if (cache == nullptr) {
    if (t_cacheGone) return ParsedUse(nullptr, parse(text));
    t_cacheOwner.cache = std::make_unique<ParseCache>();
    cache = t_recent.table = t_cacheOwner.cache.get();
  }
  return cache->get(text);
}

// The kept parse of text on this thread, or null.
[[gnu::always_inline]] inline const Parsed* keptExpression(const std::wstring& text,
                                                          const Program*** program = nullptr) {
  return ParseCache::find(text, program);
}

// ---- evaluation --------------------------------------------------------------

// A value during evaluation: either owned (a temporary) or borrowed (a
// variable of the expression, so that member calls can change it, or a
// literal of the parsed text, which nothing may change).
struct Value {
  xVariant* ptr = nullptr;
  std::unique_ptr<xVariant> owned;
  bool literal = false;

  static Value own(xVariant* v) {
    Value r;
    r.owned.reset(v != nullptr ? v : new xVariant());
    r.ptr = r.owned.get();
    return r;
  }
  static Value borrow(xVariant* v) {
    Value r;
    r.ptr = v;
    return r;
  }
  static Value lend(xVariant* v) {
    Value r;
    r.ptr = v;
    r.literal = true;
    return r;
  }
  // A literal becomes a temporary of its own before a member may change it.
  void ownLiteral() {
    if (literal) *this = own(ptr->Clone());
  }
  xVariant* operator->() const { return ptr; }
  const xVariant& ref() const { return *ptr; }
  // An owned value: the temporary itself, or a copy of a variable.
  xVariant* release() {
    if (owned) return owned.release();
    return ptr->Clone();
  }
};

// A number during evaluation of a numeric subtree, standing for the xInt,
// xReal or xBool the value operations would make; the helpers below follow
// those operations (xVariant.cpp) exactly. Small enough to travel in
// registers; Fail marks a subtree that has to go the general way.
struct Scalar {
  enum Kind : int { Int, Bool, Real, Fail };  // integral kinds first
  double r;  // Real
  int i;     // Int and Bool (0 or 1)
  Kind kind;

  bool failed() const { return kind == Fail; }
  bool integral() const { return kind < Real; }
  int toInt() const { return i; }  // only asked of integral ones
  double toDouble() const { return kind == Real ? r : static_cast<double>(i); }
  bool toBool() const { return kind == Real ? r != 0 : i != 0; }

  static Scalar fail() { return Scalar{0, 0, Fail}; }
  static Scalar real(double v) { return Scalar{v, 0, Real}; }
  static Scalar boolean(bool v) { return Scalar{0, v ? 1 : 0, Bool}; }
  static Scalar integer(int v) { return Scalar{0, v, Int}; }
  // An xInt when the value fits an int, else an xReal.
  static Scalar integralResult(long long v) {
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
      return real(static_cast<double>(v));
    return integer(static_cast<int>(v));
  }
  xVariant* box() const {
    switch (kind) {
      case Int: return morvask_detail::newInt(i);
      case Bool: return morvask_detail::newBool(i != 0);
      default: return morvask_detail::newReal(r);
    }
  }
};

inline Scalar arithmetic(Scalar a, Scalar b, Op op) {
  if (a.integral() && b.integral()) {
    long long x = a.toInt();
    long long y = b.toInt();
    switch (op) {
      case Op::Add: return Scalar::integralResult(x + y);
      case Op::Sub: return Scalar::integralResult(x - y);
      case Op::Mul: return Scalar::integralResult(x * y);
      case Op::Div:
        if (y != 0 && x % y == 0) return Scalar::integralResult(x / y);
        return Scalar::real(static_cast<double>(x) / static_cast<double>(y));
      default:
        if (y == 0) return Scalar::real(std::nan(""));
        return Scalar::integralResult(x % y);
    }
  }
  double x = a.toDouble();
  double y = b.toDouble();
  switch (op) {
    case Op::Add: return Scalar::real(x + y);
    case Op::Sub: return Scalar::real(x - y);
    case Op::Mul: return Scalar::real(x * y);
    case Op::Div: return Scalar::real(x / y);
    default: return Scalar::real(std::fmod(x, y));
  }
}

inline bool bothIntegral(Scalar a, Scalar b) { return a.integral() && b.integral(); }

inline bool equal(Scalar a, Scalar b) {
  if (a.integral() && b.integral()) return a.toInt() == b.toInt();
  return a.toDouble() == b.toDouble();
}

// ---- compiled numeric subtrees ----------------------------------------------

// Where an operand comes from.
// Pair: a node of two names' values, worked out in place (real operands only).
enum class Source { Node, Constant, Address, Pair };
enum class BinaryOp : std::int8_t { Add, Sub, Mul, Div, Mod, LT, LE, GT, GE, EQ, NE };

// The value of a node of two names' values (pairOp set), as its own
// function gives it.
[[gnu::always_inline]] inline double pairValue(const CompiledNode& c) {
  const double x = *c.leftReal;
  const double y = *c.rightReal;
  const auto op = static_cast<BinaryOp>(c.pairOp);
  if (op == BinaryOp::Mul) [[likely]] return x * y;  // the most common (b*b)
  if (op == BinaryOp::Add) return x + y;
  if (op == BinaryOp::Sub) return x - y;
  return x / y;
}

inline bool fitsInt(long long v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// An integer result beyond int, or an inexact quotient, is a real in the
// exact way: the run fails and leaves the subtree to it. (Integers here stay
// within int, so no operation on two of them overflows a long long.)
inline long long checkedInt(long long v, RunState& state) {
  if (fitsInt(v)) return v;
  state.failed = true;
  return 0;
}

template <Source S>
inline long long leftInt(const CompiledNode& n, RunState& state) {
  if constexpr (S == Source::Node) return n.a->integer(*n.a, state);
  else if constexpr (S == Source::Constant) return n.leftConstInt;
  else return *n.leftInt;
}
template <Source S>
inline long long rightInt(const CompiledNode& n, RunState& state) {
  if constexpr (S == Source::Node) return n.b->integer(*n.b, state);
  else if constexpr (S == Source::Constant) return n.constInt;
  else return *n.rightInt;
}
template <Source S>
inline double leftReal(const CompiledNode& n, RunState& state) {
  if constexpr (S == Source::Node) return n.a->real(*n.a, state);
  else if constexpr (S == Source::Pair) return pairValue(*n.a);
  else if constexpr (S == Source::Constant) return n.leftConstReal;
  else return *n.leftReal;
}
template <Source S>
inline double rightReal(const CompiledNode& n, RunState& state) {
  if constexpr (S == Source::Node) return n.b->real(*n.b, state);
  else if constexpr (S == Source::Pair) return pairValue(*n.b);
  else if constexpr (S == Source::Constant) return n.constReal;
  else return *n.rightReal;
}

// Integer operands: integer results (checked) and comparisons.
template <BinaryOp O, Source L, Source R>
long long intBinary(const CompiledNode& n, RunState& state) {
  const long long x = leftInt<L>(n, state);
  const long long y = rightInt<R>(n, state);
  switch (O) {
    case BinaryOp::Add: return checkedInt(x + y, state);
    case BinaryOp::Sub: return checkedInt(x - y, state);
    case BinaryOp::Mul: return checkedInt(x * y, state);
    case BinaryOp::Div:
      if (y == 0 || x % y != 0) {
        state.failed = true;
        return 0;
      }
      return checkedInt(x / y, state);
    case BinaryOp::Mod:
      if (y == 0) {
        state.failed = true;
        return 0;
      }
      return x % y;
    case BinaryOp::LT: return x < y;
    case BinaryOp::LE: return x <= y;
    case BinaryOp::GT: return x > y;
    case BinaryOp::GE: return x >= y;
    case BinaryOp::EQ: return x == y;
    case BinaryOp::NE: return x != y;
  }
  return 0;
}

// Whether 1 / c is exact and a normal double: c is a power of two (of
// either sign) whose reciprocal neither overflows nor is subnormal.
inline bool exactReciprocal(double c) {
  if (!std::isfinite(c) || c == 0) return false;
  int exponent = 0;
  if (std::fabs(std::frexp(c, &exponent)) != 0.5) return false;
  return std::isnormal(1 / c);
}

// Real operands: arithmetic.
template <BinaryOp O, Source L, Source R>
double realArithmetic(const CompiledNode& n, RunState& state) {
  const double x = leftReal<L>(n, state);
  const double y = rightReal<R>(n, state);
  switch (O) {
    case BinaryOp::Add: return x + y;
    case BinaryOp::Sub: return x - y;
    case BinaryOp::Mul: return x * y;
    case BinaryOp::Div: return x / y;
    default: return std::fmod(x, y);
  }
}

// Real operands: comparisons (NaN compares unordered).
template <BinaryOp O, Source L, Source R>
long long realCompare(const CompiledNode& n, RunState& state) {
  const double x = leftReal<L>(n, state);
  const double y = rightReal<R>(n, state);
  switch (O) {
    case BinaryOp::LT: return x < y;
    case BinaryOp::LE: return x <= y;
    case BinaryOp::GT: return x > y;
    case BinaryOp::GE: return x >= y;
    case BinaryOp::EQ: return x == y;
    default: return !(x == y);
  }
}

// The function for an operation and its operands' sources (each a node, a
// constant, an address or, for real operands, a pair: 0, 1, 2, 3).
#define QB_PICK(NAME, RESULT)                                                               \
  template <BinaryOp O>                                                                     \
  RESULT pick_##NAME(int left, int right) {                                                 \
    static constexpr RESULT table[3][3] = {                                                 \
        {&NAME<O, Source::Node, Source::Node>, &NAME<O, Source::Node, Source::Constant>,    \
         &NAME<O, Source::Node, Source::Address>},                                          \
        {&NAME<O, Source::Constant, Source::Node>,                                          \
         &NAME<O, Source::Constant, Source::Constant>,                                      \
         &NAME<O, Source::Constant, Source::Address>},                                      \
        {&NAME<O, Source::Address, Source::Node>, &NAME<O, Source::Address, Source::Constant>, \
         &NAME<O, Source::Address, Source::Address>}};                                      \
    return table[left][right];                                                              \
  }
#define QB_PICK4(NAME, RESULT)                                                       \
  template <BinaryOp O, Source L>                                                    \
  RESULT pickRight_##NAME(int right) {                                               \
    static constexpr RESULT table[4] = {                                             \
        &NAME<O, L, Source::Node>, &NAME<O, L, Source::Constant>,                    \
        &NAME<O, L, Source::Address>, &NAME<O, L, Source::Pair>};                    \
    return table[right];                                                             \
  }                                                                                  \
  template <BinaryOp O>                                                              \
  RESULT pick_##NAME(int left, int right) {                                          \
    switch (left) {                                                                  \
      case 0: return pickRight_##NAME<O, Source::Node>(right);                       \
      case 1: return pickRight_##NAME<O, Source::Constant>(right);                   \
      case 2: return pickRight_##NAME<O, Source::Address>(right);                    \
      default: return pickRight_##NAME<O, Source::Pair>(right);                      \
    }                                                                                \
  }
QB_PICK(intBinary, IntFunction)
QB_PICK4(realArithmetic, RealFunction)
QB_PICK4(realCompare, IntFunction)
#undef QB_PICK
#undef QB_PICK4

IntFunction intFunctionFor(BinaryOp op, int left, int right) {
  switch (op) {
    case BinaryOp::Add: return pick_intBinary<BinaryOp::Add>(left, right);
    case BinaryOp::Sub: return pick_intBinary<BinaryOp::Sub>(left, right);
    case BinaryOp::Mul: return pick_intBinary<BinaryOp::Mul>(left, right);
    case BinaryOp::Div: return pick_intBinary<BinaryOp::Div>(left, right);
    case BinaryOp::Mod: return pick_intBinary<BinaryOp::Mod>(left, right);
    case BinaryOp::LT: return pick_intBinary<BinaryOp::LT>(left, right);
    case BinaryOp::LE: return pick_intBinary<BinaryOp::LE>(left, right);
    case BinaryOp::GT: return pick_intBinary<BinaryOp::GT>(left, right);
    case BinaryOp::GE: return pick_intBinary<BinaryOp::GE>(left, right);
    case BinaryOp::EQ: return pick_intBinary<BinaryOp::EQ>(left, right);
    default: return pick_intBinary<BinaryOp::NE>(left, right);
  }
}

RealFunction realArithmeticFor(BinaryOp op, int left, int right) {
  switch (op) {
    case BinaryOp::Add: return pick_realArithmetic<BinaryOp::Add>(left, right);
    case BinaryOp::Sub: return pick_realArithmetic<BinaryOp::Sub>(left, right);
    case BinaryOp::Mul: return pick_realArithmetic<BinaryOp::Mul>(left, right);
    case BinaryOp::Div: return pick_realArithmetic<BinaryOp::Div>(left, right);
    default: return pick_realArithmetic<BinaryOp::Mod>(left, right);
  }
}

IntFunction realCompareFor(BinaryOp op, int left, int right) {
  switch (op) {
    case BinaryOp::LT: return pick_realCompare<BinaryOp::LT>(left, right);
    case BinaryOp::LE: return pick_realCompare<BinaryOp::LE>(left, right);
    case BinaryOp::GT: return pick_realCompare<BinaryOp::GT>(left, right);
    case BinaryOp::GE: return pick_realCompare<BinaryOp::GE>(left, right);
    case BinaryOp::EQ: return pick_realCompare<BinaryOp::EQ>(left, right);
    default: return pick_realCompare<BinaryOp::NE>(left, right);
  }
}

// Leaves, conversions, unary operations, logic and calls.
long long constIntNode(const CompiledNode& n, RunState&) { return n.constInt; }
double constRealNode(const CompiledNode& n, RunState&) { return n.constReal; }
long long intValueNode(const CompiledNode& n, RunState&) { return *n.rightInt; }
long long boolValueNode(const CompiledNode& n, RunState&) { return *n.boolValue ? 1 : 0; }
double realValueNode(const CompiledNode& n, RunState&) { return *n.rightReal; }
double toRealNode(const CompiledNode& n, RunState& state) {
  return static_cast<double>(n.a->integer(*n.a, state));
}
long long negIntNode(const CompiledNode& n, RunState& state) {
  return checkedInt(-n.a->integer(*n.a, state), state);
}
double negRealNode(const CompiledNode& n, RunState& state) { return -n.a->real(*n.a, state); }
long long notIntNode(const CompiledNode& n, RunState& state) {
  return n.a->integer(*n.a, state) == 0;
}
long long notRealNode(const CompiledNode& n, RunState& state) {
  return !(n.a->real(*n.a, state) != 0);
}

template <bool IsAnd, bool LeftReal, bool RightReal>
long long logicNode(const CompiledNode& n, RunState& state) {
  const bool left = LeftReal ? n.a->real(*n.a, state) != 0 : n.a->integer(*n.a, state) != 0;
  if (IsAnd && !left) return 0;
  if (!IsAnd && left) return 1;
  return RightReal ? n.b->real(*n.b, state) != 0 : n.b->integer(*n.b, state) != 0;
}

IntFunction logicFor(bool isAnd, bool leftReal, bool rightReal) {
  static constexpr IntFunction table[2][2][2] = {
      {{&logicNode<false, false, false>, &logicNode<false, false, true>},
       {&logicNode<false, true, false>, &logicNode<false, true, true>}},
      {{&logicNode<true, false, false>, &logicNode<true, false, true>},
       {&logicNode<true, true, false>, &logicNode<true, true, true>}}};
  return table[isAnd][leftReal][rightReal];
}

double callNode(const CompiledNode& n, RunState& state) {
  double args[kMaxNumericArgs];
  for (int k = 0; k < n.argCount; ++k)
    args[k] = n.addresses[k] != nullptr ? *n.addresses[k]
                                        : n.arguments[k]->real(*n.arguments[k], state);
  double result = 0;
  if (!n.function->CallNumbers(args, n.argCount, result)) state.failed = true;
  return result;
}

// Calls of one and two arguments, each read where it lies (Address) or
// from its node, without the argument loop.
template <bool FirstRead>
double callNode1(const CompiledNode& n, RunState& state) {
  double arg = FirstRead ? *n.addresses[0] : n.arguments[0]->real(*n.arguments[0], state);
  double result = 0;
  if (!n.function->CallNumbers(&arg, 1, result)) state.failed = true;
  return result;
}
template <bool FirstRead, bool SecondRead>
double callNode2(const CompiledNode& n, RunState& state) {
  double args[2];
  args[0] = FirstRead ? *n.addresses[0] : n.arguments[0]->real(*n.arguments[0], state);
  args[1] = SecondRead ? *n.addresses[1] : n.arguments[1]->real(*n.arguments[1], state);
  double result = 0;
  if (!n.function->CallNumbers(args, 2, result)) state.failed = true;
  return result;
}

RealFunction callFunctionFor(int argCount, const double* const* addresses) {
  if (argCount == 1) return addresses[0] != nullptr ? &callNode1<true> : &callNode1<false>;
  if (argCount == 2) {
    static constexpr RealFunction table[2][2] = {
        {&callNode2<false, false>, &callNode2<false, true>},
        {&callNode2<true, false>, &callNode2<true, true>}};
    return table[addresses[0] != nullptr][addresses[1] != nullptr];
  }
  return &callNode;
}

// Runs a compiled subtree; fails (so the subtree is worked out the exact
// way) when an integer result would not be an int, or a function declines.
[[gnu::always_inline]] inline Scalar runProgram(const Program& program) {
  RunState state;
  const CompiledNode& root = *program.root;
  Scalar result;
  switch (program.kind) {
    case 0: result = Scalar::integer(static_cast<int>(program.rootInteger(root, state))); break;
    case 1: result = Scalar::boolean(program.rootInteger(root, state) != 0); break;
    default: result = Scalar::real(program.rootReal(root, state)); break;
  }
  return state.failed ? Scalar::fail() : result;
}

class Evaluator {
 public:
  Evaluator(xExpression& context, const std::vector<Node>& nodes, const std::vector<int>& args)
      : m_context(context), m_nodes(nodes), m_args(args) {}

  std::size_t position = xExpressionError::npos;

  // The value of a whole expression: number is set when it was worked out on
  // plain numbers (and the value is then empty), else number fails.
  Value evalTop(int index, Scalar& number) {
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    number = Scalar::fail();
    if (!n.numeric) return eval(index);
    number = numericRoot(n);
    if (!number.failed()) return Value();
    m_valuesOnly = true;
    Value v = eval(index);
    m_valuesOnly = false;
    return v;
  }

  Value eval(int index) {
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    if (n.numeric && !m_valuesOnly) {
      Scalar s = numericRoot(n);
      if (!s.failed()) return Value::own(s.box());
      // A name that is not a plain number: this subtree goes the general
      // way (it has no side effects, so nothing was done twice).
      m_valuesOnly = true;
      Value v = eval(index);
      m_valuesOnly = false;
      return v;
    }
    switch (n.op) {
      case Op::Int:
      case Op::Real:
      case Op::Str:
      case Op::Bool: return Value::lend(n.literal.get());
      case Op::Var: {
        xVariant* v = variable(n);
        if (v == nullptr) fail(L"unknown name '" + n.text + L"'", n.pos);
        return Value::borrow(v);
      }
      case Op::Call: return callFunction(n);
      case Op::Member: {
        Value target = eval(n.a);
        target.ownLiteral();
        position = n.pos;
        return Value::own(target->MemberData(n.text.data(), n.text.data() + n.text.size()));
      }
      case Op::MemberCall: return callMember(n);
      case Op::Neg: {
        Value v = eval(n.a);
        position = n.pos;
        return Value::own(v->Negate());
      }
      case Op::Pos: return eval(n.a);
      case Op::Not: {
        Value v = eval(n.a);
        position = n.pos;
        return Value::own(v->OpNot());
      }
      case Op::And:
      case Op::Or: {
        // Short-circuit: the right side is evaluated only when it decides.
        Value left = eval(n.a);
        bool l = left->toBool();
        if (n.op == Op::And && !l) return Value::own(new xBool(std::wstring(), false));
        if (n.op == Op::Or && l) return Value::own(new xBool(std::wstring(), true));
        Value right = eval(n.b);
        position = n.pos;
        return Value::own(n.op == Op::And ? left->OpAnd(right.ref()) : left->OpOr(right.ref()));
      }
      case Op::Assign: {
        Value v = eval(n.a);
        position = n.pos;
        xVariant* stored = v.release();
        stored->SetName(n.text);
        m_context.AddVariant(stored);
        return Value::borrow(stored);
      }
      default: break;
    }
    Value left = eval(n.a);
    Value right = eval(n.b);
    position = n.pos;
    const xVariant& r = right.ref();
    switch (n.op) {
      case Op::Add: return Value::own(left->Plus(r));
      case Op::Sub: return Value::own(left->Subtract(r));
      case Op::Mul: return Value::own(left->Multiply(r));
      case Op::Div: return Value::own(left->Divide(r));
      case Op::Mod: return Value::own(left->Remaind(r));
      case Op::LT: return Value::own(left->CompLT(r));
      case Op::LE: return Value::own(left->CompLE(r));
      case Op::GT: return Value::own(left->CompGT(r));
      case Op::GE: return Value::own(left->CompGE(r));
      case Op::EQ: return Value::own(left->CompEQ(r));
      case Op::NE: {
        std::unique_ptr<xVariant> eq(left->CompEQ(r));
        return Value::own(new xBool(std::wstring(), !(eq && eq->toBool())));
      }
      default: fail(L"internal error: unknown operation", n.pos);
    }
  }

 private:
  [[noreturn]] void fail(const std::wstring& message, std::size_t pos) {
    position = pos;
    throw xExpressionError(message);
  }

  // The variable of a name node, bound as eval binds it; null when unknown.
  xVariant* variable(const Node& n) {
    const std::uint64_t stamp = xExpressionStamp::of(m_context);
    if (n.boundContext == &m_context && n.boundStamp == stamp) return n.boundValue;
    xVariant* v = m_context.Find(n.text);
    if (v == nullptr) return nullptr;
    const std::type_info& type = typeid(*v);
    n.boundKind = type == typeid(xInt)    ? Node::IntValue
                  : type == typeid(xReal) ? Node::RealValue
                  : type == typeid(xBool) ? Node::BoolValue
                                          : Node::Other;
    n.boundContext = &m_context;
    n.boundStamp = stamp;
    n.boundValue = v;
    return v;
  }

  // A subtree evaluated twice with the same values is compiled for them
  // (Program) and from then on run compiled while they stay; otherwise, or
  // when the compiled run fails, numeric() works it out.
  Scalar numericRoot(const Node& n) {
    const std::uint64_t stamp = xExpressionStamp::of(m_context);
    m_numericStamp = stamp;
    Program* program = n.program.get();
    if (program != nullptr && program->context == &m_context && program->stamp == stamp) {
      if (program->ready) {
        Scalar s = runProgram(*program);
        if (!s.failed()) return s;
      } else if (!program->tried) {
        compile(n, *program);
      }
      return numeric(n);
    }
    if (program == nullptr) n.program.reset(program = new Program());
    // Seen with these values for the first time: compiled the next time.
    program->context = &m_context;
    program->stamp = stamp;
    program->tried = false;
    program->ready = false;
    program->nodes.clear();
    program->arguments.clear();
    program->addresses.clear();
    return numeric(n);
  }

  // Kinds of compiled results.
  static constexpr int kIntKind = 0, kBoolKind = 1, kRealKind = 2;

  // Compiles a numeric subtree for the current values; the program stays
  // not ready when a name is unknown or not exactly an xInt, xReal or xBool.
  void compile(const Node& n, Program& program) {
    program.tried = true;
    program.ready = false;
    program.nodes.clear();
    program.arguments.clear();
    program.addresses.clear();
    // At most two compiled nodes (one converting to real) per node of the
    // subtree, and never more than reserved here: the nodes point at each
    // other, so the vectors must not move.
    const std::size_t size = subtreeSize(n);
    program.nodes.reserve(2 * size);
    program.arguments.reserve(size);
    program.addresses.reserve(size);
    const CompiledNode* first = program.nodes.data();
    const CompiledNode* const* firstArgument = program.arguments.data();
    const double* const* firstAddress = program.addresses.data();
    const int kind = compileNode(n, program);
    if (kind < 0 || program.nodes.data() != first || program.arguments.data() != firstArgument ||
        program.addresses.data() != firstAddress) {
      program.nodes.clear();
      program.arguments.clear();
      program.addresses.clear();
      return;
    }
    program.kind = static_cast<std::uint8_t>(kind);
    program.root = &program.nodes.back();
    program.rootInteger = program.root->integer;
    program.rootReal = program.root->real;
    program.ready = true;
  }

  // The number of nodes of the subtree under n (n included).
  std::size_t subtreeSize(const Node& n) const {
    std::size_t size = 1;
    if (n.op == Op::Call) {
      for (int k = 0; k < n.argCount; ++k)
        size += subtreeSize(
            m_nodes[static_cast<std::size_t>(m_args[static_cast<std::size_t>(n.argFirst + k)])]);
      return size;
    }
    if (n.a >= 0) size += subtreeSize(m_nodes[static_cast<std::size_t>(n.a)]);
    if (n.b >= 0) size += subtreeSize(m_nodes[static_cast<std::size_t>(n.b)]);
    return size;
  }

  // Adds the compiled node of n (its operands first) and gives its kind, or
  // -1 when it cannot be compiled. Mirrors numeric() exactly; the node is
  // program.nodes.back().
  int compileNode(const Node& n, Program& program) {
    std::vector<CompiledNode>& out = program.nodes;
    switch (n.op) {
      case Op::Int:
      case Op::Bool: {
        CompiledNode c;
        c.integer = &constIntNode;
        c.constInt = n.op == Op::Bool ? (n.integer != 0 ? 1 : 0) : n.integer;
        out.push_back(c);
        return n.op == Op::Bool ? kBoolKind : kIntKind;
      }
      case Op::Real: {
        CompiledNode c;
        c.real = &constRealNode;
        c.constReal = n.real;
        out.push_back(c);
        return kRealKind;
      }
      case Op::Var: {
        const int kind = leafKind(n);
        if (kind < 0) return -1;
        CompiledNode c;
        if (kind == kIntKind) {
          c.integer = &intValueNode;
          c.rightInt = &static_cast<xInt*>(n.boundValue)->value;
        } else if (kind == kBoolKind) {
          c.integer = &boolValueNode;
          c.boolValue = &static_cast<xBool*>(n.boundValue)->value;
        } else {
          c.real = &realValueNode;
          c.rightReal = &static_cast<xReal*>(n.boundValue)->value;
        }
        out.push_back(c);
        return kind;
      }
      case Op::Call: {
        if (n.numericFunction == nullptr || n.argCount > kMaxNumericArgs) return -1;
        // The arguments' nodes, placed side by side once all are compiled
        // (calls among them place theirs first).
        const CompiledNode* arguments[kMaxNumericArgs];
        for (int k = 0; k < n.argCount; ++k) {
          const Node& arg =
              m_nodes[static_cast<std::size_t>(m_args[static_cast<std::size_t>(n.argFirst + k)])];
          if (!compileReal(arg, program)) return -1;
          arguments[k] = &out.back();
        }
        const std::size_t first = program.arguments.size();
        program.arguments.insert(program.arguments.end(), arguments, arguments + n.argCount);
        for (int k = 0; k < n.argCount; ++k) {
          const CompiledNode* arg = arguments[k];
          program.addresses.push_back(arg->real == &constRealNode   ? &arg->constReal
                                      : arg->real == &realValueNode ? arg->rightReal
                                                                    : nullptr);
        }
        CompiledNode c;
        c.function = n.numericFunction;
        c.argCount = n.argCount;
        c.arguments = program.arguments.data() + first;
        c.addresses = program.addresses.data() + first;
        c.real = callFunctionFor(n.argCount, c.addresses);
        out.push_back(c);
        return kRealKind;
      }
      case Op::Neg:
      case Op::Not: {
        const int kind = compileNode(m_nodes[static_cast<std::size_t>(n.a)], program);
        if (kind < 0) return -1;
        CompiledNode c;
        c.a = &out.back();
        if (n.op == Op::Neg) {
          if (kind == kRealKind) c.real = &negRealNode;
          else c.integer = &negIntNode;
          out.push_back(c);
          return kind == kRealKind ? kRealKind : kIntKind;
        }
        c.integer = kind == kRealKind ? &notRealNode : &notIntNode;
        out.push_back(c);
        return kBoolKind;
      }
      case Op::And:
      case Op::Or: {
        // The right side runs only when the left does not decide.
        const int left = compileNode(m_nodes[static_cast<std::size_t>(n.a)], program);
        if (left < 0) return -1;
        const CompiledNode* a = &out.back();
        const int right = compileNode(m_nodes[static_cast<std::size_t>(n.b)], program);
        if (right < 0) return -1;
        CompiledNode c;
        c.a = a;
        c.b = &out.back();
        c.integer = logicFor(n.op == Op::And, left == kRealKind, right == kRealKind);
        out.push_back(c);
        return kBoolKind;
      }
      default: break;
    }
    BinaryOp op;
    switch (n.op) {
      case Op::Add: op = BinaryOp::Add; break;
      case Op::Sub: op = BinaryOp::Sub; break;
      case Op::Mul: op = BinaryOp::Mul; break;
      case Op::Div: op = BinaryOp::Div; break;
      case Op::Mod: op = BinaryOp::Mod; break;
      case Op::LT: op = BinaryOp::LT; break;
      case Op::LE: op = BinaryOp::LE; break;
      case Op::GT: op = BinaryOp::GT; break;
      case Op::GE: op = BinaryOp::GE; break;
      case Op::EQ: op = BinaryOp::EQ; break;
      case Op::NE: op = BinaryOp::NE; break;
      default: return -1;
    }
    const bool compare = op >= BinaryOp::LT;
    const Node* left = &m_nodes[static_cast<std::size_t>(n.a)];
    const Node* right = &m_nodes[static_cast<std::size_t>(n.b)];
    // Operands of + and * may change places (both are commutative, also on
    // reals): a literal goes to the right, and a literal or name rather than
    // another operation, so that the operation reads it itself.
    if (op == BinaryOp::Add || op == BinaryOp::Mul) {
      const bool leftLiteral = left->op == Op::Int || left->op == Op::Real || left->op == Op::Bool;
      const bool rightLiteral =
          right->op == Op::Int || right->op == Op::Real || right->op == Op::Bool;
      if ((leftLiteral && !rightLiteral) || (leafKind(*left) >= 0 && leafKind(*right) < 0))
        std::swap(left, right);
    }
    const int leftKind = kindOf(*left);
    const int rightKind = kindOf(*right);
    if (leftKind < 0 || rightKind < 0) return -1;
    const bool real = leftKind == kRealKind || rightKind == kRealKind;
    CompiledNode c;
    // Each operand: read by the operation itself (a literal, or a name of
    // the operation's kind), or from a node of its own.
    int leftSource = 0;  // 0 node, 1 constant, 2 address
    if (left->op == Op::Real) {
      leftSource = 1;
      c.leftConstReal = left->real;
    } else if (left->op == Op::Int || left->op == Op::Bool) {
      leftSource = 1;
      const long long value = left->op == Op::Bool ? (left->integer != 0) : left->integer;
      if (real) c.leftConstReal = static_cast<double>(value);
      else c.leftConstInt = value;
    } else if (left->op == Op::Var &&
               left->boundKind == (real ? Node::RealValue : Node::IntValue)) {
      leftSource = 2;
      if (real) c.leftReal = &static_cast<xReal*>(left->boundValue)->value;
      else c.leftInt = &static_cast<xInt*>(left->boundValue)->value;
    }
    int rightSource = 0;  // 0 node, 1 constant, 2 address
    if (right->op == Op::Real) {
      rightSource = 1;
      c.constReal = right->real;
    } else if (right->op == Op::Int || right->op == Op::Bool) {
      rightSource = 1;
      const long long value = right->op == Op::Bool ? (right->integer != 0) : right->integer;
      if (real) c.constReal = static_cast<double>(value);
      else c.constInt = value;
    } else if (right->op == Op::Var &&
               right->boundKind == (real ? Node::RealValue : Node::IntValue)) {
      rightSource = 2;
      if (real) c.rightReal = &static_cast<xReal*>(right->boundValue)->value;
      else c.rightInt = &static_cast<xInt*>(right->boundValue)->value;
    }
    // A real operand that is an operation on two names' values is worked
    // out by this operation itself (a pair), without calling its node.
    if (leftSource == 0) {
      if (!(real ? compileReal(*left, program) : compileNode(*left, program) >= 0)) return -1;
      c.a = &out.back();
      if (real && c.a->pairOp >= 0) leftSource = 3;
    }
    if (rightSource == 0) {
      if (!(real ? compileReal(*right, program) : compileNode(*right, program) >= 0)) return -1;
      c.b = &out.back();
      if (real && c.b->pairOp >= 0) rightSource = 3;
    }
    // A real divided by a power of two is multiplied by its reciprocal: the
    // reciprocal is exact, so the product is the same double as the quotient
    // (both are the exact value, rounded once), and a multiplication takes a
    // fraction of a division's time.
    if (real && op == BinaryOp::Div && rightSource == 1 && exactReciprocal(c.constReal)) {
      op = BinaryOp::Mul;
      c.constReal = 1 / c.constReal;
    }
    if (!real) c.integer = intFunctionFor(op, leftSource, rightSource);
    else if (compare) c.integer = realCompareFor(op, leftSource, rightSource);
    else c.real = realArithmeticFor(op, leftSource, rightSource);
    if (real && !compare && leftSource == 2 && rightSource == 2 && op <= BinaryOp::Div)
      c.pairOp = static_cast<std::int8_t>(op);
    out.push_back(c);
    if (compare) return kBoolKind;
    return real ? kRealKind : kIntKind;
  }

  // Compiles n as a real (an integral result converted, as toDouble does).
  bool compileReal(const Node& n, Program& program) {
    const int kind = compileNode(n, program);
    if (kind < 0) return false;
    if (kind != kRealKind) {
      CompiledNode c;
      c.a = &program.nodes.back();
      c.real = &toRealNode;
      program.nodes.push_back(c);
    }
    return true;
  }

  // The kind a numeric subtree gives (binding its names), or -1 when it
  // cannot be compiled; agrees with compileNode.
  int kindOf(const Node& n) {
    switch (n.op) {
      case Op::Int: case Op::Bool: case Op::Real: case Op::Var: return leafKind(n);
      case Op::Call: return n.numericFunction != nullptr ? kRealKind : -1;
      case Op::Not: case Op::And: case Op::Or:
      case Op::LT: case Op::LE: case Op::GT: case Op::GE: case Op::EQ: case Op::NE:
        return kBoolKind;
      case Op::Neg: {
        const int kind = kindOf(m_nodes[static_cast<std::size_t>(n.a)]);
        return kind < 0 ? -1 : kind == kRealKind ? kRealKind : kIntKind;
      }
      case Op::Add: case Op::Sub: case Op::Mul: case Op::Div: case Op::Mod: {
        const int a = kindOf(m_nodes[static_cast<std::size_t>(n.a)]);
        const int b = kindOf(m_nodes[static_cast<std::size_t>(n.b)]);
        if (a < 0 || b < 0) return -1;
        return a == kRealKind || b == kRealKind ? kRealKind : kIntKind;
      }
      default: return -1;
    }
  }

  // The kind of a literal or a name bound to a plain number (binding it),
  // or -1 for anything else.
  int leafKind(const Node& n) {
    switch (n.op) {
      case Op::Int: return kIntKind;
      case Op::Bool: return kBoolKind;
      case Op::Real: return kRealKind;
      case Op::Var:
        if (variable(n) == nullptr) return -1;
        switch (n.boundKind) {
          case Node::IntValue: return kIntKind;
          case Node::BoolValue: return kBoolKind;
          case Node::RealValue: return kRealKind;
          default: return -1;
        }
      default: return -1;
    }
  }

  // An operand of a numeric node: names and literals are read here, without
  // a call; operators go through numeric().
  [[gnu::always_inline]] Scalar operand(int index) {
    const Node& n = m_nodes[static_cast<std::size_t>(index)];
    if (n.op == Op::Var) return variableScalar(n);
    if (n.op == Op::Real) return Scalar::real(n.real);
    if (n.op == Op::Int) return Scalar::integer(n.integer);
    return numeric(n);
  }

  [[gnu::always_inline]] Scalar variableScalar(const Node& n) {
    xVariant* v = n.boundContext == &m_context && n.boundStamp == m_numericStamp
                      ? n.boundValue
                      : variable(n);
    if (v == nullptr) return Scalar::fail();
    switch (n.boundKind) {
      case Node::IntValue: return Scalar::integer(static_cast<xInt*>(v)->value);
      case Node::RealValue: return Scalar::real(static_cast<xReal*>(v)->value);
      case Node::BoolValue: return Scalar::boolean(static_cast<xBool*>(v)->value);
      default: return Scalar::fail();
    }
  }

  // Works a numeric subtree out on plain numbers; fails when a name is
  // unknown or its value is not exactly an xInt, xReal or xBool, or when a
  // numeric function leaves the call to its general entry. A numeric
  // subtree changes no values (numeric functions have no side effects), so
  // the expression's stamp is read once for all its names (numericRoot).
  Scalar numeric(const Node& n) {
    switch (n.op) {
      case Op::Int: return Scalar::integer(n.integer);
      case Op::Real: return Scalar::real(n.real);
      case Op::Bool: return Scalar::boolean(n.integer != 0);
      case Op::Var: return variableScalar(n);
      case Op::Call: return numericCall(n);
      case Op::Neg: {
        Scalar v = operand(n.a);
        if (v.failed()) return v;
        return v.integral() ? Scalar::integralResult(-static_cast<long long>(v.toInt()))
                            : Scalar::real(-v.toDouble());
      }
      case Op::Not: {
        Scalar v = operand(n.a);
        if (v.failed()) return v;
        return Scalar::boolean(!v.toBool());
      }
      case Op::And:
      case Op::Or: {
        Scalar left = operand(n.a);
        if (left.failed()) return left;
        bool l = left.toBool();
        if (n.op == Op::And && !l) return Scalar::boolean(false);
        if (n.op == Op::Or && l) return Scalar::boolean(true);
        Scalar right = operand(n.b);
        if (right.failed()) return right;
        return Scalar::boolean(right.toBool());
      }
#define QB_NUMERIC_BINARY(OP, RESULT)                     \
  case Op::OP: {                                          \
    Scalar a = operand(n.a);                              \
    if (a.failed()) return a;                             \
    Scalar b = operand(n.b);                              \
    if (b.failed()) return b;                             \
    return RESULT;                                        \
  }
      QB_NUMERIC_BINARY(Add, arithmetic(a, b, Op::Add))
      QB_NUMERIC_BINARY(Sub, arithmetic(a, b, Op::Sub))
      QB_NUMERIC_BINARY(Mul, arithmetic(a, b, Op::Mul))
      QB_NUMERIC_BINARY(Div, arithmetic(a, b, Op::Div))
      QB_NUMERIC_BINARY(Mod, arithmetic(a, b, Op::Mod))
      // Integers compare as ints, anything else as doubles (NaN: false).
      QB_NUMERIC_BINARY(LT, Scalar::boolean(bothIntegral(a, b) ? a.i < b.i : a.toDouble() < b.toDouble()))
      QB_NUMERIC_BINARY(LE, Scalar::boolean(bothIntegral(a, b) ? a.i <= b.i : a.toDouble() <= b.toDouble()))
      QB_NUMERIC_BINARY(GT, Scalar::boolean(bothIntegral(a, b) ? a.i > b.i : a.toDouble() > b.toDouble()))
      QB_NUMERIC_BINARY(GE, Scalar::boolean(bothIntegral(a, b) ? a.i >= b.i : a.toDouble() >= b.toDouble()))
      QB_NUMERIC_BINARY(EQ, Scalar::boolean(equal(a, b)))
      QB_NUMERIC_BINARY(NE, Scalar::boolean(!equal(a, b)))
#undef QB_NUMERIC_BINARY
      default: return Scalar::fail();
    }
  }

  // A call of a numeric function (only those are marked numeric).
  [[gnu::noinline]] Scalar numericCall(const Node& n) {
    double values[kMaxNumericArgs];
    for (int k = 0; k < n.argCount; ++k) {
      Scalar arg = operand(m_args[static_cast<std::size_t>(n.argFirst + k)]);
      if (arg.failed()) return arg;
      values[k] = arg.toDouble();
    }
    double result = 0;
    if (!n.numericFunction->CallNumbers(values, n.argCount, result)) return Scalar::fail();
    return Scalar::real(result);
  }

  bool m_valuesOnly = false;  // set while a numeric subtree goes the general way
  std::uint64_t m_numericStamp = 0;  // the stamp while a numeric subtree is worked out

  void pushArguments(const Node& n, xStack& stack) {
    for (int i = 0; i < n.argCount; ++i)
      stack.push(eval(m_args[static_cast<std::size_t>(n.argFirst + i)]).release());
  }

  Value callFunction(const Node& n) {
    xFunction* function = n.function;
    if (function == nullptr) function = n.function = FunctionFind(n.text);
    if (function == nullptr) fail(L"unknown function '" + n.text + L"'", n.pos);
    xStack stack;  // a stack of its own: a function cannot reach other calls' values
    pushArguments(n, stack);
    unsigned pushes = stack.pushes();
    position = n.pos;
    function->Call(stack, n.argCount);
    if (stack.pushes() == pushes || stack.top() == nullptr)
      fail(L"function '" + n.text + L"' gave no result (wrong number of arguments?)", n.pos);
    xVariant* result = stack.top();
    stack.pop(false);
    return Value::own(result);  // arguments the function left are deleted with the stack
  }

  Value callMember(const Node& n) {
    Value target = eval(n.a);
    target.ownLiteral();
    xStack stack;
    pushArguments(n, stack);
    unsigned pushes = stack.pushes();
    position = n.pos;
    target->MemberFunc(n.text.data(), n.text.data() + n.text.size(), stack, n.argCount);
    if (stack.pushes() == pushes || stack.top() == nullptr) return Value::own(new xVariant());
    xVariant* result = stack.top();
    stack.pop(false);
    return Value::own(result);
  }

  xExpression& m_context;
  const std::vector<Node>& m_nodes;
  const std::vector<int>& m_args;
};

// ---- function registry -------------------------------------------------------

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::wstring, xFunction*> byName;
  std::vector<xFunction*> all;  // every registered object, in registration order
};

// Created on first use, inside the first FunctionAdd's construction, so it
// outlives every FunctionAdd (each unregisters itself when destroyed).
Registry& registry() {
  static Registry instance;
  return instance;
}

}  // namespace

// ---- xExpressionError --------------------------------------------------------

xExpressionError::xExpressionError(const std::wstring& message, const std::wstring& expression,
                                   std::size_t position)
    : std::runtime_error(describe(message, expression, position)),
      m_message(message),
      m_expression(expression),
      m_position(position) {}

xExpressionError::~xExpressionError() = default;

// ---- xExpression -------------------------------------------------------------

namespace {

// Every change of any expression's values leads to a new number (taken when
// next asked for), so a stamp never comes back, not even for a new expression
// at a freed address.
std::atomic<std::uint64_t> g_stamps{1};

}  // namespace

std::uint64_t xExpressionStamp::newStamp() {
  return g_stamps.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// The hash of a name, FNV-1a over its characters.
std::uint64_t nameHash(const wchar_t* name, std::size_t length) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (std::size_t i = 0; i < length; ++i) {
    h ^= static_cast<std::uint32_t>(name[i]);
    h *= 0x100000001b3ULL;
  }
  return h;
}

// The first slot to probe for a hash in a table of mask + 1 slots: the hash
// spread by a multiplication, its top bits taken.
std::size_t homeSlot(std::uint64_t hash, std::size_t mask) {
  return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> 32) & mask;
}

}  // namespace

xExpression::xExpression() : m_stamp(0) {}

xExpression::~xExpression() { Clear(); }

xExpression::xExpression(const xExpression& other) : m_stamp(0) {
  m_values.reserve(other.m_values.size());
  growIndex(other.m_values.size());
  for (const xVariant* v : other.m_values) {
    xVariant* copy = v->Clone();
    m_values.push_back(copy);
    // Indexed by the copy's name (the last of a name wins).
    const std::wstring& name = copy->GetName();
    const std::uint64_t hash = nameHash(name.data(), name.size());
    reserveEntry(name.size());
    std::uint64_t* slot = nullptr;
    if (NameEntry* entry = entryOf(name.data(), name.size(), hash, &slot))
      entry->value = copy;
    else
      addEntry(name, hash, slot, copy);
  }
}

xExpression& xExpression::operator=(const xExpression& other) {
  if (this != &other) {
    xExpression copy(other);
    std::swap(m_values, copy.m_values);
    std::swap(m_entryBlocks, copy.m_entryBlocks);
    std::swap(m_entryCount, copy.m_entryCount);
    std::swap(m_nameBlocks, copy.m_nameBlocks);
    std::swap(m_nameFree, copy.m_nameFree);
    std::swap(m_nameRoom, copy.m_nameRoom);
    std::swap(m_slots, copy.m_slots);
    m_stamp = 0;
  }
  return *this;
}

void xExpression::Clear() {
  m_stamp = 0;
  for (xVariant* v : m_values) delete v;
  m_values.clear();
  m_entryBlocks.clear();
  m_entryCount = 0;
  m_nameBlocks.clear();
  m_nameFree = nullptr;
  m_nameRoom = 0;
  m_slots.clear();
}

namespace {
// Entry block k holds 16 << k entries (so few names take little room, and
// the blocks of n names number about log2(n)); name blocks double from 64
// characters up to 64K (a longer name gets a block of its own).
constexpr unsigned kFirstEntryBlockBits = 4;
constexpr std::size_t kFirstNameBlock = 64;
constexpr std::size_t kMaxNameBlock = 64 * 1024;

std::size_t entryBlockOf(std::size_t number) {
  const std::size_t j = number + (std::size_t{1} << kFirstEntryBlockBits);
  return static_cast<std::size_t>(63 - __builtin_clzll(j)) - kFirstEntryBlockBits;
}
}  // namespace

xExpression::NameEntry& xExpression::entryAt(std::size_t number) const {
  const std::size_t j = number + (std::size_t{1} << kFirstEntryBlockBits);
  const std::size_t block = entryBlockOf(number);
  return m_entryBlocks[block][j - (std::size_t{1} << (block + kFirstEntryBlockBits))];
}

// The entry of that name, or null; then *emptySlot is where it would go (the
// table is at most half full, so the probe ends).
xExpression::NameEntry* xExpression::entryOf(const wchar_t* name, std::size_t length,
                                             std::uint64_t hash,
                                             std::uint64_t** emptySlot) const {
  if (m_slots.empty()) return nullptr;
  const std::size_t mask = m_slots.size() - 1;
  const std::uint64_t tag = hash & 0xFFFFFFFF00000000ULL;
  std::uint64_t* slots = const_cast<std::uint64_t*>(m_slots.data());
  for (std::size_t i = homeSlot(hash, mask);; i = (i + 1) & mask) {
    const std::uint64_t slot = slots[i];
    if (slot == 0) {
      if (emptySlot != nullptr) *emptySlot = &slots[i];
      return nullptr;
    }
    if ((slot & 0xFFFFFFFF00000000ULL) != tag) continue;
    NameEntry& entry = entryAt((slot & 0xFFFFFFFFu) - 1);
    if (entry.hash == hash && entry.length == length &&
        std::wmemcmp(entry.name, name, length) == 0)
      return &entry;
  }
}

// Room for one more entry with a name of that length and its slot, so that
// adding it cannot fail half-way.
void xExpression::reserveEntry(std::size_t length) {
  if (m_entryCount >= 0xFFFFFFFEu) throw std::bad_alloc();
  const std::size_t block = entryBlockOf(m_entryCount);
  if (block == m_entryBlocks.size()) {
    m_entryBlocks.reserve(m_entryBlocks.size() + 1);
    m_entryBlocks.emplace_back(new NameEntry[std::size_t{1} << (block + kFirstEntryBlockBits)]);
  }
  if (length > m_nameRoom) {
    std::size_t size = kFirstNameBlock << std::min<std::size_t>(m_nameBlocks.size(), 10);
    size = std::max(length, std::min(size, kMaxNameBlock));
    m_nameBlocks.reserve(m_nameBlocks.size() + 1);
    m_nameBlocks.emplace_back(new wchar_t[size]);
    m_nameFree = m_nameBlocks.back().get();
    m_nameRoom = size;
  }
  growIndex(m_entryCount + 1);
}

// A new entry for a name not yet indexed, in the empty slot entryOf gave
// (after reserveEntry).
void xExpression::addEntry(const std::wstring& name, std::uint64_t hash, std::uint64_t* slot,
                           xVariant* value) {
  std::copy(name.begin(), name.end(), m_nameFree);
  entryAt(m_entryCount) = NameEntry{hash, m_nameFree, name.size(), value};
  m_nameFree += name.size();
  m_nameRoom -= name.size();
  ++m_entryCount;
  *slot = (hash & 0xFFFFFFFF00000000ULL) | static_cast<std::uint64_t>(m_entryCount);
}

// Makes room for that many names at most half filling the table, placing
// the entries again by their kept hashes.
void xExpression::growIndex(std::size_t names) {
  std::size_t size = 16;
  while (size < 2 * names) size *= 2;
  if (size <= m_slots.size()) return;
  std::vector<std::uint64_t> slots(size, 0);
  const std::size_t mask = size - 1;
  for (std::size_t k = 0; k < m_entryCount; ++k) {
    const std::uint64_t hash = entryAt(k).hash;
    std::size_t i = homeSlot(hash, mask);
    while (slots[i] != 0) i = (i + 1) & mask;
    slots[i] = (hash & 0xFFFFFFFF00000000ULL) | static_cast<std::uint64_t>(k + 1);
  }
  m_slots.swap(slots);
}

void xExpression::AddVariant(xVariant* value) {
  if (value == nullptr) return;
  const std::wstring& name = value->GetName();
  const std::uint64_t hash = nameHash(name.data(), name.size());
  // Room first, so that nothing below fails half-way.
  if (m_values.size() == m_values.capacity()) m_values.reserve(2 * m_values.size() + 8);
  reserveEntry(name.size());
  std::uint64_t* slot = nullptr;
  if (NameEntry* entry = entryOf(name.data(), name.size(), hash, &slot)) {
    if (entry->value == value) return;  // added before
    // A value of that name goes: it is deleted and leaves the order.
    m_values.erase(std::find(m_values.begin(), m_values.end(), entry->value));
    delete entry->value;
    entry->value = value;
  } else {
    addEntry(name, hash, slot, value);
  }
  m_stamp = 0;
  m_values.push_back(value);
}

xVariant* xExpression::Find(const std::wstring& name) const {
  NameEntry* entry = entryOf(name.data(), name.size(), nameHash(name.data(), name.size()), nullptr);
  return entry == nullptr ? nullptr : entry->value;
}

namespace {

// What the caller takes of a result that is not a plain number: the value
// itself (Eval), or what it reads as (EvalDouble, EvalInt, EvalBool).
enum class Reading { Value, Double, Int, Bool };

// The result of evaluating a text: a plain number, or a value or what it
// reads as.
struct Outcome {
  Scalar number = Scalar::fail();
  std::unique_ptr<xVariant> value;  // owned by the caller, as Eval gives it
  double real = 0;      // Reading::Double
  int integer = 0;      // Reading::Int
  bool truth = false;   // Reading::Bool
};

void read(Outcome& outcome, const xVariant& value, Reading reading) {
  switch (reading) {
    case Reading::Double: outcome.real = value.toDouble(); break;
    case Reading::Int: outcome.integer = value.toInt(); break;
    case Reading::Bool: outcome.truth = value.toBool(); break;
    case Reading::Value: break;
  }
}

// Evaluates text in context; raises xExpressionError as Eval documents.
// kept is the text's kept parse when the caller has looked it up. A value
// that is only read (a name's, a literal's) is read where it lies, without
// the copy Eval hands out.
Outcome evaluate(xExpression& context, const std::wstring& text, const Parsed* kept = nullptr,
                 Reading reading = Reading::Value) {
  Outcome outcome;
  if (kept == nullptr) {
    // (A kept text is not blank: blank texts are never parsed.)
    std::size_t first = 0;
    while (first < text.size() && isSpace(text[first])) ++first;
    if (first == text.size()) {
      if (reading == Reading::Value) outcome.value.reset(new xVariant());
      else read(outcome, xVariant(), reading);
      return outcome;
    }
  }

  ParsedUse parsed = kept != nullptr ? ParsedUse(kept, nullptr) : parsedExpression(text);

  Evaluator evaluator(context, parsed->nodes, parsed->args);
  Value value;
  try {
    value = evaluator.evalTop(parsed->root, outcome.number);
    if (outcome.number.failed() && reading == Reading::Value) outcome.value.reset(value.release());
  } catch (const xValueLimitError& e) {
    // Kept a bound's error, so that callers can stop what they run.
    if (!e.expression().empty()) throw;
    throw xValueLimitError(e.message(), text, evaluator.position);
  } catch (const xExpressionError& e) {
    if (!e.expression().empty()) throw;
    throw xExpressionError(e.message(), text, evaluator.position);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception& e) {
    // A function or value of another library failed: report it as ours.
    throw xExpressionError(L"evaluation failed: " + os::from_utf8(e.what()), text,
                           evaluator.position);
  }
  // Read outside the handlers above, as the caller's reading of Eval's
  // value would be, while the parse (whose literals may be lent) is held.
  if (outcome.number.failed() && reading != Reading::Value) read(outcome, value.ref(), reading);
  return outcome;
}

}  // namespace

namespace {

// A text evaluated again with the same values, whose parse holds its whole
// tree compiled for them: its number, without the general machinery.
// Otherwise (number fails) kept is the text's kept parse, or null.
[[gnu::always_inline]] inline Scalar quickNumber(xExpression& context, const std::wstring& text,
                                                const Parsed*& kept) {
  const Program** remembered = nullptr;
  kept = keptExpression(text, &remembered);
  if (kept == nullptr) return Scalar::fail();
  // The root program as the text's slot remembers it (one pointer fewer to
  // follow), else as the parse has it.
  const Program* program = remembered != nullptr ? *remembered : nullptr;
  if (program == nullptr) [[unlikely]] {
    program = kept->nodes[static_cast<std::size_t>(kept->root)].program.get();
    if (program == nullptr) return Scalar::fail();
    if (remembered != nullptr) *remembered = program;
  }
  if (__builtin_expect(!program->ready || program->context != &context ||
                           program->stamp != xExpressionStamp::of(context),
                       0))
    return Scalar::fail();
  return runProgram(*program);
}

}  // namespace

xVariant* xExpression::Eval(const std::wstring& text) {
  const Parsed* kept = nullptr;
  Scalar quick = quickNumber(*this, text, kept);
  if (!quick.failed()) return quick.box();
  Outcome outcome = evaluate(*this, text, kept);
  if (!outcome.number.failed()) return outcome.number.box();
  return outcome.value.release();
}

// A number converts as xInt, xBool and xReal do (xVariant.cpp).
double xExpression::EvalDouble(const std::wstring& text) {
  const Parsed* kept = nullptr;
  Scalar quick = quickNumber(*this, text, kept);
  if (!quick.failed()) return quick.toDouble();
  Outcome outcome = evaluate(*this, text, kept, Reading::Double);
  if (outcome.number.failed()) return outcome.real;
  return outcome.number.toDouble();
}

int xExpression::EvalInt(const std::wstring& text) {
  const Parsed* kept = nullptr;
  Scalar number = quickNumber(*this, text, kept);
  if (number.failed()) {
    Outcome outcome = evaluate(*this, text, kept, Reading::Int);
    if (outcome.number.failed()) return outcome.integer;
    number = outcome.number;
  }
  if (number.integral()) return number.i;
  return xReal(std::wstring(), number.r).toInt();
}

bool xExpression::EvalBool(const std::wstring& text) {
  const Parsed* kept = nullptr;
  Scalar quick = quickNumber(*this, text, kept);
  if (!quick.failed()) return quick.toBool();
  Outcome outcome = evaluate(*this, text, kept, Reading::Bool);
  if (outcome.number.failed()) return outcome.truth;
  return outcome.number.toBool();
}

// ---- xFunction and the registry ----------------------------------------------

xFunction::xFunction(const std::wstring& name) : m_name(name) {}
xFunction::~xFunction() = default;

xNumericFunction::xNumericFunction(const std::wstring& name) : xFunction(name) {}
xNumericFunction::~xNumericFunction() = default;

FunctionAdd::FunctionAdd(xFunction* function) : m_function(function) {
  if (function == nullptr) return;
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.all.push_back(function);
  r.byName.emplace(function->GetName(), function);  // a name registered before stays
}

FunctionAdd::~FunctionAdd() {
  if (m_function == nullptr) return;
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    r.all.erase(std::remove(r.all.begin(), r.all.end(), m_function), r.all.end());
    const std::wstring& name = m_function->GetName();
    auto it = r.byName.find(name);
    registryGeneration().fetch_add(1, std::memory_order_acq_rel);
    if (it != r.byName.end() && it->second == m_function) {
      r.byName.erase(it);
      // The next registration of the name, if any, takes its place.
      for (xFunction* other : r.all)
        if (other->GetName() == name) {
          r.byName.emplace(name, other);
          break;
        }
    }
  }
  delete m_function;
}

xFunction* FunctionFind(const std::wstring& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : it->second;
}
