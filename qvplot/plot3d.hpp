// Plot package: 3-D frames (a box in oblique projection) and stacked-profile plots of a
// grid with hidden parts removed.
#pragma once

#include <optional>
#include <span>
#include <string>

namespace qvplot {

// Parameters 8 to 18 of ps_frame3d, in the routine's order. Lengths in mm, angles in rad.
struct PsFrame3dArgs {
  std::optional<double> xbl{}, ybl{};  // lower left corner of the front face (f_posi3d)
  std::optional<double> xlen{};        // width of the front face
  std::optional<double> depth{};       // length of the depth axis on the page
  std::optional<double> zlen{};        // height of the front face
  std::optional<int> logz{};           // nonzero: logarithmic z axis
  std::optional<double> angle{};       // view angle (pi/6); its quadrant picks the horizontal axis
  std::optional<double> cut{};         // fraction of the depth range left out at the front, 0 <= cut < 1
  std::optional<int> clip{};           // clip mode of the frame (0)
  std::optional<int> bgcolor{};        // colour filling the box outline
  std::optional<std::string> axes{};   // axis letters for ps_axis
};

// Sets up frame n as a 3-D frame over the grid ranges x1..x2, y1..y2 and the z range z1..z2.
void ps_frame3d(int n, double x1, double x2, double y1, double y2, double z1, double z2,
                const PsFrame3dArgs& a = {});

// Parameters 5 to 12 of ps_plot3d, in the routine's order.
struct PsPlot3dArgs {
  std::optional<int> c1{};             // colour of the upper side; negative: not drawn (1 unless c2 is given)
  std::optional<int> c2{};             // colour of the underside; default -1: not drawn
  std::optional<double> lw{};          // line width, mm
  std::optional<int> pattern{};        // dash pattern
  std::optional<int> px{}, py{};       // wanted plot points along x (128) and y (px)
  std::optional<double> cut{};         // cut fraction; default the frame's
  std::span<const unsigned char> mask{};  // nx by ny like z; 0 leaves the point out; empty: all drawn
};

// Draws the grid z (nx by ny values, first index along x running fastest) into the 3-D
// frame n as profiles stacked in depth, each hidden where profiles in front cover it.
void ps_plot3d(int n, int nx, int ny, std::span<const double> z, const PsPlot3dArgs& a = {});

}  // namespace qvplot
