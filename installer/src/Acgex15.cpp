// Stand-in for the release-15 host's geometry library that the installer
// copies beside a release-15 host: the host program loads nothing from it.
extern "C" __attribute__((visibility("default"))) const char* acgex15Version() { return "15"; }
