// Header comments, set-up section and prolog of a new document (internal to the
// document subject).
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace qvplot::detail {

// Writes everything from "%!PS-Adobe-3.0" to "%%EndProlog" for the first page of
// a document; `bbox_pt` is the bounding box in points (x1, y1, x2, y2), `setup`
// the caller's own set-up lines (may be null). Sets ncsp.
void write_header_and_prolog(const std::array<double, 4>& bbox_pt, const std::vector<std::string>* setup);

// Integers below or equal / above or equal to x; a value within 1e-9 of an
// integer counts as that integer, so that floating-point noise in a computed
// size does not add or lose a point. Limited to the range of int.
int floor_snapped(double x);
int ceil_snapped(double x);

// The text without control characters, so that an outside value (a user name,
// a title, a file name) cannot start a new line of the document.
std::string printable(std::string_view s);

}  // namespace qvplot::detail
