// A small shared library for the dynamic-library tests.
extern "C" __attribute__((visibility("default"))) int os_test_plugin_answer() { return 42; }
