// Beam optics at a surface: bparm.
#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

int component_medium(const StoreState& s, int comp) { return s.cp.holds(comp) ? s.cp(comp).med : 0; }

char letter_at(const surface& f) {
  return f.k >= 1 && f.k <= static_cast<int>(f.ac.size()) ? f.ac[static_cast<std::size_t>(f.k - 1)] : ' ';
}

// Records igr .. before the next grating surface's first record (or the last one in use).
bool grating_record_exists(const StoreState& s, int igr, int r) {
  if (r < igr || !s.gd.holds(r)) return false;
  int next = s.ngd + 1;
  for (int i = 1; i <= s.ns; ++i) {
    const int g = s.sf(i).igr;
    if (g > igr) next = std::min(next, g);
  }
  return r < next;
}

void stop(trace_state& t, std::string_view text) {
  lq_msg(2, text);
  t.istop = 1;
  t.isf = 0;
}

// Index of the medium the arriving segment runs in (the segment one below when the last
// transmission asked for it).
double incoming_index(trace_state& t, const StoreState& s, int ia) {
  const ray_segment& a = s.rs(ia);
  if (t.rixp == 0) return refractive_index(s, component_medium(s, a.cp));
  t.rixp = 0;
  return refractive_index(s, component_medium(s, s.rs.holds(ia - 1) ? s.rs(ia - 1).cp : a.cp));
}

// The medium beyond the surface and the curvatures as the beam meets them. A beam arriving
// from the back meets the curvatures negated and leaves into the medium of the nearest
// coincident surface that does not pass it, else the next one out in the volume list.
struct Beyond {
  int m = 0;          // medium beyond; negative: the surface has no body
  PlanePair k{};      // signed curvature per plane
  int jstar = 0;      // the last coincident surface looked at
  bool found = false; // the medium came from a coincident surface
};
Beyond medium_beyond(const trace_state& t, const StoreState& s, const TraceStores& ts, const surface& sfc, double c0) {
  Beyond r{component_medium(s, sfc.cp), sfc.c};
  if (c0 >= 0) return r;
  r.k = {-sfc.c[0], -sfc.c[1]};
  if (t.nis > 0 && r.m >= 0) {
    for (int i = t.nis; i >= 0; --i) {
      const int j = s.is(i).isf;
      r.jstar = j;
      if (j < 0 || s.is(i).frame) continue;
      const char l = letter_at(s.sf(j));
      if (l == 'h' || l == 'n') continue;
      const int cj = s.sf(j).cp;
      r.m = component_medium(s, cj) >= 0 ? component_medium(s, cj) : 0;
      r.found = true;
      break;
    }
  }
  if (!r.found && r.m >= 0) r.m = component_medium(s, s.sb(0).vol(std::max(ts.nov - 1, 0)));
  return r;
}

// The amplitude coefficient of the surface for the action, and the grating frequency of the
// order taken (0 on a plain surface). Nothing when the beam stops for want of a record.
struct Coefficient {
  double g = 0;          // grating frequency
  std::string no_order;  // the message when the order does not propagate
};
std::optional<Coefficient> coefficient(trace_state& t, StoreState& s, const surface& sfc, const action_code& act,
                                       int ia, double rho, double theta) {
  const double c = std::cos(theta), s1 = std::sin(theta);
  Coefficient out;
  const int r = t.igrat + std::max(act.ix - 1, 0);
  if (r == 0) {
    if (rho > std::abs(s1)) {
      t.coef = act.al == 'r' ? sfc.ra : sfc.ta;
    } else {
      const PlanePair ph = total_reflection_phases(s1, c, rho);
      t.coef = complex(1.0, 0.0);
      lq_msg(1, "Total internal reflection at \"" + std::string(qvutil::trim_right(sfc.nm)) +
                    "\" !  ph_p = " + std::string(qvutil::trim_right(qvutil::r2c(ph[0] / s.c2r))) +
                    ",  ph_s = " + std::string(qvutil::trim_right(qvutil::r2c(ph[1] / s.c2r))));
      if (s.nsb >= 1 && s.sb(s.nsb).irs == ia) {
        s.sb(s.nsb).vol.release();
        s.nsb -= 1;
      }
    }
    return out;
  }
  if (!grating_record_exists(s, t.igrat, r)) {
    stop(t, "No grating record for incidence-angle index " + num(act.ix) + " !  Beam stopped.");
    return std::nullopt;
  }
  const grating& gr = s.gd(r);
  const bool refl = act.al == 'r';
  const qvutil::ComplexVector& v = refl ? gr.r : gr.t;
  if (!v.allocated() || v.size() == 0 || act.ord < v.lbound() || act.ord > v.ubound()) {
    stop(t, std::string(refl ? "No reflectance" : "No transmittance") + " given for diffraction order " +
                num(act.ord) + num(act.ix) + " !  Beam stopped.");
    return std::nullopt;
  }
  t.coef = v(act.ord);
  if (t.coef == complex(0.0, 0.0))
    lq_msg(1, std::string(refl ? "Reflectance" : "Transmittance") + " is 0 for diffraction order " + num(act.ord) + " !");
  out.g = gr.gf;
  out.no_order = "There is no propagating diffraction order " + std::string(qvutil::trim_right(i2c(act.ord, "I+"))) +
                 " for incidence angle " + std::string(qvutil::trim_right(qvutil::r2c(theta / qvutil::degree))) +
                 "deg!\\\\Beam stopped.";
  out.no_order.resize(std::min<std::size_t>(out.no_order.size(), 160));
  return out;
}

