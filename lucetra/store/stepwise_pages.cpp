// Pages of a stepwise drawing. Until the beam drawing writes them, a pending stepwise
// drawing ends without pages, so that it never stays on across lq_exit.
#include "lucetra/detail/state.hpp"

namespace lucetra::detail {

void write_stepwise_page() { drawing_state().stepwise = 0; }

void release_stepwise_steps() {}

}  // namespace lucetra::detail
