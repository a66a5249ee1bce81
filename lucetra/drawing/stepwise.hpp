// The pages of a pending stepwise drawing, for the run's end above the drawing (lq_exit
// writes them and releases the drawing's saved steps).
#pragma once

namespace lucetra::detail {

// Writes the next page of a pending stepwise drawing and switches `stepwise` off after
// the last one; lq_exit calls it while `stepwise` is 1.
void write_stepwise_page();
// Releases the saved colour steps of a stepwise drawing, when there are any.
void release_stepwise_steps();

}  // namespace lucetra::detail
