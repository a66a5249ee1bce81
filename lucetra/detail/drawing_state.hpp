// Layout state part of the drawing: the open PostScript user object, the current frame,
// and the stepwise drawing with its saved settings.
#pragma once

#include <optional>
#include <vector>

namespace lucetra::detail {

// The settings of one beam drawing after its defaults: what lq_beam takes from its
// arguments, and what a stepwise drawing keeps from the call that started it.
struct BeamSettings {
  double bw = 0;                       // width factor; 0: centre lines
  std::optional<int> lc{};             // line colour as passed; absent: none given
  int lp = -1;                         // dash-pattern index
  double lw = -0.2;                    // line width, mm; its sign: outline a filled contour or not
  int fill = -1;                       // fill colour of contours; negative: no fill
  int ic = 1;                          // effective line colour
  int frm = 0;                         // layout frame; below 1: every frame
  int frs = 0, lrs = 0;                // first and last ray segment
  double rnfs = 0;                     // size of the segment numbers, mm
  int rnci = 0;                        // colour of the segment numbers
  bool prsn = false;                   // segment numbers on
  int cls = -1;                        // highlight colour; negative: none
  int nst = 0;                         // colour steps in use
  std::vector<double> post;            // power thresholds, nst of them
  std::vector<int> cost;               // colour of each step; negative: not drawn
  bool colours_given = false;          // the call gave colour steps (its made colours are kept)
  double pmin = 0;                     // minimum power drawn
  bool tangential = true, sagittal = true;  // waist markers of each plane
};

struct DrawingState {
  int duo_bs = 0;                      // 1 while a user object is open ("{" written, not yet closed)
  int stepwise = 0;                    // 1 while a stepwise drawing is pending or being written
  int ifrm = 0;                        // current layout frame: plosic draws in it; callers set it per frame
  double dtl = 25.0;                   // distance of tick labels on paper, mm (kept for the process)
  double dtm = 5.0;                    // distance of tick marks on paper, mm (kept for the process)

  // The stepwise drawing: the settings of the call that started it (its colour steps
  // included) and the newest segment of the page written last.
  BeamSettings saved{};
  int ilrs_s = 0;
};

}  // namespace lucetra::detail
