// Interference of two beams of one trace at a surface: the beam that waits there in a
// pending-interference record and the next beam that reaches it.
#pragma once

#include <string>
#include <string_view>

#include "lucetra/store/records.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

// Four-character text of an action for the printed comparison: the letter, then, when
// `show_order`, the order with its sign in two characters ("**" when wider) and, when
// `show_index` and the index is above 0, the index in one character ("*" when wider).
std::string action_text(const action_code& a, bool show_order, bool show_index);

// Taking up the open record ipend at this hit: unless either action is "h" or "n", the
// restart segment becomes the record's first segment and the first branch's optical path
// and cavity matrices are restored from it.
void take_up_interference(trace_state& t);

// Closes record ipend and, unless either action is "h" or "n", rebuilds the first beam's
// outgoing segment into irn, prints the comparison and adds the second beam's amplitude.
// `text` is the current action as printed.
void interfere(trace_state& t, std::string_view text);

}  // namespace lucetra::detail
