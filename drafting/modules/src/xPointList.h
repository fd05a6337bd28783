#pragma once
// xPointList: the script value of a `points` input, an ordered list of points
// with a text form that the inputs store and read back.
#include <string>
#include <vector>

#include "Morvask.h"

class xPointList : public xVariant {
public:
    explicit xPointList(const std::wstring& name = std::wstring());
    xPointList(const xPointList& other);
    xPointList& operator=(const xPointList& other);

    const char* _ClassName() const override;
    bool IsKindOf(const char* className) const override;
    xVariant* Clone() const override;
    ~xPointList() override;
    // length, size: the number of points; anything else the empty value.
    xVariant* MemberData(const wchar_t* nameBegin, const wchar_t* nameEnd) override;
    // get(i): a copy of point i, the empty value outside; clear(): empties the
    // list and gives nothing. Every call takes its arguments off the stack.
    void MemberFunc(const wchar_t* nameBegin, const wchar_t* nameEnd, xStack& stack,
                    int argCount) override;

    // "(x,y,z),(x,y,z)"; "(空)" for an empty list.
    std::wstring toText() const;
    // Empties the list and reads the text; reading stops at the first piece
    // that does not fit, keeping the points completed before it.
    void setFromText(const std::wstring& text);

    std::vector<xPoint> points;
};
