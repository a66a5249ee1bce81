// Plot package: frames (the frame table and its set-up) and placement transforms.
#pragma once

#include <optional>
#include <string>

#include "qvutil/qvutil.hpp"

namespace qvplot {

// One frame: a rectangle of the page with its own user coordinates. Paper units are
// lengths times gsf; frame 0 is the whole page.
struct frame_rec {
  int quadrant = 0;        // 3-D quadrant, 0 to 3; 0 for a plain frame
  int clip = 0;            // below 0 disabled, 0 no clipping, above 0 clipped to the frame
  int xlin = 0;            // 1 linear x axis, 0 logarithmic
  int ylin = 0;            // 1 linear y axis, 0 logarithmic
  int notset = 0;          // 1 not yet set up on the current page
  double dangle = 0.0;     // depth angle, radians
  double dxoff = 0.0;      // depth offset x, paper units
  double dyoff = 0.0;      // depth offset y, paper units
  double x0 = 0.0;         // paper origin (lower left corner), paper units
  double y0 = 0.0;
  double width = 0.0;      // paper units
  double height = 0.0;
  double depth = 0.0;      // paper units; nonzero marks a 3-D frame
  double xbeg = 0.0;       // user value at the left edge
  double ybeg = 0.0;       // user value at the bottom edge
  double zcut = 0.0;       // depth value at the cut
  double xend = 0.0;       // user value at the right edge
  double yend = 0.0;       // user value at the top edge
  double zend = 0.0;       // depth value at the far end
  double xoff = 0.0;       // x scale times x begin (log10 of it on a logarithmic axis)
  double yoff = 0.0;
  double xsc = 0.0;        // paper units per user unit (per decade when logarithmic)
  double ysc = 0.0;
  double cut = 0.0;        // fraction of the depth range left out (3-D)
};

// Frames 0 to nfr; unallocated outside a document.
using FrameTable = qvutil::BoundedVector<frame_rec>;
extern FrameTable& fr;
extern const int& nfr;                 // highest frame number that exists

// Placement texts of the most recent xf call.
extern const std::string& tross;       // moves to the reference point, rotates, shears, scales
extern const std::string& retross;     // undoes tross

// Grows the frame table (doubles nfr when old exists); frames added to an existing table
// get clip mode i_clip and the not-set-up flag.
FrameTable alloc_fr(FrameTable& old);

// Parameters 6 to 17 of ps_frame, in the routine's order.
struct PsFrameArgs {
  std::optional<double> xbl{}, ybl{}, xlen{}, ylen{}; // placement on the page, user length unit (f_posi)
  std::optional<int> logx{}, logy{};           // nonzero: logarithmic axis
  std::optional<int> clip{};                   // clip mode (0)
  std::optional<int> bgcolor{};                // colour of a background box
  std::optional<std::string> axes{};           // axis letters for ps_axis
  std::optional<int> gcolor{};                 // grid colour, width and pattern for ps_axis
  std::optional<double> glw{};
  std::optional<int> gpat{};
};
void ps_frame(int n, double x1, double y1, double x2, double y2, const PsFrameArgs& a = {});

// Paper offset of a user value from the frame's origin along x or y (0 when neither is given).
double u2p(int n, std::optional<double> x = std::nullopt, std::optional<double> y = std::nullopt);

// Parameters 2 to 18 of xf, in the routine's order.
struct XfArgs {
  std::optional<double> xu{}, xl{}, xc{}, xr{}; // x: user value, mm from left edge / centre / right edge
  std::optional<double> yu{}, yb{}, ym{}, yt{}; // y: user value, mm from bottom edge / middle / top edge
  std::optional<double> dx{}, dy{};            // extra offsets, mm
  std::optional<double> angle{}, shear{};      // radians
  std::optional<int> clip{};                   // > 0 clip, 0 no clip, < 0 (default) the frame's mode
  std::optional<double> sx{}, sy{};            // scale factors (1, sx)
  std::optional<std::string> pname{};          // stored point used as reference point
  std::optional<std::string> mode{};           // opening letters: b opens, B also begins a connected figure
};
// Writes the clip and connected-figure openings and leaves tross and retross.
void xf(int n, const XfArgs& a = {});

}  // namespace qvplot
