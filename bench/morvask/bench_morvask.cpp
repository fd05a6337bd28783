// Speed of the base library's hot paths: evaluating template expressions
// (evaluated again and again, as templates and modules do), variable lookup
// among many variables, and reading a 1 MB XML file.
//
// Anchors for the expressions, beside BM_Eval*: muparser's evaluation of an
// expression parsed once (BM_Muparser*, when the benchmark is built with
// muparser), and a hand-written evaluator of a tree parsed beforehand, over
// doubles with variables bound by address (BM_Anchor*).
#include <benchmark/benchmark.h>
#include <libxml/parser.h>
#ifdef QB_HAVE_MUPARSER
#include <muParser.h>
#endif
#ifdef QB_HAVE_PUGIXML
#include <pugixml.hpp>
#endif

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Morvask.h"
#include "os/codepage.h"

namespace {

// sin as the toolbox registers its one-argument math functions: with a
// numeric entry beside the general one.
class SinFunction : public xNumericFunction {
 public:
  SinFunction() : xNumericFunction(L"sin") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1 || stack.size() < 1) return;
    xVariantPointer x = stack.top();
    stack.pop(false);
    stack.push(new xReal(std::wstring(), std::sin(x->toDouble())));
  }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 1) return false;
    result = std::sin(args[0]);
    return true;
  }
};
FunctionAdd addSin(new SinFunction);

// sqrt as the toolbox registers it (numeric entry beside the general one).
class SqrtFunction : public xNumericFunction {
 public:
  SqrtFunction() : xNumericFunction(L"sqrt") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1 || stack.size() < 1) return;
    xVariantPointer x = stack.top();
    stack.pop(false);
    stack.push(new xReal(std::wstring(), std::sqrt(x->toDouble())));
  }
  bool CallNumbers(const double* args, int argCount, double& result) const override {
    if (argCount != 1) return false;
    result = std::sqrt(args[0]);
    return true;
  }
};
FunctionAdd addSqrt(new SqrtFunction);

// The same sin through the argument stack only (as functions of other
// libraries without a numeric entry are called).
class StackSinFunction : public xFunction {
 public:
  StackSinFunction() : xFunction(L"stack_sin") {}
  void Call(xStack& stack, int argCount) override {
    if (argCount != 1 || stack.size() < 1) return;
    xVariantPointer x = stack.top();
    stack.pop(false);
    stack.push(new xReal(std::wstring(), std::sin(x->toDouble())));
  }
};
FunctionAdd addStackSin(new StackSinFunction);

xExpression templateContext() {
  xExpression e;
  e.AddVariant(new xReal(L"M_PI", 3.141592653589793));
  e.AddVariant(new xReal(L"drawingScale", 100));
  e.AddVariant(new xInt(L"drawingMode", 1));
  for (const wchar_t* name : {L"h", L"b", L"tw", L"t", L"r", L"r1", L"blockScale"})
    e.AddVariant(new xReal(name, 10));
  e.AddVariant(new xPoint(L"p", 1, 2, 0));
  auto* pts = new xArray(L"pts");
  for (int i = 0; i < 8; ++i) pts->items.emplace_back(new xPoint(std::wstring(), i, i * 2, 0));
  e.AddVariant(pts);
  return e;
}

// The text is made once, as a template's attribute text is read once and
// evaluated again and again.
void evalLoop(benchmark::State& state, const wchar_t* text) {
  xExpression e = templateContext();
  const std::wstring expression(text);
  for (auto _ : state) {
    xVariantPointer v = e.Eval(expression);
    benchmark::DoNotOptimize(v.get());
  }
}

void BM_EvalTemplateExpression(benchmark::State& state) {
  evalLoop(state, L"2*(b-t)*sin(M_PI/4)+r");
}
BENCHMARK(BM_EvalTemplateExpression);

void BM_EvalTemplateExpressionStackFunction(benchmark::State& state) {
  evalLoop(state, L"2*(b-t)*stack_sin(M_PI/4)+r");
}
BENCHMARK(BM_EvalTemplateExpressionStackFunction);

