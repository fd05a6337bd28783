// XML files in every encoding the reader knows (UTF-8, UTF-16, GBK ...):
// read, written out and read back.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Morvask.h"

QB_FUZZ_TARGET(xml_file) {
    const std::filesystem::path file = fuzz::writeInput(fuzz::scratchFolder() / "input.xml", data, size);
    XmlNode node;
    if (!node.ReadFile(fuzz::widePath(file))) return 0;
    XmlNode back;
    back.ReadMemory(node.GetContent());
    node.Save(fuzz::widePath(fuzz::scratchFolder() / "saved.xml"));
    return 0;
}
