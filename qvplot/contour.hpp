// Plot package: contour plots of a quantity on a rectangular grid.
#pragma once

#include <optional>
#include <span>

namespace qvplot {

// Parameters of ps_contour after the levels, in the routine's order. A list is used
// only when it holds data; the style and fill lists are used cyclically over the levels.
struct PsContourArgs {
  std::span<const double> x{};         // x of the nx grid columns; empty: evenly over the frame's x range
  std::span<const double> y{};         // y of the ny grid rows; empty: evenly over the frame's y range
  std::span<const int> colors{};       // line colour per level
  std::span<const double> widths{};    // line width per level, mm
  std::span<const int> patterns{};     // dash pattern per level
  std::span<const int> fills{};        // fill colour of the area above each level; switches the fill on
  std::optional<int> ptype{};          // palette: 0 none (default), 1 or 2 built in (switches the fill on)
  std::optional<double> bar{};         // width of the colour bar of a palette, mm; default 0: none
  std::optional<int> axis{};           // above 0 (default 1): an axis along the colour bar
};

// Contour lines of the grid z (nx by ny values, first index along x running fastest)
// at the given levels, drawn into frame n, which must have been set up.
void ps_contour(int n, int nx, int ny, std::span<const double> z, std::span<const double> levels,
                const PsContourArgs& a = {});

}  // namespace qvplot
