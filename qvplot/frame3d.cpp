// 3-D frames: an ordinary frame as the front face of a box whose depth axis is drawn as a
// slanted offset; the outline and clip procedures of the box, its background and axes.
#include <cmath>
#include <numbers>
#include <string>

#include "qvplot/axes.hpp"
#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/document.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/plot3d.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

void ps_frame3d(int n, double x1, double x2, double y1, double y2, double z1, double z2, const PsFrame3dArgs& a) {
  if (n < 0) return;
  qvutil::TraceScope trace("PS_FRAME3D");
  detail::default_ps_init();
  auto& s = detail::state();
  // The frame table as ps_frame grows it.
  if (n > detail::max_frame_number) {
    detail::fatal("Frame number " + detail::inum(n) + " exceeds the highest allowed frame number " +
                  detail::inum(detail::max_frame_number) + "!");
    return;
  }
  if (!fr.allocated()) detail::prepare_frame_table();
  while (nfr < n) fr = alloc_fr(fr);

  {
    frame_rec& f = fr(n);
    if (std::fabs(z1 - z2) <= detail::tiny) {
      ps_msg(2, "Begin and end values in Z are equal!");
      f.clip = -1;
    }
    if (std::fabs(y1 - y2) <= detail::tiny) {
      ps_msg(2, "Begin and end values in Y are equal!");
      f.clip = -1;
    }
    if (a.logz.value_or(0) != 0 && (z1 <= detail::tiny || z2 <= detail::tiny)) {
      ps_msg(2, "Non-positive Z value in log scale!");
      f.clip = -1;
    }
    // The depth goes onto the page in the box's outline and offsets.
    if (detail::FiniteCheck{}("depth", a.depth).refused("Frame not set up.") ||
        detail::PageCheck{}("depth", a.depth, s.gsf).refused("Frame not set up."))
      f.clip = -1;
    if (f.clip < 0) {
      ps_msg(0, "     The entire plot of frame " + detail::inum(n) + " is skipped.");
      return;
    }

    const double cut = a.cut.value_or(0.0);
    f.cut = cut;
    if (!(cut >= 0.0 && cut < 1.0)) {
      qvutil::msg(3, "Argument cut = " + detail::num(cut) + "!  It should be 0. <= cut < 1.");
      return;
    }
  }

  // Quadrant (the two lowest bits of the nearest quarter turn) and the residual angle.
  constexpr double pi = std::numbers::pi;
  double angle = a.angle.value_or(s.f_posi3d[5]);
  if (!std::isfinite(angle)) {
    ps_msg(2, "Angle = " + detail::num(angle) + " is not a finite number!  Ignored.");
    angle = s.f_posi3d[5];
  }
  double turns = std::fmod(std::round(2.0 * angle / pi), 4.0);
  if (turns < 0) turns += 4.0;
  const int q = static_cast<int>(turns) & 3;
  double r = std::fmod(angle - q * pi / 2, 2 * pi);
  if (r < 0) r += 2 * pi;
  if (r >= 2 * pi || r == 0) r = 0.0;  // also a remainder of -0

  // Horizontal axis h1..h2 of the front face and depth axis d1..d2, front to back.
  double h1 = x1, h2 = x2, d1 = y1, d2 = y2;
  switch (q) {
    case 1: h1 = y2, h2 = y1, d1 = x1, d2 = x2; break;
    case 2: h1 = x2, h2 = x1, d1 = y2, d2 = y1; break;
    case 3: h1 = y1, h2 = y2, d1 = x2, d2 = x1; break;
    default: break;
  }

  ps_frame(n, h1, z1, h2, z2,
           {.xbl = a.xbl.value_or(s.f_posi3d[0]), .ybl = a.ybl.value_or(s.f_posi3d[1]),
            .xlen = a.xlen.value_or(s.f_posi3d[2]), .ylen = a.zlen.value_or(s.f_posi3d[4]), .logy = a.logz});
  frame_rec& f = fr(n);
  // A front face that ps_frame refused has no scale: nothing of the box is set up.
  if (f.clip < 0) return;

  const double cut = f.cut;
  f.zcut = d1 + cut * (d2 - d1);
  f.zend = d2;
  f.dangle = r;
  f.quadrant = q;
  f.depth = a.depth.value_or(s.f_posi3d[3]) * s.gsf;
  f.dxoff = f.depth * std::sin(r);
  f.dyoff = f.depth * std::cos(r);
  f.clip = a.clip.value_or(0);

  if (page > 0) {
    // The outline of front and back face, and the clip procedure of the frame. The first
    // 3-D frame of the page keeps HX; a later one gets its own, so that the clip of an
    // earlier frame does not follow the outline of a later one.
    int& hx = s.hx_frame;
    if (hx < 0) hx = n;
    const std::string outline = hx == n ? "HX" : "HX" + detail::inum(n);
    ps_out({"/" + outline + "{" + detail::num(f.x0), detail::num(f.y0), "M " + detail::num(f.width),
            "D 0. RL " + detail::num(f.height), "D 0. X RL " + detail::num(-f.dxoff), detail::num(f.dyoff),
            "RL X neg 0. RL 0. X neg RL CL}BD"});
    ps_out({"/RC" + detail::inum(n) + "{newpath " + outline + " C newpath}BD"});
    // The index is checked, so that only a defined colour is written.
    if (a.bgcolor) ps_out({"NP " + outline + " " + detail::inum(set_color(std::nullopt, *a.bgcolor)), "SC FI"});
  }

  // The box covers the outline; user h1 now lands dx left of the front face.
  f.x0 -= f.dxoff;
  f.width += f.dxoff;
  f.height += f.dyoff;

  if (a.axes && !qvutil::trim_right(*a.axes).empty()) ps_axis({.n = n, .axes = *a.axes});
}

}  // namespace qvplot
