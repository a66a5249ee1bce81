// Interference at a surface: taking up the waiting record, the superposition of the two
// outgoing beams and the printed comparison.
#include "lucetra/tracer/detail/interference.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Ten times the double-precision epsilon: powers below it count as none.
constexpr std::size_t text_len = 160;

bool passes(char letter) { return letter == 'h' || letter == 'n'; }

constexpr double two_pi = 2 * std::numbers::pi;

// Two outgoing beams whose directions differ by more than half the sum of their tangential
// far-field angles (waist radius over Rayleigh range).
bool apart(const ray_segment& a, const ray_segment& b, double angle) {
  return std::abs(angle) > 0.5 * (a.w0[0] / a.z0[0] + b.w0[0] / b.z0[0]);
}

std::string signed_number(int n) {
  char buf[16];
  std::size_t at = 0;
  if (n >= 0) buf[at++] = '+';
  const auto r = std::to_chars(buf + at, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

}  // namespace

std::string action_text(const action_code& a, bool show_order, bool show_index) {
  std::string out(4, ' ');
  out[0] = a.al;
  if (show_order) {
    const std::string o = signed_number(a.ord);
    if (o.size() > 2)
      out.replace(1, 2, "**");
    else
      out.replace(3 - o.size(), o.size(), o);
  }
  if (show_index && a.ix > 0) out[3] = a.ix <= 9 ? static_cast<char>('0' + a.ix) : '*';
  return out;
}

void take_up_interference(trace_state& t) {
  auto& s = store_state();
  if (t.ipend <= 0 || !s.in.holds(t.ipend)) return;
  const pending_interference& p = s.in(t.ipend);
  if (passes(t.act.al) || passes(p.act.al)) return;
  t.irst = p.irs[0];
  if (s.sb.holds(t.isb)) s.sb(t.isb).op = p.op;
  if (s.nc.holds(t.inc)) {
    s.nc(t.inc).m3 = p.m3;
    s.nc(t.inc).m2 = p.m2;
  }
}

void interfere(trace_state& t, std::string_view text) {
  auto& s = store_state();
  auto& ts = trace_stores();
  pending_interference& rec = s.in(t.ipend);

  // Closing the record: provisionally during a cavity's test cycle, for good otherwise.
  rec.isf = t.cstate >= 1 && t.cstate <= 3 ? -t.isf : 0;
  s.npin = 0;
  for (int i = s.mnin; i >= 1; --i)
    if (s.in(i).isf != 0) {
      s.npin = i;
      break;
    }
  if (passes(rec.act.al) || passes(t.act.al)) return;

  // The first beam's outgoing segment rebuilt under the stored action, the second one kept.
  rec.irs[1] = t.ir;
  const action_code stored = rec.act;
  const PlanePair gp1{rec.gp[0], rec.gp[1]}, gp2{rec.gp[2], rec.gp[3]};
  s.rs(-1) = s.rs(ts.irn);
  bparm(t, t.irst, ts.irn, -1, stored);
  if (t.istop != 0) return;
  const std::string stored_text = action_text(stored, stored.ix > 0, stored.ix > 0);

  const ray_segment& second = s.rs(-1);
  ray_segment& first = s.rs(ts.irn);
  const std::string fmt = "E-1." + std::string(qvutil::trim_right(s.nsdc)) + "e+";
  const auto value = [&](double x) { return std::string(qvutil::trim_right(qvutil::r2c(x, fmt))); };
  // Angle between the outgoing directions, in [-pi, pi).
  double turn = std::fmod(second.ag - first.ag + std::numbers::pi, two_pi);
  if (turn < 0) turn += two_pi;
  if (turn >= two_pi) turn = 0;
  const double angle = turn - std::numbers::pi;
  if (s.ipind > 0 && ts.iprt > 0) {
    const auto note = [](std::string line) {
      if (line.size() > text_len) line.resize(text_len);
      lq_msg(0, qvutil::trim_right(line));
    };
    const double p1 = std::norm(first.a), p2 = std::norm(second.a);
    if (p1 + p2 < no_power) lq_msg(2, "Both interfering beams have no power!");
    // Each argument in (-pi, pi]; their difference is kept unreduced.
    const double dphi = (std::arg(second.a) - std::arg(first.a)) / s.c2r;
    note("*** Interference of ray segment " + num(t.ir) + std::string(qvutil::trim_right(text)) + " with " +
         num(t.irst) + std::string(qvutil::trim_right(stored_text)) + " at surface " + num(t.isf) +
         ".  Phase difference: " + qvutil::r2c(dphi, "E0.4e+"));
    const double rel = std::max(p1, p2) / (std::min(p1, p2) + no_power) - 1.0;
    const double dpos = s.rs(t.irst).rd - s.rs(t.ir).rd;
    note("*** Deviations:  Rel. power =" + value(rel) + ",  Position  =" + value(dpos) +
         ",  Angle =" + value(angle / s.c2r));
    note("***    Tang. plane:  Radius =" + value(second.w1[0] - first.w1[0]) +
         ",  Curvature =" + value(second.c1[0] - first.c1[0]));
    note("***    Sagi. plane:  Radius =" + value(second.w1[1] - first.w1[1]) +
         ",  Curvature =" + value(second.c1[1] - first.c1[1]));
  }

  // Beams that part by more than their far-field angles do not overlap beyond the surface.
  // A cavity's test cycles are passed over: its final cycle meets the same interference.
  const bool testing = t.cstate >= 1 && t.cstate <= 3;
  if (!testing && apart(first, second, angle)) {
    std::string a = value(angle / s.c2r);
    a.erase(0, std::min(a.find_first_not_of(' '), a.size()));
    lq_msg(1, "Ray segments " + num(t.ir) + " and " + num(t.irst) + " interfere at surface " + num(t.isf) +
                  " at an angle of " + a + ": the beams do not overlap, so their sum is not physical!");
  }

  // The sum of both amplitudes goes on as the child of the first beam's segment, with
  // the first beam's Gouy-phase state.
  first.a += second.a;
  t.ir = t.irst;
  t.gp1 = gp1;
  t.gp2 = gp2;
  t.gsum = gp2;
}

}  // namespace lucetra::detail
