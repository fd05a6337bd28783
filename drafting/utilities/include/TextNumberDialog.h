#pragma once
// The text-number sequence dialog: which number of a reference text counts,
// its step and fixed width, with the next texts shown in advance.
#include <string>
#include <utility>
#include <vector>

#include "RichTextLabel.h"
#include "ui/ui.h"

namespace tessary {

// The chosen number of the last dialog closed with OK: its index among the
// digit runs and its running value.
extern int chosenNumberIndex;
extern long long chosenNumberValue;

class CTextNumAccuDlg : public ui::Dialog {
public:
    // The reference text and its digit runs (begin, end), both borrowed.
    CTextNumAccuDlg(const std::wstring& text, const std::vector<std::pair<int, int>>& spans);

    // The next copy's text: the chosen number stepped once more.
    friend std::wstring nextNumberedText(CTextNumAccuDlg& dialog);

    std::wstring stepText = L"1";
    int fixedWidth = 0;

protected:
    bool onInit() override;
    void onOk() override;

private:
    bool readControls();
    void refreshPreview();
    // The value of the span's digits; false when they do not fit.
    bool spanValue(int index, long long& value) const;
    std::wstring numberText(long long value, int index) const;

    const std::wstring& text_;
    const std::vector<std::pair<int, int>>& spans_;
    CHtmlTextBoxWnd* label_ = nullptr;
};

std::wstring nextNumberedText(CTextNumAccuDlg& dialog);

}  // namespace tessary
