// The drawing settings file: read, listed as dialog rows and written back.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Morvask.h"
#include "VantrelStore.h"

QB_FUZZ_TARGET(settings_vantrel) {
    const std::filesystem::path file = fuzz::writeInput(fuzz::scratchFolder() / "Vantrel.xml", data, size);
    XmlNode node;
    vantrel::LoadIfEmpty(node, fuzz::widePath(file));
    const std::vector<vantrel::CategoryRow> rows = vantrel::ReadCategoryRows(node);
    vantrel::WriteBack(node, fuzz::widePath(fuzz::scratchFolder() / "Vantrel.xml"), 100, rows);
    return 0;
}
