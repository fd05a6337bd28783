// The setup wizard CKestrumDlg and its four pages.
#include "SetupWizard.h"

#include <cstdio>
#include <system_error>

#include "InstallWorker.h"
#include "Kestrum.h"
#include "os/codepage.h"
#include "os/file.h"
#include "os/message_box.h"

namespace kestrum {

namespace {

using ui::Kind;

// Every page is built with the child style, so onInit can create each page inside the wizard and
// lay it over the page area.
constexpr unsigned kPageStyle = ui::style_child;

// The hidden page area at {0, 58, 347, 149} only supplies the rectangle that onInit gives all four
// pages, each 347 by 149; updateButtons relabels, shows and hides the Back, Next and Cancel
// buttons for each page.
const ui::DialogTemplate kWizardTemplate{
    102,
    L"砺衡绘匠宝安装 V2011.09.20",
    347,
    240,
    {
        {kIdBanner, Kind::Picture, {0, 0, 343, 57}, L""},
        {kIdPageArea, Kind::Static, {0, 58, 347, 149}, L"", ui::style_hidden},
        {kIdBack, Kind::Button, {178, 220, 50, 14}, L"上一步(&P)"},
        {kIdNext, Kind::Button, {237, 220, 50, 14}, L"接受(&A)"},
        {kIdCancelButton, Kind::Button, {294, 220, 50, 14}, L"取消(&C)"},
        {kIdLink, Kind::Link, {10, 211, 28, 8}, L"查看更新"},
    }};

// The read-only multiline edit kIdText receives the licence text in CPage1::onInit.
const ui::DialogTemplate kPage1Template{
    130,
    L"许可协议",
    347,
    149,
    {
        {-1, Kind::Static, {7, 4, 333, 10}, L"在安装软件前，请仔细阅读下面的许可协议，并确认是否接受:"},
        {kIdText, Kind::Edit, {7, 17, 333, 128}, L"",
         ui::style_multiline | ui::style_readonly | ui::style_vscroll | ui::style_border},
    },
    L"MS Shell Dlg",
    8,
    kPageStyle};

// The checkbox list gets one row per product, in state().products order; startInstall pushes the
// checked row indices into job.chosen, so the row order must stay that of the product list.
const ui::DialogTemplate kPage2Template{
    131,
    L"选择版本",
    347,
    149,
    {
        {-1, Kind::Static, {7, 4, 333, 10}, L"选择绘匠宝要安装到的AutoCAD版本:"},
        {kIdProducts, Kind::ListBox, {7, 17, 333, 128}, L"",
         ui::style_checks | ui::style_vscroll | ui::style_border},
    },
    L"MS Shell Dlg",
    8,
    kPageStyle};

// kIdText is the folder edit and kIdBack is the browse button here; they belong to the page
// dialog, which CPage3 binds to browse(), apart from the wizard's own kIdBack. restoreInstallPage
// resets the status, progress and current-file controls.
const ui::DialogTemplate kPage3Template{
    132,
    L"安装文件夹",
    347,
    149,
    {
        {-1, Kind::Static, {7, 2, 333, 27},
         L"安装程序将把绘匠宝安装到下列文件夹中，请确保有目录读写权限，建议使用管理员权限安装。"
         L"如果需要安装到不同文件夹，可点击[浏览(&B)]选择文件夹。然后点击[安装(&I)]开始安装程序。"},
        {-1, Kind::Static, {7, 30, 333, 10}, L"注意：安装前需关闭正在运行的AutoCAD程序，否则可能会安装失败！"},
        {-1, Kind::GroupBox, {7, 42, 333, 31}, L"目标文件夹"},
        {kIdText, Kind::Edit, {14, 54, 262, 13}, L"", ui::style_border},
        {kIdBack, Kind::Button, {283, 53, 50, 14}, L"浏览(&B)"},
        {-1, Kind::GroupBox, {7, 76, 333, 70}, L"状态"},
        {kIdStatus, Kind::Edit, {14, 88, 319, 13}, L"", ui::style_readonly | ui::style_border},
        {kIdProgress, Kind::Progress, {14, 105, 319, 10}, L""},
        {kIdCurrentFile, Kind::Edit, {14, 120, 319, 13}, L"", ui::style_readonly | ui::style_border},
    },
    L"MS Shell Dlg",
    8,
    kPageStyle};

// CPage4::onInit sets the address of this page's link.
const ui::DialogTemplate kPage4Template{
    133,
    L"完成",
    347,
    149,
    {
        {-1, Kind::Static, {7, 20, 333, 12}, L"安装完成!"},
        {kIdLink, Kind::Link, {7, 40, 40, 8}, L"访问官网"},
    },
    L"MS Shell Dlg",
    8,
    kPageStyle};

// Enter and Escape are consumed here and never reach Dialog::onKey, in the wizard and in every
// page.
bool swallowed(ui::Key key) { return key == ui::Key::Enter || key == ui::Key::Escape; }

// With a picture folder set, the wizard leaves a picture of each page as it
// is left: page-<NN>-<page template id>.png, NN counting from 01.
void pagePicture(ui::Dialog& wizard, const ui::Dialog& page) {
  // The count lives for the whole process, so the NN numbers keep growing across every page left.
  static int taken = 0;
  const std::string folder = ui::pictureFolder();
  // Nothing is written without a picture folder or once the wizard has stopped running.
  if (folder.empty() || !wizard.isRunning()) return;
  char name[64];
  // For example, the third picture, taken while leaving page template 131, is named
  // "page-03-131.png".
  std::snprintf(name, sizeof name, "page-%02d-%d.png", ++taken, page.templateId());
  ui::writePicture(wizard, (std::filesystem::path(folder) / name).string());
}

}  // namespace

void paintBanner(ui::Dialog& dialog, int id) {
  // With no custom control under `id`, the banner is left unpainted.
  auto* banner = dialog.control<ui::CustomControl>(id);
  if (!banner) return;
  banner->setPainter([](gfx::Surface& s, int w, int h) {
    s.Clear(gfx::Color::FromRgb(24, 62, 120));
    // The lighter band starts at 62% of the height and fills the lower 38%.
    s.FillRectangle(gfx::Brush(gfx::Color::FromRgb(40, 96, 168)), {0, h * 0.62, double(w), h * 0.38});
    // A steel I-section as the mark.
    const gfx::Brush steel(gfx::Color::FromRgb(210, 220, 232));
    // The mark is a square of side h - 28, inset 14 at the top; for h = 80 the side is 52, the
    // flanges are 16% of it thick at top and bottom, and the web is 16% wide, starting at 42%, so
    // it is centred.
    const double x = 18, y = 14, size = h - 28.0;
    s.FillRectangle(steel, {x, y, size, size * 0.16});
    s.FillRectangle(steel, {x + size * 0.42, y, size * 0.16, size});
    s.FillRectangle(steel, {x, y + size * 0.84, size, size * 0.16});
    const gfx::Brush white(gfx::Color::FromRgb(255, 255, 255));
    // The title starts 18 to the right of the mark, and the subtitle sits 38 below its top.
    s.DrawString(L"砺衡绘匠宝", gfx::Font(L"WenQuanYi Zen Hei", 26, gfx::FontStyleBold), white,
                 gfx::PointF{x + size + 18, y - 2});
    s.DrawString(L"钢结构绘图工具箱", gfx::Font(L"WenQuanYi Zen Hei", 13), white,
                 gfx::PointF{x + size + 20, y + 38});
  });
}

std::wstring licenceText(const std::string& bytes) {
  // Fewer than two bytes make no code unit, so the text is empty.
  if (bytes.size() <= 1) return {};
  // UTF-16LE code units; a last odd byte has no partner and is dropped, so
  // the text always ends where its bytes end.
  std::u16string units;
  units.reserve(bytes.size() / 2);
  // Each pair is read low byte first: the bytes 0x41 0x00 give u'A'.
  for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
    units.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  // The text stops at the first NUL unit, even if more bytes follow.
  const std::size_t zero = units.find(u'\0');
  if (zero != std::u16string::npos) units.resize(zero);
  // Only one leading byte-order mark is removed.
  if (!units.empty() && units.front() == u'\xFEFF') units.erase(0, 1);
  return os::from_utf16(units);
}

bool fitsCodePage936(const std::wstring& folder) {
  // True only when converting to GBK and back gives the same text; any character altered or lost
  // on the way makes it false.
  return os::from_gbk(os::to_gbk(folder)) == folder;
}

bool KestrumPage::onKey(ui::Key key) { return swallowed(key) || Dialog::onKey(key); }

CPage1::CPage1() : KestrumPage(kPage1Template) {}

bool CPage1::onInit() {
  std::wstring text;
  // A missing or unreadable license.txt leaves the edit empty.
  if (auto bytes = os::read_file(toPath(state().exeFolder + L"license.txt"))) text = licenceText(*bytes);
  setItemText(kIdText, text);
  return true;
}

CPage2::CPage2() : KestrumPage(kPage2Template) {}

bool CPage2::onInit() {
  auto* list = control<ui::ListBox>(kIdProducts);
  // The list is cleared first, so initialising the page again does not repeat rows.
  list->resetContent();
  for (const AcadProductEntry& p : state().products) list->addString(p.productName);
  // With no products the page still opens, but next() then refuses to leave it, since no row can
  // be checked.
  if (state().products.empty())
    os::message_box(this, L"未找到已安装AutoCAD版本,请先安装AutoCAD.", L"砺衡-安装",
                    os::box_ok | os::box_icon_error);
  return true;
}

CPage3::CPage3(CKestrumDlg& wizard) : KestrumPage(kPage3Template), wizard_(wizard) {
  handleCommand(kIdBack, ui::Notify::Clicked, [this] { browse(); });
}

bool CPage3::onInit() {
  std::wstring folder = defaultInstallFolder();
  // A previously installed path takes the place of the default folder.
  if (!state().installedPath.empty()) folder = state().installedPath;
  setItemText(kIdText, folder);
  setItemText(kIdStatus, L"等待安装");
  return true;
}

void CPage3::browse() {
  // The dialog starts from the edit's current text; a cancelled choice returns nothing and leaves
  // the edit unchanged.
  auto chosen = ui::choosePath(&wizard_, ui::PathKind::Folder, L"选择文件夹", itemText(kIdText));
  if (!chosen) return;
  const std::wstring folder = trimText(*chosen);
  // A choice that is blank after trimming is ignored.
  if (folder.empty()) return;
  setItemText(kIdText, withSlash(folder));
}

CPage4::CPage4() : KestrumPage(kPage4Template) {}

bool CPage4::onInit() {
  // The link is set only when the page has one.
  if (auto* link = control<ui::Static>(kIdLink)) link->setAddress(kHomeAddress);
  return true;
}

// page3_ needs the wizard for its browse dialog; the order in pages_ gives the page indices 0 to 3
// that current_, updateButtons and next() use.
CKestrumDlg::CKestrumDlg() : Dialog(kWizardTemplate), page3_(*this) {
  pages_ = {&page1_, &page2_, &page3_, &page4_};
  paintBanner(*this, kIdBanner);
  handleCommand(kIdBack, ui::Notify::Clicked, [this] { back(); });
  handleCommand(kIdNext, ui::Notify::Clicked, [this] { next(); });
  // Cancel ends the wizard directly, without the busy check of onClose; startInstall disables it
  // while the install runs.
  handleCommand(kIdCancelButton, ui::Notify::Clicked, [this] { endDialog(ui::kIdCancel); });
}

// The worker thread captures `this`, so it is joined before the dialog goes away.
CKestrumDlg::~CKestrumDlg() { joinWorker(); }

bool CKestrumDlg::onInit() {
  ui::Window* area = item(kIdPageArea);
  // Without the page area the pages get a default Rect.
  const ui::Rect rect = area ? area->rect() : ui::Rect{};
  if (area) area->show(false);
  for (ui::Dialog* page : pages_) {
    page->create(this);
    page->setRect(rect);
    page->show(true);
  }
  if (auto* link = control<ui::Static>(kIdLink)) link->setAddress(kUpdateAddress);
  // current_ is 0 before showPage(0), so no picture is taken of a page not yet shown.
  current_ = 0;
  showPage(0);
  return true;
}

void CKestrumDlg::showPage(int n) {
  // An index out of range is ignored; this also covers installFinished being called on the last
  // page.
  if (n < 0 || n >= static_cast<int>(pages_.size())) return;
  // The picture is of the page being left, taken before the pages are hidden.
  if (n != current_) pagePicture(*this, *pages_[static_cast<std::size_t>(current_)]);
  for (int i = 0; i < static_cast<int>(pages_.size()); ++i) pages_[static_cast<std::size_t>(i)]->show(i == n);
  current_ = n;
  updateButtons();
}

void CKestrumDlg::updateButtons() {
  showItem(kIdLink, current_ == 0);
  // The last page offers only Finish, which next() turns into endDialog with OK.
  if (current_ == 3) {
    showItem(kIdBack, false);
    showItem(kIdCancelButton, false);
    setItemText(kIdNext, L"完成(&F)");
    enableItem(kIdNext, true);
    return;
  }
  // Indexed by current_, which here is 0, 1 or 2, since showPage keeps it in 0 to 3 and 3 has
  // returned above.
  static const wchar_t* const kNextTexts[] = {L"接受(&A)", L"下一步(&N)", L"安装(&I)"};
  showItem(kIdBack, true);
  showItem(kIdCancelButton, true);
  setItemText(kIdBack, L"上一步(&P)");
  setItemText(kIdNext, kNextTexts[current_]);
  setItemText(kIdCancelButton, L"取消(&C)");
  enableItem(kIdBack, current_ > 0);
  enableItem(kIdNext, true);
  enableItem(kIdCancelButton, true);
}

void CKestrumDlg::back() {
  if (current_ > 0) showPage(current_ - 1);
}

void CKestrumDlg::next() {
  switch (current_) {
    case 0:
      showPage(1);
      break;
    case 1: {
      const auto* list = page2_.control<ui::ListBox>(kIdProducts);
      bool any = false;
      // At least one checked row is needed to reach the folder page.
      for (int i = 0; list && i < list->count(); ++i) any = any || list->isChecked(i);
      if (!any) {
        os::message_box(this, L"至少选取一个AutoCAD 版本!", L"提示", os::box_ok);
        return;
      }
      showPage(2);
      break;
    }
    case 2:
      startInstall();
      break;
    case 3:
      endDialog(ui::kIdOk);
      break;
    default:
      break;
  }
}

void CKestrumDlg::startInstall() {
  KestrumState& s = state();
  // installBusy stops a second click from starting a second install while one runs.
  if (s.installBusy) return;
  s.installBusy = true;
  enableItem(kIdBack, false);
  enableItem(kIdCancelButton, false);
  // The folder text is trimmed before the folder is made, so blanks around
  // it never become part of a folder name; a relative text is taken from the
  // current directory, since the hosts need full paths.
  const std::wstring text = trimText(page3_.itemText(kIdText));
  std::error_code ec;
  std::filesystem::path folder;
  // A relative text is resolved against the current directory and then normalised: "a/../b"
  // becomes <cwd>/b.
  if (!text.empty()) folder = std::filesystem::absolute(toPath(text), ec).lexically_normal();
  // The start-up list of release 15 and the Installed list hold the folder
  // in code page 936: a folder they cannot hold is refused before anything
  // is made.
  if (!text.empty() && !ec && !fitsCodePage936(fromPath(folder))) {
    page3_.setItemText(kIdStatus, L"文件夹路径含有GBK以外的字符，请另选文件夹");
    os::message_box(this,
                    L"安装文件夹的路径中含有AutoCAD无法识别的字符（GBK以外的字符），"
                    L"请选择只含中文、英文字母、数字和常用符号的文件夹。",
                    L"砺衡绘匠宝安装", os::box_ok | os::box_icon_error);
    s.installBusy = false;
    enableItem(kIdBack, true);
    enableItem(kIdCancelButton, true);
    return;
  }
  std::vector<std::filesystem::path> made;
  if (!text.empty() && !ec) {
    std::filesystem::path start = folder;
    if (!start.has_filename()) start = start.parent_path();  // a trailing '/'
    // Missing ancestors are collected outermost first and the walk stops at the root; with /x
    // existing and the folder /x/y/z, made is [/x/y, /x/y/z].
    for (auto up = start; !up.empty() && !std::filesystem::exists(up, ec); up = up.parent_path()) {
      made.insert(made.begin(), up);
      if (up == up.parent_path()) break;
    }
    std::filesystem::create_directories(folder, ec);
    // An existing file at that path is turned into a not_a_directory failure.
    if (!ec && !std::filesystem::is_directory(folder, ec)) ec = std::make_error_code(std::errc::not_a_directory);
  }
  if (text.empty() || ec) {
    // Made folders are removed innermost first; std::filesystem::remove fails on a folder that is
    // not empty, so one that gained contents stays.
    for (auto f = made.rbegin(); f != made.rend(); ++f) std::filesystem::remove(*f, ec);  // only empty ones go
    os::message_box(this, L"创建路径失败，请确认是否有权限创建路径或路径名称有误。", L"砺衡绘匠宝安装安装",
                    os::box_ok | os::box_icon_error);
    s.installBusy = false;
    enableItem(kIdBack, true);
    enableItem(kIdCancelButton, true);
    return;
  }
  // The folder is stored with a trailing slash, the form bridgePath joins to.
  s.installFolder = withSlash(fromPath(folder));
  page3_.setItemText(kIdStatus, L"等待安装");
  installFailed_ = false;
  hostsFailed_ = false;
  setItemText(kIdNext, L"正在安装...");
  page3_.enableItem(kIdBack, false);
  page3_.enableItem(kIdText, false);
  InstallJob job;
  job.installFolder = s.installFolder;
  job.exeFolder = s.exeFolder;
  job.madeFolders = made;
  const auto* list = page2_.control<ui::ListBox>(kIdProducts);
  for (int i = 0; list && i < list->count(); ++i)
    if (list->isChecked(i)) job.chosen.push_back(i);
  // Assigning to a joinable std::thread would terminate the program, so any earlier worker is
  // joined first.
  joinWorker();
  beginWork();
  // The job is copied into the lambda, so the thread owns its data.
  worker_ = std::thread([this, job] { installWorker(*this, job); });
}

void CKestrumDlg::installFinished(bool hostsFailed) {
  hostsFailed_ = hostsFailed;
  state().installBusy = false;
  // From the folder page this moves to the finish page.
  showPage(current_ + 1);
}

// Puts the buttons and the page's controls back as they were before the install, so the user can
// change the folder and try again.
void CKestrumDlg::restoreInstallPage() {
  installFailed_ = true;
  state().installBusy = false;
  enableItem(kIdBack, true);
  enableItem(kIdCancelButton, true);
  setItemText(kIdNext, L"安装(&I)");
  // The page's controls are reset only while the folder page is still shown.
  if (current_ == 2) {
    page3_.setItemText(kIdStatus, L"等待安装");
    page3_.setItemText(kIdCurrentFile, L"");
    page3_.enableItem(kIdBack, true);
    page3_.enableItem(kIdText, true);
    if (auto* bar = page3_.control<ui::Progress>(kIdProgress)) bar->setPos(0);
  }
}

bool CKestrumDlg::onKey(ui::Key key) { return swallowed(key) || Dialog::onKey(key); }

void CKestrumDlg::onClose() {
  // While an install runs, closing the window is refused.
  if (state().installBusy) {
    os::message_box(this, L"正在安装，不能退出", L"提示", os::box_ok);
    return;
  }
  endDialog(ui::kIdCancel);
}

void CKestrumDlg::onDestroy() { joinWorker(); }

void CKestrumDlg::joinWorker() {
  // Joins only a started, not yet joined worker, so calling this twice is harmless.
  if (worker_.joinable()) worker_.join();
}

}  // namespace kestrum
