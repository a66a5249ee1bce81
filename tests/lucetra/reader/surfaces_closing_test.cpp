// Closing of components: one-surface components, ends joined at the rim, flat closing
// surfaces across gaps with their names, actions and coefficients, the ring check, the
// growth of the link table and the interior filled per layout frame. Each case in a
// fresh process.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_reading.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using std::numbers::pi;
using test_support::layout;
using test_support::TestReading;

void start_run() { lucetra::lq_init({.plot = 0, .units = "mm", .psout = "t"}); }

const lucetra::surface& sf(int i) { return layout().sf(i); }
std::string trimmed(std::string_view s) { return std::string(s.substr(0, s.find_last_not_of(' ') + 1)); }

// Occurrences in a text.
std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

TEST(ClosingComponents, OneSurfaceMirror) {
  test_support::run_layout_child(
      "cc_one_surface",
      [] {
        start_run();
        TestReading t;
        t.line("d rt, 0., 0., rd=12.7 # Mirror");
        t.close();
        EXPECT_EQ(layout().ns, 1);
        EXPECT_EQ(layout().cp(1).med, -1);
        EXPECT_EQ(t.reading().open.n, 1);  // kept: a one-surface component stays as it is
        EXPECT_EQ(t.reading().open.type, 'd');
      },
      0, "Component of type 'd' has only one surface!(.|\n)*Found at index 1 of input character array 'test'\\.");
}

TEST(ClosingComponents, TwoSurfaceMirrorJoinedAtItsRim) {
  test_support::run_layout_child(
      "cc_joined",
      [] {
        start_run();
        TestReading t;
        t.line("d rt, 0., 0., rd=12.7, c=0.02, m=2 # Mirror >");
        t.line("+ t, c=0.01");
        t.line("o");
        auto& r = t.reading();
        EXPECT_EQ(layout().ns, 2);  // no closing surface
        EXPECT_EQ(r.open.n, 0);
        EXPECT_EQ(layout().cp(1).med, 2);
        EXPECT_EQ(r.links[0].second, 2);  // second end of the primary to the first end of surface 2
        EXPECT_EQ(r.links[1].first, 1);
        EXPECT_EQ(r.links[1].second, 1);
        EXPECT_EQ(r.links[0].first, 2);
        EXPECT_EQ(trimmed(sf(1).nm), "# Mirror");
        EXPECT_EQ(sf(1).dout, 1);
        EXPECT_EQ(trimmed(sf(2).nm), "+ Mirror");
        EXPECT_EQ(sf(2).dout, 0);  // ">" alone marks only its own surface
        const double h = std::sqrt(0.5);
        EXPECT_NEAR(sf(1).ra.imag(), h, 1e-12);  // "rt": shared
        EXPECT_NEAR(sf(1).ta.real(), h, 1e-12);
        EXPECT_NEAR(std::abs(sf(2).ra), 0.0, 1e-12);  // "t": all transmitted
        EXPECT_NEAR(sf(2).ta.real(), 1.0, 1e-12);
      },
      0, "^$");
}

TEST(ClosingComponents, BoxClosedByTwoFlatSurfaces) {
  auto child = test_support::run_layout_child(
      "cc_box",
      [] {
        start_run();
        TestReading t;
        t.reading().line_colour = 4;
        t.line("d t, 0., 0., rd=5. # Box");
        t.line("+ t, dx=10.");
        t.close();
        ASSERT_EQ(layout().ns, 4);
        const auto &a = sf(3), &b = sf(4);
        for (const auto* f : {&a, &b}) {
          EXPECT_EQ(trimmed(f->nm), "- Box");
          EXPECT_EQ(trimmed(f->ac), "d");
          EXPECT_NEAR(f->rd, 5.0, 1e-12);
          EXPECT_EQ(f->lc, 4);
          EXPECT_EQ(f->cp, 1);
          EXPECT_EQ(std::abs(f->ra) + std::abs(f->ta), 0.0);
          EXPECT_EQ(f->c[0], 0.0);
        }
        // From the primary's +rd end (0, 5) to the further surface's first end (10, 5).
        EXPECT_NEAR(a.x, 5.0, 1e-12);
        EXPECT_NEAR(a.y, 5.0, 1e-12);
        EXPECT_NEAR(a.ag, -pi / 2, 1e-12);
        EXPECT_NEAR(a.xo[1], 0.0, 1e-12);
        EXPECT_NEAR(a.yo[1], 5.0, 1e-12);
        EXPECT_NEAR(a.xo[2], 10.0, 1e-12);
        EXPECT_NEAR(a.yo[2], 5.0, 1e-12);
        EXPECT_NEAR(b.x, 5.0, 1e-12);
        EXPECT_NEAR(b.y, -5.0, 1e-12);
        EXPECT_NEAR(b.ag, pi / 2, 1e-12);
        EXPECT_EQ(t.reading().open.n, 0);
        lucetra::lq_exit();
      },
      0, "^$");
  EXPECT_NE(child.out().find("Number of optical surfaces:  4"), std::string::npos) << child.out();
}

