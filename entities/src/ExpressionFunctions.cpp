// Script functions that Brivane adds to every evaluator of the process: math
// functions, points and vectors, text width and reading angle, drawing
// settings presets, value conversions, max, min and line intersection. They
// are registered during the library's static initialisation.
#include <cmath>
#include <numbers>
#include <string>

#include "EntityContainer.h"
#include "InterpreterState.h"
#include "Morvask.h"
#include "StatementAttributes.h"

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;

// Removes the top value of the stack and hands it to the caller.
xVariantPointer take(xStack& stack) {
    xVariant* value = stack.top();
    stack.pop(false);
    return xVariantPointer(value);
}

xPoint3D takePoint(xStack& stack) { return take(stack)->toPoint(); }
double takeDouble(xStack& stack) { return take(stack)->toDouble(); }

double length(const xPoint3D& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
xPoint3D minus(const xPoint3D& a, const xPoint3D& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(const xPoint3D& a, const xPoint3D& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

void pushReal(xStack& stack, double value) { stack.push(new xReal(std::wstring(), value)); }
void pushPoint(xStack& stack, double x, double y, double z) {
    stack.push(new xPoint(std::wstring(), x, y, z));
}

// Functions with a numeric entry (xNumericFunction) are worked out on plain
// numbers when every argument is one: the one-argument math functions, Pow,
// max, min, Modul and asReal.

// One class for every one-argument math function (with a numeric entry).
class func_double2doulbe : public xNumericFunction {
public:
    func_double2doulbe(const wchar_t* name, double (*function)(double))
        : xNumericFunction(name), m_function(function) {}
    void Call(xStack& stack, int argCount) override {
        if (stack.size() < argCount || argCount != 1) return;
        pushReal(stack, m_function(takeDouble(stack)));
    }
    bool CallNumbers(const double* args, int argCount, double& result) const override {
        if (argCount != 1) return false;
        result = m_function(args[0]);
        return true;
    }

private:
    double (*m_function)(double);
};

class func_point : public xFunction {
public:
    func_point() : xFunction(L"Point") {}
    void Call(xStack& stack, int argCount) override {
        if (stack.size() < argCount || argCount != 2) return;
        const double y = takeDouble(stack);
        const double x = takeDouble(stack);
        pushPoint(stack, x, y, 0);
    }
};

// The number a value reads as; serves "Modul" and "asReal". On plain numbers
// it is the number itself (a point's length needs a point).
void callAsDouble(xStack& stack) {
    if (stack.size() < 1) return;
    pushReal(stack, takeDouble(stack));
}

bool numbersAsDouble(const double* args, int argCount, double& result) {
    if (argCount != 1) return false;  // other counts are left to Call
    result = args[0];
    return true;
}

class func_modul : public xNumericFunction {
public:
    func_modul() : xNumericFunction(L"Modul") {}
    void Call(xStack& stack, int) override { callAsDouble(stack); }
    bool CallNumbers(const double* args, int argCount, double& result) const override {
        return numbersAsDouble(args, argCount, result);
    }
};

class func_normalize : public xFunction {
public:
    func_normalize() : xFunction(L"Normalize") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 1) return;
        const xPoint3D v = takePoint(stack);
        const double l = length(v);
        pushPoint(stack, v.x / l, v.y / l, 0);
    }
};

class func_TextWidth : public xFunction {
public:
    func_TextWidth() : xFunction(L"TextWidth") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const double height = takeDouble(stack);
        const std::wstring text = take(stack)->toString();
        double width = 1;
        double textHeight = 1;
        getTextExtents(width, textHeight, height, 1, text);
        pushReal(stack, width);
    }
};

class func_dot : public xFunction {
public:
    func_dot() : xFunction(L"Dot") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const xPoint3D b = takePoint(stack);
        const xPoint3D a = takePoint(stack);
        pushReal(stack, dot(a, b));
    }
};

class func_projectPoint : public xFunction {
public:
    func_projectPoint() : xFunction(L"ProjectPoint") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 3) return;
        const xPoint3D p = takePoint(stack);
        const xPoint3D b = takePoint(stack);
        const xPoint3D a = takePoint(stack);
        xPoint3D u = minus(b, a);
        const double l = length(u);
        u = {u.x / l, u.y / l, u.z / l};
        const double t = dot(u, minus(p, a));
        pushPoint(stack, a.x + u.x * t, a.y + u.y * t, 0);
    }
};