void BM_EvalCondition(benchmark::State& state) { evalLoop(state, L"drawingMode == 1 and h > 2*t"); }
BENCHMARK(BM_EvalCondition);

void BM_EvalMemberAccess(benchmark::State& state) { evalLoop(state, L"pts.get(3).x + pts.length*p.y"); }
BENCHMARK(BM_EvalMemberAccess);

// The same texts read as a number and as a truth value, as the interpreters'
// statements read their attributes (no value made on the heap).
void BM_EvalDoubleTemplateExpression(benchmark::State& state) {
  xExpression e = templateContext();
  const std::wstring expression(L"2*(b-t)*sin(M_PI/4)+r");
  for (auto _ : state) {
    double v = e.EvalDouble(expression);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_EvalDoubleTemplateExpression);

// Short dimension texts of the templates, read as numbers.
void evalDoubleLoop(benchmark::State& state, const wchar_t* text) {
  xExpression e = templateContext();
  const std::wstring expression(text);
  for (auto _ : state) {
    double v = e.EvalDouble(expression);
    benchmark::DoNotOptimize(v);
  }
}

// One operation: what a kept text costs besides its arithmetic (the look-up
// of the text and the checks of its compiled form).
void BM_EvalDoubleOneOperation(benchmark::State& state) { evalDoubleLoop(state, L"h*2"); }
BENCHMARK(BM_EvalDoubleOneOperation);

void BM_EvalHalfHeightLessT(benchmark::State& state) { evalLoop(state, L"h/2-t"); }
BENCHMARK(BM_EvalHalfHeightLessT);
void BM_EvalDoubleHalfHeightLessT(benchmark::State& state) { evalDoubleLoop(state, L"h/2-t"); }
BENCHMARK(BM_EvalDoubleHalfHeightLessT);
void BM_EvalHalfDiagonal(benchmark::State& state) { evalLoop(state, L"sqrt(b*b+h*h)/2"); }
BENCHMARK(BM_EvalHalfDiagonal);
void BM_EvalDoubleHalfDiagonal(benchmark::State& state) {
  evalDoubleLoop(state, L"sqrt(b*b+h*h)/2");
}
BENCHMARK(BM_EvalDoubleHalfDiagonal);

void BM_EvalBoolCondition(benchmark::State& state) {
  xExpression e = templateContext();
  const std::wstring expression(L"drawingMode == 1 and h > 2*t");
  for (auto _ : state) {
    bool v = e.EvalBool(expression);
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_EvalBoolCondition);

// ---- the anchor: a pre-parsed tree over doubles ------------------------------

struct AnchorNode {
  enum Op { Const, Var, Add, Sub, Mul, Div, Sin, Eq, Gt, And } op;
  double value = 0;
  const double* var = nullptr;
  int a = -1, b = -1;
};

double anchorEval(const std::vector<AnchorNode>& nodes, int i) {
  const AnchorNode& n = nodes[static_cast<size_t>(i)];
  switch (n.op) {
    case AnchorNode::Const: return n.value;
    case AnchorNode::Var: return *n.var;
    case AnchorNode::Add: return anchorEval(nodes, n.a) + anchorEval(nodes, n.b);
    case AnchorNode::Sub: return anchorEval(nodes, n.a) - anchorEval(nodes, n.b);
    case AnchorNode::Mul: return anchorEval(nodes, n.a) * anchorEval(nodes, n.b);
    case AnchorNode::Div: return anchorEval(nodes, n.a) / anchorEval(nodes, n.b);
    case AnchorNode::Sin: return std::sin(anchorEval(nodes, n.a));
    case AnchorNode::Eq: return anchorEval(nodes, n.a) == anchorEval(nodes, n.b) ? 1 : 0;
    case AnchorNode::Gt: return anchorEval(nodes, n.a) > anchorEval(nodes, n.b) ? 1 : 0;
    case AnchorNode::And: return anchorEval(nodes, n.a) != 0 && anchorEval(nodes, n.b) != 0 ? 1 : 0;
  }
  return 0;
}

// Values of the variables, bound by address as a compiled expression binds them.
struct AnchorValues {
  double pi = 3.141592653589793, drawingMode = 1, h = 10, b = 10, t = 10, r = 10;
};

// 2*(b-t)*sin(M_PI/4)+r
void BM_AnchorTemplateExpression(benchmark::State& state) {
  AnchorValues v;
  std::vector<AnchorNode> n = {
      {AnchorNode::Const, 2},           {AnchorNode::Var, 0, &v.b},     {AnchorNode::Var, 0, &v.t},
      {AnchorNode::Sub, 0, nullptr, 1, 2}, {AnchorNode::Mul, 0, nullptr, 0, 3},
      {AnchorNode::Var, 0, &v.pi},      {AnchorNode::Const, 4},         {AnchorNode::Div, 0, nullptr, 5, 6},
      {AnchorNode::Sin, 0, nullptr, 7}, {AnchorNode::Mul, 0, nullptr, 4, 8},
      {AnchorNode::Var, 0, &v.r},       {AnchorNode::Add, 0, nullptr, 9, 10}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    double result = anchorEval(n, 11);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AnchorTemplateExpression);

// drawingMode == 1 and h > 2*t
void BM_AnchorCondition(benchmark::State& state) {
  AnchorValues v;
  std::vector<AnchorNode> n = {
      {AnchorNode::Var, 0, &v.drawingMode}, {AnchorNode::Const, 1}, {AnchorNode::Eq, 0, nullptr, 0, 1},
      {AnchorNode::Var, 0, &v.h},           {AnchorNode::Const, 2}, {AnchorNode::Var, 0, &v.t},
      {AnchorNode::Mul, 0, nullptr, 4, 5},  {AnchorNode::Gt, 0, nullptr, 3, 6},
      {AnchorNode::And, 0, nullptr, 2, 7}};
  for (auto _ : state) {
    benchmark::DoNotOptimize(v);
    double result = anchorEval(n, 8);
    benchmark::DoNotOptimize(result);
  }
}
BENCHMARK(BM_AnchorCondition);

#ifdef QB_HAVE_MUPARSER
// ---- the anchor: muparser ----------------------------------------------------

// The text parsed once (SetExpr), evaluated again and again (Eval), with the
// variables of templateContext() bound by address (DefineVar); M_PI is a
// variable as in templateContext(), not a constant muparser could fold.
void muparserLoop(benchmark::State& state, const char* text) {
  AnchorValues v;
  try {
    mu::Parser parser;
    parser.DefineVar("M_PI", &v.pi);
    parser.DefineVar("drawingMode", &v.drawingMode);
    parser.DefineVar("h", &v.h);
    parser.DefineVar("b", &v.b);
    parser.DefineVar("t", &v.t);
    parser.DefineVar("r", &v.r);
    parser.SetExpr(text);
    benchmark::DoNotOptimize(parser.Eval());  // the first Eval compiles the text
    for (auto _ : state) {
      double result = parser.Eval();
      benchmark::DoNotOptimize(result);
    }
  } catch (const mu::Parser::exception_type& e) {
    state.SkipWithError(e.GetMsg().c_str());
  }
}

void BM_MuparserTemplateExpression(benchmark::State& state) {
  muparserLoop(state, "2*(b-t)*sin(M_PI/4)+r");
}
BENCHMARK(BM_MuparserTemplateExpression);

void BM_MuparserCondition(benchmark::State& state) {
  muparserLoop(state, "drawingMode == 1 && h > 2*t");
}
BENCHMARK(BM_MuparserCondition);

void BM_MuparserHalfHeightLessT(benchmark::State& state) { muparserLoop(state, "h/2-t"); }
BENCHMARK(BM_MuparserHalfHeightLessT);

void BM_MuparserHalfDiagonal(benchmark::State& state) { muparserLoop(state, "sqrt(b*b+h*h)/2"); }
BENCHMARK(BM_MuparserHalfDiagonal);
#endif

// ---- variables ---------------------------------------------------------------

// One evaluation among N variables: flat when lookup does not grow with N.
void BM_EvalAmongVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  xExpression e;
  for (int i = 0; i < count; ++i) e.AddVariant(new xReal(L"v" + std::to_wstring(i), i));
  const std::wstring text = L"v0 + v" + std::to_wstring(count - 1) + L" * 2";
  for (auto _ : state) {
    xVariantPointer v = e.Eval(text);
    benchmark::DoNotOptimize(v.get());
  }
  state.SetComplexityN(count);
}
BENCHMARK(BM_EvalAmongVariables)->RangeMultiplier(10)->Range(10, 100000)->Complexity();

// Adding N variables; the time per variable stays flat when adding does not grow with N.
void BM_AddVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) names.push_back(L"v" + std::to_wstring(i));
  for (auto _ : state) {
    xExpression e;
    for (int i = 0; i < count; ++i) e.AddVariant(new xReal(names[static_cast<size_t>(i)], i));
    benchmark::DoNotOptimize(e.Variants().data());
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetComplexityN(count);
}
BENCHMARK(BM_AddVariables)->RangeMultiplier(10)->Range(10, 100000)->Complexity()->Unit(benchmark::kMicrosecond);

// What BM_AddVariables spends besides the expression: making the N values
// and deleting them (the heap's own cost, which rises as N values outgrow
// the caches). BM_AddVariables minus this is the cost of adding to the index.
void BM_MakeDropVariables(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  std::vector<std::wstring> names;
  for (int i = 0; i < count; ++i) names.push_back(L"v" + std::to_wstring(i));
  std::vector<xVariant*> values;
  values.reserve(static_cast<std::size_t>(count));
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) values.push_back(new xReal(names[static_cast<size_t>(i)], i));
    benchmark::DoNotOptimize(values.data());
    for (xVariant* v : values) delete v;
    values.clear();
  }
  state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_MakeDropVariables)->RangeMultiplier(10)->Range(10, 100000)->Unit(benchmark::kMicrosecond);

