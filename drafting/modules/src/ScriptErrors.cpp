// Evaluator and interpreter errors in Chinese, with the place of the fault.
#include "ScriptErrors.h"

#include <algorithm>
#include <cwchar>
#include <exception>
#include <utility>

#include "os/codepage.h"

namespace tessary {

namespace {

// A text shorter than lead compares unequal, so no length check is needed first.
bool startsWith(const std::wstring& text, const std::wstring& lead) { return text.compare(0, lead.size(), lead) == 0; }

// The name between the first pair of single quotes after `lead`, or empty.
std::wstring quotedAfter(const std::wstring& text, const std::wstring& lead) {
    // For example, "unknown name 'x1' in …" with lead "unknown name '" gives "x1". A missing
    // closing quote, or one right after lead, gives empty, which callers treat as no match.
    if (!startsWith(text, lead)) return std::wstring();
    const std::size_t end = text.find(L'\'', lead.size());
    return end == std::wstring::npos ? std::wstring() : text.substr(lead.size(), end - lead.size());
}

// The evaluator's type names in the words a module author knows.
std::wstring typeWord(const std::wstring& name) {
    // A name not in the table is returned unchanged.
    static const std::pair<const wchar_t*, const wchar_t*> kWords[] = {
        {L"xInt", L"整数"},   {L"xReal", L"实数"},        {L"xBool", L"布尔值"},        {L"xString", L"文字"},
        {L"xPoint", L"点"},   {L"xArray", L"数组"},       {L"ListBoolean", L"多选项"},  {L"ListString", L"列表"},
        {L"xSection", L"截面"}, {L"xPointList", L"点列表"},
    };
    for (const auto& [from, to] : kWords)
        if (name == from) return to;
    return name;
}

// "operator + cannot combine xPoint and xString" and its kin: the operator
// and the two type names.
bool operands(const std::wstring& message, const std::wstring& verb, std::wstring& op, std::wstring& a,
              std::wstring& b) {
    // Take "operator + cannot combine xPoint and xString". The verb is found at 10, so op is
    // substr(9, 1) = "+". rest starts after the verb and its two spaces, giving "xPoint and
    // xString", so a is 点 and b is 文字.
    if (!startsWith(message, L"operator ")) return false;
    const std::size_t verbAt = message.find(L" " + verb + L" ");
    if (verbAt == std::wstring::npos) return false;
    op = message.substr(9, verbAt - 9);
    const std::wstring rest = message.substr(verbAt + verb.size() + 2);
    const std::size_t andAt = rest.find(L" and ");
    if (andAt == std::wstring::npos) return false;
    a = typeWord(rest.substr(0, andAt));
    b = typeWord(rest.substr(andAt + 5));
    return true;
}

// An expression quoted in a message is shortened to about this many
// characters, so that a line stays short enough to be printed whole.
constexpr std::size_t kQuotedLength = 200;

// The expression as quoted: a long one is cut around the place of the fault
// (or after its start), marked with "…" where text was left out.
std::wstring quoted(const std::wstring& expression, std::size_t position) {
    // Take a 500-character expression with the fault at 400. from = min(300, 300) = 300, giving
    // "…" plus the last 200 characters. At 150, from = 50, with "…" on both sides. At 50 or npos,
    // the first 200 characters are kept with a trailing "…".
    if (expression.size() <= kQuotedLength) return expression;
    std::size_t from = 0;
    if (position != xExpressionError::npos && position > kQuotedLength / 2)
        from = std::min(position - kQuotedLength / 2, expression.size() - kQuotedLength);
    const std::size_t to = from + kQuotedLength;
    return (from > 0 ? L"…" : L"") + expression.substr(from, kQuotedLength) + (to < expression.size() ? L"…" : L"");
}

}  // namespace

std::wstring translateExpressionMessage(const std::wstring& message, bool inReferencedModule) {
    // Each quoted form matches only with a non-empty name. Otherwise the message falls through to
    // the later forms, and at last to the generic prefix.
    if (std::wstring name = quotedAfter(message, L"unknown name '"); !name.empty()) {
        std::wstring text = L"未知的名称 " + name;
        if (inReferencedModule)
            text += L"（被引用的模块看不到调用者的变量，drawingMode 和调用者的输入都不在其中；"
                    L"需要的值请由 refNode 的子元素传入）";
        return text;
    }
    if (std::wstring name = quotedAfter(message, L"unknown function '"); !name.empty())
        return L"未知的函数 " + name;
    if (std::wstring name = quotedAfter(message, L"function '"); !name.empty())
        return L"函数 " + name + L" 没有得出结果（参数个数不对？）";
    if (std::wstring name = quotedAfter(message, L"unknown member function '"); !name.empty())
        return L"没有成员函数 " + name;
    if (std::wstring name = quotedAfter(message, L"unknown member '"); !name.empty()) return L"没有成员 " + name;
    if (std::wstring c = quotedAfter(message, L"unexpected character '"); !c.empty())
        return L"不能识别的字符 " + c;
    std::wstring op, a, b;
    if (operands(message, L"cannot combine", op, a, b)) return L"运算 " + op + L" 不能用于" + a + L"和" + b;
    if (operands(message, L"cannot compare", op, a, b)) return L"比较 " + op + L" 不能用于" + a + L"和" + b;
    // 22 is the length of "unary - cannot negate ", so the rest is the type name.
    if (startsWith(message, L"unary - cannot negate "))
        return L"不能对" + typeWord(message.substr(22)) + L"取负";
    // Referenced modules (the interpreter's words: the module after the colon,
    // then its file on a line of its own).
    auto after = [&](const wchar_t* lead, std::wstring& first, std::wstring& second) {
        if (!startsWith(message, lead)) return false;
        const std::wstring rest = message.substr(std::wcslen(lead));
        const std::size_t cut = rest.find(L'\n');
        first = rest.substr(0, cut);
        second = cut == std::wstring::npos ? std::wstring() : rest.substr(cut + 1);
        return true;
    };
    std::wstring first, second;
    if (after(L"referenced module file not found: ", first, second)) return L"找不到被引用的模块文件 " + first;
    if (after(L"referenced module file cannot be read: ", first, second))
        return L"被引用的模块文件 " + first + L" 无法读取";
    if (after(L"referenced module file nested too deep: ", first, second))
        return L"被引用的模块文件 " + first + L" 无法读取（元素嵌套超过 " + std::to_wstring(XmlNode::kMaxDepth) + L" 层）";
    if (after(L"referenced module not in its file: ", first, second))
        return L"模块文件 " + second + L" 中没有被引用的模块 " + first;
    if (after(L"referenced module without Input or Output: ", first, second))
        return L"被引用的模块 " + first + L"（" + second + L"）缺少 Input 或 Output";
    if (after(L"referenced modules nested deeper than: ", first, second))
        return L"被引用的模块嵌套超过 " + first + L" 层，此处的引用未绘制";
    // Bounds on values (ValueLimits.h of the base library).
    if (after(L"text longer than ", first, second))
        return L"文字长度超过上限（" + first.substr(0, first.find(L' ')) + L" 个字符）";
    if (after(L"list longer than ", first, second))
        return L"数组长度超过上限（" + first.substr(0, first.find(L' ')) + L" 个元素）";
    if (after(L"values take more than ", first, second)) return L"变量占用的内存超过上限（" + first + L"）";
    // Entities a drawing would not take as given, and the entity ceiling.
    if (after(L"not above 0: ", first, second)) return first + L" 必须大于 0";
    if (after(L"negative: ", first, second)) return first + L" 不能为负";
    if (after(L"entities past the run's ceiling: ", first, second))
        return L"此语句的 " + first + L" 个图元会使本次运行的图元数超过上限（" + second + L" 个），未绘制";
    // Whole-message matches, tried only after every prefix form above has failed.
    static const std::pair<const wchar_t*, const wchar_t*> kExact[] = {
        {L"value is not finite", L"值不是有限数（除数为零或超出范围）"},
        {L"value beyond the int range", L"值超出整数范围（-2147483648 至 2147483647）"},
        {L"value beyond the range of a drawing", L"值超出图形能容纳的范围（绝对值大于 1e30）"},
        {L"section too far from the origin to keep its shape", L"截面离原点太远，图形的数值精度保不住截面的形状，未绘制"},
        {L"out of memory", L"内存不足"},
        {L"refNode needs fileName and moduleName", L"refNode 缺少 fileName 或 moduleName"},
        {L"malformed number", L"数字写法有误"},
        {L"unterminated string", L"文字缺少结尾的引号"},
        {L"'=' assigns only to a name at the start; compare with '=='", L"“=”只能在开头给名称赋值，比较请用“==”"},
        {L"unexpected text after the expression", L"表达式后面有多余的内容"},
        {L"expected a member name after '.'", L"“.”后面应是成员名"},
        {L"expression nested too deeply", L"表达式嵌套太深"},
        {L"unexpected end of the expression", L"表达式不完整"},
        {L"expected a value", L"此处应是一个值"},
        {L"expected ')' or ',' in the argument list", L"参数表中应是“)”或“,”"},
        {L"expected ')'", L"缺少“)”"},
        {L"array index out of range in set", L"数组下标超出范围"},
    };
    for (const auto& [from, to] : kExact)
        if (message == from) return to;
    // 19 is the length of "evaluation failed: ". Any other message keeps its own words behind a
    // generic prefix.
    if (startsWith(message, L"evaluation failed: ")) return L"求值失败: " + message.substr(19);
    return L"表达式出错: " + message;
}

// A place within the expression is reported 1-based, so position 0 gives 第 1 个字符处. Position equal
// to the length gives 末尾处, and npos or anything beyond adds no place. An empty expression gives
// the translated message alone.
std::wstring expressionErrorText(const std::wstring& message, const std::wstring& expression,
                                 std::size_t position, bool inReferencedModule) {
    std::wstring text = translateExpressionMessage(message, inReferencedModule);
    if (expression.empty()) return text;
    text += L"，表达式 \"" + quoted(expression, position) + L"\"";
    if (position != xExpressionError::npos && position < expression.size())
        text += L" 第 " + std::to_wstring(position + 1) + L" 个字符处";
    else if (position == expression.size())
        text += L" 末尾处";
    return text;
}

// Only expression errors carry an expression and position. Any other exception's what() text is
// converted from UTF-8.
std::wstring errorText(const std::exception& error) {
    if (const auto* expression = dynamic_cast<const xExpressionError*>(&error))
        return expressionErrorText(expression->message(), expression->expression(), expression->position());
    return os::from_utf8(error.what());
}

// A failure counts as inside a referenced module when it names either a file or a module. That
// adds the referenced-module hint for unknown names, and the count is added only when the
// statement failed more than once.
std::wstring failureText(const std::wstring& moduleName, const StatementFailure& failure) {
    const bool referenced = !failure.referencedFile.empty() || !failure.referencedModule.empty();
    std::wstring text = L"模块 " + moduleName;
    if (referenced)
        text += L" 引用的模块 " + failure.referencedModule + L"（" + failure.referencedFile + L"）";
    text += L" 的语句出错，已跳过: " + failure.statement + L": " +
            expressionErrorText(failure.message, failure.expression, failure.position, referenced);
    if (failure.count > 1) text += L"（共 " + std::to_wstring(failure.count) + L" 次）";
    return text;
}

}  // namespace tessary
