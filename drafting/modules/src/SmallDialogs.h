#pragma once
// The expression dialog, a calculator for the modules' expression language,
// and the about dialog.
#include "ui/ui.h"

namespace tessary {

class CExpressionEvalDlg : public ui::Dialog {
public:
    CExpressionEvalDlg();

protected:
    bool onInit() override;
    void onDestroy() override;

private:
    void evaluate();
};

class CQBAboutDlg : public ui::Dialog {
public:
    CQBAboutDlg();
};

}  // namespace tessary
