// Package state of qvplot: one object, reached only from the package's own files.
// Each subject keeps its members in its own part; the state is their union.
#pragma once

#include "qvplot/detail/axes_state.hpp"
#include "qvplot/detail/document_state.hpp"
#include "qvplot/detail/drawing_state.hpp"
#include "qvplot/detail/tables_state.hpp"

namespace qvplot::detail {

struct State : DocumentState, TablesState, DrawingState, AxesState {};

State& state();                        // never destroyed

}  // namespace qvplot::detail
