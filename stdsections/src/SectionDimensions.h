// Checks of a section's dimensions before any outline or property is made
// from them.
#pragma once

#include <string>
#include <utility>
#include <vector>

class XmlNode;

// Largest dimension or offset accepted, in millimetres: far below the
// light entities' clamp, so a clamped number is never taken for a result.
constexpr double kMaxSectionDimension = 1e12;

// Empty when the template's input values make a section: every value finite,
// positive and at most kMaxSectionDimension; walls thinner than half the
// outside; flanges thinner than half the depth; webs narrower than the
// flanges. Otherwise the message that names the wrong value by its caption.
std::wstring checkSectionDimensions(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values);

// The same for a placement value (rotation angle or offset): finite and at
// most kMaxSectionDimension in size; the caption names it in the message.
std::wstring checkPlacementValue(const std::wstring& caption, double value);
