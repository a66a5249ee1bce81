// Layout state part of the drawing: the open PostScript user object and the stepwise
// drawing. The drawing routines add their other members here.
#pragma once

namespace lucetra::detail {

struct DrawingState {
  int duo_bs = 0;                      // 1 while a user object is open ("{" written, not yet closed)
  int stepwise = 0;                    // 1 while a stepwise drawing is pending or being written
  int ifrm = 0;                        // current layout frame: plosic draws in it; callers set it per frame
  double dtl = 25.0;                   // distance of tick labels on paper, mm (kept for the process)
  double dtm = 5.0;                    // distance of tick marks on paper, mm (kept for the process)
};

// Writes the next page of a pending stepwise drawing and switches `stepwise` off after
// the last one; lq_exit calls it while `stepwise` is 1.
void write_stepwise_page();
// Releases the saved colour steps of a stepwise drawing, when there are any.
void release_stepwise_steps();

}  // namespace lucetra::detail
