// Beam drawing: the entry checks, the arguments and their defaults, the colour steps by
// power, waist markers, merges through one-surface components and contours that miss
// their surface.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "lucetra/drawing/detail/beam_drawing.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/lucetra/drawing/beam_fixture.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace beam_fixture;
using lucetra::LqBeamArgs;
using test_support::require;

void ends_well(const test_support::LayoutChild& child) {
  EXPECT_RENDERS(child.dir + "/t.ps");
  EXPECT_TRUE(numbers_only(child.dir + "/t.ps"));
}

// ------------------------------------------------------------------------- entry

TEST(BeamDrawing, EntryWithoutFrameOrBeamOrWithAnUnknownFrame) {
  auto child = test_support::run_layout_child(
      "beam_entry",
      [] {
        lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
        table();
        lucetra::lq_trace();
        const int depth = qvutil::trace_depth();
        require(tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 2}); }).empty(), "no frame: nothing written");
        require(qvutil::trace_depth() == depth && layout().nudo == 0, "no frame: trace and objects untouched");

        lucetra::lq_frame(-50, -120, 350, 120, {.scale = 0.5});
        tracer().ib_ = 0;
        require(tokens_of([] { lucetra::lq_beam(); }).empty(), "no current beam: nothing written");
        tracer().ib_ = 1;

        const auto t = tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 2, .frm = 2}); });
        require(t.empty() && layout().nudo == 0, "an unknown frame: not even the object texts");
        require(qvutil::trace_depth() == depth, "the call trace is as it was");
        lucetra::lq_exit();
      },
      0, "A frame '2' has not been set up yet!  Plot skipped\\.");
  ends_well(child);
}

// ------------------------------------------------------------------------- arguments

