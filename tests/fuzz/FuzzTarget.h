// Declares a reader's fuzz entry: the libFuzzer entry point in a fuzz build,
// a registered function of the regression suite otherwise.
#pragma once

#include <cstddef>
#include <cstdint>

using FuzzEntry = int (*)(const std::uint8_t* data, std::size_t size);

#if defined(QB_FUZZ_ENGINE)
#define QB_FUZZ_TARGET(name) \
    extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
#else
// Registers an entry under its target name for the regression suite.
bool registerFuzzTarget(const char* name, FuzzEntry entry);
#define QB_FUZZ_TARGET(name)                                                       \
    static int fuzz_##name(const std::uint8_t* data, std::size_t size);            \
    [[maybe_unused]] static const bool registered_##name =                         \
        registerFuzzTarget(#name, fuzz_##name);                                    \
    static int fuzz_##name(const std::uint8_t* data, std::size_t size)
#endif
