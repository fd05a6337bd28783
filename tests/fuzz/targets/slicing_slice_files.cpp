// The slice files of the slicing plug-in, the input taken as each of them:
// name.txt (the slice number), <slice>.txt (two layer lists, read padded
// as the new-slice command does), bar.<slice> and sphere.<slice> (number
// records). What is read, written again, reads back the same.
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "FuzzTarget.h"
#include "SliceFiles.h"
#include "os/codepage.h"

namespace {

// The text that a block of `bytes` keeps of `text`.
bool keeps(std::wstring_view text, std::size_t bytes, std::wstring_view read) {
    const std::size_t units = os::to_utf16(text).size();
    if (units < bytes / 2) return read == text;
    return text.substr(0, read.size()) == read;  // cut to fit the block
}

}  // namespace

QB_FUZZ_TARGET(slicing_slice_files) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    if (auto slice = skarnet::sliceOfNameFile(bytes)) {
        const auto again = skarnet::sliceOfNameFile(skarnet::nameFileBytes(*slice));
        fuzz::require(again && keeps(*slice, skarnet::kNameBlockBytes, *again), "name.txt reads back");
        (void)skarnet::slicePath(L"/slices", *slice + L".txt");
        (void)skarnet::slicePath(L"/slices", L"bar." + *slice);
    }

    std::string padded(bytes.substr(0, 2 * skarnet::kLayerBlockBytes));
    padded.resize(2 * skarnet::kLayerBlockBytes, '\0');
    const auto lists = skarnet::layerListsOfFile(padded);
    fuzz::require(lists.has_value(), "a padded layer file is read");
    for (const std::wstring* list : {&lists->bar, &lists->sphere})
        for (const std::wstring& layer : skarnet::splitLayerList(*list))
            fuzz::require(!layer.empty() && layer.find(L';') == std::wstring::npos, "layer names are whole");
    const auto again = skarnet::layerListsOfFile(skarnet::layerFileBytes(lists->bar, lists->sphere));
    fuzz::require(again && keeps(lists->bar, skarnet::kLayerBlockBytes, again->bar) &&
                      keeps(lists->sphere, skarnet::kLayerBlockBytes, again->sphere),
                  "layer file reads back");

    const std::vector<std::wstring> records = skarnet::numberRecords(bytes);
    fuzz::require(records.size() == size / skarnet::kNumberRecordBytes, "one text per whole record");
    for (const std::wstring& record : records) {
        const auto back = skarnet::numberRecords(skarnet::numberRecord(record));
        fuzz::require(back.size() == 1 &&
                          (back[0] == record ||
                           (back[0].empty() && os::to_utf16(record).size() >= skarnet::kNumberTextBuffer)),
                      "number record reads back");
    }
    return 0;
}