TEST(BeamDrawing, ArgumentsAndTheirDefaults) {
  auto child = test_support::run_layout_child("beam_arguments", [] {
    start_run();
    table();  // segments 1 to 5; 1 and 2 meet at a one-surface window; both waists on 4
    lucetra::lq_trace();
    const auto lw_of = [](const std::vector<std::string>& t) {
      for (std::size_t i = 1; i < t.size(); ++i)
        if (t[i] == "LW") return t[i - 1];
      return std::string();
    };
    const auto plain = tokens_of([] { lucetra::lq_beam(); });
    const auto again = tokens_of([] { lucetra::lq_beam(); });
    const auto programs = tokens_of([] { lucetra::lq_beam({.bw = 0.0, .lc = 1, .lp = 5, .lw = 0.2}); });

    struct Case {
      const char* what;
      LqBeamArgs args;
      int fi, st, tl;                // fills, strokes and segment numbers written
      std::vector<std::string> seq;  // a token sequence that must be there
    };
    const Case cases[] = {
        {"no arguments", {}, 3, 5, 0, {"1", "SC"}},
        {"width 3, fill only: filled, no border", {.bw = 3.0, .fill = 4}, 4, 0, 0, {"4", "SC", "FI"}},
        {"a line colour adds the outline", {.bw = 3.0, .lc = 6, .fill = 4}, 4, 8, 0, {"6", "SC"}},
        {"a pattern of 0 adds it in colour 1", {.bw = 3.0, .lp = 0, .fill = 4}, 4, 8, 0, {"1", "SC"}},
        {"a line width of 0 or more adds it", {.bw = 3.0, .lw = 0.3, .fill = 4}, 4, 8, 0, {"4", "SC", "FI"}},
        {"contours without fill are outlined", {.bw = 2.0}, 0, 8, 0, {"1", "SC"}},
        {"the programs' centre lines", {.bw = 0.0, .lc = 1, .lp = 5, .lw = 0.2}, 3, 5, 0, {"5", "LP"}},
        {"a negative line colour: markers and numbers only", {.lc = -1, .rnci = 0}, 3, 0, 5, {"0", "SC"}},
        {"numbers with a size only: colour 1", {.rnfs = 2.0}, 3, 5, 5, {"1", "SC"}},
        {"numbers with a colour only: 3 mm", {.rnci = 4}, 3, 5, 5, {"4", "SC"}},
        {"numbers with a negative colour: none", {.rnfs = 2.0, .rnci = -1}, 3, 5, 0, {}},
        {"tangential waists only", {.waist = "T"}, 1, 5, 0, {"3", "SC", "FI"}},
        {"no waist letters: no markers", {.waist = "x"}, 0, 5, 0, {}},
        {"a last segment after the newest is cut", {.lrs = 99}, 3, 5, 0, {}},
        {"a first segment below 1 is raised", {.frs = -7}, 3, 5, 0, {}},
        {"segments 1 and 2 only", {.lrs = 2}, 0, 2, 0, {}},
        {"a first segment after the last: style only", {.bw = 3.0, .fill = 4, .frs = 4, .lrs = 2}, 0, 0, 0, {"GS"}},
        {"a caller's page request counts as no highlight", {.cls = -2147483647}, 3, 5, 0, {}},
        {"minimum power above every segment's", {.pmin = 5.0}, 0, 0, 0, {}},
    };
    for (const auto& c : cases) {
      const int before = layout().nudo;
      const auto t = tokens_of([&] { lucetra::lq_beam(c.args); });
      EXPECT_EQ(layout().nudo, before + 1) << c.what;
      const std::string name = "LQudo" + std::to_string(before + 1);
      EXPECT_TRUE(has(t, {"}", "/" + name, "DO", name, "XO", "{", "GS"})) << c.what;
      EXPECT_EQ(t.back(), "GR") << c.what;  // the font restore writes nothing here
      EXPECT_EQ(count(t, "FI"), c.fi) << c.what;
      EXPECT_EQ(count(t, "ST"), c.st) << c.what;
      EXPECT_EQ(count(t, "TL"), c.tl) << c.what;
      if (!c.seq.empty()) {
        EXPECT_TRUE(has(t, c.seq)) << c.what;
      }
      if (c.fi + c.st + c.tl == 0) {
        EXPECT_EQ(count(t, "M"), 0) << c.what;
      }
    }

    // Numbers given only a size are not drawn in colour 0, the background.
    EXPECT_FALSE(has(tokens_of([] { lucetra::lq_beam({.rnfs = 2.0}); }), {"0", "SC"}));
    // A number size that no page can hold costs the numbers, not the beam.
    std::vector<std::string> huge;
    const auto m = test_support::messages_of([&] { huge = tokens_of([] { lucetra::lq_beam({.rnfs = 1e300}); }); });
    EXPECT_NE(m.others.find("Size of the segment numbers 'rnfs' = 1.E300 cannot be drawn!  Numbers skipped."),
              std::string::npos)
        << m.others;
    EXPECT_NE(m.others.find("ERROR in LQ_BEAM"), std::string::npos) << m.others;
    EXPECT_EQ(count(huge, "TL"), 0);
    EXPECT_EQ(count(huge, "ST"), 5);
    EXPECT_EQ(count(huge, "SF"), 0);  // the font size is not touched either

    // Centre lines with a negative pattern define a new one on every call; width lwcs.
    EXPECT_EQ(count(plain, "PT"), 1);
    EXPECT_EQ(count(again, "PT"), 1);
    EXPECT_NE(plain, again);  // another pattern index
    EXPECT_EQ(count(programs, "PT"), 0);
    EXPECT_EQ(lw_of(plain), lw_of(programs));  // lwcs is 0.2
    lucetra::lq_exit();
  });
  ends_well(child);
}

// ------------------------------------------------------------------------- power steps

struct StepCase {
  const char* what;
  std::vector<double> post;
  std::optional<std::vector<int>> cost;
  std::vector<int> want_fills;  // by index: -1 the base colour, -2 / -3 the made ones
  int made;                     // colours made
  bool kept;                    // made colours still defined after the call
};

