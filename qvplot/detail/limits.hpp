// The plot package's tiny values, named once.
#pragma once

#include "qvutil/qvutil.hpp"

namespace qvplot::detail {

// Lengths, radii, distances and logarithmic values at or below this count as zero.
inline constexpr double tiny = qvutil::tiny;
// Ten times the smallest normal double: data on a logarithmic axis must reach it.
inline constexpr double smallest_log_value = 2.2250738585072014e-307;
// Page values (paper units) beyond this are refused: far outside any sheet, yet well inside
// the reals of a PostScript interpreter (single precision, up to 3.4e38), so that its own
// sums and products of such values stay finite. The number texts reach it without loss.
inline constexpr double largest_page_value = 1e30;
// Scale factors and sizes (text and symbol scales, font and symbol sizes, transform scales)
// whose magnitude lies below this are refused: the interpreter would divide by them or
// invert a transform that holds them, and no page shows what they draw.
inline constexpr double smallest_scale = 1e-6;

}  // namespace qvplot::detail