// About 1 MB (UTF-8) of section library: groups of section elements with numeric children.
std::string makeXmlFile(const char* encodingName) {
  XmlNode root(L"截面库");
  int n = 0;
  for (int g = 0; g < 90; ++g) {
    XmlNode& group = root.children.emplace_back(L"group");
    group.SetProperty(L"name", L"热轧H型钢 " + lexical_cast<std::wstring>(g));
    for (int s = 0; s < 60; ++s, ++n) {
      XmlNode& section = group.children.emplace_back(L"section");
      section.SetProperty(L"name", L"HW" + lexical_cast<std::wstring>(100 + n) + L"x100");
      section.SetProperty(L"type", L"热轧H型钢");
      section.SetProperty(L"libName", L"GB/T 11263-2017");
      for (const wchar_t* p : {L"h", L"b", L"tw", L"t", L"r"})
        section.children.emplace_back(p).text = lexical_cast<std::wstring>(n * 0.25 + 6.5);
    }
  }
  std::string path = "/tmp/bench_morvask_" + std::to_string(getpid()) + "_" + encodingName + ".xml";
  root.Save(std::wstring(path.begin(), path.end()));
  if (std::string(encodingName) == "gbk") {
    // The same document declared and encoded as GBK.
    std::wstring markup = L"<?xml version=\"1.0\" encoding=\"GBK\"?>\n" + root.GetContent();
    std::string bytes = to_multibyte(markup);
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
  }
  return path;
}

