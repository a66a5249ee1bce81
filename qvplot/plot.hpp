// Plot package: curve plots.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>

namespace qvplot {

// Parameters of ps_plot after the frame number and the point count, in the
// routine's order. An array is used only when it holds data.
struct PsPlotArgs {
  std::span<const double> xv{}, yv{};              // x and y values, user units
  std::optional<double> x0{}, y0{};                // origin of the curve, user units
  std::optional<double> dx{}, dy{};                // extra offset of the origin, mm
  std::span<const std::array<double, 2>> xy{};     // points (x, y); takes precedence over xv, yv
  std::optional<int> color{};                      // stroke colour (symbols: text colour)
  std::optional<double> lw{};
  std::optional<int> pattern{};
  std::optional<int> cap{}, join{};
  std::optional<double> miter{};
  std::optional<int> clip{};
  std::optional<int> fill{};                       // fill colour (symbols: outline fill colour)
  std::optional<int> closed{};                     // nonzero: closed curve
  std::optional<double> angle{}, shear{}, sx{}, sy{}; // placement about the origin
  std::optional<int> nsp{};                        // spline points per segment, 0: no smoothing
  std::optional<std::string> mode{};               // path-mode letter b, c, e, s ...
  std::optional<std::string> symbol{};             // symbol text drawn at every point
  std::optional<int> sfont{};                      // font index of the symbol, default 35
  std::optional<std::string> fontname{};           // font name of the symbol
  std::optional<double> size{};                    // font size of the symbol, mm
  std::optional<double> slw{};                     // line width of symbol outlines, mm
};

// Draws a curve through |np| points in frame n (reversed when np < 1), or a
// symbol at every point. A frame not yet set up is set up from the data.
void ps_plot(int n, int np, const PsPlotArgs& a = {});

}  // namespace qvplot
