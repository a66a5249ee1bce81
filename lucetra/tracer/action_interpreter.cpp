// The action interpreter at a surface hit: pray.
#include <algorithm>
#include <cmath>
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/action_language.hpp"
#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "lucetra/detail/gaussian.hpp"
#include "lucetra/tracer/detail/interference.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Requests to keep the segment of a hit on a named surface.
void serve_requests(trace_state& t) {
  auto& s = store_state();
  for (int i = 0; s.nc.exists() && i <= s.nc.ubound(); ++i)
    if (s.nc(i).st != 0 && s.nc(i).st != 4) return;
  const std::string_view name = s.sf(t.isf).nm;
  for (int i = 1; i <= s.nsr; ++i) {
    saved_segment& r = s.sr(i);
    const std::size_t a = r.nm.rfind('@');
    const std::string_view wanted = a == std::string::npos ? std::string_view(r.nm) : std::string_view(r.nm).substr(0, a);
    if (!blank_equal(wanted, name) || r.nf >= r.nw) continue;
    r.nf += 1;
    r.irs = t.ir;
    r.k = t.act.al == 'd' ? t.kact : t.kact0;
  }
}

// Data lines of the arriving segment on the terminal and in the file and array.
void data_lines(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  if (ts.iprt != 0 && s.prt_.find('n') != std::string::npos) {
    if (s.iprsd > 0) orsd(t, 1);
    if (t.cstate == 0 && t.leak[0] == t.ir)
      lq_msg(1, "No interference of ray segment " + num(t.ir) + " leaking out of cavity " + num(t.leak[1]) + "!");
    cavity_notes(t);
  }
  if (t.cstate == 5) t.cstate = 0;
  const bool cycle_ok = s.iwctl > 0 || t.cstate < 1 || (t.cstate == 1 && t.cstep == 1) || (t.cstate == 4 && t.cstep == 0);
  if (s.sf(t.isf).dout != 0 && t.mode > 0 && cycle_ok) orsd(t, 2);
  if (t.isf >= 0) t.ipath = 0;
}

bool finite(const PlanePair& v) { return std::isfinite(v[0]) && std::isfinite(v[1]); }

// The values a segment has at its start, and those it has once propagated to its end.
bool start_finite(const ray_segment& r) {
  return std::isfinite(r.a.real()) && std::isfinite(r.a.imag()) && std::isfinite(r.ag) && finite(r.w0) &&
         finite(r.w1) && finite(r.z0) && finite(r.z1) && finite(r.c1);
}
bool end_finite(const ray_segment& r) {
  return start_finite(r) && std::isfinite(r.x2) && std::isfinite(r.y2) && std::isfinite(r.rd) &&
         std::isfinite(r.dn) && finite(r.w2) && finite(r.z2) && finite(r.c2);
}

// A segment whose values are no longer numbers (an overflow in the optics or the
// propagation) cannot be followed: its branch ends here with a warning.
bool stop_non_finite(trace_state& t, int segment, bool finite_values) {
  if (finite_values) return false;
  lq_msg(1, "Ray segment " + num(segment) + " has values that are not finite!  Beam stopped.");
  t.isf = 0;
  return true;
}

// Start of the hit: the segment counter, the cavity and interference in force, the print
// switch, and the surface's action string.
void start_hit(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  ts.irn += 1;
  t.istop = 0;
  t.reads = 0;
  t.act.ord = 0, t.act.ix = 0;
  t.cstate = s.nc.holds(t.inc) ? s.nc(t.inc).st : 0;
  t.fcav = 0;
  t.mct0 = s.ca.holds(t.icav) ? s.ca(t.icav).mct : 0;
  t.ipend = 0;
  for (int i = 0; s.npin > 0 && s.in.exists() && i <= s.in.ubound(); ++i)
    if (s.in(i).isf == t.isf) {
      t.ipend = i;
      break;
    }
  ts.iprt = s.iprsd;
  if (s.mncl > 0 && s.nc.holds(1) && s.nc(1).st >= 1 && s.nc(1).st <= 3) ts.iprt = s.ipctl;
  t.igrat = t.igrec = s.sf(t.isf).igr;
  ts.ascs = s.sf(t.isf).ac;
  t.kact = s.sf(t.isf).k;
}

