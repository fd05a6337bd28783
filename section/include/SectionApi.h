#pragma once

// Export macro of the section library. The library builds with hidden symbol
// visibility; only what carries SECTION_API is visible to its callers.
#if defined(SECTION_EXPORTS)
#define SECTION_API __attribute__((visibility("default")))
#else
#define SECTION_API
#endif
