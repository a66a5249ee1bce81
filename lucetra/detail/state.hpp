// The layout library's state: one object, made on first use and never destroyed, so that
// no static destructor runs over live stores when a fatal message ends the process. Each
// subsystem owns one part; code reaches a part through its accessor, so a search for the
// accessor shows who reaches where.
#pragma once

#include "lucetra/detail/drawing_state.hpp"
#include "lucetra/detail/export_state.hpp"
#include "lucetra/detail/reader_state.hpp"
#include "lucetra/detail/store_state.hpp"
#include "lucetra/detail/trace_stores.hpp"

namespace lucetra::detail {

struct State : StoreState, ReaderState, TraceStores, DrawingState, ExportState {};

// Made on first use, never destroyed: no destructor runs after a fatal exit.
inline State& state() {
  static State* const s = new State();
  return *s;
}

inline StoreState& store_state() { return state(); }
inline ReaderState& reader_state() { return state(); }
inline TraceStores& trace_stores() { return state(); }
inline DrawingState& drawing_state() { return state(); }
inline ExportState& export_state() { return state(); }

}  // namespace lucetra::detail
