// Cavity round trips: the start of a cavity at its "c", the closing of each round trip at
// the start surface, the recording of the surfaces passed, the evaluation and restart of
// the test cycles, the round-trip Gouy phase and mode spacing, and the cycle headings.
#include "lucetra/tracer/detail/cavity_cycles.hpp"

#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

constexpr double light_speed = 299792458.0;  // m/s

nested_cavity& level(const trace_state& t) { return store_state().nc(t.inc); }

bool has_lists(const nested_cavity& r) { return r.lsf.allocated(); }

// Gives nested-cavity record i, growing the store one record at a time.
void ensure_level(int i) {
  auto& s = store_state();
  while (s.mncl < i || !s.nc.holds(i)) s.nc = alloc_nc(s.nc);
}

double modulo(double x, double m) {
  double r = std::fmod(x, m);
  if (r < 0) r += m;
  return r;
}

}  // namespace

double wrap_angle(double x) { return modulo(x + pi, two_pi) - pi; }

void cavity_start(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  int found = -1;
  for (int j = 0; s.ca.exists() && j <= s.mnca && s.ca.holds(j); ++j)
    if (s.ca(j).isf == t.isf) {
      found = j;
      break;
    }
  if (found < 0) {
    lq_fatal("No cavity defined at surface \"" + std::string(qvutil::trim_right(s.sf(t.isf).nm)) + "\"!");
    return;
  }
  ensure_level(0);
  t.icav = found;
  s.nc(0).icav = found;
  cavity_data& c = s.ca(found);
  c.ib = ts.ib_;
  c.irs = t.ir;
  c.er = {0.0, 0.0, 0.0};
  if (c.mct < 1) {
    t.cstate = 4;
  } else {
    t.cstep = 1;
    t.cstate = 1;
  }
}

void cavity_group_read(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  t.ipend = 0;
  // The level opens only now: the group's records keep the matrices of the enclosing
  // level, and they count among the records that the cavity's cycles leave waiting.
  const int found = t.icav;
  cavity_data& c = s.ca(found);
  const int lev = s.nc.holds(t.inc) ? s.nc(t.inc).lev + 1 : 1;
  if (c.inc == 0) {
    // Every pass takes the next record; a record without lists is free, and the store grows
    // by one record when the levels in use fill it.
    for (;;) {
      t.inc += 1;
      if (t.inc > s.mncl) {
        ensure_level(t.inc);
        s.nc(t.inc).m3 = PlaneMatrices{};
      }
      if (!has_lists(s.nc(t.inc))) break;
    }
    c.inc = t.inc;
    t.ncmax = std::max(t.ncmax, t.inc);
  } else {
    t.inc = c.inc;
    ensure_level(t.inc);
  }
  nested_cavity& r = s.nc(t.inc);
  qvutil::IntVector none;
  r.lkp = qvutil::alloc_iv(none, 2, 0);
  r.lsf = qvutil::alloc_iv(none, 2, 0);
  r.nrep = 0;
  r.lev = lev;
  r.st = t.cstate;
  r.icav = found;
  r.lkp(0) = s.npin;
  r.lsf(1) = t.isf;
  r.irs = ts.irn;
  r.isb = t.isb;
  r.nsb = s.nsb;
  r.lsf(0) = 1;
  r.ph = s.sb.holds(t.isb) ? s.sb(t.isb).op : 0.0;
}

void cavity_keep_start_position(trace_state& t) {
  auto& s = store_state();
  if (t.cstep != 1 || (t.act.al != 'r' && t.act.al != 't') || !s.nc.holds(t.inc)) return;
  nested_cavity& r = level(t);
  if (r.lkp.allocated()) r.lkp(1) = s.sf(t.isf).k;
}

