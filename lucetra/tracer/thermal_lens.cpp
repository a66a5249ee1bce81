// The thermal lens: registration of segments in path groups per component, the lens power
// of the groups, its read-back and application, and the silent pre-pass that fills them.
#include "lucetra/tracer/detail/thermal_lens.hpp"

#include <cmath>
#include <complex>
#include <numbers>
#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Directions closer than this (radians) run the same way along a group's path.
constexpr double same_way = 1.0;

int groups(const component& c) { return c.tlp.allocated() ? c.tlp.ubound(1) : 0; }
int places(const component& c) { return c.tls.allocated() ? c.tls.ubound(2) : 0; }

int group_of(const component& c, int ia) {
  for (int g = 1; g <= groups(c); ++g)
    for (int j = 1; j <= places(c); ++j)
      if (c.tls(g, j) == ia) return g;
  return 0;
}

// Does segment a follow the path of group g's first segment (either way)?
bool follows(const StoreState& s, const component& c, int g, const ray_segment& a, double wr) {
  const int r = c.tls(g, 1);
  if (!s.rs.holds(r)) return false;
  const ray_segment& first = s.rs(r);
  const double two_pi = 2 * std::numbers::pi;
  double turn = std::fmod(a.ag - first.ag + std::numbers::pi, two_pi);
  if (turn < 0) turn += two_pi;
  const double dev = std::abs(turn - std::numbers::pi);
  const int e = dev < same_way ? r : first.ip, st = dev < same_way ? first.ip : r;
  if (!s.rs.holds(e) || !s.rs.holds(st) || !s.rs.holds(a.ip)) return false;
  const ray_segment& end = s.rs(e);
  const ray_segment& start = s.rs(st);
  const ray_segment& p = s.rs(a.ip);
  return std::abs(a.x2 - end.x2) < a.w2[0] && std::abs(a.y2 - end.y2) < a.w2[0] && std::abs(p.x2 - start.x2) < wr &&
         std::abs(p.y2 - start.y2) < wr;
}

// Registers segment ia in a group of component c and returns the group.
int register_segment(const StoreState& s, component& c, int ia, double wr) {
  const ray_segment& a = s.rs(ia);
  for (int g = 1; g <= groups(c); ++g) {
    for (int j = 1; j <= places(c); ++j)
      if (c.tls(g, j) == ia) return g;
    if (!follows(s, c, g, a, wr)) continue;
    int free = 0;
    for (int j = 1; j <= places(c) && free == 0; ++j)
      if (c.tls(g, j) == 0) free = j;
    if (free == 0) {
      free = places(c) + 1;
      c.tls = qvutil::alloc_im(c.tls, {.ub1 = groups(c), .ub2 = free, .lb1 = 1, .lb2 = 1}, 0);
    }
    c.tls(g, free) = ia;
    return g;
  }
  const int g = groups(c) + 1;
  c.tls = qvutil::alloc_im(c.tls, {.ub1 = g, .ub2 = std::max(places(c), 1), .lb1 = 1, .lb2 = 1}, 0);
  c.tlp = qvutil::alloc_rm(c.tlp, {.ub1 = g, .ub2 = 2, .lb1 = 1, .lb2 = 1}, 0.0);
  c.tls(g, 1) = ia;
  return g;
}

// Both mode-matching factors times the squared modulus of the resonance enhancement. A
// cavity without a mode has no mode matching (0): its lens is left unscaled, since dividing
// by 0 would register an infinite lens power and read back NaN.
double cavity_scale(const trace_state& t, const StoreState& s) {
  if (!s.ca.holds(t.icav)) return 1.0;
  const cavity_data& c = s.ca(t.icav);
  const double k = c.mm[0] * c.mm[1] * std::norm(c.enh);
  return k > 0 && std::isfinite(k) ? k : 1.0;
}

}  // namespace