TEST(BeamDrawing, PowerSteps) {
  auto child = test_support::run_layout_child(
      "beam_power_steps",
      [] {
        start_run();
        row({2.0, 0.5, 0.05, 0.005});
        const int c = qvplot::set_color(std::array{0.0, 0.0, 0.6});
        const int e = qvplot::set_color(std::array{0.6, 0.0, 0.0});
        const StepCase cases[] = {
            {"thirds towards white, the last step not drawn", {1.0, 0.1, 0.01}, std::nullopt, {-1, -2, -3}, 2, false},
            {"thirds towards one colour, the last step in it",
             {1.0, 0.1, 0.01},
             std::vector{e},
             {-1, -2, -3, e},
             2,
             true},
            {"increasing thresholds: only the lowest power gets a step",
             {0.01, 0.1, 1.0},
             std::vector{5, 6, 7},
             {-1, -1, -1, 7},
             0,
             true},
        };
        for (const auto& k : cases) {
          const int size_before = test_support::plot_state().ct_size;
          const auto t = tokens_of([&] { lucetra::lq_beam({.bw = 2.0, .fill = c, .post = k.post, .cost = k.cost}); });
          std::vector<int> made;
          for (std::size_t i = 0; i + 2 < t.size(); ++i)
            if (t[i] == "CT" && t[i + 2] == "[") made.push_back(std::stoi(t[i + 1]));
          ASSERT_EQ(static_cast<int>(made.size()), k.made) << k.what;
          std::vector<int> want;
          for (int f : k.want_fills) want.push_back(f == -1 ? c : f == -2 ? made.at(0) : f == -3 ? made.at(1) : f);
          EXPECT_EQ(fills(t), want) << k.what;
          for (int m : made) EXPECT_EQ(test_support::plot_state().ct(m).def, k.kept ? 1 : 0) << k.what;
          EXPECT_LE(test_support::plot_state().ct_size, size_before + k.made) << k.what;
          if (k.made == 2) {
            // The colours lie a third and two thirds of the way from c to the end colour.
            const auto rgb_of = [&](int i) {
              for (std::size_t p = 0; p + 6 < t.size(); ++p)
                if (t[p] == "CT" && t[p + 1] == std::to_string(i)) return std::vector{t[p + 3], t[p + 4], t[p + 5]};
              return std::vector<std::string>{};
            };
            const bool white = !k.cost;
            using Rgb = std::vector<std::string>;
            const Rgb one_third = white ? Rgb{"0.333", "0.333", "0.733"} : Rgb{"0.2", "0.", "0.4"};
            const Rgb two_thirds = white ? Rgb{"0.667", "0.667", "0.867"} : Rgb{"0.4", "0.", "0.2"};
            EXPECT_EQ(rgb_of(made[0]), one_third) << k.what;
            EXPECT_EQ(rgb_of(made[1]), two_thirds) << k.what;
          }
        }
        // Surplus steps of either list are ignored, with their warnings.
        EXPECT_EQ(
            fills(tokens_of([&] {
              lucetra::lq_beam({.bw = 2.0, .fill = c, .post = std::vector{1.0, 0.1, 0.01}, .cost = std::vector{5, 6}});
            })),
            (std::vector<int>{c, 5, 6, 6}));
        EXPECT_EQ(fills(tokens_of([&] {
                    lucetra::lq_beam({.bw = 2.0, .fill = c, .post = std::vector{1.0}, .cost = std::vector{5, 6}});
                  })),
                  (std::vector<int>{c, 5, 5, 5}));
        // An empty list of colours leaves no steps.
        EXPECT_EQ(fills(tokens_of([&] {
                    lucetra::lq_beam({.bw = 2.0, .fill = c, .post = std::vector{1.0}, .cost = std::vector<int>{}});
                  })),
                  (std::vector<int>{c, c, c, c}));
        // Centre lines take the step colour as their line colour; a negative one skips the line.
        const auto lines = tokens_of([&] {
          lucetra::lq_beam({.lc = e, .post = std::vector{1.0, 0.1}, .cost = std::vector{-1, 5}});
        });
        EXPECT_EQ(count(lines, "ST"), 3);
        lucetra::lq_exit();
      },
      0,
      "Number of power steps larger than number of color steps!  Surplus steps ignored\\..*"
      "Number of color steps larger than number of power steps!  Surplus steps ignored\\..*"
      "Number of power steps larger than number of color steps!");
  ends_well(child);
}

// ------------------------------------------------------------------------- waist markers

// The paper origins ("<x> <y> XL") of the waist markers, in drawing order.
std::vector<std::string> marker_places(const std::vector<std::string>& t) {
  std::vector<std::string> out;
  for (std::size_t i = 2; i + 1 < t.size(); ++i)
    if (t[i] == "XL" && t[i + 1] != "H" && t[i - 3] == "RC1") out.push_back(t[i - 2] + " " + t[i - 1]);
  return out;
}