void cavity_close(trace_state& t) {
  auto& s = store_state();
  if (t.cstate <= 0 || !s.nc.holds(t.inc)) return;
  nested_cavity& r = level(t);
  t.irst = r.irs;
  // The round trip closes at the start surface, unless its action lets the light pass.
  if (!has_lists(r) || r.lsf(1) != t.isf || t.act.al == 'h' || t.act.al == 'n') return;

  const int n = r.lsf(0);
  const int lev = r.lev;
  bool final = r.st == 4;
  for (int i = t.inc - 1; i >= 1 && final; --i)
    if (s.nc(i).lev < lev && s.nc(i).st != 4) final = false;
  if (!final) {
    for (int m = n; m >= 1; --m) s.sf(r.lsf(m)).k = r.lkp(m);
    for (int m = n; m >= 1; --m) s.sf(r.lsf(m)).nrep = 0;
  } else {
    r.lkp.release();
    r.lsf.release();
    if (t.inc == 1) t.ncmax = 0;
  }
  t.icav = r.icav;
  cavity_data& c = s.ca(t.icav);

  if (t.cstate >= 1 && t.cstate <= 3) {
    if (t.cstate == 1) {
      if (t.inc < 2 || s.nc(1).st == 4) {
        if (c.nic == 0)
          t.cstep = 4, t.cstate = 4;
        else
          t.cstep = 2, t.cstate = 2;
      } else {
        t.cstep = 5, t.cstate = 4;
      }
      c.fsr = light_speed / (std::max(t.tpp - r.ph, qvutil::tiny) * s.unit_);
    } else if (t.cstate == 2) {
      t.cstep = 3, t.cstate = 3;
    } else {
      t.cstep = 4, t.cstate = 4;
    }
    r.st = t.cstate;
    t.isb = r.isb;
    s.nsb = r.nsb;
    // Pending interferences made during the cycle are dropped; those closed at the cavity's
    // surfaces during it wait again.
    for (int m = 1; m <= n; ++m)
      for (int p = 1; p <= s.npin && s.in.holds(p); ++p) {
        if (p > r.lkp(0))
          s.in(p).isf = 0;
        else if (s.in(p).isf == -r.lsf(m))
          s.in(p).isf = r.lsf(m);
      }
    t.ipend = 0;
    s.npin = r.lkp(0);
  } else if (t.cstate == 4) {
    if (s.nc.holds(1) && s.nc(1).st == 4) t.fcav = t.icav;
    if (t.icav > 0) t.cstate = 5;
    r.st = 0;
    // The whole phase of one round trip, once, on the light arriving at the start surface:
    // the part that leaks out there and the part that goes round again both carry it. A
    // cavity held on resonance takes off the phase of its round trip.
    s.rs(t.ir).a *= std::exp(complex(0.0, two_pi * c.dtu - (t.mct0 > 1 ? c.rtp : 0.0)));
    t.inc -= 1;
    t.irst = s.rs(t.irst).ip;
    t.icav = s.nc(t.inc).icav;
  }
}

void cavity_record(trace_state& t) {
  auto& s = store_state();
  if (!s.nc.holds(t.inc) || t.inc < 1) return;
  const bool testing = t.cstate >= 1 && t.cstate <= 3 && t.resume == 0;
  const bool level0 = t.cstate == 4 && s.ca.holds(t.icav) && s.ca(t.icav).mct == 0;
  if (!testing && !level0) return;
  nested_cavity& r = level(t);
  if (!has_lists(r)) return;
  const int n = r.lsf(0) + 1;
  if (n > r.lsf.ubound()) {
    const int up = r.lsf.ubound() + 2;
    r.lsf = qvutil::alloc_iv(r.lsf, up, 0);
    r.lkp = qvutil::alloc_iv(r.lkp, up, 0);
  }
  r.lsf(0) = n;
  r.lkp(n) = s.sf(t.isf).k;
  r.lsf(n) = t.isf;
}

