// Surface outlines: plosic.
#include "lucetra/outline/plosic.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/detail/state.hpp"
#include "qvplot/qvplot.hpp"

namespace lucetra::detail {

void plosic(int isf, const PlosicArgs& a) {
  const auto& s = store_state();
  // An index the store does not hold returns here, before anything is drawn, even for a piece of a
  // path.
  if (!s.sf.holds(isf)) return;
  const surface& f = s.sf(isf);
  const int frame = drawing_state().ifrm;
  const double theta = f.ag, c = f.c[0];
  const std::optional<std::string> mode = a.mode ? std::optional<std::string>(std::string(1, *a.mode)) : std::nullopt;
  // Both arrays are needed; if only one is given, the whole aperture is drawn.
  const bool points = a.xl && a.yl;

  // This also keeps 1/c finite: a radius above 10000 layout units takes the straight branch.
  if (std::abs(c) >= arc_curvature) {
    // The sign of r puts the circle's centre ahead of or behind the vertex along theta. With theta
    // 0, c 0.5 and rd 1, the centre lies 2 ahead and the arc runs from 150 to 210 degrees; with c
    // -0.5 it runs from 30 to -30.
    const double r = 1.0 / c;
    const double ac = std::abs(c);
    const double s1 = points ? (*a.yl)[0] : -f.rd;
    const double s2 = points ? (*a.yl)[1] : f.rd;
    // A position beyond the radius of curvature has no point on the circle; it is taken at
    // the radius, so that the arc stays a number the page can draw.
    const auto angle = [&](double pos) {
      const double q = std::asin(std::clamp(pos * ac, -1.0, 1.0));
      return r >= 0 ? theta + std::numbers::pi - q : theta + q;
    };
    qvplot::ps_arc(frame, {.xu = f.x + r * std::cos(theta),
                           .yu = f.y + r * std::sin(theta),
                           .rux = std::abs(r),
                           .a1 = angle(s2),
                           .a2 = angle(s1),
                           .color = a.color,
                           .lw = a.lw,
                           .fill = a.fill,
                           .mode = mode});
    return;
  }

  // Index 2 comes first, so a line runs in the same sense as an arc, which path joining relies on.
  double x1 = f.xo[2], y1 = f.yo[2], x2 = f.xo[1], y2 = f.yo[1];
  if (points) {
    const double ct = std::cos(theta), st = std::sin(theta);
    const auto& u = *a.xl;
    const auto& v = *a.yl;
    x1 = f.x + u[1] * ct - v[1] * st, y1 = f.y + u[1] * st + v[1] * ct;
    x2 = f.x + u[0] * ct - v[0] * st, y2 = f.y + u[0] * st + v[0] * ct;
  }
  qvplot::ps_line(frame, {.x1 = x1, .y1 = y1, .x2 = x2, .y2 = y2, .color = a.color, .lw = a.lw, .fill = a.fill, .mode = mode});
}

}  // namespace lucetra::detail
