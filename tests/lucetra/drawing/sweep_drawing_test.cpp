// Hostile caller values in the layout drawing: every numeric, integer and text parameter of
// lq_frame, lq_surf and lq_beam in turn, each case in a layout run of its own (one child and
// one document a case). Every document ends with %%EOF and renders, whether the call drew,
// refused or ended the run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/value_sweep.hpp"

namespace {

using lucetra::LqBeamArgs;
using lucetra::LqFrameArgs;
using lucetra::LqSurfArgs;
namespace sweep = test_support::sweep;

// A small layout read from component data: a beam through a lens onto a mirror, each surface
// with a label.
const std::vector<std::string> layout_lines = {
    "b -80., 0., 2.1, 0., 0. # In",
    "d t, -40., 0., rd=10., ag=0. # Lens@cc0,12",
    "+ t, dx=3., c=-0.02, da=180.",
    "d r, 60., 0., rd=12., ag=0. # End@lc5,-7",
};

// The run opened, without a frame (lq_frame's cases make their own).
sweep::Frame run_only() {
  return {[] { lucetra::lq_init({.units = "mm", .psout = "t"}); }, [] { lucetra::lq_exit(); }};
}

// The run with a frame and the layout read and traced.
sweep::Frame traced_layout() {
  return {[] {
            lucetra::lq_init({.units = "mm", .psout = "t"});
            lucetra::lq_frame(-100, -50, 100, 50, {.scale = 0.8});
            lucetra::input_c(layout_lines);
            lucetra::lq_trace();
          },
          [] { lucetra::lq_exit(); }};
}

void frame(const LqFrameArgs& a) {
  lucetra::lq_frame(-100, -50, 100, 50, a);
  lucetra::input_c(layout_lines);
  lucetra::lq_surf();
}

TEST(SweepDrawing, LqFrameParameters) {
  std::vector<sweep::Case> cases;
  const LqFrameArgs base{.scale = 0.8};
  SWEEP_MEMBERS(cases, "lq_frame", base, frame, LqFrameArgs, &LqFrameArgs::xp, &LqFrameArgs::yp,
                &LqFrameArgs::scale, &LqFrameArgs::axes, &LqFrameArgs::d_tl, &LqFrameArgs::d_tm, &LqFrameArgs::ex_tl,
                &LqFrameArgs::gcolor, &LqFrameArgs::gpat, &LqFrameArgs::glw, &LqFrameArgs::grid, &LqFrameArgs::clip,
                &LqFrameArgs::bgcolor, &LqFrameArgs::units);
  const char* names[] = {"x1", "y1", "x2", "y2"};
  for (int k = 0; k < 4; ++k)
    for (double v : sweep::reals())
      cases.push_back({std::string("lq_frame ") + names[k] + " = " + sweep::name_of(v), [k, v] {
                         std::array<double, 4> w{-100, -50, 100, 50};
                         w[static_cast<std::size_t>(k)] = v;
                         lucetra::lq_frame(w[0], w[1], w[2], w[3], {.scale = 0.8});
                         lucetra::input_c(layout_lines);
                         lucetra::lq_surf();
                       }});
  sweep::run_cases("sweep_lq_frame", cases, run_only());
}

void surf(const LqSurfArgs& a) { lucetra::lq_surf(a); }

TEST(SweepDrawing, LqSurfParameters) {
  std::vector<sweep::Case> cases;
  SWEEP_MEMBERS(cases, "lq_surf", LqSurfArgs{}, surf, LqSurfArgs, &LqSurfArgs::color_rt, &LqSurfArgs::pattern,
                &LqSurfArgs::lw, &LqSurfArgs::label_color, &LqSurfArgs::label_size, &LqSurfArgs::font,
                &LqSurfArgs::fontname, &LqSurfArgs::number_size, &LqSurfArgs::number_color, &LqSurfArgs::frame);
  // The number size counts once the numbers are on.
  const LqSurfArgs numbered{.number_color = 2};
  SWEEP_MEMBERS(cases, "lq_surf numbered", numbered, surf, LqSurfArgs, &LqSurfArgs::number_size);
  sweep::run_cases("sweep_lq_surf", cases, traced_layout());
}

void beam(const LqBeamArgs& a) { lucetra::lq_beam(a); }

TEST(SweepDrawing, LqBeamParameters) {
  std::vector<sweep::Case> cases;
  SWEEP_MEMBERS(cases, "lq_beam", LqBeamArgs{}, beam, LqBeamArgs, &LqBeamArgs::bw, &LqBeamArgs::lc, &LqBeamArgs::lp,
                &LqBeamArgs::lw, &LqBeamArgs::fill, &LqBeamArgs::rnfs, &LqBeamArgs::rnci, &LqBeamArgs::pmin,
                &LqBeamArgs::frm, &LqBeamArgs::frs, &LqBeamArgs::lrs, &LqBeamArgs::cls, &LqBeamArgs::waist);
  // Contours, filled and outlined, and numbered centre lines.
  const LqBeamArgs contours{.bw = 1.0, .fill = 3};
  SWEEP_MEMBERS(cases, "lq_beam contours", contours, beam, LqBeamArgs, &LqBeamArgs::bw, &LqBeamArgs::lc,
                &LqBeamArgs::lp, &LqBeamArgs::lw, &LqBeamArgs::fill, &LqBeamArgs::pmin);
  const LqBeamArgs numbered{.rnci = 2};
  SWEEP_MEMBERS(cases, "lq_beam numbered", numbered, beam, LqBeamArgs, &LqBeamArgs::rnfs, &LqBeamArgs::rnci);
  // The colour steps: each value as a power threshold and as a colour index.
  for (double v : sweep::reals())
    cases.push_back({"lq_beam post = {" + sweep::name_of(v) + ", 0.5}",
                     [v] { lucetra::lq_beam({.bw = 1.0, .fill = 3, .post = std::vector{v, 0.5}}); }});
  for (int v : sweep::ints())
    cases.push_back({"lq_beam cost = {" + sweep::name_of(v) + ", 4}", [v] {
                       lucetra::lq_beam({.bw = 1.0, .fill = 3, .post = std::vector{0.9, 0.5}, .cost = std::vector{v, 4}});
                     }});
  // A stepwise drawing writes its pages at the run's end.
  for (int v : sweep::ints())
    cases.push_back({"lq_beam stepwise frs = " + sweep::name_of(v), [v] { lucetra::lq_beam({.frs = v, .cls = 2}); }});
  sweep::run_cases("sweep_lq_beam", cases, traced_layout());
}

}  // namespace