void cavity_final_hit(trace_state& t) {
  auto& s = store_state();
  if (t.cstate == 5) {
    bool pending = false;
    for (int i = 0; s.in.exists() && i <= s.in.ubound() && !pending; ++i) pending = s.in(i).isf == t.isf;
    if (pending) {
      t.act.al = 'i';
    } else {
      t.act.al = 'd';
      t.leak = {t.ir, t.fcav};
    }
  }
  if (t.fcav > 0 && s.ca.holds(t.fcav)) {
    cavity_data& c = s.ca(t.fcav);
    const auto fc = static_cast<std::size_t>(t.fcav);
    for (int p = 0; p < 2; ++p) {
      // The eigenmode's round trip where the evaluation found one below level 3, else the traced sum.
      const std::optional<double> mode = fc < t.mode_gouy.size() ? t.mode_gouy[fc][static_cast<std::size_t>(p)]
                                                                  : std::nullopt;
      const double g = modulo(mode.value_or(t.gp2[p]) + pi, two_pi) - pi;
      c.gph[p] = g;
      c.msp[p] = std::fmod(g + two_pi, two_pi) * c.fsr / pi;
    }
  }
}

void cavity_notes(const trace_state& t) {
  auto& s = store_state();
  if (s.ipctl > 0 && t.cstep > 0) {
    static const char* const words[] = {"", "First", "Second", "Third", "Last", "Last"};
    std::string text = std::string("*** ") + words[std::min(t.cstep, 5)];
    if (t.inc > 1 && s.nc(1).st < 4) text += " auxiliary";
    bool testing = false;
    for (int i = 1; i <= t.inc && s.nc.holds(i) && !testing; ++i) testing = s.nc(i).st < 4;
    if (testing) lq_msg(0, text + " test cycle to evaluate data of cavity " + num(t.icav) + ":");
  }
  if (t.fcav > 0 && s.pcad_ != 0 && s.ca.holds(t.fcav)) {
    const cavity_data& c = s.ca(t.fcav);
    const std::string angle_fmt = s.c2r == 1.0 ? "F.4" : "F.2";
    const auto a = [&](double x) { return std::string(qvutil::trim_right(qvutil::r2c(x / s.c2r, angle_fmt))); };
    const double sum = modulo(c.gph[0] + c.gph[1] + pi, two_pi) - pi;
    lq_msg(0, "*** Round-trip Gouy phase of cavity " + num(t.fcav) + ":  " + a(c.gph[0]) + " + " + a(c.gph[1]) +
                  " = " + a(sum));
    const std::string efmt = "E-0." + std::string(qvutil::trim_right(s.nsdc)) + "e+";
    const auto e = [&](double x) { return std::string(qvutil::trim_right(qvutil::r2c(x, efmt))); };
    lq_msg(0, "*** Mode spacing in cavity " + num(t.fcav) + ":  Tangent. plane: " + e(c.msp[0]) +
                  ",  Sagittal plane: " + e(c.msp[1]));
  }
}

