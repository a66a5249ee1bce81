// Surface geometry of component data: sag, outline points, the apex and normal of
// a primary surface, the placement of a secondary surface relative to it (by
// position, offsets, edge distance, or joined to the previous surface), the rim
// check of two surfaces that meet inside their apertures, the curvature check.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/detail/geometry.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// |curvature x half aperture| above this: the radius of curvature is smaller than the half aperture.
constexpr double curvature_limit = 1.0000000000000022;

// The medium m into the list of media in use, once.
void add_medium_in_use(int m) {
  StoreState& s = store_state();
  for (int i = 1; i <= s.nmd; ++i)
    if (s.medu.allocated() && s.medu(i) == m) return;
  ++s.nmd;
  if (s.nmd > s.mnmu || !s.medu.allocated() || s.medu.ubound() < s.nmd) {
    s.mnmu = std::max(s.mnmu * 2, s.nmd);
    s.medu = qvutil::alloc_iv(s.medu, s.mnmu, 0);
  }
  s.medu(s.nmd) = m;
}

// The angle reduced into [0, 2 pi).
double reduced_angle(double a) {
  const double two_pi = 2.0 * std::numbers::pi;
  double r = std::fmod(a, two_pi);
  if (r < 0.0) r += two_pi;
  if (r >= two_pi) r = 0.0;
  return r;
}

void place_primary(Reading& reading, surface& f, double sag) {
  StoreState& s = store_state();
  SurfaceLine& l = reading.surface;
  OpenComponent& c = reading.open;
  if (!given(l.x)) {
    lq_msg(2, found_message("Specification of X position missing!", reading.location()));
    l.x = 0.0;
  }
  if (!given(l.y)) {
    lq_msg(2, found_message("Specification of Y position missing!", reading.location()));
    l.y = 0.0;
  }
  if (!given(l.ag)) l.ag = 0.0;  // a further surface without its primary: placed as one
  if (s.cp.holds(c.number)) s.cp(c.number).med = l.m;
  add_medium_in_use(l.m);
  f.x = reading.layout_x(l.x, l.y);
  f.y = reading.layout_y(l.x, l.y);
  f.ag = reading.layout_angle(l.ag);
  c.px = l.x;
  c.py = l.y;
  c.pag = l.ag;
  c.pcos = std::cos(l.ag);
  c.psin = std::sin(l.ag);
  c.s1 = sag;
  // Without a turn of the origin both angles are one: its sine and cosine are taken once.
  if (f.ag == l.ag)
    set_outline(f, sag, c.pcos, c.psin);
  else
    set_outline(f, sag);
}

// Rim check: two surfaces that meet inside both apertures are cut down to the
// height at which they meet.
void check_rims(Reading& reading, surface& primary, surface& f, double dx) {
  const StoreState& s = store_state();
  const std::optional<double> a = rim_meeting_height(primary.c, f.c, primary.rd, f.rd, dx, s.zero);
  if (!a) return;
  std::string text = "Radius of component surface must be <";
  text += qvutil::trim_right(qvutil::r2c(*a, "E1.4"));
  text += ' ';
  text += s.ul.substr(0, 2);
  text += '!';
  lq_msg(2, found_message(text, reading.location()));
  primary.rd = *a;
  f.rd = *a;
}

void place_secondary(Reading& reading, surface& f, int isf, double& sag) {
  StoreState& s = store_state();
  SurfaceLine& l = reading.surface;
  OpenComponent& c = reading.open;
  surface& primary = s.sf(c.primary);
  double dx = l.dx, dy = l.dy, da = l.da;
  bool joined = false, edge = false;
  if (given(l.x) || given(l.y)) {
    const double x = given(l.x) ? l.x : c.px, y = given(l.y) ? l.y : c.py;
    dx = c.pcos * (x - c.px) + c.psin * (y - c.py);
    dy = c.pcos * (y - c.py) - c.psin * (x - c.px);
  } else if (dx == 0.0 && dy == 0.0) {
    const bool some_focal_length = l.f[0] != 0.0 || l.f[1] != 0.0;
    const bool a_plane_without = l.f[0] == 0.0 || l.f[1] == 0.0;
    // Both can hold (one plane with a focal length, dm absent): edge mode is tested first.
    if (given(l.dm) || some_focal_length) {
      edge = true;
      dx = given(l.dm) ? l.dm : 0.0;
    } else if (a_plane_without) {
      joined = true;
    }
  }
  if (dx < 0.0) {
    lq_fatal(found_message("The apex of a secondary surface must not be located\\\\before that of the "
                           "respective primary surface!",
                           reading.location()));
    return;
  }
  if (given(l.ag)) {
    da = reduced_angle(l.ag + reading.oag - primary.ag);
    if (l.ag < 0.0) da -= 2.0 * std::numbers::pi;
  }
  if (l.f[0] != 0.0 || l.f[1] != 0.0) {
    // The lens step: it may change the curvatures, both sags, dy, da and the primary's apex.
    LensGeometry g{dx, dy, da, sag, edge};
    lens_step(reading, primary, f, g);
    dy = g.dy;
    da = g.da;
    sag = g.s2;
  }
  const double thp = primary.ag;
  f.ag = thp + da;
  if (!joined) {
    if (edge) {
      dx += std::max(c.s1 - std::cos(da) * sag, 0.0);
      dy -= std::sin(da) * std::max(sag, 0.0);
    }
    // The primary keeps the cosine and sine of its angle (thp).
    const double cos_thp = primary.cosag, sin_thp = primary.sinag;
    f.x = primary.x + dx * cos_thp - dy * sin_thp;
    f.y = primary.y + dx * sin_thp + dy * cos_thp;
    check_rims(reading, primary, f, dx);
    c.s1 = surface_sag(primary.rd, primary.c[0]);
    if (primary.ag == thp)
      set_outline(primary, c.s1, cos_thp, sin_thp);
    else
      set_outline(primary, c.s1);
    sag = surface_sag(f.rd, f.c[0]);
    set_outline(f, sag);
    return;
  }
  // Joined: this surface's rim continues the previous surface's rim.
  const surface& previous = s.sf(isf - 1);
  f.cosag = std::cos(f.ag);
  f.sinag = std::sin(f.ag);
  const double ex = f.sinag, ey = -f.cosag;  // unit tangent, towards point 2
  if (da >= 0.0) {
    f.xo[2] = previous.xo[1], f.yo[2] = previous.yo[1];
    f.xo[0] = f.xo[2] + f.rd * ex, f.yo[0] = f.yo[2] + f.rd * ey;
    f.xo[1] = f.xo[0] + f.rd * ex, f.yo[1] = f.yo[0] + f.rd * ey;
  } else {
    f.xo[1] = previous.xo[2], f.yo[1] = previous.yo[2];
    f.xo[0] = f.xo[1] - f.rd * ex, f.yo[0] = f.yo[1] - f.rd * ey;
    f.xo[2] = f.xo[0] - f.rd * ex, f.yo[2] = f.yo[0] - f.rd * ey;
  }
  f.x = f.xo[0] - sag * f.cosag;
  f.y = f.yo[0] - sag * f.sinag;
}

}  // namespace

