// The text-number sequence dialog (template 6052) of qbTextNumberAccumulate.
#include "TextNumberDialog.h"

#include <climits>

#include "Morvask.h"
#include "TextNumbers.h"
#include "os/message_box.h"

namespace tessary {

// These are set by onOk and advanced by nextNumberedText for each copy.
int chosenNumberIndex = 0;
long long chosenNumberValue = 0;

namespace {

// Control ids of the template below.
constexpr int kNumbers = 6001, kStep = 6007, kFixedWidth = 6050, kPreview = 6051, kLabel = 6052;

const ui::DialogTemplate& sequenceTemplate() {
    // The template is built once and shared by every dialog.
    static const ui::DialogTemplate tpl{
        6052, L"文本数字序列", 187, 171,
        {
            {ui::kIdOk, ui::Kind::DefaultButton, {73, 154, 50, 14}, L"确定"},
            {ui::kIdCancel, ui::Kind::Button, {134, 154, 50, 14}, L"取消"},
            {kNumbers, ui::Kind::ComboBox, {6, 14, 177, 30}, L""},
            {-1, ui::Kind::GroupBox, {3, 3, 184, 59}, L"改变文本"},
            {-1, ui::Kind::Static, {6, 72, 20, 8}, L"步长:"},
            {kStep, ui::Kind::Edit, {27, 70, 52, 12}, L"", ui::style_border},
            {kFixedWidth, ui::Kind::CheckBox, {133, 71, 48, 10}, L"固定宽度"},
            {kPreview, ui::Kind::ListBox, {5, 88, 180, 63}, L"", ui::style_border},
            {kLabel, ui::Kind::Custom, {6, 35, 179, 18}, L""},
        }};
    return tpl;
}

const wchar_t kTooLong[] = L"所选数字位数太多，无法递增。";

}  // namespace

// Restores the fixed-width choice from the settings. Changes to the number choice, the step or the
// check box all rebuild the preview.
CTextNumAccuDlg::CTextNumAccuDlg(const std::wstring& text, const std::vector<std::pair<int, int>>& spans)
    : Dialog(sequenceTemplate()), text_(text), spans_(spans) {
    fixedWidth = AppConfigReadInt(L"CTextNumAccuDlg", L"m_strStep", 0);
    label_ = attach<CHtmlTextBoxWnd>(kLabel);
    handleCommand(kNumbers, ui::Notify::SelChange, [this] {
        const int index = control<ui::ComboBox>(kNumbers)->curSel();
        // A selection outside the spans is ignored.
        if (index >= 0 && index < static_cast<int>(spans_.size())) refreshPreview();
    });
    handleCommand(kStep, ui::Notify::TextChange, [this] { refreshPreview(); });
    handleCommand(kFixedWidth, ui::Notify::Clicked, [this] { refreshPreview(); });
}

bool CTextNumAccuDlg::onInit() {
    auto* numbers = control<ui::ComboBox>(kNumbers);
    // Adds one entry per digit run, numbered from 1, and selects the first.
    for (std::size_t n = 1; n <= spans_.size(); ++n) numbers->addString(L"第" + std::to_wstring(n) + L"个数字");
    numbers->setCurSel(0);
    control<ui::Edit>(kStep)->setText(stepText);
    setItemChecked(kFixedWidth, fixedWidth != 0);
    refreshPreview();
    return true;
}

// Copies the step text and the check box into the members that the preview and numberText read.
bool CTextNumAccuDlg::readControls() {
    stepText = control<ui::Edit>(kStep)->text();
    fixedWidth = isItemChecked(kFixedWidth) ? 1 : 0;
    return true;
}

// The span's digits are parsed as an int, so "0012" gives 12. A fallback of -1 marks a parse that
// failed.
bool CTextNumAccuDlg::spanValue(int index, long long& value) const {
    const auto& span = spans_[static_cast<std::size_t>(index)];
    const std::wstring digits = text_.substr(static_cast<std::size_t>(span.first),
                                             static_cast<std::size_t>(span.second - span.first));
    const int parsed = lexical_cast<int>(digits, -1);
    if (parsed < 0) return false;  // more digits than an int holds
    value = parsed;
    return true;
}

// The value as text; with a fixed width, zeros in front up to the width of
// the span's digits. A value that outgrows the width keeps all its digits, so
// no two copies carry the same number.
std::wstring CTextNumAccuDlg::numberText(long long value, int index) const {
    std::wstring digits = std::to_wstring(value < 0 ? -value : value);
    if (fixedWidth) {
        const auto& span = spans_[static_cast<std::size_t>(index)];
        const std::size_t width = static_cast<std::size_t>(span.second - span.first);
        // With a span of 3 digits, 13 becomes "013" and 1000 stays "1000".
        if (digits.size() < width) digits = fitToWidth(width, digits);
    }
    // The sign goes before the padding: -5 with a width of 3 gives "-005".
    return value < 0 ? L"-" + digits : digits;
}

void CTextNumAccuDlg::refreshPreview() {
    if (!readControls()) return;
    auto* preview = control<ui::ListBox>(kPreview);
    preview->resetContent();
    const int index = control<ui::ComboBox>(kNumbers)->curSel();
    if (index < 0 || index >= static_cast<int>(spans_.size())) return;
    const auto& span = spans_[static_cast<std::size_t>(index)];
    // The text is split into the part before the chosen digits, the digits themselves and the part
    // after.
    const std::wstring before = text_.substr(0, static_cast<std::size_t>(span.first));
    const std::wstring number = text_.substr(static_cast<std::size_t>(span.first),
                                             static_cast<std::size_t>(span.second - span.first));
    const std::wstring after = text_.substr(static_cast<std::size_t>(span.second));
    long long value = 0;
    if (!spanValue(index, value)) {
        preview->addString(kTooLong);
    } else {
        // A step that does not start with a number counts as 0.
        const long long step = leadingInteger(stepText);
        // Shows the first five values after the start. For "A09" with a step of 2 and no fixed
        // width, these are A11, A13, A15, A17 and A19, then "......".
        for (int i = 0; i < 5; ++i) {
            value += step;
            preview->addString(before + numberText(value, index) + after);
        }
        preview->addString(L"......");
    }
    // The label shows the whole text with the chosen digits wrapped in a red font tag.
    label_->text = before + L"<font color='#ff0000'>" + number + L"</font>" + after;
    label_->invalidate();
}

void CTextNumAccuDlg::onOk() {
    if (!readControls()) return;
    const int index = control<ui::ComboBox>(kNumbers)->curSel();
    if (index < 0 || index >= static_cast<int>(spans_.size())) return;
    long long value = 0;
    if (!spanValue(index, value)) {
        os::message_box(this, kTooLong, L"文本数字序列");
        return;
    }
    // The start value stays unchanged here; nextNumberedText adds the step before each copy.
    chosenNumberIndex = index;
    chosenNumberValue = value;
    AppConfigWriteInt(L"CTextNumAccuDlg", L"m_strStep", fixedWidth);
    endDialog(ui::kIdOk);
}

std::wstring nextNumberedText(CTextNumAccuDlg& dialog) {
    // The step is read from the text kept when the controls were last read.
    chosenNumberValue += leadingInteger(dialog.stepText);
    const auto& span = dialog.spans_[static_cast<std::size_t>(chosenNumberIndex)];
    return dialog.text_.substr(0, static_cast<std::size_t>(span.first)) +
           dialog.numberText(chosenNumberValue, chosenNumberIndex) +
           dialog.text_.substr(static_cast<std::size_t>(span.second));
}

}  // namespace tessary
