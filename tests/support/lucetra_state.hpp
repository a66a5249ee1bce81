// Test access to the layout library's internal state: the one place where tests reach
// into it, each part by its own accessor.
#pragma once

#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/reader_state.hpp"

namespace test_support {

inline lucetra::detail::StoreState& layout() { return lucetra::detail::store_state(); }
inline lucetra::detail::DrawingState& layout_drawing() { return lucetra::detail::drawing_state(); }
inline lucetra::detail::ReaderState& layout_reader() { return lucetra::detail::reader_state(); }
inline lucetra::detail::TraceStores& layout_trace() { return lucetra::detail::trace_stores(); }

}  // namespace test_support
