// Package state part of the drawing primitives and the text routines.
#pragma once

#include <string>
#include <vector>

#include "qvplot/detail/figure.hpp"

namespace qvplot::detail {

struct DrawingState {
  // Connected figures: arrow-head clip procedures pending on the PostScript operand stack
  // (pushed by the arrow heads, consumed by the next primitive given a path-mode letter).
  int noa = 0;
  // The figures open on the page, innermost last.
  std::vector<OpenFigure> open_figures;
  // Style taken when a figure begins (letter b) and put back when it ends (letter e).
  // Start from the package defaults so that an e without a b restores something sensible.
  StyleSnapshot figure_style{};
  // The 3-D frame whose box outline the procedure HX holds on this page (-1: none yet);
  // every other 3-D frame of the page has an outline procedure of its own.
  int hx_frame = -1;

  // Text mark-up interpreter, set afresh at every pass.
  int ios = 0;                         // read status of the last numeric argument
  int glevel = 0;                      // nesting level of groups and scripts
  std::vector<int> gfi;                // font index per level 0..gnmax
  std::vector<double> gfs;             // font size per level 0..gnmax
  std::vector<char> gscript;           // script mark per level: ' ', '^' or '_'
  std::vector<char> gmark;             // group mark per level: ' ', 'o' overprint, 'p' phantom, 'r' radical
};

}  // namespace qvplot::detail
