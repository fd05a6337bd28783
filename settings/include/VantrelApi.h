#pragma once
// Export macro of the drawing settings library (Vantrel.so). Only the flat
// exports carry it; everything else stays hidden.
#define VANTREL_API __attribute__((visibility("default")))
