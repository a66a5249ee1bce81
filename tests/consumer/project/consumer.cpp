// A user's program: one call with a designated initialiser per parameter struct, each leaving
// most members out. It is compiled, not run.
#include <array>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

// Building this function is the check: C++ wants designated initialisers in the order the members
// are declared, so renaming a member named here, or moving it past another one named in the same
// call, stops the build.
int main() {
  // utility package
  qvutil::RealMatrix m;
  m = qvutil::alloc_rm(m, {.ub1 = 2, .ub2 = 2}, 0.0);
  // Two values, to match the count 2 that ps_plot gets below, where v serves as both xv and yv.
  std::vector<double> v{0.0, 1.0};
  qvutil::unwrap_v(v, {.period = 1.0});
  qvutil::unwrap_m(m, {.period = 1.0});
  double x = 0.5;
  qvutil::minimum(x, 1.0, {.xl = 0.0, .xu = 1.0});
  std::array<double, 2> out{};
  qvutil::vector(out, 2, 0.0, {.end = 1.0});
  // The outer extent 1 is the count handed to affine; q has the same shape as p and starts zeroed.
  std::array<std::array<double, 2>, 1> p{{{1.0, 2.0}}}, q{};
  qvutil::affine(q, 1, p, {.angle = 0.1});

  // plot package
  qvplot::ps_init({.paper = "A4", .fileout = "consumer"});
  qvplot::ps_frame(1, 0, 0, 10, 10, {.logx = 0});
  qvplot::xf(1, {.xu = 1});
  qvplot::ps_set({.lw = 0.3});
  qvplot::ps_axis({.n = 1, .axes = "xy"});
  qvplot::ps_grid(1, {.x = "0 5 10"});
  qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 10, .y2 = 5, .color = 2});
  qvplot::ps_arc(1, {.xu = 5, .yu = 5, .r = 2});
  qvplot::ps_quad(1, {.xu = 1, .yu = 1, .w = 3, .h = 2});
  qvplot::ps_text(1, {.text = "text", .xu = 1, .yu = 1});
  qvplot::ps_plot(1, 2, {.xv = v, .yv = v, .color = 3});
  qvplot::ps_arrow(1, 5.0, {.x = 1, .y = 1});
  qvplot::ps_insert({.n = 1, .file = "page.eps"});
  // z holds 2 x 2 = 4 values, the grid size passed to both ps_contour and ps_plot3d; resize it
  // together with those counts.
  std::vector<double> z(4, 1.0), levels{0.5};
  qvplot::ps_contour(1, 2, 2, z, levels, {.ptype = 0});
  qvplot::ps_frame3d(2, 0, 1, 0, 1, 0, 1, {.angle = 0.5});
  qvplot::ps_plot3d(2, 2, 2, z, {.c1 = 1});
  qvplot::ps_exit();

  // layout library
  lucetra::lq_init({.pform = "LETTER_L", .units = "mm"});
  lucetra::lq_frame(-1, -1, 1, 1, {.scale = 0.06});
  lucetra::lq_set({.output1 = "rs s1 s2"});
  lucetra::lq_trace(1, "data.txt");
  lucetra::lq_beam({.bw = 1.0, .fill = 2});
  lucetra::lq_surf({.lw = 0.3});
  lucetra::finesse_c({.file = "beam"});
  lucetra::finesse_f("cmds.txt", {.ib = 1});
  lucetra::lq_vq({.plot = 0});
  lucetra::lq_exit();
  // Reading version here makes the build depend on that name too.
  return lucetra::version.empty() ? 1 : 0;
}
