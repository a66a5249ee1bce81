// A user's layout run: a laser, a steering mirror and a detector read from lines, the beam
// traced, table and beam drawn on the page consumer_run.ps. Exit status 0 when the run ends.
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"

// With OPTICAL_LAYOUT_ASAN the libraries hand their sanitizer options to this file too.
#if defined(CONSUMER_EXPECTS_SANITIZERS) && !defined(__SANITIZE_ADDRESS__)
#error "the sanitizer options of the libraries do not reach the consumer's own objects"
#endif

int main() {
  lucetra::lq_init({.pform = "A4_L", .units = "mm", .psout = "consumer_run"});
  lucetra::lq_frame(-50, -100, 250, 100, {.scale = 0.6});
  const std::vector<std::string> lines = {
      "b -40., 0., 1.0, 1.0, 0. # Laser",
      "d r, 100., 0., rd=12.7, ag=-45. # M1",
      "c d, 100., 80., rd=5., ag=90. # PD",
  };
  lucetra::input_c(lines);
  lucetra::lq_trace();
  lucetra::lq_beam({.bw = 1.0, .fill = 2});
  lucetra::lq_surf({.lw = 0.3});
  lucetra::lq_exit();
  return 0;
}
