#pragma once
// Export macro of the 2-D graphics layer (qbgfx.so).
#define QBGFX_API __attribute__((visibility("default")))
