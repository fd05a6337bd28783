#pragma once

// Export macro of Brivane.
//
// The geometry sources are compiled twice: into Brivane (exported interface)
// and into the section library, which defines GEOMETRY_SECTION_BUILD and keeps
// its own copy of these classes hidden so that the two builds never clash in
// one process.
#if defined(GEOMETRY_SECTION_BUILD)
#define BRIVANE_API
#else
#define BRIVANE_API __attribute__((visibility("default")))
#endif
