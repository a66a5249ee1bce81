// Hostile caller values for the text, frame, placement and insert routines: every numeric,
// integer and text parameter of ps_text, xf, ps_insert and ps_frame in turn, each case in a
// fresh document that must end with %%EOF and render.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/value_sweep.hpp"

namespace {

namespace sweep = test_support::sweep;
using sweep::Case;

// A small EPS picture in the case's directory.
void write_picture() {
  // The name is relative, so the file lands in the directory the case runs in. If it can't be
  // opened the function returns in silence and the case goes on to ps_insert without a picture.
  std::FILE* f = std::fopen("pic.eps", "w");
  if (!f) return;
  // The stroke runs from corner to corner of the 20 by 10 bounding box; the Insert test starts its
  // bbox sweep from the same four numbers.
  std::fputs("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 10\nnewpath 0 0 moveto 20 10 lineto stroke\n", f);
  std::fclose(f);
}

// Values of every positional parameter of the routine: the others as in call's defaults.
template <class T, class Call>
void vary_positional(std::vector<Case>& cases, const std::string& what, Call call) {
  // T has to be given by the caller and picks the list of values. The closure copies v and call,
  // because it runs in run_cases, long after this loop has ended.
  for (const T& v : sweep::values_of<T>()) cases.push_back({what + " = " + sweep::name_of(v), [v, call] { call(v); }});
}

// Three base texts send the same swept members down different paths: plain mark-up, a centred box,
// and a tick label. The label of the base goes into the case name, so a failure tells which path
// it took.
TEST(SweepTextFrames, Text) {
  std::vector<Case> cases;
  const auto draw = [](const qvplot::PsTextArgs& a) {
    qvplot::ps_text(1, {.text = "p", .xu = 10, .yu = 10, .name = "there"});  // a stored point to refer to
    qvplot::ps_text(1, a);
  };
  const qvplot::PsTextArgs plain{.text = "T\\alpha^{2}_x", .xu = 50, .yu = 50};
  const qvplot::PsTextArgs boxed{.text = "Box", .xu = 50, .yu = 50, .align = "c", .box = 0.3, .box_lw = 0.2};
  // A tick label handles the angle apart from the placement and takes the sign of its size from y,
  // so this base has both a turn and a y below zero.
  const qvplot::PsTextArgs tick{.text = "12", .xu = 50, .yu = -3, .align = "t", .angle = 0.5};
  for (const auto& [label, base] : {std::pair{"ps_text", plain}, {"ps_text boxed", boxed}, {"ps_text tick", tick}}) {
    SWEEP_MEMBERS(cases, label, base, draw, qvplot::PsTextArgs, &qvplot::PsTextArgs::text, &qvplot::PsTextArgs::xu,
                  &qvplot::PsTextArgs::yu, &qvplot::PsTextArgs::xl, &qvplot::PsTextArgs::xc, &qvplot::PsTextArgs::xr,
                  &qvplot::PsTextArgs::dx, &qvplot::PsTextArgs::yb, &qvplot::PsTextArgs::ym, &qvplot::PsTextArgs::yt,
                  &qvplot::PsTextArgs::dy, &qvplot::PsTextArgs::align, &qvplot::PsTextArgs::name,
                  &qvplot::PsTextArgs::pname, &qvplot::PsTextArgs::font, &qvplot::PsTextArgs::fontname,
                  &qvplot::PsTextArgs::size, &qvplot::PsTextArgs::angle, &qvplot::PsTextArgs::shear,
                  &qvplot::PsTextArgs::sx, &qvplot::PsTextArgs::sy, &qvplot::PsTextArgs::color, &qvplot::PsTextArgs::lw,
                  &qvplot::PsTextArgs::pattern, &qvplot::PsTextArgs::mode, &qvplot::PsTextArgs::fill,
                  &qvplot::PsTextArgs::box, &qvplot::PsTextArgs::box_fill, &qvplot::PsTextArgs::box_lw,
                  &qvplot::PsTextArgs::box_color);
  }
  // Text and position stay fixed here; the frame number alone varies.
  vary_positional<int>(cases, "ps_text n", [](int n) { qvplot::ps_text(n, {.text = "n", .xu = 50, .yu = 50}); });
  // Sizes in the mark-up, which the interpreter reads from the text itself.
  for (const char* text : {"\\fsa{x}", "\\fs{}x", "\\fs0 x", "\\fs-3 x", "\\fs0.0000000001 x",
                           "\\fs99999999999999999999999999999999999 x", "\\fsi{\\alpha}", "\\alpha0.000000001",
                           "\\hs99999999999999999999999999999999999 x", "\\vs-99999999999999999999999999999999999 x"}) {
    // Ten texts on three bases give 30 cases. The label is "", " boxed" or " tick", so the second
    // base with the first text is named "ps_text boxed text \fsa{x}".
    for (const auto& [label, base] : {std::pair{"", plain}, {" boxed", boxed}, {" tick", tick}}) {
      qvplot::PsTextArgs a = base;
      // The text alone is replaced: the boxed base keeps its box and centring, the tick base its
      // angle, so that a bad size also meets the measuring those need.
      a.text = text;
      cases.push_back({std::string("ps_text") + label + " text " + text, [a] { qvplot::ps_text(1, a); }});
    }
  }
  // Nothing has been drawn up to here. The loops collect closures, and the drawing happens when
  // run_cases calls them.
  sweep::run_cases("sweep_text", cases);
}

TEST(SweepTextFrames, Placement) {
  std::vector<Case> cases;
  // xf as a caller uses it: a placed line between a save and a restore of the graphics state.
  const auto place = [](const qvplot::XfArgs& a) {
    // This text must come first: it stores the point "there" that the at_name base is placed at.
    qvplot::ps_text(1, {.text = "p", .xu = 10, .yu = 10, .name = "there"});
    qvplot::ps_out({"GS"});
    qvplot::xf(1, a);
    qvplot::ps_out({qvplot::tross, "0. 0. M 100. 50. L ST GR"});
  };
  // One base is placed by coordinates, the other by a stored point with an offset, so the swept
  // members meet both ways of finding the origin.
  const qvplot::XfArgs at_point{.xu = 50, .yu = 50, .angle = 0.3, .shear = 0.1, .sx = 2};
  const qvplot::XfArgs at_name{.dx = 5, .dy = 5, .sx = 2, .pname = "there"};
  for (const auto& [label, base] : {std::pair{"xf", at_point}, {"xf stored point", at_name}}) {
    SWEEP_MEMBERS(cases, label, base, place, qvplot::XfArgs, &qvplot::XfArgs::xu, &qvplot::XfArgs::xl,
                  &qvplot::XfArgs::xc, &qvplot::XfArgs::xr, &qvplot::XfArgs::yu, &qvplot::XfArgs::yb,
                  &qvplot::XfArgs::ym, &qvplot::XfArgs::yt, &qvplot::XfArgs::dx, &qvplot::XfArgs::dy,
                  &qvplot::XfArgs::angle, &qvplot::XfArgs::shear, &qvplot::XfArgs::clip, &qvplot::XfArgs::sx,
                  &qvplot::XfArgs::sy, &qvplot::XfArgs::pname, &qvplot::XfArgs::mode);
  }
  // The position is given by edge distances, so these cases need no stored point and place no text
  // beforehand.
  vary_positional<int>(cases, "xf n", [](int n) {
    qvplot::ps_out({"GS"});
    qvplot::xf(n, {.xl = 10, .yb = 10});
    qvplot::ps_out({qvplot::tross, "0. 0. M 100. 50. L ST GR"});
  });
  sweep::run_cases("sweep_xf", cases);
}

TEST(SweepTextFrames, Insert) {
  std::vector<Case> cases;
  // The picture is written anew inside the closure, since it has to exist where and when the case
  // runs. A swept file name then replaces "pic.eps" in the arguments but not on disk.
  const auto insert = [](const qvplot::PsInsertArgs& a) {
    write_picture();
    qvplot::ps_insert(a);
  };
  // The first base draws the picture where it is placed; the second also gives it a form name,
  // which is what the last case relies on to draw it again.
  const qvplot::PsInsertArgs in_place{.n = 1, .file = "pic.eps", .xu = 50, .yu = 50, .angle = 0.2, .sx = 1.5};
  const qvplot::PsInsertArgs as_form{.n = 1, .file = "pic.eps", .xl = 5, .dx = 1, .yb = 5, .dy = 1, .form = "Pic"};
  for (const auto& [label, base] : {std::pair{"ps_insert", in_place}, {"ps_insert form", as_form}}) {
    SWEEP_MEMBERS(cases, label, base, insert, qvplot::PsInsertArgs, &qvplot::PsInsertArgs::n,
                  &qvplot::PsInsertArgs::file, &qvplot::PsInsertArgs::xu, &qvplot::PsInsertArgs::yu,
                  &qvplot::PsInsertArgs::xl, &qvplot::PsInsertArgs::xc, &qvplot::PsInsertArgs::xr,
                  &qvplot::PsInsertArgs::dx, &qvplot::PsInsertArgs::yb, &qvplot::PsInsertArgs::ym,
                  &qvplot::PsInsertArgs::yt, &qvplot::PsInsertArgs::dy, &qvplot::PsInsertArgs::angle,
                  &qvplot::PsInsertArgs::shear, &qvplot::PsInsertArgs::sx, &qvplot::PsInsertArgs::sy,
                  &qvplot::PsInsertArgs::clip, &qvplot::PsInsertArgs::form);
    // The form's box: each corner value in turn.
    for (std::size_t k = 0; k < 4; ++k) {
      // One corner value changes at a time: with k = 2 a value of 5 would give the box 0 0 5 10.
      // Both bases go through this, with and without a form name.
      for (int v : sweep::ints()) {
        qvplot::PsInsertArgs a = base;
        std::array<int, 4> box{0, 0, 20, 10};
        box[k] = v;
        a.bbox = box;
        cases.push_back({std::string(label) + " bbox[" + std::to_string(k) + "] = " + sweep::name_of(v),
                         [a, insert] { insert(a); }});
      }
    }
  }
  // A form drawn again by its name alone.
  cases.push_back({"ps_insert form drawn twice", [insert] {
                     // The first call names the file and the form but no place; the second has no
                     // file and must find the picture under "Pic". Swapping them would ask for a
                     // form that nothing has defined.
                     insert({.file = "pic.eps", .form = "Pic"});
                     qvplot::ps_insert({.n = 1, .xu = 20, .yu = 20, .form = "Pic"});
                   }});
  sweep::run_cases("sweep_insert", cases);
}

TEST(SweepTextFrames, Frame) {
  std::vector<Case> cases;
  // The frame is set up and drawn into, so that a frame that was taken is also used.
  const auto frame = [](int n, double x1, double y1, double x2, double y2, const qvplot::PsFrameArgs& a) {
    qvplot::ps_frame(n, x1, y1, x2, y2, a);
    // The range test has to stand before fr(n), which takes n as it is. A frame that was refused
    // is left alone, because a text in a frame that was not set up ends the run.
    if (n < 0 || n > qvplot::nfr || qvplot::fr(n).notset != 0 || qvplot::fr(n).clip < 0) return;
    qvplot::ps_line(n, {.xm1 = 1, .ym1 = 1, .xm2 = 20, .ym2 = 10});
    qvplot::ps_text(n, {.text = "in", .xc = 0, .ym = 0});
  };
  const qvplot::PsFrameArgs base{
      .xbl = 30, .ybl = 40, .xlen = 120, .ylen = 80, .bgcolor = 3, .axes = "XYxy", .gcolor = 14};
  // The logarithmic base is used with 1 to 1000, three decades, since a range starting at 0 has no
  // logarithm.
  const qvplot::PsFrameArgs logs{.xbl = 30, .ybl = 40, .xlen = 120, .ylen = 80, .logx = 1, .logy = 1, .axes = "XY"};
  for (const auto& [label, b, lo, hi] :
       {std::tuple{"ps_frame", base, 0.0, 10.0}, std::tuple{"ps_frame log", logs, 1.0, 1000.0}}) {
    // Both axes share the range: lo serves as x1 and y1, hi as x2 and y2.
    const auto call = [frame, lo, hi](const qvplot::PsFrameArgs& a) { frame(2, lo, lo, hi, hi, a); };
    SWEEP_MEMBERS(cases, label, b, call, qvplot::PsFrameArgs, &qvplot::PsFrameArgs::xbl, &qvplot::PsFrameArgs::ybl,
                  &qvplot::PsFrameArgs::xlen, &qvplot::PsFrameArgs::ylen, &qvplot::PsFrameArgs::logx,
                  &qvplot::PsFrameArgs::logy, &qvplot::PsFrameArgs::clip, &qvplot::PsFrameArgs::bgcolor,
                  &qvplot::PsFrameArgs::axes, &qvplot::PsFrameArgs::gcolor, &qvplot::PsFrameArgs::glw,
                  &qvplot::PsFrameArgs::gpat);
    const qvplot::PsFrameArgs a = b;
    const double l = lo, h = hi;
    // One limit is replaced at a time, in the order x1, y1, x2, y2. For the linear base the y1
    // case calls frame(2, 0, v, 10, 10, a).
    vary_positional<double>(cases, std::string(label) + " x1", [=](double v) { frame(2, v, l, h, h, a); });
    vary_positional<double>(cases, std::string(label) + " y1", [=](double v) { frame(2, l, v, h, h, a); });
    vary_positional<double>(cases, std::string(label) + " x2", [=](double v) { frame(2, l, l, v, h, a); });
    vary_positional<double>(cases, std::string(label) + " y2", [=](double v) { frame(2, l, l, h, v, a); });
    // Here n itself may lie outside the frame table, which the range test in the frame closure has
    // to catch.
    vary_positional<int>(cases, std::string(label) + " n", [=](int n) { frame(n, l, l, h, h, a); });
  }
  // Sizes far beyond the sheet, with axes and without.
  for (double len : {1e5, 1e7, 2.4e6, 1e29, 1e31}) {
    // Width and height grow together, so both axes meet the same length. Each of the five lengths
    // is tried twice, here with axes and below without.
    cases.push_back({"ps_frame xlen = ylen = " + sweep::name_of(len) + " with axes",
                     [=] { frame(2, 0, 0, 10, 10, {.xlen = len, .ylen = len, .axes = "XYxy"}); }});
    cases.push_back(
        {"ps_frame xlen = ylen = " + sweep::name_of(len), [=] { frame(2, 0, 0, 10, 10, {.xlen = len, .ylen = len}); }});
  }
  sweep::run_cases("sweep_frame", cases);
}

}  // namespace
