#pragma once
// Export macro of the dialog layer (qbui.so).
#define QBUI_API __attribute__((visibility("default")))
