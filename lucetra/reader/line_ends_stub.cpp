// Parameter and settings lines: their values take no effect yet; the line flow
// has read and checked them.
#include "lucetra/reader/detail/line_ends.hpp"

namespace lucetra::detail {

void parameter_line_end(Reading&, bool) {}

void settings_line_end(Reading&) {}

}  // namespace lucetra::detail