// The action of the surface: the structural pass over the action string, the closing of a
// round trip and the take-up of pending interference behind the gate of protected ranges,
// then the action pass. Run again when the action pass returns to the structural pass after
// a group; every return has read at least the group letter, and the reads of a hit are
// limited, so the returns end.
void read_action(trace_state& t) {
  auto& s = store_state();
  t.nexh = 0;
  for (;;) {
    structural_pass(t);

    // Start of the action.
    t.tpp = s.sb.holds(t.isb) ? s.sb(t.isb).op : 0.0;
    t.doff = {0.0, 0.0};
    if (t.istop != 1) {
      t.gp1 = t.gp2;
      if (t.ir > 0) t.gp2 = t.gsum;
    }

    // The gate of protected ranges: inside one, and in a branch split off inside one, no
    // round trip closes here and no pending interference is taken up.
    const surface& f = s.sf(t.isf);
    const bool gate_open = (t.resume == 1 || f.prot == 0 || action_char(t.kact) == ' ') &&
                           (t.resume == 0 || !s.sb.holds(t.isb) || s.sb(t.isb).prot == 0);
    if (!gate_open) t.ipend = 0;
    if (gate_open) cavity_close(t);
    // Behind the open gate: the closing of a cavity round trip at its start surface and the
    // take-up of pending interference ipend; then the recording of this surface in an open
    // cavity. These come with the cavities and with interference.
    take_up_interference(t);
    cavity_record(t);

    t.kact = t.kact0;
    if (action_pass(t) == PassEnd::action) break;
  }
}

// The new segment leaving the surface: its beam optics, the cavity evaluation and restart,
// the interference step and the Gouy phase at its start. False when the branch stops.
bool new_segment(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  bparm(t, t.ir, ts.irn, t.ipend, t.act);
  if (t.istop != 0) return false;
  cavity_after_optics(t);
  if (t.ipend > 0) {
    const bool grating = (t.act.al == 'r' || t.act.al == 't') && t.igrec > 0;
    interfere(t, action_text(t.act, grating, grating));
    if (t.istop != 0) return false;
  }
  const ray_segment& b = s.rs(ts.irn);
  if (stop_non_finite(t, ts.irn, start_finite(b))) return false;
  for (int q = 0; q < 2; ++q) t.gsum[q] -= gouy(b.z1[q], b.z0[q]);
  return true;
}

// The segment found by the search, propagated to its end surface.
void end_segment(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  if (t.ir < ts.irn) s.rs(ts.irn).ip = t.ir;
  aprod(t, ts.irn, t.dseg, 1);
  const ray_segment& b = s.rs(ts.irn);
  if (stop_non_finite(t, ts.irn, end_finite(b))) return;
  for (int q = 0; q < 2; ++q) t.gsum[q] += gouy(b.z2[q], b.z0[q]);
  t.ir = ts.irn;
}

}  // namespace

void pray(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  start_hit(t);

  // Each pass through this loop interprets one surface: the hit surface, then each
  // coincident surface with the action "h" that the search passes through; the search
  // takes every member of a group once, so the passes stay within the surfaces searched.
  const int max_passes = s.ns - s.nfos + 3;
  for (int pass = 0; pass < max_passes; ++pass) {
    read_action(t);

    keep_position(t);
    // For an "r" or "t" at the start of a cavity's first test cycle, the cavity records the
    // position kept here (with the cavities).
    if (t.act.al == 'r' || t.act.al == 't') cavity_keep_start_position(t);
    if (t.act.al == 'r' || t.act.al == 't') t.igrec = t.igrat + std::max(0, t.act.ix - 1);

    if (t.act.al != 'h') {
      cavity_final_hit(t);
      data_lines(t);
    }
    serve_requests(t);

    // Branch end.
    if (t.act.al == 'd' || t.act.al == 'i') {
      t.isf = 0;
      return;
    }

    if (t.istop != 1 && !new_segment(t)) return;

    // The search.
    const int from = t.isf;
    const SearchResult found = fish(t);
    if (found == SearchResult::pass_through) {
      ts.ascs = s.sf(t.isf).ac;
      t.kact = s.sf(t.isf).k;
      continue;
    }
    if (found == SearchResult::no_hit) {
      t.isf = 0;
      return;
    }
    if (from < 0 && t.isf >= -4 && t.isf <= -1) {
      // A ray leaving a frame surface reaches the outside frame: the branch ends there.
      t.isf = 0;
      s.rs(t.ir).cp = -1;
      return;
    }
    end_segment(t);
    return;
  }
  t.isf = 0;
}

}  // namespace lucetra::detail
