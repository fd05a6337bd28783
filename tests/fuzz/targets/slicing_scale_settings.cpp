// ScalePara.xml of the slicing plug-in: read, written with the values read,
// and read back to the same values.
#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "ScaleSettings.h"
#include "os/message_box.h"

QB_FUZZ_TARGET(slicing_scale_settings) {
    // The folder is made once, and it becomes the plug-in's scale settings folder for the whole
    // process.
    static const std::filesystem::path folder = [] {
        const std::filesystem::path f = fuzz::scratchFolder() / "scale";
        std::filesystem::create_directories(f);
        skarnet::setScaleSettingsFolder(f);
        return f;
    }();
    fuzz::writeInput(folder / "ScalePara.xml", data, size);
    int rows = 0, scale = 0;
    skarnet::readScaleSettings(rows, scale);
    // Reading must yield positive values whatever the file holds, including an empty or broken
    // file.
    fuzz::require(rows > 0 && scale > 0, "values read are positive");
    if (skarnet::writeScaleSettings(scale, rows)) {
        int rowsBack = 0, scaleBack = 0;
        // The record is cleared first, so any message box raised while reading the written file
        // back fails the check. It is cleared again at the end so the next input starts empty.
        os::clear_message_box_record();
        skarnet::readScaleSettings(rowsBack, scaleBack);
        fuzz::require(rowsBack == rows && scaleBack == scale && os::message_box_record().empty(),
                      "values written read back");
    }
    os::clear_message_box_record();
    return 0;
}