class func_vectorangle : public xFunction {
public:
    func_vectorangle() : xFunction(L"VectorAngleX") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const xPoint3D b = takePoint(stack);
        const xPoint3D a = takePoint(stack);
        const xPoint3D d = minus(b, a);
        const double l = length(d);
        double angle = std::acos(d.x / l);
        if (d.y / l < 0) angle = kTwoPi - angle;
        pushReal(stack, angle * kDegreesPerRadian);
    }
};

// The angle at which a text along the line AB reads from left to right, with
// Q telling on which side of the line the text stands.
class func_textangle : public xFunction {
public:
    func_textangle() : xFunction(L"TextAngle") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 3) return;
        const xPoint3D q = takePoint(stack);
        const xPoint3D b = takePoint(stack);
        const xPoint3D a = takePoint(stack);
        xPoint3D u = minus(b, a);
        const double l = length(u);
        u = {u.x / l, u.y / l, u.z / l};
        const double t = dot(u, minus(q, a));
        const xPoint3D f{a.x + u.x * t, a.y + u.y * t, a.z + u.z * t};
        double h = std::acos(u.x);
        if (u.y < 0) h = kTwoPi - h;
        h *= kDegreesPerRadian;

        double result;
        if (std::fabs(f.y - q.y) < 1e-8) {
            result = 90;
        } else if (std::fabs(f.x - q.x) < 1e-8) {
            result = 0;
        } else if (f.y > q.y) {
            if (f.x <= q.x)
                result = h > 180 ? h - 180 : h;
            else
                result = h < 180 ? h + 180 : h;
        } else {
            if (f.x <= q.x)
                result = h < 180 ? h + 180 : h;
            else
                result = h > 180 ? h - 180 : h;
        }
        pushReal(stack, result);
    }
};

// A preset value of the registered drawing settings.
class func_getproperty : public xFunction {
public:
    func_getproperty() : xFunction(L"GetProperty") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const std::wstring key = take(stack)->toString();
        const std::wstring category = take(stack)->toString();
        stack.push(lookup(category, key));
    }

private:
    static xVariant* lookup(const std::wstring& categoryName, const std::wstring& key) {
        const XmlNode* settings = interpreter::registeredSettings();
        if (!settings) return new xVariant();
        const XmlNode* category = nullptr;
        for (const XmlNode& child : settings->children) {
            if (statement::attr(child, L"name") == categoryName) {
                category = &child;
                break;
            }
        }
        if (!category) return new xVariant();
        if (key == L"textHeight" || key == L"textWidthFactor" || key == L"lineWidthBase" ||
            key == L"pointSize") {
            // A number the drawing cannot use reads as if the category gave none.
            if (!interpreter::usableCategoryNumber(*category, key, nullptr)) return new xReal(std::wstring(), 0.0);
            return new xReal(std::wstring(), statement::numberOf(category->GetProperty(key)));
        }
        if (key == L"layer" || key == L"lineStyle" || key == L"color" || key == L"pointStyle")
            return new xString(std::wstring(), category->GetProperty(key));
        return new xVariant();
    }
};

class func_pow : public xNumericFunction {
public:
    func_pow() : xNumericFunction(L"Pow") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const double b = takeDouble(stack);
        const double a = takeDouble(stack);
        pushReal(stack, std::pow(a, b));
    }
    bool CallNumbers(const double* args, int argCount, double& result) const override {
        if (argCount != 2) return false;  // other counts are left to Call
        result = std::pow(args[0], args[1]);
        return true;
    }
};

class func_asString : public xFunction {
public:
    func_asString() : xFunction(L"asString") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 1) return;
        stack.push(new xString(std::wstring(), take(stack)->toString()));
    }
};

class func_asDouble : public xNumericFunction {
public:
    func_asDouble() : xNumericFunction(L"asReal") {}
    void Call(xStack& stack, int) override { callAsDouble(stack); }
    bool CallNumbers(const double* args, int argCount, double& result) const override {
        return numbersAsDouble(args, argCount, result);
    }
};

class func_asBool : public xFunction {
public:
    func_asBool() : xFunction(L"asBool") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 1) return;
        stack.push(new xBool(std::wstring(), take(stack)->toBool()));
    }
};

// The point conversion. It is registered as "asPoint": under "asBool", the
// name of the boolean conversion, no script could ever reach it.
class func_asPoint : public xFunction {
public:
    func_asPoint() : xFunction(L"asPoint") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 1) return;
        const xPoint3D p = takePoint(stack);
        pushPoint(stack, p.x, p.y, 0);
    }
};

