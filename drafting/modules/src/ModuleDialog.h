#pragma once
// CTessaryDlg: the module dialog of qbDrawScript. The user picks a category
// and a module of the module library, edits its inputs in the grid and sees
// the module in the preview; OK hands the module and its inputs to the
// command. The last category and module are remembered in the profile.
#include "DrawModule.h"
#include "GridItems.h"
#include "InputGridItems.h"
#include "Preview.h"
#include "ui/ui.h"

namespace tessary {

class CTessaryDlg : public ui::Dialog, public PointPickOwner {
public:
    CTessaryDlg();
    ~CTessaryDlg() override;

    XmlNode* currentModule() const { return current_; }
    InputItems& inputs() { return items_; }
    PointPreset preset;

    void requestPointPick(const std::wstring& inputName, int count) override;

protected:
    bool onInit() override;
    void onOk() override;

private:
    void fillCategoryList();
    void onCategoryChanged();
    void onModuleChanged();
    void onDefaultValues();
    void refresh();
    void writeProfile();

    XmlNode* current_ = nullptr;
    bool hadModule_ = false;
    InputItems items_;
    CDbShowWnd* preview_ = nullptr;
    CPropList* grid_ = nullptr;
};

// The application profile of the plug-in (section "Tessary").
int readProfileInt(const wchar_t* key, int fallback);
void writeProfileInt(const wchar_t* key, int value);

}  // namespace tessary