// The volume list follows a beam transmitted into (c0 >= 0) or out of a component's body.
void follow_volume_list(trace_state& t, StoreState& s, TraceStores& ts, const surface& sfc, ray_segment& b, double c0,
                        bool found) {
  b.cp = sfc.cp;
  auto& vol = s.sb(0).vol;
  if (c0 >= 0) {
    ts.nov += 1;
    t.mnov = vol.ubound();
    if (ts.nov > t.mnov) vol = qvutil::alloc_iv(vol, std::max(2 * t.mnov, 1), 0);
    vol(ts.nov) = sfc.cp;
  } else if (ts.nov >= 1) {
    ts.nov -= 1;
    if (!found) b.cp = vol(ts.nov);
  } else {
    const bool unnamed = sfc.nm.size() < 3 || qvutil::trim_right(std::string_view(sfc.nm).substr(2)).empty();
    lq_msg(1, "Beam leaving a component (#" + num(sfc.cp) +
                  (unnamed ? "" : ", '" + std::string(qvutil::trim_right(sfc.nm)) + "'") + ") that it never entered!");
  }
}

}  // namespace

void bparm(trace_state& t, int ia, int ib, int p, const action_code& act) {
  auto& s = store_state();
  auto& ts = trace_stores();
  ray_segment& a = s.rs(ia);
  ray_segment& b = s.rs(ib);
  const surface& sfc = s.sf(t.isf);

  // Pass-through letters: the beam goes on unchanged.
  if (act.al == 'h' || act.al == 'n') {
    b = a;
    b.act = act;
    b.c1 = a.c2, b.w1 = a.w2, b.z1 = a.z2;
    return;
  }
  b.act = act;

  // Side and local normal.
  const double c0 = std::cos(a.ag - sfc.ag);
  double nu = sfc.ag - std::asin(std::clamp(sfc.c[0] * a.rd, -1.0, 1.0));

  t.rixi = incoming_index(t, s, ia);
  double knh = ts.kh * t.rixi;  // wave number in the medium the new segment runs in

  const Beyond beyond = medium_beyond(t, s, ts, sfc, c0);
  if (c0 < 0) nu -= pi;
  const int m = beyond.m;
  const double rho = m < 0 ? 1.0 : refractive_index(s, m) / t.rixi;

  // Incidence and the side of the orders.
  const double theta = a.ag - nu, s1 = std::sin(theta);
  const double sigma = std::abs(s1) >= s.toni_ ? (s1 < 0 ? -1.0 : 1.0) : (sfc.ag < 0 ? -1.0 : 1.0);
  b.w1[1] = a.w2[1];
  if (p >= 0) b.cp = a.cp;

  const std::optional<Coefficient> coef = coefficient(t, s, sfc, act, ia, rho, theta);
  if (!coef) return;
  b.a = a.a * t.coef;

  // Geometry.
  const bool grating_order = t.igrat + std::max(act.ix - 1, 0) > 0;
  const double gterm = act.ord * sigma * coef->g * s.lambda_ / t.rixi;
  const bool reflect = act.al != 't' || rho <= std::abs(s1);
  const auto no_propagation = [&] {
    stop(t, grating_order ? coef->no_order : "No propagating beam at grazing incidence!  Beam stopped.");
  };
  SurfaceStep step;
  double direction;
  if (reflect) {
    b.act.al = 'r';
    step = surface_step(true, theta, rho, gterm, beyond.k, a.c2);
    if (!step.propagates) return no_propagation();
    direction = step.theta2 + pi + nu;
    // The reflected beam meets the coincident surfaces from the other side.
    for (int i = 0; t.nis > 0 && i <= t.nis; ++i) {
      coincident_hit& h = s.is(i);
      if (h.frame || h.isf == -t.isf) continue;
      h.isf = -h.isf;
      h.dn = -h.dn;
    }
  } else {
    if (beyond.jstar > 0) t.rixp = 1;
    if (p >= 0 && m >= 0) follow_volume_list(t, s, ts, sfc, b, c0, beyond.found);
    knh *= rho;
    step = surface_step(false, theta, rho, gterm, beyond.k, a.c2);
    if (!step.propagates) return no_propagation();
    direction = step.theta2 + nu;
  }
  b.c1 = step.c1;

  // Gaussian parameters at the start of the new segment.
  b.w1[0] = a.w2[0] * step.mu;
  for (int q = 0; q < 2; ++q) {
    const PlaneBeam pb = from_curvature(b.w1[q], b.c1[q], knh);
    b.z0[q] = pb.z0;
    b.z1[q] = pb.z;
    b.w0[q] = pb.w0;
    t.zz0[q] = pb.zz0;
  }
  b.ag = angle_to_lower_closed(direction);

  // Round-trip matrices of a cavity under test.
  if ((t.cstate == 1 || t.cstep == 1 || t.cstep == 4) && p < 1 && s.nc.holds(t.inc)) {
    auto& m3 = s.nc(t.inc).m3;
    m3[0] = multiply(m3[0], surface_matrix(step.mu, step.p[0], step.f));
    m3[1] = multiply(m3[1], surface_matrix(1.0, step.p[1], step.f));
  }
}

}  // namespace lucetra::detail
