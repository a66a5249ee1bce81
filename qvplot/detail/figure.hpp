// Steps that every drawing routine with a path mode shares: the style a figure or a text puts
// back, the frame test, and the opening and end of a figure.
#pragma once

#include "qvplot/detail/settings.hpp"

namespace qvplot::detail {

// Font index, size and line width of the package at one moment.
struct StyleSnapshot {
  int cfi = PlotSettings{}.cfi;
  double cfs = PlotSettings{}.cfs;
  double clw = PlotSettings{}.clw;

  static StyleSnapshot now();
  void restore() const;
};

// Puts the style of its construction back on every return.
class StyleGuard {
 public:
  StyleGuard() : saved_(StyleSnapshot::now()) {}
  ~StyleGuard() { saved_.restore(); }
  StyleGuard(const StyleGuard&) = delete;
  StyleGuard& operator=(const StyleGuard&) = delete;

 private:
  StyleSnapshot saved_;
};

// Frame n exists and is set up on this page.
bool frame_set_up(int n);

// Opening of a figure: the arrow-head clips pending on the operand stack are consumed by a call
// with a path-mode letter; a beginning figure starts a new path and keeps the style to put back
// at its end.
void open_figure_path(bool mode_given, bool begins);
// End of a figure: "E" closes a connected figure, the graphics state and the style go back.
void end_figure(bool connected);

}  // namespace qvplot::detail
