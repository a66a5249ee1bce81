// Cavity round trips in the action interpreter: opening a cavity at its "c", closing each
// round trip at the start surface, recording the surfaces passed, the evaluation and
// restart of a cycle, the round-trip Gouy phase and the cycle headings; and the cavity
// evaluation itself (cavity).
#pragma once

#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

// The "c" action at surface isf: finds its cavity record and sets the cycle state (before
// the group after "c" is read). Fatal when the surface has no cavity.
void cavity_start(trace_state& t);
// The group after "c" has been read: no pending interference is taken up at this hit, and
// the cavity's nested-cavity level opens with the record count as it now stands.
void cavity_group_read(trace_state& t);
// Closing test of an open cavity at this hit (behind the open gate of protected ranges).
void cavity_close(trace_state& t);
// Records the surface of this hit in the open cavity's lists.
void cavity_record(trace_state& t);
// At the start hit of test cycle 1: the position the start surface returns to.
void cavity_keep_start_position(trace_state& t);
// The end of a final cycle (cstate 5) and the Gouy phase of the cavity finished here.
void cavity_final_hit(trace_state& t);
// Heading of a cycle and the Gouy lines of a finished cavity (printing is on).
void cavity_notes(const trace_state& t);
// After the beam optics built irn from ir: evaluation and restart of a cycle, the path
// at start, and the resets of a first test cycle.
void cavity_after_optics(trace_state& t);

// A branch that ended with a cavity open (not by "i"): the cavity's light path is not
// closed unless a deeper level passed the surface of the branch's split.
void cavity_branch_end(trace_state& t);

// Evaluates the cavity icav after a round trip (cycle kind 4 or 5) with the round-trip
// amplitude factor aq: results, notes, and a repetition of the test cycles or the acceptance
// of the eigenmode. Gives the factor as the evaluation holds it (at least qvutil::tiny, its
// magnitude alone for a cavity held on resonance, turned by the cavity's tuning).
complex cavity(trace_state& t, complex aq);

// x reduced into [-pi, pi).
double wrap_angle(double x);

}  // namespace lucetra::detail
