// Cavity evaluation after a round trip: round-trip phase and resonance enhancement,
// finesse and bandwidth, the eigenmode and stability of each plane, the closing mismatch,
// the misalignment against the eigenray, mode and impedance matching, and the choice
// between another search for the eigenray and the final cycle.
#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <string>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/run.hpp"
#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

constexpr double pi = std::numbers::pi;
constexpr double eps = tolerance;
const std::string bold = "\x1b[1m";
const std::string plain = "\x1b[m\a";  // back to plain text, and the bell

std::string trimmed(std::string_view s) { return std::string(qvutil::trim_right(s)); }

double index_of(int comp) {
  const auto& s = store_state();
  const int m = s.cp.holds(comp) ? s.cp(comp).med : 0;
  return m >= 0 && s.om.holds(m) ? s.om(m).n : 1.0;
}

struct Mode {
  bool defined = false;
  double w0 = 0, z0 = 0, w = 0, z = 0, k = 0;
};

}  // namespace

void cavity(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  const int n = s.icav;
  const std::string nn = num(n);
  cavity_data& c = s.ca(n);
  nested_cavity& r = s.nc(s.inc);
  const int S = t.irst;
  const int P = s.rs(S).ip;
  const int N = ts.irn;
  const surface& F = s.sf(t.isf);
  std::string efmt = "E-0." + trimmed(s.nsdc) + "e+";
  const auto e = [&](double x) { return trimmed(qvutil::r2c(x, efmt)); };

  // Light.
  const bool dark = std::abs(s.rs(S).a) < eps;
  if (dark)
    lq_msg(1, "No light in cavity #" + nn + "!");
  else if (std::abs(s.rs(N).a) < eps)
    lq_msg(1, "No light left after round-trip in cavity #" + nn + "!");

  // Alignment.
  if (t.cstep == 4) {
    const ray_segment& a = s.rs(S);
    const ray_segment& b = s.rs(N);
    if (std::abs(c.mis[0]) > 0.5 * (a.w1[0] + b.w1[0]) ||
        std::abs(c.mis[1]) > 0.5 * (b.w0[0] / b.z0[0] + a.w0[0] / a.z0[0]))
      lq_msg(1, "Light path of cavity " + nn + " badly aligned or not closed at all!");
  }

  // Round-trip factor, held on resonance from level 2 on.
  if (std::abs(ts.aq) < 1e-32) ts.aq = 1e-32;
  c.rtp = std::arg(ts.aq);
  const double a = std::abs(ts.aq);
  if (c.mct > 1) ts.aq = a;
  ts.aq *= std::exp(complex(0.0, 2.0 * pi * c.dtu));
  // A lossless cavity on resonance has no finite enhancement; it is stored as 1.
  c.enh = std::abs(1.0 - ts.aq) < eps ? complex(1.0) : 1.0 / (1.0 - ts.aq);
  if (1.0 - a >= eps)
    s.rs(S).a *= c.enh;
  else
    lq_msg(1, "No loss in cavity #" + nn + "! Resonance enhancement ignored.");
  const bool outer_final = s.nc.holds(1) && s.nc(1).st == 4;
  if (!outer_final) return;

  // Finesse and bandwidth. A lossless cavity (x = 0) has no finite finesse: it is
  // undefined like a cavity of too high a loss.
  const double x = (1.0 - a) / (2.0 * std::sqrt(a));
  const bool finesse_defined = std::abs(x) <= 1.0 && x != 0.0;
  if (finesse_defined) {
    c.fin = 1.5707963267948966 / std::asin(x);
    c.bw = c.fsr / c.fin;
  }
  if (s.pcad_ != 0) {
    lq_msg(0, "\\\\*** Evaluated data of cavity " + nn + " (when in resonance):");
    std::string line = "*** Round-trip phase =" + e(std::arg(ts.aq) / s.c2r) + ",  FSR =" + e(c.fsr);
    if (finesse_defined)
      line += ",  Bandwidth =" + e(c.bw) + ",  Finesse = " + trimmed(qvutil::r2c(c.fin, "F.1"));
    else if (!dark)
      line += ",  Finesse undefined!";
    else
      line += ",  Finesse = n/a";
    if (line.size() > 160) line.resize(160);
    lq_msg(0, line);
  }

  // Wave number in the medium of the closing segment.
  ts.knh = ts.kh * index_of(s.rs(N).cp);

  // Eigenmode per plane.
  Mode mode[2];
  static const char* const labels[] = {"*** Tangent. plane:", "*** Sagittal plane:"};
  for (int q = 0; q < 2; ++q) {
    const Matrix2& m = r.m3[q];
    const double A = m[0][0], B = m[1][0], C = m[0][1], D = m[1][1];
    if (std::abs(C) >= eps) {
      const double z = (A - D) / (2.0 * C);
      const double sq = -z * z - B / C;
      if (sq > eps) {
        Mode& md = mode[q];
        md.defined = true;
        md.z = z;
        md.z0 = std::sqrt(sq);
        md.w0 = std::sqrt(md.z0 / ts.knh);
        md.k = -z / (z * z + md.z0 * md.z0);
        md.w = std::sqrt(z * z + md.z0 * md.z0) * md.w0 / md.z0;
        c.ew0[q] = md.w0, c.ez0[q] = md.z0, c.ew[q] = md.w, c.ez[q] = md.z, c.ek[q] = md.k;
        if (s.pcad_ != 0) {
          std::string line = std::string(labels[q]) + "  w0 =" + e(md.w0) + ",  z0 =" + e(md.z0) + ",  w1 =" + e(md.w) +
                             ",  z1 = " + e(md.z) + ",  R1 =";
          line.resize(160, ' ');
          number(md.k, -std::atoi(s.nsdc.c_str()), line, nullptr, 1);
          lq_msg(0, qvutil::trim_right(line));
        }
      } else {
        lq_msg(0, std::string(labels[q]) + bold + "  Cavity " + nn + " unstable!" + plain);
      }
    } else {
      lq_msg(0, std::string(labels[q]) + bold + "  Mode of Cavity " + nn + " undefined!" + plain);
    }
  }

  // Closing mismatch, its angle from now on in the angle unit.
  c.mis[1] /= s.c2r;
  if (s.pcad_ != 0)
    lq_msg(0, "*** Mismatch for closing cavity " + nn + ":  Position:  " + e(c.mis[0]) + ",  Angle:  " + e(c.mis[1]));

  // Misalignment against the eigenray.
  std::array<double, 3> mis{huge, huge, huge};
  const double dx = t.eigc[0], da = t.eigc[1], m = t.mstab;
  if (mode[0].defined) {
    if (std::abs(m) <= eps) {
      if (s.pcad_ != 0) {
        if (c.nic == 0) {
          lq_msg(0, bold + "*** Degenerate cavity?" + plain);
        } else {
          lq_msg(0, bold + "*** Attempt failed to find eigenray of cavity!  Degenerate cavity?" + plain);
          r.nrep = c.nic;
        }
      }
    } else {
      const char* kind = nullptr;
      if (std::abs(m) < 0.001)
        kind = "*** Cavity close to plane-parallel, concentric or confocal!";
      else if (std::abs(4.0 - m) < 0.001)
        kind = "*** Cavity close to confocal (2-beam case)!";
      if (s.pcad_ != 0 && kind != nullptr) lq_msg(0, bold + kind + plain);
      const ray_segment& rs_s = s.rs(S);
      const ray_segment& rs_p = s.rs(P);
      mis[0] = (c.er[0] - rs_p.rd) + dx;
      mis[1] = wrap_angle(c.er[1] - rs_s.ag + da) / s.c2r;
      const double ratio = index_of(rs_s.cp) / index_of(rs_p.cp);
      const double arg = std::clamp(std::sin(rs_s.ag - da - F.ag) * ratio, -1.0, 1.0);
      const double tt = std::asin(arg);
      // The side of F that S leaves into: along F's normal or against it. This holds for a
      // coupler without body as for one whose body S enters.
      const double u = std::cos(rs_s.ag - da - F.ag) >= 0.0 ? 1.0 : -1.0;
      const double v = rs_s.act.al == 't' ? 1.0 : -1.0;
      double in = std::fmod(v * u * tt + F.ag - rs_p.ag + pi / 2, pi);
      if (in < 0) in += pi;
      mis[2] = (in - pi / 2) / s.c2r;
      if (s.pcad_ != 0)
        lq_msg(0, "*** Misalignment w.r.t. cavity eigenray:  Position:  " + e(mis[0]) + ",  Angle:  " + e(mis[1]) +
                      ",  " + e(mis[2]));
    }
  }

  s.ir = P;

  // Mode matching against the entering beam.
  double mt = 0, ms = 0;
  const bool both = mode[0].defined && mode[1].defined;
  if (both) {
    if (P != 0) {
      ts.cws = s.rs(S).w1;
      ts.cks = s.rs(S).c1;
    }
    for (int q = 0; q < 2; ++q) {
      const double w = mode[q].w, ws = ts.cws[q];
      // No entering beam known yet: no overlap.
      const double mmq = ws > 0 && w > 0
                             ? 2.0 / std::sqrt(std::pow(w / ws + ws / w, 2) + std::pow(ts.kh * ws * w * (ts.cks[q] - mode[q].k), 2))
                             : 0.0;
      c.mm[q] = mmq;
    }
    mt = c.mm[0], ms = c.mm[1];
    if (s.pcad_ != 0) lq_msg(0, "*** Mode matching (for perfect alignment):  mt*ms =" + e(mt) + " *" + e(ms) + " =" + e(mt * ms));
    if (s.pcad_ != 0 && F.igr == 0 && !dark) {
      const double R = std::norm(F.ra), T = std::norm(F.ta);
      const double g = std::abs(t.coef) > 0 ? (R + T) * a / std::abs(t.coef) : 0.0;
      efmt = "E1.6e+";
      lq_msg(0, "*** Perfect impedance matching requires:  r =" + e(g * g) + ",  t =" + e(std::max(R + T - g * g, 0.0)));
      if (r.nrep == c.nic && s.ipctl == 1) {
        lq_msg(0, "\\\\*** Final cycle for cavity " + nn + ":");
        show_heading(t);
      }
    }
  }

  if (r.nrep < c.nic) {
    // Repetition: the eigenray estimate goes into the slot below the store's start.
    const int slot = -1 - n;
    while (slot < s.lnrs) s.rs = alloc_rs(s.rs, true);
    s.rs(slot) = s.rs(P);
    s.ir = slot;
    ray_segment& sl = s.rs(slot);
    sl.rd -= dx;
    sl.x2 = F.x - sl.rd * F.sinag;
    sl.y2 = F.y + sl.rd * F.cosag;
    ray_segment& st = s.rs(S);
    st.ip = slot;
    st.ag -= da;
    st.a *= 1.0 - ts.aq;
    t.cstep = 1;
    t.cstate = 1;
    r.lsf(0) = 1;
    r.st = 1;
    r.nrep += 1;
    if (s.pcad_ != 0) {
      lq_msg(0, "\\\\*** Repetition " + num(r.nrep) +
                    " of cavity test cycles to (further) approach the eigenray of cavity " + nn + ":");
      show_heading(t);
      if (s.ipctl > 0) lq_msg(0, "*** First test cycle to evaluate data of cavity " + nn + ":");
    }
  } else {
    c.er = mis;
    if (c.mct == 3) {
      ray_segment& st = s.rs(S);
      if (both) st.a *= std::sqrt(mt * ms);
      for (int q = 0; q < 2; ++q) {
        if (!mode[q].defined) continue;
        st.w0[q] = mode[q].w0, st.z0[q] = mode[q].z0, st.w1[q] = mode[q].w, st.z1[q] = mode[q].z;
        st.c1[q] = mode[q].k;
      }
    }
  }

  t.gsum = t.gp1 = t.gp2 = PlanePair{};
}

}  // namespace lucetra::detail
