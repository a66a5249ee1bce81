// The cavity lines of a FINESSE export: the hooks the walk calls at fixed points, on the
// export's cavity state, from plain values (names, nodes, ports), so each can be checked
// without a store.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/export/detail/kat_tables.hpp"

namespace lucetra::detail {

// Before every space line: the stretch leaves surface s0 by `leave_port` (0: none yet).
void cav_leaving_recorded_port(KatCavities& c, int s0, int leave_port);
// After a dump line.
void cav_dump(KatCavities& c);
// A mirror line without "t", before the chain is cut.
void cav_reflecting_mirror(KatCavities& c, std::string_view component, std::string_view node);
// A mirror line with "t", after its second node.
void cav_transmitting_mirror(KatCavities& c, bool action_has_r, std::string_view component, std::string_view node);
// A mirror with "t" whose next segment began with "r".
void cav_reflection_at_transmitting_mirror(KatCavities& c, std::string_view component, std::string_view node);
// A mirror with "t" whose next segment did not begin with "r"; `cavity` the record that
// starts at the segment, if any.
void cav_start_at_mirror(KatCavities& c, std::optional<int> cavity, std::string_view component,
                         std::string_view node);
// A new beam splitter, after its exit node is set: returns the partner port, which
// becomes the walk's leaving port, when a cavity starts here.
std::optional<int> cav_splitter_start(KatCavities& c, std::optional<int> cavity, int sf, std::string_view component,
                                      std::string_view node, std::string_view key, int exit_port);
// A new beam splitter whose action string holds "r" and "t".
void cav_splitting_splitter(KatCavities& c, std::optional<int> cavity, int sf, int exit_port);
// A segment that reaches a known component on a free port.
void cav_return_to_known_port(KatCavities& c, int sf, int port);

// After the walk: the lines to write, in order, and, when a line was still open, the
// number for the warning "Cavity<n> not respected!" (the last line then follows as a comment).
struct KatCavityEnd {
  std::vector<std::string> lines;
  std::optional<int> not_respected;
};
KatCavityEnd cav_end(KatCavities& c);

}  // namespace lucetra::detail