TEST(BeamDrawing, WaistMarkers) {
  auto child = test_support::run_layout_child("beam_waists", [] {
    start_run();
    row({1.0, 1.0, 1.0}, 50.0);  // the waist at the end of segment 1, the start of segment 2
    auto& s = layout();
    s.rs(3).z1 = {10.0, 20.0}, s.rs(3).z2 = {60.0, 70.0};  // no waist on segment 3
    const auto t = tokens_of([] { lucetra::lq_beam({.lc = -1}); });
    // Segment 1 and segment 2 mark the same waist, each plane: tangential, sagittal, bar.
    EXPECT_EQ(fills(t), (std::vector<int>{3, 6, 3, 3, 6, 3}));
    const auto places = marker_places(t);
    ASSERT_EQ(places.size(), 6u);
    for (const auto& p : places) EXPECT_EQ(p, places[0]);
    // The last figure of each segment is the tangential bar without its arrowhead: 5 points.
    std::vector<std::string> counts;
    for (std::size_t i = 1; i < t.size(); ++i)
      if (t[i] == "PL") counts.push_back(t[i - 1]);
    EXPECT_EQ(counts, (std::vector<std::string>{"5", "5", "4", "5", "5", "4"}));

    // Waists of the two planes at different places: the bar still comes last.
    s.rs(1).z1 = {-50.0, -20.0}, s.rs(1).z2 = {0.0, 30.0};
    s.rs(2).z1 = {0.0, 30.0}, s.rs(2).z2 = {50.0, 80.0};
    const auto u = tokens_of([] { lucetra::lq_beam({.lc = -1}); });
    EXPECT_EQ(fills(u), (std::vector<int>{3, 6, 3, 3}));
    lucetra::lq_exit();
  });
  ends_well(child);
}

// ------------------------------------------------------------------------- merging

TEST(BeamDrawing, MergeThroughOneSurfaceComponent) {
  auto child = test_support::run_layout_child("beam_merge", [] {
    start_run();
    table();
    lucetra::lq_trace();
    auto& s = layout();
    std::vector<int> links;
    for (int j = 0; j <= 5; ++j) links.push_back(s.rs(j).ip);

    const auto t = tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4}); });
    EXPECT_EQ(count(t, "FI"), 4);  // segments 1 and 2 as one contour, then 3, 4, 5
    // The first figure runs from the beam start to the lens, with no piece at the window
    // (x = 40, at 65 mm on the paper).
    const auto first_end = std::find(t.begin(), t.end(), "FI");
    EXPECT_EQ(std::count(t.begin(), first_end, "650."), 0);
    const auto lines = tokens_of([] { lucetra::lq_beam({.lc = 1}); });
    EXPECT_EQ(count(lines, "ST"), 5);  // centre lines are never merged

    std::vector<int> after;
    for (int j = 0; j <= 5; ++j) after.push_back(s.rs(j).ip);
    EXPECT_EQ(after, links);
    // A range that ends at the window draws segment 1 alone, and a reflection never merges.
    EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4, .lrs = 1}); }), "FI"), 1);
    s.rs(2).act.al = 'r';
    EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4}); }), "FI"), 5);
    s.rs(2).act.al = 't';
    s.cp(s.sf(1).cp).med = 0;  // a window with a body: no merge
    EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4}); }), "FI"), 5);
    s.cp(s.sf(1).cp).med = -1;
    lucetra::lq_exit();
  });
  ends_well(child);
}

// ------------------------------------------------------------------------- contours off their surface

TEST(BeamDrawing, ContourAlongItsSurfaceAndValuesThatAreNoNumbers) {
  auto child = test_support::run_layout_child(
      "beam_no_intersection",
      [] {
        start_run();
        row({1.0, 1.0, 1.0}, -10.0);  // diverging from a waist before the start
        // The third surface turned along the beam: the contour runs along it.
        auto& f = layout().sf(3);
        f.ag = std::numbers::pi / 2, f.sinag = 1.0, f.cosag = 0.0;
        EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.bw = 2.0, .fill = 4}); }), "FI"), 2);
        // A Rayleigh range of 0 leaves that segment out without a message.
        layout().rs(1).z0 = {0.0, 0.0};
        layout().rs(1).w0 = {0.0, 0.0};
        EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.bw = 2.0, .fill = 4}); }), "FI"), 1);
        layout().rs(1).w1 = {0.0, 0.0};
        EXPECT_EQ(count(tokens_of([] { lucetra::lq_beam({.rnfs = 2.0}); }), "ST"), 3);
        lucetra::lq_exit();
      },
      0,
      "No intersection between contour of ray 3 and surface 3 \\(\"# S3\"\\) !.*"
      "No intersection between contour of ray 3 and surface 3");
  ends_well(child);
}

