// The records of the groups at a surface hit: split branches and pending interferences.
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/stores.hpp"
#include "lucetra/tracer/detail/action_language.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// The round-trip and eigenray matrices of the innermost cavity level (none: zero).
void level_matrices(const trace_state& t, PlaneMatrices& m3, Matrix2& m2) {
  const auto& s = store_state();
  // Without a cavity level the outputs stay untouched; they are zero only because both callers
  // pass the matrices of a record they have just reset.
  if (!s.nc.holds(t.inc)) return;
  m3 = s.nc(t.inc).m3;
  m2 = s.nc(t.inc).m2;
}

std::array<double, 4> gouy_values(const trace_state& t) { return {t.gp1[0], t.gp1[1], t.gp2[0], t.gp2[1]}; }

// Looks through the whole allocated array, not just the first npin records, so a discarded record
// must have its isf cleared, as thermal_prepass does.
bool pending_at(int isf) {
  const auto& s = store_state();
  for (int i = 0; s.in.exists() && i <= s.in.ubound(); ++i)
    if (s.in(i).isf == isf) return true;
  return false;
}

}  // namespace

// Stores what is needed to trace the split-off branch later: segment, volume list, optical path,
// matrices, Gouy values and the action to resume from.
void record_split(trace_state& t, const action_code& element, int next) {
  auto& s = store_state();
  auto& ts = trace_stores();
  if (t.no_splits) return;
  if (s.nsb >= max_split_beams) {
    lq_msg(1, "Number of split beams reaches the limit of " + num(max_split_beams) + " at surface " + num(t.isf) +
                  " (\"" + std::string(qvutil::trim_right(s.sf(t.isf).nm)) + "\"): no further splits!");
    // Once set, this flag makes later calls return at the top, so the warning appears once.
    t.no_splits = true;
    return;
  }
  s.nsb += 1;
  // When a final cycle closed at this hit inside open final cycles, their saved split
  // counts rise with each split.
  if (t.cstate == 5) {
    // All levels are checked before any count is raised, so one level in another state leaves
    // every count unchanged.
    bool all_final = true;
    for (int l = 1; l <= t.inc && all_final; ++l) all_final = s.nc.holds(l) && s.nc(l).st == 4;
    for (int l = 1; l <= t.inc && all_final; ++l) s.nc(l).nsb += 1;
  }
  while (s.nsb > s.mnsb || !s.sb.holds(s.nsb)) s.sb = alloc_sb(s.sb);
  split_beam& b = s.sb(s.nsb);
  b = split_beam{};
  b.irs = t.ir;
  b.ire = 0;
  qvutil::IntVector none;
  b.vol = qvutil::alloc_iv(none, std::max(ts.nov, 0), 0);
  // Element 0 carries the number of volumes and the list follows from 1, copied because the list
  // in sb(0) changes as the trace goes on.
  b.vol(0) = ts.nov;
  for (int i = 1; i <= ts.nov; ++i) b.vol(i) = s.sb(0).vol(i);
  // A branch waits when a final cycle closed at this hit or when an 'i' follows in the action
  // columns from next on.
  bool waits = t.cstate == 5;
  for (int c = next; c <= action_columns && !waits; ++c) waits = action_char(c) == 'i';
  b.cavo = t.ncmax >= 1 && waits ? 1 : 0;
  b.prot = s.sf(t.isf).prot;
  // Level inc + 1 is the one just outside the current nesting; its phase replaces the path of the
  // current branch when an interference is pending here.
  if (t.cstate == 5 && pending_at(t.isf) && s.nc.holds(t.inc + 1))
    b.op = s.nc(t.inc + 1).ph;
  else
    b.op = s.sb.holds(t.isb) ? s.sb(t.isb).op : 0.0;
  level_matrices(t, b.m3, b.m2);
  b.gp = gouy_values(t);
  b.act = element;
  b.kgr = next;
}

// Opens a record with the first segment only; the second entry of irs stays 0.
void record_pending(trace_state& t, const action_code& element, bool cavity_group) {
  auto& s = store_state();
  s.npin += 1;
  while (s.npin > s.mnin) s.in = alloc_in(s.in);
  pending_interference& p = s.in(s.npin);
  p = pending_interference{};
  p.irs = {t.ir, 0};
  // With isf 0 the record is not tied to this surface, so pending_at does not find it here.
  p.isf = cavity_group && (element.al == 'h' || element.al == 'n') ? 0 : t.isf;
  p.op = s.sb.holds(t.isb) ? s.sb(t.isb).op : 0.0;
  level_matrices(t, p.m3, p.m2);
  p.gp = gouy_values(t);
  p.act = element;
}

}  // namespace lucetra::detail
