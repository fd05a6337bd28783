// The expression evaluator: a tokenizer, a recursive-descent parser building a
// small tree, and a tree walker that works through the values' virtual
// operations. The grammar is in the folder's README.
#include "morvask/xExpression.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <typeinfo>
#include <unordered_map>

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
  // a literal's value, made once and lent to each evaluation.
  std::unique_ptr<xVariant> literal;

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
  static std::uint64_t of(const xExpression& e) { return e.m_stamp; }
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

// The parsed forms of the texts evaluated lately on this thread. Bounded in
// the number of texts and in their total length; when full, the less recently
// used half goes (except texts being evaluated, which stay until the next
// time). A text that fails to parse is not kept (it fails again the same
// way).
//
// In front of the table by text, a few slots remember where the texts seen
// lately lay in memory: a text at the same address with the same length is
// compared with the kept one, without hashing it.
class ParseCache {
 public:
  ParsedUse get(const std::wstring& text) {
    ++m_clock;
    // Kept parses hold the functions they call: once a function has left the
    // registry (its library unloaded and freed it), they are parsed again.
    const std::uint64_t generation = registryGeneration().load(std::memory_order_acquire);
    if (generation != m_generation) {
      dropUnpinned();
      m_generation = generation;
    }
    Recent& slot = m_recent[slotOf(text)];
    if (slot.data == text.data() && slot.size == text.size() && slot.entry != nullptr &&
        sameCharacters(slot.key->data(), text.data(), text.size())) {
      slot.entry->lastUse = m_clock;
      return ParsedUse(slot.entry->parsed.get(), nullptr);
    }
    auto found = m_entries.find(text);
    if (found != m_entries.end()) {
      found->second.lastUse = m_clock;
      remember(slot, text, found);
      return ParsedUse(found->second.parsed.get(), nullptr);
    }
    std::unique_ptr<Parsed> parsed = parse(text);
    if (text.size() > kMaxTextLength) return ParsedUse(nullptr, std::move(parsed));
    if (m_entries.size() >= kMaxEntries || m_chars + text.size() > kMaxChars) evictOlderHalf();
    auto added = m_entries.emplace(text, Entry{std::move(parsed), m_clock}).first;
    m_chars += text.size();
    remember(m_recent[slotOf(text)], text, added);
    return ParsedUse(added->second.parsed.get(), nullptr);
  }

 private:
  static constexpr std::size_t kMaxEntries = 512;
  static constexpr std::size_t kMaxChars = 256 * 1024;
  static constexpr std::size_t kMaxTextLength = 16 * 1024;
  static constexpr std::size_t kRecentSlots = 64;

  struct Entry {
    std::unique_ptr<Parsed> parsed;
    std::uint64_t lastUse;
  };
  using Entries = std::unordered_map<std::wstring, Entry>;

  // Where a text lay when last looked up, and its entry (null: empty slot).
  struct Recent {
    const wchar_t* data = nullptr;
    std::size_t size = 0;
    const std::wstring* key = nullptr;
    Entry* entry = nullptr;
  };

  // Whether the n characters at a and b are the same, 32 bytes at a time
  // (short texts: cheaper inline than a library call).
  static bool sameCharacters(const wchar_t* a, const wchar_t* b, std::size_t n) {
    const char* x = reinterpret_cast<const char*>(a);
    const char* y = reinterpret_cast<const char*>(b);
    const std::size_t bytes = n * sizeof(wchar_t);
    std::size_t i = 0;
#ifdef __SSE2__
    for (; i + 32 <= bytes; i += 32) {
      const __m128i e0 = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i)),
                                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i)));
      const __m128i e1 =
          _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(x + i + 16)),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(y + i + 16)));
      if (_mm_movemask_epi8(_mm_and_si128(e0, e1)) != 0xFFFF) return false;
    }
#endif
    for (; i + 8 <= bytes; i += 8) {
      std::uint64_t u, v;
      std::memcpy(&u, x + i, 8);
      std::memcpy(&v, y + i, 8);
      if (u != v) return false;
    }
    for (; i < bytes; i += sizeof(wchar_t))
      if (*reinterpret_cast<const wchar_t*>(x + i) != *reinterpret_cast<const wchar_t*>(y + i))
        return false;
    return true;
  }

  static std::size_t slotOf(const std::wstring& text) {
    auto address = reinterpret_cast<std::uintptr_t>(text.data());
    std::uint64_t h = (static_cast<std::uint64_t>(address) ^ (text.size() << 48)) *
                      0x9E3779B97F4A7C15ULL;
    return static_cast<std::size_t>(h >> 58);  // the top 6 bits: 64 slots
  }

  static void remember(Recent& slot, const std::wstring& text, Entries::iterator it) {
    slot.data = text.data();
    slot.size = text.size();
    slot.key = &it->first;
    slot.entry = &it->second;
  }

  void dropUnpinned() {
    for (Recent& slot : m_recent) slot = Recent();
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second.parsed->pins == 0) {
        m_chars -= it->first.size();
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  void evictOlderHalf() {
    for (Recent& slot : m_recent) slot = Recent();
    std::vector<std::uint64_t> uses;
    uses.reserve(m_entries.size());
    for (const auto& e : m_entries) uses.push_back(e.second.lastUse);
    auto middle = uses.begin() + static_cast<std::ptrdiff_t>(uses.size() / 2);
    std::nth_element(uses.begin(), middle, uses.end());
    std::uint64_t cut = uses.empty() ? 0 : *middle;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
      if (it->second.lastUse <= cut && it->second.parsed->pins == 0) {
        m_chars -= it->first.size();
        it = m_entries.erase(it);
      } else {
        ++it;
      }
    }
  }

  Entries m_entries;
  std::size_t m_chars = 0;
  std::uint64_t m_clock = 0;
  std::uint64_t m_generation = 0;
  Recent m_recent[kRecentSlots];
};

