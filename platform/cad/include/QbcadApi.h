#pragma once
// Export macro of the CAD host library (qbcad.so).
#define QBCAD_API __attribute__((visibility("default")))
