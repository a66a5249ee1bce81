// Surface drawing: colours by action letters, outlines per frame letter, surface numbers,
// labels by their position texts, and the label error.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "lucetra/outline/plosic.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/support.hpp"

namespace {

using lucetra::detail::plosic;
using test_support::add_component;
using test_support::add_surface;
using test_support::layout;
using test_support::layout_drawing;

// The PostScript of a stretch of calls with its line ends read as blanks.
std::string written(test_support::LayoutDocument& doc, const std::function<void()>& calls) {
  // The text runs from this mark to the end of the calls, so whatever the document already holds
  // stays out of the comparison.
  doc.mark();
  calls();
  std::string t = doc.since();
  // Line ends can fall between different tokens in two drawings of the same thing. Reading them as
  // blanks lets a short reference be found inside a longer text wherever its lines were broken.
  for (char& c : t)
    if (c == '\n') c = ' ';
  while (!t.empty() && t.back() == ' ') t.pop_back();
  // The trailing blanks are already gone: a reference that ended in one would not match where the
  // longer text goes on differently.
  return t;
}

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// A run with one layout frame of a paper millimetre per millimetre, or the given scale.
void start_run(double scale = 1.0) {
  lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
  // Background colour 3 is what a surface of colour 0 is expected to be drawn in.
  lucetra::lq_frame(-100, -100, 100, 100, {.scale = scale, .bgcolor = 3});
}

// What plosic writes for surface i in frame k: the reference for what lq_surf must draw.
std::string outline(test_support::LayoutDocument& doc, int i, std::optional<int> colour, int k = 1) {
  // The reference is really written into the open document and the frame index stays at k
  // afterwards. Callers therefore take the text under test first and compare it with the reference
  // later.
  return written(doc, [&] {
    layout_drawing().ifrm = k;
    plosic(i, {.color = colour});
  });
}

// The surface has a label and an action letter, so only the absence of a frame explains the empty
// text. The object count must stay at 0 too, as no object was opened.
TEST(SurfaceDrawing, NoFrameNoDrawing) {
  test_support::run_layout_child("surf_no_frame", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    add_component();
    add_surface({.ac = "r", .label = "M1", .lp = "lc"});
    test_support::LayoutDocument doc("t.ps");
    EXPECT_EQ(written(doc, [] { lucetra::lq_surf({.lw = 0.3}); }), "");
    EXPECT_EQ(layout().nudo, 0);
    lucetra::lq_exit();
  });
}