// The thread's store, made on its first evaluation. Reached through a plain
// pointer (no initialisation check on each evaluation); the owner frees the
// store when the thread ends. An evaluation after that (from another
// object's destructor at thread end) parses without keeping.
thread_local ParseCache* t_cache = nullptr;
thread_local bool t_cacheGone = false;

struct ParseCacheOwner {
  std::unique_ptr<ParseCache> cache;
  ~ParseCacheOwner() {
    t_cache = nullptr;
    t_cacheGone = true;
  }
};
thread_local ParseCacheOwner t_cacheOwner;

ParsedUse parsedExpression(const std::wstring& text) {
  ParseCache* cache = t_cache;
  if (cache == nullptr) {
    if (t_cacheGone) return ParsedUse(nullptr, parse(text));
    t_cacheOwner.cache = std::make_unique<ParseCache>();
    cache = t_cache = t_cacheOwner.cache.get();
  }
  return cache->get(text);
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
      case Int: return new xInt(std::wstring(), i);
      case Bool: return new xBool(std::wstring(), i != 0);
      default: return new xReal(std::wstring(), r);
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

  // Works a numeric subtree out on plain numbers; fails when a name is
  // unknown or its value is not exactly an xInt, xReal or xBool, or when a
  // numeric function leaves the call to its general entry.
  // A numeric subtree changes no values (numeric functions have no side
  // effects), so the expression's stamp is read once for all its names.
  Scalar numericRoot(const Node& n) {
    m_numericStamp = xExpressionStamp::of(m_context);
    return numeric(n);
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

// Every change of any expression's values takes a new number, so a stamp
// never comes back, not even for a new expression at a freed address.
std::atomic<std::uint64_t> g_stamps{1};

std::uint64_t newStamp() { return g_stamps.fetch_add(1, std::memory_order_relaxed); }

}  // namespace

xExpression::xExpression() : m_stamp(newStamp()) {}

xExpression::~xExpression() { Clear(); }

xExpression::xExpression(const xExpression& other) : m_stamp(newStamp()) {
  m_values.reserve(other.m_values.size());
  m_byName.reserve(other.m_values.size());
  for (const xVariant* v : other.m_values) {
    m_values.push_back(v->Clone());
    m_byName[m_values.back()->GetName()] = m_values.back();
  }
}

xExpression& xExpression::operator=(const xExpression& other) {
  if (this != &other) {
    xExpression copy(other);
    std::swap(m_values, copy.m_values);
    std::swap(m_byName, copy.m_byName);
    m_stamp = newStamp();
  }
  return *this;
}

void xExpression::Clear() {
  m_stamp = newStamp();
  for (xVariant* v : m_values) delete v;
  m_values.clear();
  m_byName.clear();
}

void xExpression::AddVariant(xVariant* value) {
  if (value == nullptr) return;
  // Room first, so that nothing below fails half-way.
  if (m_values.size() == m_values.capacity()) m_values.reserve(2 * m_values.size() + 8);
  // One look-up finds the name or adds it.
  auto [found, added] = m_byName.try_emplace(value->GetName(), value);
  if (!added) {
    if (found->second == value) return;  // added before
    // A value of that name goes: it is deleted and leaves the order.
    m_values.erase(std::find(m_values.begin(), m_values.end(), found->second));
    delete found->second;
    found->second = value;
  }
  m_stamp = newStamp();
  m_values.push_back(value);
}

xVariant* xExpression::Find(const std::wstring& name) const {
  auto found = m_byName.find(name);
  return found == m_byName.end() ? nullptr : found->second;
}

namespace {

// The result of evaluating a text: a plain number, or a value.
struct Outcome {
  Scalar number = Scalar::fail();
  std::unique_ptr<xVariant> value;  // owned by the caller, as Eval gives it
};

// Evaluates text in context; raises xExpressionError as Eval documents.
Outcome evaluate(xExpression& context, const std::wstring& text) {
  Outcome outcome;
  std::size_t first = 0;
  while (first < text.size() && isSpace(text[first])) ++first;
  if (first == text.size()) {
    outcome.value.reset(new xVariant());
    return outcome;
  }

  ParsedUse parsed = parsedExpression(text);

  Evaluator evaluator(context, parsed->nodes, parsed->args);
  try {
    Value value = evaluator.evalTop(parsed->root, outcome.number);
    if (outcome.number.failed()) outcome.value.reset(value.release());
    return outcome;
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
}

}  // namespace

xVariant* xExpression::Eval(const std::wstring& text) {
  Outcome outcome = evaluate(*this, text);
  if (!outcome.number.failed()) return outcome.number.box();
  return outcome.value.release();
}

// A number converts as xInt, xBool and xReal do (xVariant.cpp).
double xExpression::EvalDouble(const std::wstring& text) {
  Outcome outcome = evaluate(*this, text);
  if (outcome.number.failed()) return outcome.value->toDouble();
  return outcome.number.toDouble();
}

int xExpression::EvalInt(const std::wstring& text) {
  Outcome outcome = evaluate(*this, text);
  if (outcome.number.failed()) return outcome.value->toInt();
  if (outcome.number.integral()) return outcome.number.i;
  return xReal(std::wstring(), outcome.number.r).toInt();
}

bool xExpression::EvalBool(const std::wstring& text) {
  Outcome outcome = evaluate(*this, text);
  if (outcome.number.failed()) return outcome.value->toBool();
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
