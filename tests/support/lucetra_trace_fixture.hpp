// Layouts for tracing tests, built straight into the stores: input beams, components
// and their surfaces, media in use and the outside frame, as the component-data reader
// leaves them. Lengths are in the run's length unit, angles in degrees. Call the builders
// after lq_init and finish with close_layout() before lq_trace.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <utility>

#include "lucetra/detail/state.hpp"
#include "lucetra/lucetra.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"

namespace test_support::trace_fixture {

inline lucetra::detail::StoreState& layout() { return lucetra::detail::store_state(); }
inline lucetra::detail::TraceStores& tracer() { return lucetra::detail::trace_stores(); }
inline double radians(double deg) { return deg * std::numbers::pi / 180.0; }

// Registers medium m as in use, as the reader does for every medium it meets.
inline void use_medium(int m) {
  auto& s = layout();
  for (int i = 1; i <= s.nmd; ++i)
    if (s.medu(i) == m) return;
  s.nmd += 1;
  if (s.nmd > s.medu.ubound()) s.medu = qvutil::alloc_iv(s.medu, 2 * s.nmd, 0);
  s.medu(s.nmd) = m;
}

struct BeamData {
  double x = 0, y = 0;                 // start point
  double angle = 0;                    // direction, degrees
  double w = 1.0;                      // beam radius, both planes
  double power = 1.0;                  // watts
  double c = 0.0;                      // wavefront curvature, both planes
  double d = 0.0;                      // distance from the waist, both planes
  int medium = 0;                      // medium the beam starts in
  std::string name = "# beam";         // a final ">" marks the first segment for data output
};

inline int add_beam(const BeamData& b) {
  auto& s = layout();
  s.nb += 1;
  if (s.nb > s.mnib) s.bm = lucetra::alloc_bm(s.bm);
  auto& r = s.bm(s.nb);
  r.nm = lucetra::fixed_text(b.name, lucetra::input_beam::nm_len);
  r.a = std::sqrt(b.power);
  r.med = b.medium;
  r.x = b.x, r.y = b.y;
  r.ag = radians(b.angle);
  r.c = {b.c, b.c};
  r.w = {b.w, b.w};
  r.z = {b.d, b.d};
  use_medium(b.medium);
  return s.nb;
}

// A component whose body is medium m (-1: a component of one surface without body).
inline int add_component(int medium) {
  auto& s = layout();
  s.noc += 1;
  while (s.noc > s.mncp) s.cp = lucetra::alloc_cp(s.cp);
  s.cp(s.noc).med = medium;
  if (medium >= 0) use_medium(medium);
  return s.noc;
}

struct SurfaceData {
  int comp = 0;                        // component number
  double x = 0, y = 0;                 // centre
  double normal = 0;                   // normal angle, degrees; the normal points into the component
  double half_aperture = 10;
  double curvature = 0;                // both planes, as met by a beam along the normal
  std::string action = "r";
  std::string name = "# s";            // the whole stored name (marker, blank, label)
  std::complex<double> r = 1.0;        // amplitude reflection coefficient
  std::complex<double> t = 1.0;        // amplitude transmission coefficient
  bool data_out = false;               // a label ending in ">"
  int grating = 0;                     // first grating record; 0: plain
};

inline int add_surface(const SurfaceData& f) {
  auto& s = layout();
  s.ns += 1;
  while (s.ns > s.mnsf) s.sf = lucetra::alloc_sf(s.sf);
  auto& r = s.sf(s.ns);
  r.cp = f.comp;
  r.x = f.x, r.y = f.y;
  r.ag = radians(f.normal);
  r.sinag = std::sin(r.ag), r.cosag = std::cos(r.ag);
  r.rd = f.half_aperture;
  r.c = {f.curvature, f.curvature};
  r.ac = lucetra::fixed_text(f.action, lucetra::surface::ac_len);
  r.nm = lucetra::fixed_text(f.name, lucetra::surface::nm_len);
  r.ra = f.r, r.ta = f.t;
  r.dout = f.data_out ? 1 : 0;
  r.igr = f.grating;
  return s.ns;
}

// A flat (radius 0) or curved mirror: a one-surface component; a concave face towards
// the beam has a negative curvature (its centre lies against the normal).
inline int mirror(double x, double y, double normal, double half_aperture, const std::string& name,
                  double radius = 0.0, bool data_out = false) {
  const int c = add_component(-1);
  return add_surface({.comp = c, .x = x, .y = y, .normal = normal, .half_aperture = half_aperture,
                      .curvature = radius == 0.0 ? 0.0 : -1.0 / radius, .action = "r", .name = name,
                      .data_out = data_out});
}

// A beam dump facing a beam that travels along `normal`.
inline int dump(double x, double y, double normal, double half_aperture, const std::string& name,
                bool data_out = false) {
  const int c = add_component(-1);
  return add_surface({.comp = c, .x = x, .y = y, .normal = normal, .half_aperture = half_aperture,
                      .action = "d", .name = name, .data_out = data_out});
}

// A lens on the axis through (x, y) at `axis` degrees: its first vertex at (x, y), its
// second one `thickness` further; radii r1, r2 positive for a biconvex lens (0: flat).
inline std::pair<int, int> lens(double x, double y, double axis, double thickness, double r1, double r2, int medium,
                                double half_aperture, const std::string& name, bool data_out = false) {
  const int c = add_component(medium);
  const double a = radians(axis);
  const int s1 = add_surface({.comp = c, .x = x, .y = y, .normal = axis, .half_aperture = half_aperture,
                              .curvature = r1 == 0.0 ? 0.0 : 1.0 / r1, .action = "t", .name = name,
                              .data_out = data_out});
  const int s2 = add_surface({.comp = c, .x = x + thickness * std::cos(a), .y = y + thickness * std::sin(a),
                              .normal = axis + 180.0, .half_aperture = half_aperture,
                              .curvature = r2 == 0.0 ? 0.0 : 1.0 / r2, .action = "t", .name = "+ " + name.substr(2),
                              .data_out = data_out});
  return {s1, s2};
}

// Medium m gets the refractive index n and the absorption coefficient alpha.
inline void set_medium(int m, double n, double alpha = 0.0) {
  lucetra::set_om(m, std::vector<double>{n}, std::vector<double>{alpha});
}

// Medium m (set with set_medium) gets the thermal-lens coefficient kappa.
inline void set_thermal(int m, double kappa) { layout().om(m).tlc = kappa; }

// A cavity record starting at surface `surface`, as the reader makes it for a "c": tuning
// in cycles, treatment level and repetition limit. Returns the cavity number.
inline int cavity_at(int surface, double tuning = 0.0, int level = 1, int nic = 0) {
  auto& s = layout();
  s.mnca += 1;
  s.ca = lucetra::alloc_ca(s.ca);
  auto& c = s.ca(s.mnca);
  c.isf = surface;
  c.dtu = tuning;
  c.mct = level;
  c.nic = nic;
  return s.mnca;
}

// The outside frame around every surface and beam start, as the reader leaves it.
inline void close_layout(double margin = 10.0) {
  auto& s = layout();
  double x0 = 1e24, y0 = 1e24, x1 = -1e24, y1 = -1e24;
  const auto take = [&](double x, double y, double r) {
    x0 = std::min(x0, x - r), x1 = std::max(x1, x + r);
    y0 = std::min(y0, y - r), y1 = std::max(y1, y + r);
  };
  for (int i = 1; i <= s.ns; ++i) take(s.sf(i).x, s.sf(i).y, s.sf(i).rd);
  for (int i = 1; i <= s.nb; ++i) take(s.bm(i).x, s.bm(i).y, 0.0);
  s.xmmn = x0 - margin, s.xmmx = x1 + margin, s.ymmn = y0 - margin, s.ymmx = y1 + margin;
  lucetra::dfos(-4);
}

// A run in millimetres without a plot, as the tracing tests use it.
inline void start_run() { lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"}); }

}  // namespace test_support::trace_fixture
