// The routines of one trace, all working on its trace state and the layout stores: the
// trace driver, the action interpreter at a surface, the surface search with the volume
// list, the beam optics at a surface and the propagation along a segment.
#pragma once

#include "lucetra/store/records.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

// Traces input beam ib_ from segment ir on, branch by branch.
void trace(trace_state& t);

// Chooses the next split beam in isb, with ir its segment at the split; false when none
// is left. While cavities are traced (ncmax >= 1) only untraced branches split inside one
// are taken, the first untraced branch passed being remembered in isb0 for the way back.
bool next_split_beam(trace_state& t);

// The work at one surface hit: the arriving segment ir ends on surface isf. Returns with
// isf 0 when the branch has ended, else with ir the new segment, propagated to its end.
void pray(trace_state& t);
// Reads one action at kact of the action string in ascs.
action_code react(trace_state& t);

// Outcomes of the surface search.
enum class SearchResult {
  hit,                                 // isf is the new end surface of segment irn, dseg its length
  pass_through,                        // a coincident surface whose action is "h": isf is that surface
  no_hit,                              // nothing hit: the warning has been given
};
SearchResult fish(trace_state& t);
// Enters (step >= 1) or leaves (step <= 0) component c in the live volume list.
void upovs(trace_state& t, int c, int step);

// Builds the start of segment ib from segment ia at surface isf under action a; p is the
// pending-interference index (-1 from an interference).
void bparm(trace_state& t, int ia, int ib, int p, const action_code& a);

// Propagates segment ia by d from its start (mode 1) or from its end (mode 2).
void aprod(trace_state& t, int ia, double d, int mode);

}  // namespace lucetra::detail