ThermalLens thermal_lens(trace_state& t, int ia, const medium& md, double wr) {
  auto& s = store_state();
  auto& ts = trace_stores();
  ThermalLens out;
  ray_segment& a = s.rs(ia);
  if (!s.cp.holds(a.cp)) return out;
  component& c = s.cp(a.cp);

  // Registration and accumulation: outside cavities, or in the last repetition of a
  // cavity's final cycle.
  const bool last_repetition = t.cstate == 4 && s.nc.holds(t.inc) && s.ca.holds(t.icav) &&
                               s.nc(t.inc).nrep == s.ca(t.icav).nic;
  if (t.thermpass == 1 && (t.cstate == 0 || last_repetition)) {
    const int g = register_segment(s, c, ia, wr);
    PlanePair dc{};
    for (int q = 0; q < 2; ++q) {
      const double z1 = a.z1[q], z2 = a.z2[q], z0 = a.z0[q];
      const double ms = a.w0[q] * a.w0[q] * (1.0 + (z1 * z2 + z1 * z1 + z2 * z2) / (3.0 * z0 * z0));
      dc[q] = 2.0 * md.tlc * ts.pabs / ms;
    }
    if (t.cstate == 4) {
      const double k = cavity_scale(t, s);
      for (double& d : dc) d /= k;
    }
    for (int q = 0; q < 2; ++q) c.tlp(g, q + 1) += dc[q];
  }

  // Read-back of the group's total.
  const int g = group_of(c, ia);
  if (g > 0) {
    ts.dc = {c.tlp(g, 1), c.tlp(g, 2)};
    if (t.cstate > 0) {
      const double k = cavity_scale(t, s);
      for (double& d : ts.dc) d *= k;
    }
  }

  // The lens at the segment's end, rebuilt from the end radius and the new curvature.
  if (t.thermpass != 1 && s.tlt_ == 2) {
    const double knh = ts.kh * md.n;
    out.path = a.w2[0] * a.w2[0] * ts.dc[0] * 0.5;
    for (int q = 0; q < 2; ++q) {
      out.lens[q] = ts.dc[q] / md.n;
      a.c2[q] += out.lens[q];
      t.zz0[q] = -a.w2[q] * a.w2[q] * a.c2[q] * knh;
      t.ww0[q] = t.zz0[q] * t.zz0[q] + 1.0;
      a.w0[q] = a.w2[q] / std::sqrt(t.ww0[q]);
      a.z0[q] = a.w0[q] * a.w0[q] * knh;
      a.z2[q] = a.z0[q] * t.zz0[q];
    }
  }
  return out;
}

void thermal_prepass(trace_state& t, int ib) {
  auto& s = store_state();
  auto& ts = trace_stores();
  t.thermpass = 1;

  struct ActionState {
    int k, kbeg, nrep, prot;
  };
  std::vector<ActionState> actions;
  for (int i = 0; i <= s.ns; ++i) {
    const surface& f = s.sf(i);
    actions.push_back({f.k, f.kbeg, f.nrep, f.prot});
  }
  // The requests keep what the real trace finds: hits of the pre-pass do not count.
  std::vector<saved_segment> requests;
  for (int i = 1; i <= s.nsr; ++i) requests.push_back(s.sr(i));
  // The pending interferences stay as they were: a record the pre-pass closed or left
  // open would otherwise be missing from, or met by, the real trace.
  std::vector<pending_interference> pending;
  const int pending_top = s.in.exists() ? s.in.ubound() : -1;
  for (int i = 0; i <= pending_top; ++i) pending.push_back(s.in(i));

  // The whole trace state (the pending-interference index, the output mode, the current
  // action, segment, cavity and nesting level among it) goes back to what the real trace
  // must start from.
  const trace_state before = t;
  const int npin = s.npin, iprt = ts.iprt;
  const int pcad = s.pcad_;
  const std::string prt = s.prt_;
  ts.iprt = 0, t.mode = 0, s.pcad_ = 0, s.prt_ = "   ";

  trace(t);

  for (int c = before.icav + 1; c <= t.icav; ++c)
    if (s.ca.holds(c)) s.ca(c).inc = 0;
  s.npin = npin, ts.iprt = iprt;
  t = before;
  s.pcad_ = pcad, s.prt_ = prt;
  ts.ib_ = ib;

  for (int i = 0; i <= s.ns; ++i) {
    surface& f = s.sf(i);
    const ActionState& a = actions[static_cast<std::size_t>(i)];
    f.k = a.k, f.kbeg = a.kbeg, f.nrep = a.nrep, f.prot = a.prot;
  }
  for (int i = 1; i <= s.nsr && i <= static_cast<int>(requests.size()); ++i) s.sr(i) = requests[static_cast<std::size_t>(i - 1)];
  for (int i = 0; s.in.exists() && i <= s.in.ubound(); ++i)
    if (i <= pending_top)
      s.in(i) = pending[static_cast<std::size_t>(i)];
    else
      s.in(i).isf = 0;
  t.thermpass = 0;
}

}  // namespace lucetra::detail
