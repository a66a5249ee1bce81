// The length the exporters give a traced segment: the distance between its start point
// (the end of its parent) and its end point, plus the "v" distance of its end surface,
// over which the tracer propagates the beam after the geometric length.
#pragma once

#include <cmath>

namespace lucetra::detail {

inline double segment_length(double dx, double dy, double v) { return std::sqrt(dx * dx + dy * dy) + v; }

}  // namespace lucetra::detail
