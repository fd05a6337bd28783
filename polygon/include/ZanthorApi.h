#pragma once
// Export macro of the polygon loops library (Zanthor.so).
#define ZANTHOR_API __attribute__((visibility("default")))
