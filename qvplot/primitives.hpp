// Plot package: drawing primitives (lines, arcs, boxes) with connected-figure path modes.
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qvplot {

// Members in the order of the routine's parameter list. Lengths in the package's length unit
// (mm unless ps_init chose another), angles in radians. Every member has an initialiser, so
// that a designated initialiser that leaves members out compiles without warnings.
struct PsLineArgs {
  std::optional<double> x1{}, y1{}, x2{}, y2{};     // start and end in user units
  std::optional<double> xm1{}, ym1{}, xm2{}, ym2{}; // start and end in mm from the frame's left / bottom edge
  std::optional<double> dx{}, dy{};                 // extra offset of the start, mm
  std::optional<double> len{};                      // length along the placed x axis; replaces the end point
  std::optional<double> angle{}, shear{}, sx{}, sy{};
  std::optional<int> color{};
  std::optional<double> lw{};
  std::optional<int> pattern{}, cap{}, join{};
  std::optional<double> miter{};
  std::optional<int> clip{}, fill{}, closed{};
  std::optional<std::string> mode{};                // path-mode letter: b begin, e end, other continue
};
void ps_line(int n, const PsLineArgs& a = {});

struct PsArcArgs {
  std::optional<double> xu{}, yu{};                 // centre in user units
  std::optional<double> rux{};                      // radius in user x units
  std::optional<double> a1{}, a2{};                 // start and end angle (0, 2 pi)
  std::optional<double> xl{}, xc{}, xr{}, dx{};     // centre x in mm from left edge / centre / right edge, offset
  std::optional<double> yb{}, ym{}, yt{}, dy{};     // centre y likewise
  std::optional<double> r{};                        // radius in mm
  std::optional<double> ruy{};                      // radius in user y units
  std::optional<double> angle{}, shear{};
  std::optional<double> fx{}, fy{};                 // factors of the arc (1, fx)
  std::optional<int> color{};
  std::optional<double> lw{};
  std::optional<int> pattern{}, cap{}, join{};
  std::optional<double> miter{};
  std::optional<int> clip{}, fill{};
  std::optional<int> closed{};                      // 1 chord closes it, 2 sector
  std::optional<std::string> mode{};
};
void ps_arc(int n, const PsArcArgs& a = {});

struct PsQuadArgs {
  std::optional<double> xu{}, yu{};                 // reference corner in user units
  std::optional<double> wu{}, hu{};                 // width and height in user units
  std::optional<double> rc{};                       // corner radius, mm
  std::optional<double> xl{}, xc{}, xr{}, dx{};
  std::optional<double> yb{}, ym{}, yt{}, dy{};
  std::optional<double> w{}, h{};                   // width and height in mm
  std::optional<double> xu2{}, yu2{};               // opposite corner in user units
  std::optional<double> angle{}, shear{}, sx{}, sy{};
  std::optional<int> color{};
  std::optional<double> lw{};
  std::optional<int> pattern{}, join{};
  std::optional<double> miter{};
  std::optional<int> clip{}, fill{};
  std::optional<std::array<double, 2>> ref{};       // reference point inside the box, fractions of w and h
  std::optional<std::string> mode{};
};
void ps_quad(int n, const PsQuadArgs& a = {});

}  // namespace qvplot
