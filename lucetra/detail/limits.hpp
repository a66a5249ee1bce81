// The layout library's tolerance, named once.
#pragma once

namespace lucetra::detail {

// Ten times 2^-52: a magnitude below it counts as zero, and two values closer than it count as
// equal, where the roundings of a few operations must not decide.
inline constexpr double tolerance = 2.220446049250313e-15;

// The tolerance by what it decides.
inline constexpr double flat_curvature = tolerance;        // a curvature below it: a flat surface
inline constexpr double smallest_divisor = tolerance;      // a real divisor below it is refused
inline constexpr double smallest_beam_radius = tolerance;  // a beam radius at or below it is no radius
inline constexpr double no_power = tolerance;              // a power or amplitude below it: none

}  // namespace lucetra::detail
