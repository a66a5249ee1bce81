// Plot package: arrow heads, with an optional shaft, alone or inside connected figures.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

namespace qvplot {

// Parameters of ps_arrow after the frame number and the head length, in the routine's order.
// Lengths in the package's length unit (mm unless ps_init chose another), angles in radians.
// An array is used only when it holds data.
struct PsArrowArgs {
  std::optional<double> x{}, y{};                  // point in user units
  std::optional<double> angle{};                   // added to the direction, default 0
  std::optional<double> wd{};                      // head width as a fraction of the head length (wd_ar)
  std::optional<double> sg{};                      // indentation of the back, fraction of the length (sg_ar)
  std::optional<double> ll{};                      // length of a shaft drawn from the point backwards
  std::span<const double> xv{}, yv{};              // curve points in user units
  std::span<const std::array<double, 2>> xy{};     // curve points (x, y); taken before xv, yv
  std::optional<int> k{};                          // element (1-based) the arrow points at, default 0
  std::optional<int> color{};                      // stroke colour index
  std::optional<double> lw{};                      // line width (clw)
  std::optional<int> pattern{};                    // dash-pattern index
  std::optional<int> clip{};                       // clip switch of the placement
  std::optional<int> fill{};                       // fill colour index
  std::optional<std::string> mode{};               // path-mode letter: b begin, e end, other continue
};

// Draws an arrow head of length |lh| in frame n. Its direction comes from the neighbouring
// element of the arrays: element k-1 when lh is positive, k+1 when it is negative (-0 too).
void ps_arrow(int n, double lh, const PsArrowArgs& a = {});

}  // namespace qvplot
