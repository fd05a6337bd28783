// The demo plug-in: stands in for the toolbox's plug-ins in the demo run. At
// load it registers the commands qbDemo and qbDemoAsk: qbDemo asks a base
// point and a title, adds two layers and a text style, and appends a small
// steel frame with its title to model space; qbDemoAsk asks a question in a
// message box. At unload it removes its command group.
#include <cwchar>
#include <string>

#include "Dunvale.h"
#include "cad/cad.h"
#include "os/codepage.h"
#include "os/message_box.h"

namespace {

const wchar_t kGroup[] = L"QbDemo";

// Adds a layer of the working database unless it exists (the layer table has
// no flat export among the bridge functions this demo uses).
void ensureLayer(const std::wstring& name, int colorIndex) {
  cad::Database* db = static_cast<cad::Database*>(CurrentDataBase());
  cad::LayerTable* table = nullptr;
  if (db->getLayerTable(table, cad::OpenMode::Write) != cad::Status::Ok) return;
  const std::string gbk = os::to_host_text(name);
  if (!table->has(gbk)) {
    auto* record = new cad::LayerTableRecord();
    record->setName(gbk);
    record->setColor(cad::Color::fromIndex(colorIndex));
    if (table->add(record) == cad::Status::Ok) record->close();
    else cad::Object::destroy(record);
  }
  table->close();
}

int append(cad::Entity* entity, const std::wstring& layer) {
  entity->setLayer(os::to_host_text(layer));
  ObjectIdHandle id = AppendEntityToCurDbs2(entity);
  if (!id) return 0;
  FreeObjectId(id);
  return 1;
}

void demoCommand() {
  double base[3];
  if (qbGetPoint(nullptr, L"\n基点: ", base) != DUNVALE_RTNORM) return;
  wchar_t title[DUNVALE_REPLY_CHARS];
  if (qbGetString(1, L"\n标题: ", title) != DUNVALE_RTNORM) return;

  ensureLayer(L"钢梁", 1);
  ensureLayer(L"文字", 3);
  TextStyleAdd(CurrentDataBase(), L"romans.shx", L"hztxt.shx", L"qb_文字样式");
  ObjectIdHandle style = qbGetTextStyleId(CurrentDataBase(), L"qb_文字样式");

  const cad::Point3 o(base[0], base[1], base[2]);
  int count = 0;
  // A portal frame: two columns, a beam, a brace, a base plate circle at each column foot.
  const cad::Point3 a = o, b = o + cad::Vec3(0, 60), c = o + cad::Vec3(120, 60),
                    d = o + cad::Vec3(120, 0);
  count += append(new cad::Line(a, b), L"钢梁");
  count += append(new cad::Line(b, c), L"钢梁");
  count += append(new cad::Line(c, d), L"钢梁");
  count += append(new cad::Line(a, c), L"钢梁");
  count += append(new cad::Circle(a, cad::Vec3(0, 0, 1), 4), L"钢梁");
  count += append(new cad::Circle(d, cad::Vec3(0, 0, 1), 4), L"钢梁");
  const cad::ObjectId styleId = style ? *static_cast<cad::ObjectId*>(style) : cad::ObjectId();
  count += append(new cad::Text(o + cad::Vec3(0, 70), os::to_host_text(title), styleId, 8, 0), L"文字");
  count += append(new cad::Text(o + cad::Vec3(0, -12), os::to_host_text(L"跨度 120，高度 60"), styleId, 5, 0),
                  L"文字");
  if (style) FreeObjectId(style);
  qbPrintf(L"\n%ls: 已绘制 %d 个实体", title, count);
}

// Asks a yes/no question in a message box and prints the answer code.
void askCommand() {
  const int answer = os::message_box(nullptr, L"继续绘制吗？", L"提示", os::box_yes_no);
  qbPrintf(L"\n回答: %d", answer);
}

}  // namespace

DUNVALE_PLUGIN_ENTRY int DunvaleEntry(int message, int reserved) {
  (void)reserved;
  if (message == DUNVALE_MSG_LOAD) {
    qbPrintf(L"\n演示插件已加载，命令：qbDemo");
    qbAddCommand(kGroup, L"qbDemo", L"qbDemo", 0, demoCommand);
    qbAddCommand(kGroup, L"qbDemoAsk", L"qbDemoAsk", 0, askCommand);
  } else if (message == DUNVALE_MSG_UNLOAD) {
    qbRemoveGroup(kGroup);
  }
  return 1;
}