void cavity_after_optics(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  if (t.cstep > 1 && s.nc.holds(t.inc)) {
    nested_cavity& r = level(t);
    cavity_data& c = s.ca(t.icav);
    Matrix2& m = r.m2;
    ray_segment& st = s.rs(t.irst);
    const int parent = st.ip;
    const ray_segment& in = s.rs(t.ir);
    const ray_segment& out = s.rs(ts.irn);
    const auto round_trip = [&] {
      if (r.nrep == 0) {
        c.er[0] = s.rs(parent).rd;
        c.er[1] = st.ag;
      }
      t.aq = std::abs(st.a) <= no_power ? complex{} : out.a / st.a;
      c.mis = {in.rd - s.rs(parent).rd, wrap_angle(out.ag - st.ag)};
    };
    t.mstab = 1;
    t.eigc = {0.0, 0.0};
    if (t.cstep == 2) {
      round_trip();
      m[0][0] = m[1][0] = in.rd;
      m[0][1] = m[1][1] = out.ag;
      const double d = 0.1 * st.w1[0];
      const surface& f = s.sf(t.isf);
      t.doff = {-f.sinag * d, f.cosag * d};
    } else if (t.cstep == 3) {
      const double d = 0.1 * st.w1[0];
      m[0][0] = (in.rd - m[0][0]) / d - 1.0;
      m[0][1] = wrap_angle(out.ag - m[0][1]) / d;
      st.ag += 0.1 * st.w0[0] / st.z0[0];
    } else if (t.cstep == 4 && c.nic > 0) {
      const double tilt = 0.1 * st.w0[0] / st.z0[0];
      st.ag -= tilt;
      t.eigc = {m[1][0] - s.rs(parent).rd, wrap_angle(m[1][1] - st.ag)};
      m[1][0] = (in.rd - m[1][0]) / tilt;
      m[1][1] = wrap_angle(out.ag - m[1][1]) / tilt - 1.0;
      t.mstab = m[1][1] * m[0][0] - m[1][0] * m[0][1];
      if (std::abs(t.mstab) > tolerance) {
        const Matrix2 o = m;
        m[0][0] = o[1][1] / t.mstab;
        m[1][0] = -o[0][1] / t.mstab;
        m[0][1] = -o[1][0] / t.mstab;
        m[1][1] = o[0][0] / t.mstab;
        const PlanePair e = t.eigc;
        t.eigc = {m[0][0] * e[0] + m[0][1] * e[1], m[1][0] * e[0] + m[1][1] * e[1]};
      }
      t.aq = cavity(t, t.aq);
    } else {
      round_trip();
      t.aq = cavity(t, t.aq);
    }
    t.ir = s.rs(t.irst).ip;
    ts.irn = t.irst;
    t.opp = 0;
  }
  if (t.cstep > 0 && s.nc.holds(t.inc) && s.sb.holds(t.isb)) s.sb(t.isb).op = s.nc(t.inc).ph;
  if (t.cstep == 1 && s.nc.holds(t.inc)) {
    t.gsum = t.gp1 = t.gp2 = PlanePair{};
    s.nc(t.inc).m3 = {unit_matrix(), unit_matrix()};
  }
}

void cavity_branch_end(trace_state& t) {
  auto& s = store_state();
  if (t.act.al == 'i' || t.cstate <= 0) return;
  const int split_seg = s.sb.holds(t.isb) ? s.sb(t.isb).irs : 0;
  t.isf = s.rs(split_seg).s2;
  for (int l = t.inc + 1; l <= t.ncmax && s.nc.holds(l); ++l) {
    const qvutil::IntVector& passed = s.nc(l).lsf;
    for (int i = 1; passed.allocated() && i <= passed.ubound(); ++i)
      if (passed(i) == t.isf) return;
  }
  if (!s.ca.holds(t.icav) || s.ca(t.icav).mct <= 0 || !s.nc.holds(t.inc) || t.inc < 1) return;
  nested_cavity& r = level(t);
  const int n = r.icav;
  lq_msg(2, "Light path of cavity " + num(n) + " not closed!");
  if (s.ca.holds(n)) s.ca(n).mis = {huge, huge};
  r.icav = 0;
  r.st = 0;
  r.lkp.release();
  r.lsf.release();
  t.ir = s.rs(r.irs).ip;
  t.isf = s.rs(t.ir).s2;
  // The split group at the start surface is passed over by later hits.
  surface& f = s.sf(t.isf);
  const std::string_view a = f.ac;
  const auto at = [&](int pos) { return pos >= 1 && pos <= static_cast<int>(a.size()) ? a[pos - 1] : ' '; };
  if (at(f.k) == 's') {
    const int j = f.k + 1;
    if (at(j) == '(') {
      int close = j;
      while (close <= static_cast<int>(a.size()) && at(close) != ')') ++close;
      f.k = close <= static_cast<int>(a.size()) ? close + 1 : j;
    } else {
      f.k = j + 1;
    }
  }
  t.inc -= 1;
  t.ncmax -= 1;
  s.npin = 0;
  for (int i = 0; s.in.exists() && i <= s.in.ubound(); ++i)
    if (s.in(i).isf == t.isf) {
      s.in(i).isf = 0;
      t.ipend = i;
      break;
    }
}

}  // namespace lucetra::detail
