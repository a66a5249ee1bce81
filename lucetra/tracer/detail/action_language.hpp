// The action-string language at one surface hit: reading one action, the structural
// pass (brackets, braces, "v"), the action pass with its groups after c, i and s, the
// exhausted string, and the position kept for the next hit. The string being read is
// trace_stores().ascs, columns 1 .. 66; the surface is isf.
#pragma once

#include "lucetra/store/records.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

inline constexpr int action_columns = 66;

// The character at column pos of ascs; blank outside columns 1 .. 66.
char action_char(int pos);

// Rejects a bracket or brace at kact with the error "Misplaced bracket or brace!  Ignored."
// and steps over it.
void check_bra(trace_state& t);

// The structural pass: reads brackets, braces and "v" until the action of the hit, which
// ends the pass in act (kact0 its column). A resumed branch's first pass takes its stored
// action instead. Sets cstep to 0.
void structural_pass(trace_state& t);

// How the action pass ended.
enum class PassEnd {
  action,      // act is the action of the hit
  structural,  // a bracket or brace follows a group: back to the structural pass
};
// The action pass from kact: the groups of i and s with their records, the exhausted string
// and the fatal illegal character.
PassEnd action_pass(trace_state& t);

// Keeps the read position for the next hit in the surface's k and counts a repeated last
// action; clears resume.
void keep_position(trace_state& t);

// Records made by the groups (in surface_records.cpp): a split branch resuming with
// `element`, whose string continues at column `next`; a pending interference followed by
// `element` (an element "h" or "n" of a cavity group is stored as finished).
// Once a trace holds max_split_beams split branches it makes no further split: the first
// refused split gives a warning naming its surface.
void record_split(trace_state& t, const action_code& element, int next);
// Split records and their volume lists live until the trace ends, and every branch is traced
// with its segments and data lines, so the total is bounded. Layouts split a few hundred times
// at most; ten thousand branches keep a runaway (two facing splitting mirrors double the
// branches at every round trip) to some tens of megabytes and well under a second.
inline constexpr int max_split_beams = 10000;
void record_pending(trace_state& t, const action_code& element, bool cavity_group);

}  // namespace lucetra::detail
