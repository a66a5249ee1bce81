// The surface side of the reader: what the line flow calls at the end of a
// surface line and when the open component ends. Both work on the running
// reading (its open component, its line values and its location text).
#pragma once

#include <string_view>

#include "lucetra/reader/detail/reader_state.hpp"

namespace lucetra::detail {

// The end of a c, d, h or + line whose parameters are read: the line opener has
// allocated the surface (the last one of the surface store, store_state().ns),
// counted it in reading.open.n, and the parameters are in reading.surface and
// reading.gratings. label is the label part the surface takes: the line's own,
// or the include label for the first primary surface of an included reading.
void complete_surface(Reading& reading, std::string_view label);

// Completion of the open component (closing surfaces, ring, interior).
void close_component(Reading& reading);

}  // namespace lucetra::detail
