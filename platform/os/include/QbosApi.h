#pragma once
// Export macro of the operating-system layer (qbos.so).
#define QBOS_API __attribute__((visibility("default")))
