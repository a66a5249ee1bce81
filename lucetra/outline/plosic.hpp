// The outline of one surface in the current layout frame, whole or between two points, as a
// complete stroke or as one piece of a longer path. Shared by the surface drawing, the beam
// drawing and the reader's filling of component interiors: it sits below the reader and
// reaches only the stores, the current frame and the plot package.
#pragma once

#include <array>
#include <optional>

namespace lucetra::detail {

// Surfaces of a smaller curvature (inverse layout units) are drawn as straight lines.
inline constexpr double arc_curvature = 1e-4;

struct PlosicArgs {                    // members in the routine's order
  std::optional<int> color{};          // line colour index (the plot package's current colour)
  std::optional<int> fill{};           // fill colour index, used by the path's end
  std::optional<char> mode{};          // 'b' begins a path, 'c' continues it, 'e' ends it; absent: a stroke
  std::optional<std::array<double, 2>> xl{};  // depths of two points in surface coordinates
  std::optional<std::array<double, 2>> yl{};  // their transverse positions; given together with xl
  std::optional<double> lw{};          // line width, mm
};

// Draws surface isf in layout frame `ifrm` (drawing_state().ifrm), which the caller sets.
// An arc (tangential curvature of at least arc_curvature) runs from transverse position
// yl[1] to yl[0], or from +h to -h (h the half aperture) when no points are given, the short
// way through the vertex side; a line runs from outline point 3 to point 2, or from the
// second given point to the first. Consecutive pieces of a path join where point 2 of one
// surface is point 3 of the next. A surface index the store does not hold draws nothing.
void plosic(int isf, const PlosicArgs& a = {});

}  // namespace lucetra::detail
