#pragma once
// Export macro of the base library (Morvask.so). Everything the toolbox calls
// carries it; the rest of the library stays hidden.
#define MORVASK_API __attribute__((visibility("default")))
