// Section library files: every child of every group read as a section
// record, its properties computed from the shipped templates.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "Morvask.h"
#include "Section.h"

QB_FUZZ_TARGET(section_library) {
    static const bool loaded = [] {
        section_manager::init();
        return true;
    }();
    (void)loaded;
    const std::filesystem::path file =
        fuzz::writeInput(fuzz::scratchFolder() / "library.xml", data, size);
    XmlNode document;
    if (!document.ReadFile(fuzz::widePath(file))) return 0;
    for (XmlNode& group : document.children)
        for (XmlNode& element : group.children) {
            section record;
            record.fromXml(element);
            std::wstring text;
            record.getPropString(text);
            record.toXml();
        }
    return 0;
}
