// The plug-in's application object: its start-up runs when the library is
// loaded, before the bridge calls the plug-in entry.
#include "ModuleLibrary.h"

namespace {

struct TessaryApp {
    TessaryApp() { tessary::startUp(); }
};

const TessaryApp theApp;

}  // namespace
