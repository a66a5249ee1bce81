// The ends of parameter (p) and settings (x) lines: what their values do. The
// line flow has read and checked their parameters (reading.line holds them).
#pragma once

#include "lucetra/reader/detail/reader_state.hpp"

namespace lucetra::detail {

// A p line whose parameters are read (skipped: false, only the include's
// option part applies).
void parameter_line_end(Reading& reading, bool parameters_read);

// An x line.
void settings_line_end(Reading& reading);

}  // namespace lucetra::detail
