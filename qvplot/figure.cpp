// Steps shared by the drawing routines with path modes.
#include "qvplot/detail/figure.hpp"

#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"

namespace qvplot::detail {

StyleSnapshot StyleSnapshot::now() {
  const auto& s = state();
  return {s.cfi, s.cfs, s.clw};
}

void StyleSnapshot::restore() const {
  auto& s = state();
  s.cfi = cfi;
  s.cfs = cfs;
  s.clw = clw;
}

bool frame_set_up(int n) {
  const auto& s = state();
  return n <= s.nfr && s.fr.allocated() && s.fr(n).notset != 1;
}

void open_figure_path(bool mode_given, bool begins) {
  auto& s = state();
  if (mode_given && s.noa > 0) {
    ps_out({inum(s.noa), "AC"});
    s.noa = 0;
  }
  if (begins) {
    ps_out({"NP"});
    s.figure_style = StyleSnapshot::now();
  }
}

void end_figure(bool connected) {
  if (connected) ps_out({"E"});
  ps_out({"GR"});
  state().figure_style.restore();
}

}  // namespace qvplot::detail