// ------------------------------------------------------------------------- contour end points

TEST(ContourEndPoint, SettlesOrGivesUp) {
  using lucetra::detail::contour_end;
  // At normal incidence on a flat surface at the waist: one side radius across, no shift.
  const auto flat = contour_end({.theta = 0, .c = 0, .w = 1.0, .z = 0, .side = 2.0, .w0 = 1.0, .zr = 100, .g = 4e-4});
  ASSERT_TRUE(flat.has_value());
  EXPECT_NEAR(flat->u, 0.0, 1e-12);
  EXPECT_NEAR(flat->v, 2.0, 1e-12);
  EXPECT_NEAR(flat->z, 0.0, 1e-12);
  // Far from the waist on a tilted flat surface: the point lies on the surface, its distance
  // from the waist moved by its offset along the beam.
  const double th = 0.3, w0 = 0.5, zr = 20, z = 60, f = 2.0, g = (f * w0 / zr) * (f * w0 / zr);
  const double w = w0 * std::sqrt(1 + (z / zr) * (z / zr));
  const auto tilted = contour_end({.theta = th, .c = 0, .w = w, .z = z, .side = f, .w0 = w0, .zr = zr, .g = g});
  ASSERT_TRUE(tilted.has_value());
  EXPECT_NEAR(tilted->u, 0.0, 1e-12);
  EXPECT_NEAR(tilted->z, z + tilted->v * std::sin(th), 1e-9);
  // A contour running along its surface, and one that never settles on a strongly curved
  // surface close to a short waist: no end point.
  EXPECT_FALSE(
      contour_end({.theta = std::numbers::pi / 2, .w = 1.0, .z = 10, .side = 2.0, .w0 = 1, .zr = 10, .g = 0.04}));
  const double f2 = 3.545056950988357, w02 = 0.7769144204297818, zr2 = 0.0876844361466718, z2 = 1.4995912107031693;
  EXPECT_FALSE(contour_end({.theta = -0.2995854457668887,
                            .c = -0.23857188673013696,
                            .w = w02 * std::sqrt(1 + (z2 / zr2) * (z2 / zr2)),
                            .z = z2,
                            .side = f2,
                            .w0 = w02,
                            .zr = zr2,
                            .g = (f2 * w02 / zr2) * (f2 * w02 / zr2)}));
}

// ------------------------------------------------------------------------- free beam, reopened objects

TEST(BeamDrawing, ThermalLensSwitchDrawsTheFreeBeamFromItsStart) {
  auto child = test_support::run_layout_child("beam_free", [] {
    start_run();
    row({1.0});  // stored: waist 1 at the start, Rayleigh range 100, so 1.118 at the end
    layout().rs(1).z1 = {0, 0}, layout().rs(1).z2 = {50, 50};
    layout().rs(1).w1 = {1.0, 1.0}, layout().rs(1).w2 = {1.118034, 1.118034};
    layout().rs(1).c1 = {0.0, 0.0};
    tracer().kh = std::numbers::pi / layout().lambda_;
    // Surface 0 is the tracer's; the drawing takes the beam's start from the segments.
    layout().sf(0).ag = 0.25;
    // Samples along the contour at 0.09 to 0.5 Rayleigh ranges from the waist, on both sides.
    const auto stored = tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4}); });
    EXPECT_EQ(count(stored, "PL"), 2);
    layout().tlt_ = 2;
    // A flat start wavefront: the free beam's waist is the start radius and its Rayleigh
    // range pi w1^2 / lambda, some 3 m, so no sample position lies on the segment.
    const auto free = tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4}); });
    EXPECT_EQ(count(free, "PL"), 0);
    EXPECT_EQ(count(free, "FI"), 1);
    EXPECT_EQ(layout().sf(0).ag, 0.25);
    layout().tlt_ = 0;
    lucetra::lq_exit();
  });
  ends_well(child);
}

TEST(BeamDrawing, AfterAnExitAtLevelOneTheDrawingOpensItsObjectFirst) {
  auto child = test_support::run_layout_child("beam_after_exit1", [] {
    start_run();
    row({1.0, 1.0});
    lucetra::lq_exit(1);
    const auto t = tokens_of([] { lucetra::lq_beam({.lc = 1}); });
    EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 2)), (std::vector<std::string>{"{", "}"}));
    lucetra::lq_exit();
  });
  ends_well(child);
}

}  // namespace
