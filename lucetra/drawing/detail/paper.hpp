// The largest length that the layout drawing puts on paper.
#pragma once

namespace lucetra::detail {

// Paper millimetres beyond this (a kilometre) are no drawing: the plot package's axes lose
// their tick distances in the rounding of such lengths (a millionth of the length), and its
// numbers soon leave what a page can hold. A frame, a label or a segment number that would
// need more is refused with its own error; the rest of the document is drawn.
inline constexpr double largest_paper_length = 1e6;

// True for a finite length within the largest paper length.
inline bool fits_on_paper(double mm) { return mm >= -largest_paper_length && mm <= largest_paper_length; }

}  // namespace lucetra::detail
