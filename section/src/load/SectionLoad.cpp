// Loading Section.so reads the section libraries and templates once, so every
// user of the library (and section_manager::isBaseSectionType, which keeps
// the base types it sees first) finds them filled. Only the shared library
// carries this; tests that link the library's objects call init themselves.
#include "SectionManager.h"

namespace {

struct LoadSectionLibrary {
    LoadSectionLibrary()
    {
        try {
            section_manager::init();
        } catch (...) {
            // A library that cannot be read leaves the collections empty.
        }
    }
};

const LoadSectionLibrary loadSectionLibrary;

}  // namespace
