// The plot package's tiny values, named once.
#pragma once

namespace qvplot::detail {

// Lengths, radii, distances and logarithmic values at or below this count as zero.
inline constexpr double tiny = 1e-32;
// Ten times the smallest normal double: data on a logarithmic axis must reach it.
inline constexpr double smallest_log_value = 2.2250738585072014e-307;

}  // namespace qvplot::detail
