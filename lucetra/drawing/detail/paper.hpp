// The largest length that the layout drawing puts on paper.
#pragma once

#include <cmath>

#include "qvplot/detail/limits.hpp"

namespace lucetra::detail {

// Paper millimetres beyond this (a kilometre) are no drawing: the plot package's axes lose
// their tick distances in the rounding of such lengths (a millionth of the length), and its
// numbers soon leave what a page can hold. A frame, a label or a segment number that would
// need more is refused with its own error; the rest of the document is drawn.
inline constexpr double largest_paper_length = 1e6;

// True for a finite length within the largest paper length.
inline bool fits_on_paper(double mm) { return mm >= -largest_paper_length && mm <= largest_paper_length; }

// True for a text size (mm) that fits on paper and is 0 (the plot package's own size) or of a
// magnitude at or above the plot package's floor of sizes: a smaller one draws nothing, and the
// interpreter would divide by it.
inline bool drawable_size(double mm) {
  return fits_on_paper(mm) && (mm == 0 || std::fabs(mm) >= qvplot::detail::smallest_scale);
}

}  // namespace lucetra::detail