void readLoop(benchmark::State& state, const char* encodingName) {
  std::string path = makeXmlFile(encodingName);
  std::wstring wpath(path.begin(), path.end());
  FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  long size = std::ftell(f);
  std::fclose(f);
  for (auto _ : state) {
    XmlNode node;
    if (!node.ReadFile(wpath)) state.SkipWithError("ReadFile failed");
    benchmark::DoNotOptimize(node.children.data());
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["file_kb"] = static_cast<double>(size) / 1024;
  std::remove(path.c_str());
}

// ---- the shipped section library beside libxml2's and pugixml's DOM ------------

// The shipped standard section library, and a file of the same elements
// a hundred times over (the root's children repeated), made once.
std::string sectionLibraryPath(int copies) {
  const std::string shipped = QB_SOURCE_DIR "/data/Sections/截面库_GB.xml";
  if (copies == 1) return shipped;
  static std::string path;
  if (!path.empty()) return path;
  std::FILE* in = std::fopen(shipped.c_str(), "rb");
  std::string bytes;
  if (in != nullptr) {
    char buffer[65536];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
      bytes.append(buffer, got);
    std::fclose(in);
  }
  // Everything between the root's start tag and its end tag, repeated.
  const std::size_t open = bytes.find("<截面库>");
  const std::size_t close = bytes.rfind("</截面库>");
  if (open == std::string::npos || close == std::string::npos) return shipped;
  const std::size_t inner = open + std::string("<截面库>").size();
  std::string out = bytes.substr(0, inner);
  for (int i = 0; i < copies; ++i) out += bytes.substr(inner, close - inner);
  out += bytes.substr(close);
  path = "/tmp/bench_morvask_" + std::to_string(getpid()) + "_sections_x100.xml";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  std::fwrite(out.data(), 1, out.size(), f);
  std::fclose(f);
  std::atexit([] { std::remove(path.c_str()); });
  return path;
}

void setFileCounters(benchmark::State& state, const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  long size = 0;
  if (f != nullptr) {
    std::fseek(f, 0, SEEK_END);
    size = std::ftell(f);
    std::fclose(f);
  }
  state.SetBytesProcessed(state.iterations() * size);
  state.counters["file_kb"] = static_cast<double>(size) / 1024;
}

// XmlNode::ReadFile: the file read, decoded and turned into the node tree.
void BM_ReadSectionLibrary(benchmark::State& state) {
  const std::string path = sectionLibraryPath(static_cast<int>(state.range(0)));
  const std::wstring wpath = os::from_utf8(path);
  for (auto _ : state) {
    XmlNode node;
    if (!node.ReadFile(wpath)) state.SkipWithError("ReadFile failed");
    benchmark::DoNotOptimize(node.children.data());
  }
  setFileCounters(state, path);
}
BENCHMARK(BM_ReadSectionLibrary)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

// Anchor: libxml2's document tree of the same file (read, parsed, freed).
void BM_Libxml2ReadSectionLibrary(benchmark::State& state) {
  const std::string path = sectionLibraryPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    xmlDocPtr doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (doc == nullptr) state.SkipWithError("xmlReadFile failed");
    benchmark::DoNotOptimize(doc);
    xmlFreeDoc(doc);
  }
  setFileCounters(state, path);
}
BENCHMARK(BM_Libxml2ReadSectionLibrary)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);

#ifdef QB_HAVE_PUGIXML
// Anchor: pugixml's document of the same file (read, parsed in place, freed).
void BM_PugixmlReadSectionLibrary(benchmark::State& state) {
  const std::string path = sectionLibraryPath(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    pugi::xml_document doc;
    if (!doc.load_file(path.c_str())) state.SkipWithError("load_file failed");
    benchmark::DoNotOptimize(doc.first_child().internal_object());
  }
  setFileCounters(state, path);
}
BENCHMARK(BM_PugixmlReadSectionLibrary)->Arg(1)->Arg(100)->Unit(benchmark::kMicrosecond);
#endif

void BM_ReadXml1MB_Utf8(benchmark::State& state) { readLoop(state, "utf8"); }
BENCHMARK(BM_ReadXml1MB_Utf8)->Unit(benchmark::kMillisecond);

void BM_ReadXml1MB_Gbk(benchmark::State& state) { readLoop(state, "gbk"); }
BENCHMARK(BM_ReadXml1MB_Gbk)->Unit(benchmark::kMillisecond);

}  // namespace