// The four sources of colour get different values, so a mix-up shows: 3 for the background, 4 for
// d, 5 for n, and 6 for r and t through color_rt.
TEST(SurfaceDrawing, ColoursByActionLetters) {
  auto child = test_support::run_layout_child("surf_colours", [] {
    start_run();
    lucetra::lq_set({.lcds = 4, .lcns = 5});
    struct Case {
      const char* what;
      const char* ac;
      int lc;
      std::optional<int> colour;  // the colour plosic gets; nullopt: the current colour
      bool drawn;
    };
    // In this table lc = -99 leaves the colour to the action letters, while any other lc decides
    // by itself. An absent colour has two meanings, told apart by the last column: with lc = 1 the
    // surface is drawn in the current colour, with lc = -2 it is not drawn.
    const Case cases[] = {
        {"n in its own colour", "n", -99, 5, true},
        {"r wins over d", "{rd}", -99, 6, true},  // parameter 1
        {"t", "t", -99, 6, true},
        {"d", "d", -99, 4, true},
        {"h with the initial colour -1", "h", -99, std::nullopt, false},
        {"none of r, t, d, n, h", "sv", -99, std::nullopt, false},
        {"colour 0: the background", "r", 0, 3, true},
        {"colour 1: no colour of its own", "r", 1, std::nullopt, true},
        {"a colour of its own", "d", 9, 9, true},
        {"a negative colour", "r", -2, std::nullopt, false},
    };
    add_component();
    int y = -90;
    // y is raised before it is used, so the ten surfaces sit at -75, -60 and so on up to 60. With
    // rd = 5 they keep apart and stay inside the frame.
    for (const auto& c : cases)
      add_surface({.ac = c.ac, .label = c.what, .lp = "l", .x = 0, .y = double(y += 15), .rd = 5, .lc = c.lc});
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [] { lucetra::lq_surf({.color_rt = 6, .lw = 0.3}); });
    int drawn = 0;
    // Surfaces are numbered from 1 in the order they were added, the table from 0, hence cases[i -
    // 1].
    for (int i = 1; i <= static_cast<int>(std::size(cases)); ++i) {
      const auto& c = cases[i - 1];
      SCOPED_TRACE(c.what);
      // The description doubles as the surface's label, so finding it as a shown string tells
      // which surface was drawn.
      const std::string label = std::string("(").append(c.what).append(")S");
      if (c.drawn) {
        ++drawn;
        EXPECT_TRUE(contains(ps, outline(doc, i, c.colour))) << ps;
        EXPECT_TRUE(contains(ps, label));
      } else {
        EXPECT_FALSE(contains(ps, label));  // neither outline, nor number, nor label
      }
    }
    // Each drawn outline ends in one stroke, 7 for this table. The count catches an extra outline
    // that the searches above would miss, since for an undrawn surface they look for its label
    // alone.
    EXPECT_EQ(count(ps, " ST"), static_cast<std::size_t>(drawn));
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// No surface is added, so the text holds just the object's opening, the drawing style and the
// closing GR.
TEST(SurfaceDrawing, ObjectAndStyle) {
  auto child = test_support::run_layout_child("surf_object", [] {
    start_run();
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); });
    // rfind from position 0 can match only at the very start, so this asks that the text begins
    // with the object, with nothing written before it.
    EXPECT_EQ(ps.rfind("}/LQudo1 DO LQudo1 XO {GS/my 0. def ", 0), 0u) << ps;
    EXPECT_TRUE(contains(ps, " 3. LW 1 LC")) << ps;  // line width 0.3 mm, round caps
    EXPECT_EQ(ps.substr(ps.size() - 3), " GR");
    // The object is still open after lq_surf, and lq_exit closes it. That is why the brace before
    // LQudo2 is looked for in the finished file, after the child has ended.
    EXPECT_EQ(layout_drawing().duo_bs, 1);
    EXPECT_EQ(layout().nudo, 1);
    lucetra::lq_exit();
  });
  EXPECT_NE(child.file("t.ps").find("}/LQudo2 DO LQudo2 XO"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// The number of surface i, as lq_surf must write it: beside outline point 3, d away, in the
// current font size, which is the number size.
std::string number_text(test_support::LayoutDocument& doc, int i, double size, double d, std::optional<int> colour) {
  // The outline points are stored from 0, so index 2 is point 3. The offset is d along (sin ag,
  // -cos ag) plus the size along (-cos ag, -sin ag), at right angles to it. For ag = 0.5, size 3
  // and d = 5.08 this gives dx = -0.20 and dy = -5.90.
  const auto& f = layout().sf(i);
  // Set before the text is recorded, so a size change does not become part of the reference. The
  // call below names no size and takes this one.
  qvplot::ps_set({.size = size});
  return written(doc, [&] {
    qvplot::ps_text(1, {.text = std::to_string(i),
                        .xu = f.xo[2],
                        .yu = f.yo[2],
                        .dx = d * std::sin(f.ag) - size * std::cos(f.ag),
                        .dy = -d * std::cos(f.ag) - size * std::sin(f.ag),
                        .align = "t",
                        .color = colour,
                        .mode = 1});
  });
}

TEST(SurfaceDrawing, SurfaceNumbers) {
  struct Case {
    const char* what;
    lucetra::LqSurfArgs args;
    double scale;
    bool on;
    double size, d;
    std::optional<int> colour;
  };
  // The distances follow from rd = 25.4. A fifth of it is 5.08 mm on paper at scale 1, more than
  // the number size 3, and is the distance expected. At scale 0.06 it is only 0.30 mm, and the
  // expected distance is the number size itself.
  const Case cases[] = {
      {"off by default", {.lw = 0.3}, 0.06, false, 0, 0, std::nullopt},
      {"a size alone switches them on", {.number_size = 4.0}, 0.06, true, 4.0, 4.0, std::nullopt},
      {"a colour alone: size 3", {.number_color = 2}, 0.06, true, 3.0, 3.0, 2},
      {"a negative colour keeps them off", {.number_size = 4.0, .number_color = -1}, 0.06, false, 0, 0, std::nullopt},
      {"colour 0 alone does not switch them on", {.number_color = 0}, 0.06, false, 0, 0, std::nullopt},
      {"far from a large surface", {.number_color = 2}, 1.0, true, 3.0, 5.08, 2},
  };
  // The scale belongs to the frame, so each case opens a run and a frame of its own.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto child = test_support::run_layout_child("surf_numbers", [&] {
      start_run(c.scale);
      add_component();
      add_surface({.ac = "r", .x = 10, .y = 20, .ag = 0.5, .rd = 25.4});
      test_support::LayoutDocument doc("t.ps");
      const std::string ps = written(doc, [&] { lucetra::lq_surf(c.args); });
      // The surface has no label, so a shown 1 can only be its number.
      EXPECT_EQ(contains(ps, "(1)S"), c.on) << ps;
      if (c.on) {
        const std::string want = number_text(doc, 1, c.size, c.d, c.colour);
        EXPECT_TRUE(contains(ps, want)) << want << "\n" << ps;
      }
      lucetra::lq_exit();
    });
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

TEST(SurfaceDrawing, LabelsInEachPosition) {
  struct Case {
    const char* lp;
    double dx, dy, f;
    const char* align;
    double shift;  // of the label size, downwards on paper
  };
  // The letters may come in either case, and either one may be missing: without l, c or r the text
  // is left-aligned, without c or t it is not shifted. Numbers may follow directly, after a blank
  // or after a comma. A third number multiplies the label size.
  const Case cases[] = {
      {"lc9,-7", 9, -7, 1, "l", 0.5},
      {"t 5 3", 5, 3, 1, "l", 1.0},
      {"5 3", 5, 3, 1, "l", 0.0},
      {"cc 1 2 0.5", 1, 2, 0.5, "c", 0.5},
      {"RB", 0, 0, 1, "r", 0.0},
      {"rt,4", 0, 4, 1, "r", 1.0},
  };
  auto child = test_support::run_layout_child("surf_labels", [&] {
    start_run(0.5);  // 2 layout units per paper millimetre
    lucetra::lq_set({.fslb = 2.0});
    add_component();
    // The surfaces all lie at (10, 20), so the position text alone makes the difference, and
    // putting it into the label keeps the expected strings distinct.
    for (const auto& c : cases) add_surface({.ac = "r", .label = std::string("at ") + c.lp, .lp = c.lp, .x = 10, .y = 20});
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); });
    for (const auto& c : cases) {
      SCOPED_TRACE(c.lp);
      const double size = 2.0 * c.f;
      // The offsets are in layout units, the shift in label sizes on paper, hence the factor 2.0
      // at scale 0.5. For "lc9,-7" the size is 2, xu = 10 + 9 = 19 and yu = 20 - 7 - 2 * 0.5 * 2 =
      // 11. For "cc 1 2 0.5" the size is 1, xu = 11 and yu = 20 + 2 - 2 * 0.5 * 1 = 21.
      const std::string want = written(doc, [&] {
        qvplot::ps_text(1, {.text = std::string("at ") + c.lp,
                            .xu = 10 + c.dx,
                            .yu = 20 + c.dy - 2.0 * c.shift * size,
                            .align = c.align,
                            .size = size,
                            .color = 1});
      });
      EXPECT_TRUE(contains(ps, want)) << want << "\n" << ps;
    }
    // Each outline is drawn before its label.
    EXPECT_LT(ps.find(" ST"), ps.find("(at lc9,-7)S"));
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(SurfaceDrawing, IllegalPositionString) {
  auto child = test_support::run_layout_child("surf_bad_label", [] {
    start_run();
    add_component();
    // The letters "lb" are followed by something that is no number. Two surfaces carry the same
    // bad text, to show that the first error does not end the loop, and M3 is the good one after
    // them.
    add_surface({.ac = "r", .label = "M1", .lp = "lb x", .x = 10, .y = 20});
    add_surface({.ac = "r", .label = "M2", .lp = "lb x", .x = 20, .y = 20});
    add_surface({.ac = "r", .label = "M3", .lp = "r", .x = 30, .y = 20});
    test_support::LayoutDocument doc("t.ps");
    std::string ps;
    // The drawing is recorded inside the message capture, so one call to lq_surf yields both its
    // messages and its text.
    const auto m = test_support::messages_of([&] { ps = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); }); });
    const std::string error = "Illegal position string \"lb x\" for label \"M1\".";
    EXPECT_TRUE(contains(m.others, error)) << m.others;
    EXPECT_TRUE(contains(m.others, "LQ_SURF")) << m.others;  // the routine named in the header
    EXPECT_TRUE(contains(m.others, "\"M2\""));
    EXPECT_EQ(count(ps, " ST"), 3u);  // every outline is drawn
    EXPECT_FALSE(contains(ps, "(M1)S"));
    EXPECT_TRUE(contains(ps, "(M3)S"));
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A label offset or size, or a number size, that no page can hold costs that label or those
// numbers, with lq_surf's error; the outlines and the other labels are drawn.
TEST(SurfaceDrawing, LabelsAndNumbersBeyondThePaper) {
  auto child = test_support::run_layout_child("surf_beyond_paper", [] {
    start_run();
    add_component();
    // 1e300 is a finite number that reads without error, so these texts are legal but cannot be
    // placed. The message differs from the one for an illegal text. M1 fails by its offset, M2 by
    // its size factor.
    add_surface({.ac = "r", .label = "M1", .lp = "lc1e300,1e300", .x = 10, .y = 20});
    add_surface({.ac = "r", .label = "M2", .lp = "cc 0 0 1e300", .x = 20, .y = 20});
    add_surface({.ac = "r", .label = "M3", .lp = "lc9,-7", .x = 30, .y = 20});
    test_support::LayoutDocument doc("t.ps");
    std::string ps;
    auto m = test_support::messages_of([&] { ps = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); }); });
    EXPECT_TRUE(contains(m.others, "Position string \"lc1e300,1e300\" for label \"M1\" cannot be drawn!  Label skipped."))
        << m.others;
    EXPECT_TRUE(contains(m.others, "Position string \"cc 0 0 1e300\" for label \"M2\" cannot be drawn!")) << m.others;
    EXPECT_TRUE(contains(m.others, "ERROR in LQ_SURF")) << m.others;
    EXPECT_EQ(count(ps, " ST"), 3u);
    EXPECT_FALSE(contains(ps, "(M1)S"));
    EXPECT_FALSE(contains(ps, "(M2)S"));
    EXPECT_TRUE(contains(ps, "(M3)S"));

    // Only the numbers are given up here: the label of M3, which has its own size, must still
    // appear.
    m = test_support::messages_of([&] { ps = written(doc, [] { lucetra::lq_surf({.number_size = 1e300}); }); });
    EXPECT_TRUE(contains(m.others, "Size of the surface numbers 1.E300 cannot be drawn!  Numbers skipped.")) << m.others;
    EXPECT_FALSE(contains(ps, "(1)S"));
    EXPECT_TRUE(contains(ps, "(M3)S"));
    // A bad size for all labels costs every label, M3 included, but none of the three outlines.
    m = test_support::messages_of([&] { ps = written(doc, [] { lucetra::lq_surf({.label_size = -1e300}); }); });
    EXPECT_TRUE(contains(m.others, "Size of the labels -1.E300 cannot be drawn!  Labels skipped.")) << m.others;
    EXPECT_FALSE(contains(ps, "(M3)S"));
    EXPECT_EQ(count(ps, " ST"), 3u);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// Label colour 0 switches the labels off without touching the numbers, which number_size has
// switched on in the same call.
TEST(SurfaceDrawing, LabelColourZeroDrawsNoLabels) {
  test_support::run_layout_child("surf_label_off", [] {
    start_run();
    add_component();
    add_surface({.ac = "r", .label = "M1", .lp = "lc", .x = 10, .y = 20});
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [] { lucetra::lq_surf({.label_color = 0, .number_size = 3.5}); });
    EXPECT_FALSE(contains(ps, "(M1)S"));
    EXPECT_TRUE(contains(ps, "(1)S"));
    lucetra::lq_exit();
  });
}

