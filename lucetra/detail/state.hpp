// The layout library's state: one object, made on first use and never destroyed, so that
// no static destructor runs over live stores when a fatal message ends the process. Each
// subsystem owns one part; code reaches a part through its accessor, so a search for the
// accessor shows who reaches where.
#pragma once

#include "lucetra/detail/drawing_state.hpp"
#include "lucetra/detail/store_state.hpp"
#include "lucetra/detail/trace_stores.hpp"

namespace lucetra::detail {

// The reader's part is its own (reader/detail/reader_state.hpp, with its accessor
// reader_state()): the reader makes it on first use, so that a change of the reader's
// types leaves the other subsystems alone.
struct ReaderState;

struct State : StoreState, TraceStores, DrawingState {
  ReaderState* reader = nullptr;
};

// Made on first use, never destroyed: no destructor runs after a fatal exit.
inline State& state() {
  static State* const s = new State();
  return *s;
}

inline StoreState& store_state() { return state(); }
inline TraceStores& trace_stores() { return state(); }
inline DrawingState& drawing_state() { return state(); }

}  // namespace lucetra::detail
