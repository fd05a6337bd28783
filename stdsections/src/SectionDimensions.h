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
// Smallest dimension accepted, in millimetres: the fourth powers of the
// moments of inertia stay far from the smallest double.
constexpr double kMinSectionDimension = 1e-3;

// Empty when the template's input values make a section: every value finite,
// between kMinSectionDimension and kMaxSectionDimension; walls thinner than
// half the outside; flanges thinner than half the depth; webs narrower than
// the flanges; every fillet and tip rounding within the web, flange or leg
// it rounds. Otherwise the message that names the wrong value by its caption.
std::wstring checkSectionDimensions(const XmlNode& templ, const std::vector<std::pair<std::wstring, double>>& values);

// The same for a placement value (rotation angle or offset): finite and at
// most kMaxSectionDimension in size; the caption names it in the message.
std::wstring checkPlacementValue(const std::wstring& caption, double value);