// Labels come from component-data files: whatever they hold, the strings written stay whole
// and the page renders.
TEST(SurfaceDrawing, LabelTextsCannotEndAStringEarly) {
  auto child = test_support::run_layout_child("surf_label_texts", [] {
    start_run();
    add_component();
    // In the texts as stored, "a\\" ends in a single backslash, which unescaped would swallow the
    // closing parenthesis of the string. The others hold unbalanced or nested parentheses, an
    // operator name and a comment sign.
    const char* labels[] = {"M(1", "M)1", ") showpage (", "a\\", "(x))", "\\(", "%comment"};
    int y = -80;
    for (const char* l : labels) add_surface({.ac = "r", .label = l, .lp = "l", .x = 0, .y = double(y += 20)});
    test_support::LayoutDocument doc("t.ps");
    const std::string ps = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); });
    // Unescaped, "M)1" would end the string after the M and leave the rest to be read as program
    // text. These two checks cover the closing parenthesis; the other labels are tested by the
    // page rendering.
    EXPECT_FALSE(contains(ps, "(M)1"));
    EXPECT_TRUE(contains(ps, "\\)"));
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(SurfaceDrawing, OnlyTheFramesASurfaceCarries) {
  auto child = test_support::run_layout_child("surf_frames", [] {
    start_run();
    // The two frames share no x range, -100 to 100 and 200 to 400, so the surface at x = 10 lies
    // in the first alone and the one at 300 in the second alone.
    lucetra::lq_frame(200, -100, 400, 100, {.xp = 240.0, .scale = 0.5});
    add_component();
    add_surface({.ac = "r", .label = "in A", .lp = "l", .x = 10, .y = 20});
    add_surface({.ac = "r", .label = "in B", .lp = "l", .x = 300, .y = 20});
    test_support::LayoutDocument doc("t.ps");
    const std::string all = written(doc, [] { lucetra::lq_surf({.lw = 0.3}); });
    // Colour 7 is what r gets when no color_rt is given. Together with the count of 2 these checks
    // show each surface drawn once, in its own frame.
    EXPECT_TRUE(contains(all, outline(doc, 1, 7, 1)));
    EXPECT_TRUE(contains(all, outline(doc, 2, 7, 2)));
    EXPECT_EQ(count(all, " ST"), 2u);
    const std::string second = written(doc, [] { lucetra::lq_surf({.lw = 0.3, .frame = 2}); });
    EXPECT_EQ(count(second, " ST"), 1u);
    EXPECT_TRUE(contains(second, outline(doc, 2, 7, 2)));
    EXPECT_TRUE(contains(second, "(in B)S"));
    EXPECT_FALSE(contains(second, "(in A)S"));
    // There is no frame 5, and the call then draws no outline rather than falling back to all
    // frames.
    const std::string none = written(doc, [] { lucetra::lq_surf({.lw = 0.3, .frame = 5}); });
    EXPECT_EQ(count(none, " ST"), 0u);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
