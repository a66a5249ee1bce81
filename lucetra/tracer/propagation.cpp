// Propagation along a segment: aprod.
#include <cmath>
#include <complex>

#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/tracer/detail/thermal_lens.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"

namespace lucetra::detail {

void aprod(trace_state& t, int ia, double d, int mode) {
  auto& s = store_state();
  auto& ts = trace_stores();
  ray_segment& a = s.rs(ia);
  const int m = s.cp.holds(a.cp) ? s.cp(a.cp).med : 0;
  const medium md = medium_of(s, m);

  // The tuning phase of a cavity is not turned here: its final cycle takes it once per
  // round trip, on the segment that closes it (cavity_close).

  // Absorption.
  const double p0 = std::norm(a.a);
  a.a *= absorbed_amplitude_factor(md.abs, d);
  ts.pabs = p0 - std::norm(a.a);

  // New end values per plane; wr is the tangential radius where the distance counts from.
  const double wr = mode == 1 ? a.w1[0] : a.w2[0];
  for (int q = 0; q < 2; ++q) {
    const PlaneAt e = at_distance(a.w0[q], a.z0[q], (mode == 1 ? a.z1[q] : a.z2[q]) + d);
    a.z2[q] = e.z;
    a.c2[q] = e.c;
    a.w2[q] = e.w;
    t.zz0[q] = e.zz0;
    t.ww0[q] = e.ww0;
  }

  // The thermal lens of absorbing media.
  ts.dc = {0.0, 0.0};
  const ThermalLens tl = md.abs > 0 ? thermal_lens(t, ia, md, wr) : ThermalLens{};
  const double e = tl.path;
  const PlanePair& lens = tl.lens;

  // Optical path.
  t.opp = md.n * d + e;
  t.ipath += t.opp;
  if (s.sb.holds(t.isb)) s.sb(t.isb).op += t.opp;

  // Round-trip matrices of a cavity under test.
  if (t.cstate == 1 && s.nc.holds(t.inc)) {
    auto& m3 = s.nc(t.inc).m3;
    for (int q = 0; q < 2; ++q) m3[q] = multiply(m3[q], propagation_matrix(t.opp, md.n, lens[q]));
  }
}

}  // namespace lucetra::detail