TEST(ClosingComponents, ClosingActionsAndCoefficients) {
  test_support::run_layout_child("cc_actions", [] {
    start_run();
    struct Case {
      char setting;
      double csre, cstr;
      const char* action;
    };
    const Case cases[] = {
        {'d', 0.2, 0.5, "d"}, {'a', 0.0, 0.0, "d"},     {'a', 0.0, 0.5, "t"},
        {'a', 0.2, 0.0, "r"}, {'a', 0.2, 0.5, "{srt}"}, {'a', 0.5, 0.2, "{str}"},
        {'n', 0.0, 0.0, "n"},
    };
    TestReading t;
    for (const Case& c : cases) {
      t.reading().closing_action = c.setting;
      layout().csre = c.csre;
      layout().cstr = c.cstr;
      t.line("d t, 0., 0., rd=5. # Box");
      t.line("+ t, dx=10.");
      t.line("x");
      const auto& f = sf(layout().ns);
      EXPECT_EQ(trimmed(f.ac), c.action) << c.action;
      EXPECT_EQ(f.ac.size(), 66u);
      EXPECT_NEAR(f.ra.real(), std::sqrt(c.csre), 1e-12) << c.action;
      EXPECT_NEAR(f.ta.real(), std::sqrt(c.cstr), 1e-12) << c.action;
    }
  });
}

TEST(ClosingComponents, RingThatMissesThePrimaryFails) {
  test_support::run_layout_child(
      "cc_ring",
      [] {
        start_run();
        TestReading t;
        t.line("c rt, 0., 0., rd=5. # Ring");
        t.line("+ t");            // joined: closes on the primary at both ends
        t.line("+ t, dx=20.");    // touches neither
        t.close();
        EXPECT_EQ(layout().ns, 3);
        EXPECT_EQ(t.reading().open.n, 0);
      },
      0,
      "Completion of component '# Ring' failed! Interior not plotted\\.(.|\n)*Found at index 3 of input character "
      "array 'test'\\.");
}

TEST(ClosingComponents, LinkTableGrowsWithTheComponent) {
  test_support::run_layout_child("cc_links", [] {
    start_run();
    for (const int n : {2, 5, 9}) {
      TestReading t;  // each reading starts with room for 8 entries
      auto& r = t.reading();
      const int before = layout().ns;
      t.line("c rt, 0., 0., rd=1. # Many");
      for (int k = 1; k < n; ++k) t.line("+ t, dx=" + std::to_string(k) + ".");
      t.line("x");
      // An entry for each surface and closing surface, each naming a surface of them or none.
      EXPECT_GT(layout().ns - before, n);
      ASSERT_EQ(r.links.size(), static_cast<std::size_t>(layout().ns - before)) << n;
      for (const auto& e : r.links)
        for (const int joined : {e.first, e.second})
          EXPECT_TRUE(joined == 0 || (joined > before && joined <= layout().ns)) << n << ": " << joined;
      EXPECT_EQ(r.open.n, 0);
    }
  });
}

TEST(ClosingComponents, InteriorFilledPerFrame) {
  auto child = test_support::run_layout_child("cc_interior", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-20, -20, 20, 20, {.xp = 25.0, .yp = 25.0, .scale = 2.0});
    lucetra::lq_frame(100, -20, 140, 20, {.xp = 25.0, .yp = 125.0, .scale = 2.0, .bgcolor = 3});
    TestReading t;
    const std::string fill = std::to_string(layout().icc_) + " SC FI";
    test_support::LayoutDocument doc("t.ps");

    // A lens joined at its rim: one path of two arcs, filled with the interior colour.
    doc.mark();
    t.line("d t, 0., 0., rd=5., c=0.05 # Lens");
    t.line("+ t, c=0.05");
    t.close();
    std::string ps = doc.since();
    EXPECT_EQ(count(ps, " arc"), 2u) << ps;
    EXPECT_EQ(count(ps, "NP"), 1u) << ps;
    EXPECT_EQ(count(ps, fill), 1u) << ps;

    // A box: the primary, a closing surface, the further surface, the other closing surface.
    doc.mark();
    t.line("d t, 0., 0., rd=5. # Box");
    t.line("+ t, dx=10.");
    t.close();
    ps = doc.since();
    EXPECT_EQ(count(ps, " L"), 4u) << ps;
    EXPECT_EQ(count(ps, fill), 1u) << ps;

    // An h component in the second frame takes that frame's background.
    doc.mark();
    t.line("h t, 110., 0., rd=5. # Plate");
    t.line("+ t, dx=5.");
    t.close();
    ps = doc.since();
    EXPECT_EQ(trimmed(sf(layout().ns).fl), "B");
    EXPECT_EQ(count(ps, "3 SC FI"), 1u) << ps;

    // A negative interior colour outlines the ring without filling it.
    doc.mark();
    t.line("d t, 0., 0., rd=5., icc=-1 # Outline");
    t.line("+ t, dx=10.");
    t.close();
    ps = doc.since();
    EXPECT_EQ(count(ps, "FI"), 0u) << ps;
    EXPECT_EQ(count(ps, " L"), 4u) << ps;

    // Given another frame, the reading fills nothing in the frame of the primary.
    t.reading().frame = 2;
    doc.mark();
    t.line("d t, 0., 0., rd=5. # Elsewhere");
    t.line("+ t, dx=10.");
    t.close();
    EXPECT_EQ(count(doc.since(), " L"), 0u);
    EXPECT_EQ(layout().ns, 18);  // the closing surfaces are made all the same
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
