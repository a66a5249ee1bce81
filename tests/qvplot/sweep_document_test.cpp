// Hostile caller values in the document start and the 3-D plots: every numeric, integer and
// text parameter of ps_init (but the raw PostScript of `setup` and the file name), ps_frame3d
// and ps_plot3d in turn, one child and one document a case. Every document ends with %%EOF
// and renders, whether the call drew, refused or ended the run.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/value_sweep.hpp"

namespace {

using qvplot::PsFrame3dArgs;
using qvplot::PsInitArgs;
using qvplot::PsPlot3dArgs;
namespace sweep = test_support::sweep;

// ps_init opens the document itself: the cases start from nothing.
sweep::Frame bare_document() {
  return {[] {}, [] { qvplot::ps_exit(); }};
}

void start(PsInitArgs a) {
  a.fileout = "t";
  qvplot::ps_init(a);
}

void second_page(const PsInitArgs& a) {
  start({});
  qvplot::ps_init(a);
}

TEST(SweepDocument, PsInitParameters) {
  std::vector<sweep::Case> cases;
  SWEEP_MEMBERS(cases, "ps_init", PsInitArgs{}, start, PsInitArgs, &PsInitArgs::bkgd, &PsInitArgs::punit,
                &PsInitArgs::paper, &PsInitArgs::clip, &PsInitArgs::deffile, &PsInitArgs::title, &PsInitArgs::for_,
                &PsInitArgs::page_id, &PsInitArgs::prt, &PsInitArgs::caller);
  // The quarter turns count with a paper size only.
  const PsInitArgs sized{.psize = std::array{100.0, 150.0}};
  SWEEP_MEMBERS(cases, "ps_init with psize", sized, start, PsInitArgs, &PsInitArgs::rot90);
  for (double v : sweep::reals()) {
    for (int i = 0; i < 2; ++i) {
      std::array<double, 2> size{210.0, 297.0};
      size[static_cast<std::size_t>(i)] = v;
      cases.push_back({"ps_init psize[" + std::to_string(i) + "] = " + sweep::name_of(v),
                       [size] { start({.psize = size}); }});
    }
    for (int i = 0; i < 4; ++i) {
      std::array<double, 4> box{10.0, 10.0, 100.0, 100.0};
      box[static_cast<std::size_t>(i)] = v;
      cases.push_back({"ps_init bbox[" + std::to_string(i) + "] = " + sweep::name_of(v),
                       [box] { start({.bbox = box, .clip = 1}); }});
    }
    cases.push_back({"ps_init psize both = " + sweep::name_of(v), [v] { start({.psize = std::array{v, v}}); }});
  }
  // An encapsulated document: the file ends as t.eps, which the harness reads as t.ps.
  for (int v : sweep::ints())
    cases.push_back({"ps_init eps = " + sweep::name_of(v), [v] {
                       start({.eps = v});
                       qvplot::ps_exit();
                       if (v != 0) std::rename("t.eps", "t.ps");
                     }});
  // A second page with each value: what the first page set stays drawable.
  SWEEP_MEMBERS(cases, "ps_init page 2", PsInitArgs{}, second_page, PsInitArgs, &PsInitArgs::punit,
                &PsInitArgs::bkgd, &PsInitArgs::page_id);
  sweep::run_cases("sweep_ps_init", cases, bare_document());
}

// A 3-D frame over a small grid, with a plot in it.
std::vector<double> grid() {
  std::vector<double> z(5 * 4);
  for (std::size_t i = 0; i < z.size(); ++i) z[i] = static_cast<double>(i % 7) * 0.5;
  return z;
}

void frame3d(const PsFrame3dArgs& a) {
  qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3, a);
  qvplot::ps_plot3d(2, 5, 4, grid());
}

TEST(SweepDocument, PsFrame3dParameters) {
  std::vector<sweep::Case> cases;
  const PsFrame3dArgs base{.axes = "xyz"};
  SWEEP_MEMBERS(cases, "ps_frame3d", base, frame3d, PsFrame3dArgs, &PsFrame3dArgs::xbl, &PsFrame3dArgs::ybl,
                &PsFrame3dArgs::xlen, &PsFrame3dArgs::depth, &PsFrame3dArgs::zlen, &PsFrame3dArgs::logz,
                &PsFrame3dArgs::angle, &PsFrame3dArgs::cut, &PsFrame3dArgs::clip, &PsFrame3dArgs::bgcolor,
                &PsFrame3dArgs::axes);
  const char* names[] = {"x1", "x2", "y1", "y2", "z1", "z2"};
  for (int k = 0; k < 6; ++k)
    for (double v : sweep::reals())
      cases.push_back({std::string("ps_frame3d ") + names[k] + " = " + sweep::name_of(v), [k, v] {
                         std::array<double, 6> r{0, 4, 0, 3, 0, 3};
                         r[static_cast<std::size_t>(k)] = v;
                         qvplot::ps_frame3d(2, r[0], r[1], r[2], r[3], r[4], r[5], {.axes = "xyz"});
                         qvplot::ps_plot3d(2, 5, 4, grid());
                       }});
  for (int v : sweep::ints())
    cases.push_back({"ps_frame3d n = " + sweep::name_of(v), [v] {
                       qvplot::ps_frame3d(v, 0, 4, 0, 3, 0, 3);
                       qvplot::ps_plot3d(v, 5, 4, grid());
                     }});
  sweep::run_cases("sweep_ps_frame3d", cases);
}

void plot3d(const PsPlot3dArgs& a) {
  qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3);
  qvplot::ps_plot3d(2, 5, 4, grid(), a);
}

TEST(SweepDocument, PsPlot3dParameters) {
  std::vector<sweep::Case> cases;
  SWEEP_MEMBERS(cases, "ps_plot3d", PsPlot3dArgs{}, plot3d, PsPlot3dArgs, &PsPlot3dArgs::c1, &PsPlot3dArgs::c2,
                &PsPlot3dArgs::lw, &PsPlot3dArgs::pattern, &PsPlot3dArgs::px, &PsPlot3dArgs::py, &PsPlot3dArgs::cut);
  for (int v : sweep::ints()) {
    cases.push_back({"ps_plot3d nx = " + sweep::name_of(v), [v] {
                       qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3);
                       qvplot::ps_plot3d(2, v, 4, grid());
                     }});
    cases.push_back({"ps_plot3d ny = " + sweep::name_of(v), [v] {
                       qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3);
                       qvplot::ps_plot3d(2, 5, v, grid());
                     }});
    cases.push_back({"ps_plot3d n = " + sweep::name_of(v), [v] {
                       qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3);
                       qvplot::ps_plot3d(v, 5, 4, grid());
                     }});
  }
  // Each value in the grid data, at a corner and inside.
  for (double v : sweep::reals())
    for (std::size_t at : {std::size_t{0}, std::size_t{7}})
      cases.push_back({"ps_plot3d z[" + std::to_string(at) + "] = " + sweep::name_of(v), [v, at] {
                         std::vector<double> z = grid();
                         z[at] = v;
                         qvplot::ps_frame3d(2, 0, 4, 0, 3, 0, 3);
                         qvplot::ps_plot3d(2, 5, 4, z);
                       }});
  sweep::run_cases("sweep_ps_plot3d", cases);
}

}  // namespace