double surface_sag(double rd, double c) {
  const Intersection rim = insect(0.0, rd, 0.0, c);
  return rim.n == 0 ? 1.0 / c : rim.x;
}

void set_outline(surface& f, double sag) { set_outline(f, sag, std::cos(f.ag), std::sin(f.ag)); }

void set_outline(surface& f, double sag, double cos_ag, double sin_ag) {
  f.cosag = cos_ag;
  f.sinag = sin_ag;
  const double mx = f.x + sag * f.cosag, my = f.y + sag * f.sinag;
  const double ex = f.sinag, ey = -f.cosag;
  f.xo = {mx, mx + f.rd * ex, mx - f.rd * ex};
  f.yo = {my, my + f.rd * ey, my - f.rd * ey};
}

std::optional<double> rim_meeting_height(const PlanePair& c1, const PlanePair& c2, double rd1, double rd2,
                                         double dx, double z) {
  PlanePair b{}, w{};
  for (int p = 0; p < 2; ++p) {
    b[p] = c1[p] + c2[p] - c1[p] * c2[p] * dx;
    if (!(c1[p] + c2[p] > z && b[p] > z)) return std::nullopt;
    const double v = (c1[p] + c2[p]) * dx - c1[p] * c2[p] * dx * dx / 2.0;
    w[p] = 2.0 * v - v * v;
  }
  if (!(std::min(w[0], w[1]) > z)) return std::nullopt;
  const double a = std::min(std::sqrt(w[0]) / b[0], std::sqrt(w[1]) / b[1]);
  double e_min = not_given;
  for (int p = 0; p < 2; ++p) {
    const double k1 = c1[p], k2 = c2[p];
    double e = dx;
    if (k2 > std::abs(k1)) {
      e = 1.0 / k2;
      if (std::abs(k1) > z) e += (1.0 - std::sqrt(std::max(0.0, 1.0 - (a * k1) * (a * k1)))) / k1;
    } else if (std::abs(k2) < k1) {
      e = 1.0 / k1;
      if (std::abs(k2) > z) e += (1.0 - std::sqrt(std::max(0.0, 1.0 - (a * k2) * (a * k2)))) / k2;
    }
    e_min = std::min(e_min, e);
  }
  if (a < rd1 - z && a < rd2 - z && dx <= e_min) return a;
  return std::nullopt;
}

void complete_geometry(Reading& reading, int isf) {
  StoreState& s = store_state();
  surface& f = s.sf(isf);
  const SurfaceLine& l = reading.surface;
  OpenComponent& c = reading.open;
  const bool primary = l.component_line;
  f.rd = l.rd;
  for (int p = 0; p < 2; ++p) {
    if (given(l.c[p])) {
      f.c[p] = l.c[p];
    } else {
      f.c[p] = 0.0;
      c.curvature_given[static_cast<std::size_t>(p)] -= c.n;
    }
  }
  if (!primary && f.rd == 0.0 && s.sf.holds(c.primary)) f.rd = s.sf(c.primary).rd;
  double sag = surface_sag(f.rd, f.c[0]);
  if (primary || !s.sf.holds(c.primary)) {
    place_primary(reading, f, sag);
  } else {
    place_secondary(reading, f, isf, sag);
  }
  if (std::abs(f.c[0] * f.rd) > curvature_limit) {
    lq_msg(2, found_message(primary ? "Radius of curvature < radius of 1st surface!"
                                    : "Radius of curvature < radius of 2nd surface!",
                            reading.location()));
  }
}

std::string found_message(std::string_view text, std::string_view location) {
  std::string s(text);
  s += "\\\\Found";
  s += location;
  return s;
}

}  // namespace lucetra::detail