class func_asInt : public xFunction {
public:
    func_asInt() : xFunction(L"asInt") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 1) return;
        // A number beyond the int range (or not finite) raises the error.
        stack.push(new xInt(std::wstring(), xCheckedInt(*take(stack))));
    }
};

// max and min of two numbers; a NaN first argument gives the second, a NaN
// second argument gives NaN (the comparison is false either way).
double larger(double a, double b) { return b < a ? a : b; }
double smaller(double a, double b) { return b > a ? a : b; }

template <double (*Pick)(double, double)>
class func_pick : public xNumericFunction {
public:
    explicit func_pick(const wchar_t* name) : xNumericFunction(name) {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 2) return;
        const double b = takeDouble(stack);
        const double a = takeDouble(stack);
        pushReal(stack, Pick(a, b));
    }
    bool CallNumbers(const double* args, int argCount, double& result) const override {
        if (argCount != 2) return false;  // other counts are left to Call
        result = Pick(args[0], args[1]);
        return true;
    }
};

// Crossing of the infinite lines P1P2 and P3P4 in the x-y plane.
class func_intersection : public xFunction {
public:
    func_intersection() : xFunction(L"intersection") {}
    void Call(xStack& stack, int) override {
        if (stack.size() < 4) return;
        const xPoint3D p4 = takePoint(stack);
        const xPoint3D p3 = takePoint(stack);
        const xPoint3D p2 = takePoint(stack);
        const xPoint3D p1 = takePoint(stack);
        const double nx = p3.y - p4.y;
        const double ny = p4.x - p3.x;
        const double t = (nx * (p3.x - p1.x) + ny * (p3.y - p1.y)) /
                         (nx * (p2.x - p1.x) + ny * (p2.y - p1.y));
        pushPoint(stack, p1.x + t * (p2.x - p1.x), p1.y + t * (p2.y - p1.y), 0);
    }
};

double absolute(double x) { return std::fabs(x); }

// Registration, in this order, when the library is loaded.
FunctionAdd g_sin(new func_double2doulbe(L"sin", static_cast<double (*)(double)>(std::sin)));
FunctionAdd g_cos(new func_double2doulbe(L"cos", static_cast<double (*)(double)>(std::cos)));
FunctionAdd g_abs(new func_double2doulbe(L"abs", absolute));
FunctionAdd g_sqrt(new func_double2doulbe(L"sqrt", static_cast<double (*)(double)>(std::sqrt)));
FunctionAdd g_tan(new func_double2doulbe(L"tan", static_cast<double (*)(double)>(std::tan)));
FunctionAdd g_asin(new func_double2doulbe(L"asin", static_cast<double (*)(double)>(std::asin)));
FunctionAdd g_acos(new func_double2doulbe(L"acos", static_cast<double (*)(double)>(std::acos)));
FunctionAdd g_atan(new func_double2doulbe(L"atan", static_cast<double (*)(double)>(std::atan)));
FunctionAdd g_floor(new func_double2doulbe(L"floor", static_cast<double (*)(double)>(std::floor)));
FunctionAdd g_ceil(new func_double2doulbe(L"ceil", static_cast<double (*)(double)>(std::ceil)));
FunctionAdd g_exp(new func_double2doulbe(L"exp", static_cast<double (*)(double)>(std::exp)));
FunctionAdd g_log(new func_double2doulbe(L"log", static_cast<double (*)(double)>(std::log)));
FunctionAdd g_log10(new func_double2doulbe(L"log10", static_cast<double (*)(double)>(std::log10)));
FunctionAdd g_point(new func_point);
FunctionAdd g_modul(new func_modul);
FunctionAdd g_normalize(new func_normalize);
FunctionAdd g_textWidth(new func_TextWidth);
FunctionAdd g_dot(new func_dot);
FunctionAdd g_projectPoint(new func_projectPoint);
FunctionAdd g_vectorAngle(new func_vectorangle);
FunctionAdd g_textAngle(new func_textangle);
FunctionAdd g_getProperty(new func_getproperty);
FunctionAdd g_pow(new func_pow);
FunctionAdd g_asString(new func_asString);
FunctionAdd g_asReal(new func_asDouble);
FunctionAdd g_asBool(new func_asBool);
FunctionAdd g_asPoint(new func_asPoint);
FunctionAdd g_asInt(new func_asInt);
FunctionAdd g_max(new func_pick<larger>(L"max"));
FunctionAdd g_min(new func_pick<smaller>(L"min"));
FunctionAdd g_intersection(new func_intersection);

}  // namespace
