// Parameter and settings lines, includes and origins, lenses and cavities read
// into the layout, and the lens and cavity queries. Every case runs in a fresh
// process.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include "lucetra/detail/state.hpp"
#include "lucetra/lucetra.hpp"
#include "lucetra/reader/detail/bound_names.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::messages_of;
using test_support::run_layout_child;

const std::string data_dir = std::string(TEST_DATA_DIR) + "/reader/data/";
constexpr double deg = std::numbers::pi / 180;

void copy_fixture(const std::string& fixture, const std::string& as) {
  const std::filesystem::path to(as);
  if (to.has_parent_path()) std::filesystem::create_directories(to.parent_path());
  std::filesystem::copy_file(data_dir + fixture, to, std::filesystem::copy_options::overwrite_existing);
}

std::vector<std::string> lines128(std::initializer_list<const char*> lines) {
  std::vector<std::string> out;
  for (const char* l : lines) out.push_back(lucetra::fixed_text(l, 128));
  return out;
}

const lucetra::bound_variable* real_of(std::string_view key) {
  return lucetra::detail::find_bound(layout().bound_r, key);
}
const lucetra::bound_variable* integer_of(std::string_view key) {
  return lucetra::detail::find_bound(layout().bound_i, key);
}
std::string trimmed(std::string_view s) { return std::string(lucetra::detail::rtrim(s)); }
std::string action_of(std::string_view key) {
  const auto* b = lucetra::detail::find_bound(layout().bound_a, key);
  return b == nullptr ? std::string("<none>") : trimmed(b->action);
}

std::string action(int isf) { return trimmed(layout().sf(isf).ac); }

// ------------------------------------------------------------------ p lines

// A bound array with a p line, included with and without option parts: "i"
// binds the p values once and re-binds only what option parts name; "I" binds
// them again; positional option items take the names of the p line in turn.
TEST(ParameterLines, BoundArrayWithOptionParts) {
  run_layout_child("p_bound_array", [] {
    static const auto mirror = lines128({"p a=str, cc=0., rr=1.0 # x=1 is a comment", "c @a,  0.,  0.,  rd=25.4, c=cc, r=rr # Mirror"});
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::bind_c("mirror", mirror);
    const auto step = [](const char* line) { lucetra::input_c(std::vector<std::string>{line}); };
    step("i mirror, 725.0, 508.0, 46.6 % a=r");
    EXPECT_EQ(action_of("mirror_a"), "r");
    ASSERT_NE(real_of("mirror_cc"), nullptr);
    EXPECT_EQ(real_of("mirror_cc")->real, 0.0);
    EXPECT_EQ(real_of("mirror_rr")->real, 1.0);
    EXPECT_EQ(action(layout().ns), "r");
    EXPECT_NEAR(layout().sf(layout().ns).x, 725.0, 1e-9);

    step("i mirror, 0., 0., 0. % a=str");
    EXPECT_EQ(action_of("mirror_a"), "str");
    EXPECT_EQ(action(layout().ns), "str");

    step("i mirror, 350.0, 540.0, 90.0 % a=t, cc=0.013");
    EXPECT_EQ(action_of("mirror_a"), "t");
    EXPECT_DOUBLE_EQ(real_of("mirror_cc")->real, 0.013);
    EXPECT_DOUBLE_EQ(layout().sf(layout().ns).c[0], 0.013);

    step("i mirror, 0., 0., 0.");  // no option part: the values stay
    EXPECT_EQ(action(layout().ns), "t");
    EXPECT_DOUBLE_EQ(layout().sf(layout().ns).c[0], 0.013);

    step("I mirror, 0., 0., 0.");  // the p values are bound again
    EXPECT_EQ(action_of("mirror_a"), "str");
    EXPECT_EQ(real_of("mirror_cc")->real, 0.0);

    step("i mirror % t, 0.5");  // positional items: a, then cc
    EXPECT_EQ(action_of("mirror_a"), "t");
    EXPECT_EQ(real_of("mirror_cc")->real, 0.5);

    step("i mirror % a=r,");  // a trailing comma binds nothing more
    EXPECT_EQ(action_of("mirror_a"), "r");
    EXPECT_EQ(real_of("mirror_cc")->real, 0.5);
    EXPECT_EQ(layout().bound_r.ub(), 2);  // mirror_cc and mirror_rr only

    step("i mirror % rr=2*rr");  // an option item re-binding a real is an expression
    EXPECT_EQ(real_of("mirror_rr")->real, 2.0);

    step("i mirror % t, 0.5, 3., 9.");  // no name left for the fourth item: the comment has none
    EXPECT_EQ(real_of("mirror_rr")->real, 3.0);
    EXPECT_EQ(action_of("mirror_x"), "<none>");
    EXPECT_EQ(layout().bound_a.ub(), 1);
  });
}

// The value forms of a p line at the top level, and a top-level p line after an
// include line, which is skipped (the include mode is 0 once a reading ended).
TEST(ParameterLines, ValueForms) {
  run_layout_child("p_forms", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::input_c(std::vector<std::string>{"p n=3, d=3., s=str, e=2*x, b=, h=5/2, w=3*2, big=99999999999, k=1d3",
                                              "i nowhere.lqd", "p late=1"});
    ASSERT_NE(integer_of("n"), nullptr);
    EXPECT_EQ(integer_of("n")->integer, 3);
    EXPECT_EQ(real_of("d")->real, 3.0);
    EXPECT_EQ(action_of("s"), "str");
    EXPECT_EQ(action_of("e"), "2*x");
    EXPECT_EQ(integer_of("b")->integer, 0);  // a blank value is the integer 0
    EXPECT_EQ(integer_of("h")->integer, 5);  // an item ends at a slash
    EXPECT_EQ(integer_of("w")->integer, 2);  // r*c stands for c
    EXPECT_EQ(real_of("big")->real, 99999999999.0);
    EXPECT_EQ(real_of("k")->real, 1000.0);
    EXPECT_EQ(integer_of("late"), nullptr);
  });
}

// A p line inside nested file includes gets the prefix of its own file: the
// file's name after its last "/", with "_"; a nam= value is left-adjusted.
TEST(ParameterLines, PrefixOfNestedFileIncludes) {
  run_layout_child("p_nested_prefix", [] {
    copy_fixture("holder.lqd", "holder.lqd");
    copy_fixture("part.lqd", "sub/dir/part.lqd");
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(lucetra::input_c(std::vector<std::string>{"i holder.lqd"}), 1);
    ASSERT_NE(real_of("part.lqd_q"), nullptr);
    EXPECT_EQ(real_of("part.lqd_q")->real, 1.5);
    EXPECT_EQ(layout().bm(1).a, lucetra::complex(std::sqrt(1.5), 0.0));  // p=q read under the prefix
    // A path with ".." names the same file: the same prefix, so "i" skips the p line
    // and only the option part re-binds q.
    EXPECT_EQ(lucetra::input_c(std::vector<std::string>{"i ./sub/../sub/dir/part.lqd % q=2.5"}), 2);
    EXPECT_EQ(real_of("part.lqd_q")->real, 2.5);
    EXPECT_EQ(layout().bm(2).a, lucetra::complex(std::sqrt(2.5), 0.0));
  });
}

// ------------------------------------------------------------------ origins and includes

TEST(Origins, RanksOfOriginLines) {
  run_layout_child("o_ranks", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::input_c(std::vector<std::string>{"o 10., 0., 90.", "o xr=5.", "b 0., 0., 1.e-3 # a", "o yo=2.",
                                              "b 0., 0., 1.e-3 # b"});
    const lucetra::input_beam& a = layout().bm(1);
    EXPECT_NEAR(a.x, 10.0, 1e-12);
    EXPECT_NEAR(a.y, 5.0, 1e-12);
    EXPECT_NEAR(a.ag, 90 * deg, 1e-12);
    const lucetra::input_beam& b = layout().bm(2);  // xo kept, ag and xr reset to 0
    EXPECT_NEAR(b.x, 10.0, 1e-12);
    EXPECT_NEAR(b.y, 2.0, 1e-12);
    EXPECT_NEAR(b.ag, 0.0, 1e-12);
  });
}

// Magnifications multiply through nested includes; an include without mag
// uses 1, also inside a magnified reading.
TEST(Origins, MagnificationsOfNestedIncludes) {
  run_layout_child("o_mag", [] {
    copy_fixture("mid.lqd", "mid.lqd");
    copy_fixture("leaf.lqd", "leaf.lqd");
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(lucetra::input_c(std::vector<std::string>{"i mid.lqd, 0., 0., 0., 3."}), 3);
    EXPECT_NEAR(layout().bm(1).x, 6.0, 1e-12);
    EXPECT_NEAR(layout().bm(1).w[0], 6e-3, 1e-15);
    EXPECT_NEAR(layout().bm(2).x, 3.0, 1e-12);
    EXPECT_NEAR(layout().bm(3).x, 1.0, 1e-12);
  });
}

// ------------------------------------------------------------------ x lines

TEST(SettingsLines, UnitsWavelengthMediaAndFormats) {
  run_layout_child("x_settings", [] {
    lucetra::lq_init({.plot = 0});  // lengths in metres
    const auto m = messages_of([] {
      lucetra::input_c(std::vector<std::string>{
          "x uni='mm deg', lam=1.064e-3", "x uni=cm", "x n=2, rix=[1.45, 1.5], abs=[0.01], tlc=(/2./)",
          "x n=4, rix=[1.5,]", "x pri='', wri='rs s2'", "x uni=inch"});
    });
    EXPECT_DOUBLE_EQ(layout().lambda_, 1.064e-6);
    EXPECT_DOUBLE_EQ(layout().om(2).n, 1.45);
    EXPECT_DOUBLE_EQ(layout().om(3).n, 1.5);
    EXPECT_DOUBLE_EQ(layout().om(2).abs, 1.0);  // 0.01 per centimetre
    EXPECT_DOUBLE_EQ(layout().om(2).tlc, 0.02);
    EXPECT_DOUBLE_EQ(layout().om(4).n, 1.5);
    EXPECT_EQ(layout().om(5).n, 0.0);  // a missing item is 0
    EXPECT_EQ(trimmed(layout().output[0]), "");
    EXPECT_EQ(layout().iprsd, 0);
    EXPECT_EQ(trimmed(layout().output[1]), "rs s2");
    EXPECT_NE(m.others.find("Unsupported unit 'inch'!  Ignored.\n     Found at index 6 of input character array."),
              std::string::npos)
        << m.others;
  });
}

// A unit word affects only the parameters after it; the closing action and the
// default line colour hold for the components that follow.
TEST(SettingsLines, OrderClosingActionAndLineColour) {
  run_layout_child("x_order", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::input_c(std::vector<std::string>{"x lam=1., uni=mm, n=0, abs=[5.]", "x acs=r, dsc=5",
                                              "c t, 0., 0., rd=1. # A", "+ t, dx=1., da=0., rd=0.5"});
    EXPECT_DOUBLE_EQ(layout().lambda_, 1.0);
    EXPECT_DOUBLE_EQ(layout().om(0).abs, 5000.0);
    ASSERT_GE(layout().ns, 3);
    EXPECT_EQ(action(layout().ns), "r");  // a closing surface
    EXPECT_EQ(layout().sf(layout().ns).lc, 5);
    EXPECT_EQ(layout().sf(1).lc, 5);
  });
}

// With a layout frame, a coloured rgb defines its colour under the reading's
// interior colour index; white fills nothing; nop switches the drawing off and
// the reading still closes its graphics state.
TEST(SettingsLines, InteriorColourAndDrawingOff) {
  const auto child = run_layout_child("x_colour", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-50, -50, 50, 50, {.scale = 1.0});
    lucetra::input_c(std::vector<std::string>{"x rgb=[1,0.8,0.8]", "d rt, 0., 0., rd=12.7 # M1", "+ t, dx=5.",
                                              "x rgb=[1,1,1]", "d rt, 20., 0., rd=12.7 # M2", "+ t, dx=5.",
                                              "x nop=0"});
    std::array<double, 3> rgb{};
    qvplot::get_color(rgb, layout().icc_);
    EXPECT_DOUBLE_EQ(rgb[0], 1.0);
    EXPECT_DOUBLE_EQ(rgb[1], 0.8);
    EXPECT_DOUBLE_EQ(rgb[2], 0.8);
    EXPECT_EQ(layout().nfrm, 0);
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("GR", ps.find("}/LQudo1 DO LQudo1 XO {GS")), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// After white (index 0: no fill) a coloured rgb takes a new colour index, so
// colour 0, the page's background, keeps its colour.
TEST(SettingsLines, ColourAfterWhiteTakesANewIndex) {
  const auto child = run_layout_child("x_colour_after_white", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-50, -50, 50, 50, {.scale = 1.0});
    std::array<double, 3> background{};
    qvplot::get_color(background, 0);
    lucetra::input_c(std::vector<std::string>{"x rgb=[1,1,1]", "d rt, 0., 0., rd=12.7 # M1", "+ t, dx=5.",
                                              "x rgb=[1,0.8,0.8]", "d rt, 20., 0., rd=12.7 # M2", "+ t, dx=5."});
    std::array<double, 3> rgb{};
    qvplot::get_color(rgb, 0);
    EXPECT_EQ(rgb, background);
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  EXPECT_EQ(ps.find("CT 0 [ 1. 0.8 0.8 ] put"), std::string::npos);
  const std::size_t defined = ps.find("[ 1. 0.8 0.8 ] put");
  ASSERT_NE(defined, std::string::npos);
  const std::size_t ct = ps.rfind("CT ", defined);
  ASSERT_NE(ct, std::string::npos);
  EXPECT_NE(ps.substr(ct, defined - ct), "CT 0 ");
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A wavelength of 0 or below is refused with an error that names the key, and
// the wavelength stays as it was; so is one that a magnification of 0 makes
// NaN.
TEST(SettingsLines, WavelengthAboveZero) {
  run_layout_child("x_lam", [] {
    static const auto part = lines128({"x lam=1."});
    lucetra::lq_init({.plot = 0});
    lucetra::bind_c("part", part);
    const double before = layout().lambda_;
    struct Case {
      const char* what;
      const char* line;
      const char* location;
    };
    const Case cases[] = {
        {"zero", "x lam=0.", "Found at index 1 of input character array."},
        {"negative", "x n=1, lam=-1.064e-3", "Found at index 1 of input character array."},
        {"negative zero", "x lam=-0.", "Found at index 1 of input character array."},
        {"magnification 0", "i part, mag=0", "Found at index 1 of input character array 'part'."},
    };
    for (const Case& c : cases) {
      const auto m = messages_of([&] { lucetra::input_c(std::vector<std::string>{c.line}); });
      EXPECT_NE(m.others.find(std::string("Wavelength 'lam' must be above zero!  Ignored.\n     ") + c.location),
                std::string::npos)
          << c.what << ": " << m.others;
      EXPECT_EQ(layout().lambda_, before) << c.what;
    }
    lucetra::input_c(std::vector<std::string>{"x lam=2e-3"});
    EXPECT_EQ(layout().lambda_, 2e-3);
  });
}

TEST(SettingsLines, ArrayWithoutCloserIsFatal) {
  run_layout_child(
      "x_array", [] {
        lucetra::lq_init({.plot = 0});
        lucetra::input_c(std::vector<std::string>{"x rix=[1.5"});
      },
      3, "'rix' must be an array!  Found at index 1");
}

// ------------------------------------------------------------------ lenses

double sag(double rd, double c) { return (1 - std::sqrt(1 - c * c * rd * rd)) / c; }

// The surface of that name (closing surfaces stand between the components).
int surface_named(std::string_view name) {
  for (int i = 1; i <= layout().ns; ++i)
    if (lucetra::blank_equal(layout().sf(i).nm, name)) return i;
  return 0;
}

TEST(Lenses, SymmetricEdgeModeAndPrincipalPlane) {
  run_layout_child("lens_symmetric", [] {
    copy_fixture("lens_pair.lqd", "lens_pair.lqd");
    lucetra::lq_init({.plot = 0, .units = "mm"});
    const auto m = messages_of([] { lucetra::input_f("lens_pair.lqd", "ignored"); });
    const double n = 1.5, c = n * (1 - std::sqrt(1 - 5.0 / 150)) / (5 * 0.5);
    for (int isf = 1; isf <= 2; ++isf)
      for (int p = 0; p < 2; ++p) EXPECT_NEAR(layout().sf(isf).c[p], c, 1e-15);
    ASSERT_EQ(lucetra::lq_lens("L1"), 1);
    const lucetra::lens& l = lucetra::lenses(1);
    EXPECT_EQ(l.f[0], 100.0);
    EXPECT_EQ(l.d[0], 5.0);
    EXPECT_NEAR(l.d[1], 5.0 - 2 * sag(12.7, c), 1e-12);
    EXPECT_NEAR(l.dp[0][0], 100.0 * 5 * c * 0.5 / n, 1e-12);
    EXPECT_NEAR(l.dp[0][1], 5 - 100.0 * 5 * c * 0.5 / n, 1e-12);
    EXPECT_NE(m.notes.find("*** Calculated curvatures for lens 1 (\"L1\"):  ct ="), std::string::npos) << m.notes;
    EXPECT_NE(m.notes.find(" 1/mm  cs ="), std::string::npos) << m.notes;
    EXPECT_NE(m.notes.find("*** Principal planes:  dp1t ="), std::string::npos) << m.notes;
    EXPECT_EQ(lucetra::lq_lens("l1"), -1);
    EXPECT_EQ(lucetra::lq_lens("L1    "), 1);
    EXPECT_EQ(lucetra::lq_lens(""), 0);

    // Edge mode: the thickness grows by both sags until the focal length fits.
    lucetra::input_c(std::vector<std::string>{"d t, 50., 0., rd=12.7, f=100. # L2", "+ t, dm=5.",
                                              "d t, 0., 50., rd=12.7, f=100., pp=2 # L3", "+ t, dx=5."});
    ASSERT_EQ(lucetra::lq_lens("L2"), 2);
    const lucetra::lens& e = lucetra::lenses(2);
    const int l2 = surface_named("# L2");
    const double ce = layout().sf(l2).c[0];
    EXPECT_EQ(layout().sf(l2 + 1).c[0], ce);
    EXPECT_NEAR(e.d[0], 5 + 2 * sag(12.7, ce), 1e-12);
    EXPECT_NEAR(e.d[1], 5.0, 1e-12);
    const double power = 0.5 * (2 * ce - e.d[0] * 0.5 * ce * ce / n);
    EXPECT_LT(std::abs(100 * power - 1), 1e-6);
    EXPECT_NEAR(layout().sf(l2 + 1).x, 50 + e.d[0], 1e-9);
    // pp=2: the primary's apex moves back by dp2t, the second surface follows it.
    const lucetra::lens& p = lucetra::lenses(lucetra::lq_lens("L3"));
    const int l3 = surface_named("# L3");
    EXPECT_NEAR(layout().sf(l3).x, -p.dp[0][1], 1e-12);
    EXPECT_NEAR(layout().sf(l3 + 1).x, 5 - p.dp[0][1], 1e-12);

    // The same name again reuses its record.
    lucetra::input_c(std::vector<std::string>{"d t, 0., 90., rd=12.7, f=200. # L1", "+ t, dx=5."});
    EXPECT_EQ(lucetra::lq_lens("L1"), 1);
    EXPECT_EQ(lucetra::lenses(1).f[0], 200.0);
  });
}

// One curvature given: only the other surface is solved; curvatures given on
// both surfaces: warnings, and the focal lengths follow from the curvatures.
TEST(Lenses, OneSidedAndOverdetermined) {
  run_layout_child("lens_one_sided", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::lq_set({.pcld = 0});
    const auto m = messages_of([] {
      lucetra::input_c(std::vector<std::string>{"d t, 0., 0., rd=5., ct=0.01 # A", "+ t, f=100., dx=2.",
                                                "d t, 0., 20., rd=5., c=0.01, f=50. # B",
                                                "+ t, c=-0.01, dx=2., dy=1.", "c t, 0., 40., rd=5. # C"});
    });
    EXPECT_EQ(m.notes.find("Calculated"), std::string::npos);  // pcld off
    const double n = 1.5;
    const double c1 = 0.01, c2 = layout().sf(2).c[0];
    EXPECT_EQ(layout().sf(1).c[0], c1);
    EXPECT_LT(std::abs(100 * (n - 1) * ((c1 + c2) - 2 * (n - 1) * c1 * c2 / n) - 1), 1e-6);
    EXPECT_EQ(layout().sf(1).c[1], layout().sf(2).c[1]);  // sagittal: symmetric
    EXPECT_NE(m.others.find("Tang.-plane curvature given for both surfaces.  Focal length ignored!"),
              std::string::npos) << m.others;
    EXPECT_NE(m.others.find("Sagi.-plane curvature given for both surfaces."), std::string::npos);
    EXPECT_NE(m.others.find("dy set to zero!"), std::string::npos);
    const lucetra::lens& b = lucetra::lenses(lucetra::lq_lens("B"));
    EXPECT_NEAR(b.f[0], 1 / (0.5 * (0.0 - 0.01 * 2 * 0.5 * -0.01 / n)), 1e-6);
    EXPECT_NEAR(layout().sf(surface_named("# B") + 1).y, 20.0, 1e-12);
  });
}

TEST(Lenses, FatalCases) {
  run_layout_child(
      "lens_not_d",
      [] {
        lucetra::lq_init({.plot = 0, .units = "mm"});
        lucetra::input_c(std::vector<std::string>{"c t, 0., 0., rd=5., f=100.", "+ t, dx=2."});
      },
      3, "A focal length can only be specified for a component of type \"d\"!");
  run_layout_child(
      "lens_too_thick",
      [] {
        lucetra::lq_init({.plot = 0, .units = "mm"});
        lucetra::input_c(std::vector<std::string>{"d t, 0., 0., rd=1., f=1. # Thick", "+ t, dx=5."});
      },
      3, "Lens 1 \\(\"Thick\"\\) cannot be built for the given parameters!");
}

// A solve that cannot converge stops with the error; the reading goes on.
TEST(Lenses, SolveThatCannotConverge) {
  run_layout_child("lens_diverges", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    const auto m = messages_of([] {
      lucetra::input_c(std::vector<std::string>{"d t, 0., 0., rd=1., c=0.6, f=100. # D", "+ t, dx=5.",
                                                "b 0., 0., 1."});
    });
    EXPECT_NE(m.others.find("Lens curvatures do not converge!  Iteration stopped.\n     Found at index 2"),
              std::string::npos) << m.others;
    EXPECT_TRUE(std::isfinite(layout().sf(2).c[0]));
    EXPECT_EQ(layout().nb, 1);
  });
}

// ------------------------------------------------------------------ cavities

TEST(Cavities, DeclaredOnComponentLines) {
  const auto child = run_layout_child("cavities", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{"c rc, 0., 0., rd=1., dtu=0.25, mct=2, nic=5 # C1",
                                              "c r, 5., 0., rd=1., mct=1 # none", "c cc, 9., 0., rd=1., mct=-2 # C2"});
    ASSERT_EQ(layout().mnca, 2);
    const lucetra::cavity_data& a = layout().ca(1);
    EXPECT_EQ(a.isf, 1);
    EXPECT_EQ(a.dtu, 0.25);
    EXPECT_EQ(a.mct, 2);
    EXPECT_EQ(a.nic, 5);
    const lucetra::cavity_data& b = layout().ca(2);
    EXPECT_EQ(b.isf, 3);
    EXPECT_EQ(b.dtu, 0.0);
    EXPECT_EQ(b.mct, 3);  // a negative level counts as not given
    EXPECT_EQ(b.nic, 0);
    EXPECT_EQ(lucetra::lq_cavity("C1"), -1);  // not traced yet
    lucetra::lq_exit();
  });
  EXPECT_NE(child.out().find("Number of optical cavities:  2"), std::string::npos) << child.out();
}

// lq_cavity finds the cavity entered last whose start segment ends on a surface of the name.
TEST(Cavities, QueryByStartSurface) {
  run_layout_child("cavity_query", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{"c rc, 0., 0., rd=1. # C1", "c rc, 5., 0., rd=1. # C1",
                                              "c rc, 9., 0., rd=1. # C2"});
    auto& s = lucetra::detail::store_state();
    while (!s.rs.holds(6)) s.rs = lucetra::alloc_rs(s.rs);
    s.rs(3).s2 = 1;
    s.rs(6).s2 = 2;
    s.ca(1).irs = 6;
    s.ca(2).irs = 3;
    EXPECT_EQ(lucetra::lq_cavity("C1"), 1);
    EXPECT_EQ(lucetra::lq_cavity("C2"), -1);
    s.ca(3).irs = 4;
    s.rs(4).s2 = 3;
    EXPECT_EQ(lucetra::lq_cavity("C2  "), 3);
  });
}

// ------------------------------------------------------------------ a + line after other lines

TEST(FurtherSurfaces, AfterANonSurfaceLineWarns) {
  run_layout_child("plus_after_x", [] {
    lucetra::lq_init({.plot = 0, .units = "mm"});
    const auto m = messages_of([] {
      lucetra::input_c(std::vector<std::string>{"d rt, 0., 0., rd=1. # A", "x", "+ t, dx=1.", "+ t, dx=2."});
    });
    EXPECT_NE(m.others.find("Surface line after a non-surface line extends the last component!\n     Found at index 3"),
              std::string::npos) << m.others;
    EXPECT_NE(m.others.find("More than 2 surfaces"), std::string::npos);  // the component holds two now
    EXPECT_EQ(layout().sf(2).cp, 1);
  });
}

// A + line after an include line warns as after a b, o or x line, and the
// component completed before the include keeps its body medium.
TEST(FurtherSurfaces, AfterAnIncludeLineWarnsAndLeavesTheClosedComponent) {
  run_layout_child("plus_after_include", [] {
    static const auto part = lines128({"c t, 5., 0., rd=1. # P"});
    lucetra::lq_init({.plot = 0, .units = "mm"});
    lucetra::bind_c("part", part);
    const auto m = messages_of([] {
      lucetra::input_c(
          std::vector<std::string>{"d rt, 0., 0., rd=1., m=2 # A", "+ t, dx=1.", "i part, 10., 0.", "+ t, dx=3."});
    });
    EXPECT_NE(m.others.find("Surface line after a non-surface line extends the last component!\n     Found at index 4"),
              std::string::npos)
        << m.others;
    ASSERT_GE(layout().noc, 2);
    EXPECT_EQ(layout().cp(1).med, 2);
    EXPECT_EQ(layout().cp(2).med, -1);  // the included one-surface component
  });
}

// A + line after a b, o or x line extends the slab closed before it, and the slab keeps its
// body of index 1.5: the beam inside it ends with w2t 131.1E-3 at the exit face, as without
// the + line. The added surface is one more surface of the slab, turned like its exit face
// (the last angle given), so the beam, already outside the slab, meets it from the side it
// would leave the body by and passes it: the beam runs on to the outside frame. The x line's
// settings reach the new surface only.
TEST(FurtherSurfaces, AfterANonSurfaceLineTheClosedComponentKeepsItsMedium) {
  struct Case {
    std::string what, line;
  };
  const std::vector<Case> cases = {
      {"x", "x"}, {"b", "b -30., 5., 0.1 # Other"}, {"o", "o 0., 0."}, {"x_dsc", "x dsc=3"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const auto child = run_layout_child("plus_keeps_medium_" + k.what, [&k] {
      lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
      const auto m = messages_of([&k] {
        lucetra::input_c(std::vector<std::string>{"x rix=[1.5]", "b -30., 0., 0.1 # In",
                                                  "c t, 0., 0., rd=10., m=1, c=0.05 # Slab",
                                                  "+ t, dx=20., da=180.", k.line, "+ t, 100., 0., rd=10. # Stray"});
      });
      EXPECT_NE(m.others.find("Surface line after a non-surface line extends the last component!\n     Found at index 6"),
                std::string::npos)
          << m.others;
      const auto& s = layout();
      ASSERT_EQ(s.ns, 5);              // the slab's two faces, its two closing surfaces, the stray one
      EXPECT_EQ(s.sf(5).cp, 1);
      EXPECT_EQ(s.cp(1).med, 1);
      EXPECT_EQ(s.sf(1).lc, s.sf(2).lc);
      if (k.what == "x_dsc") {
        EXPECT_EQ(s.sf(5).lc, 3);
        EXPECT_NE(s.sf(1).lc, 3);
      }
      lucetra::lq_trace();
    });
    const std::string out = child.out();
    EXPECT_NE(out.find("  2   2 t       0.0       0.0  128.3E-3  131.1E-3  72.92E+0 -15.30E+0  1.000E+0 + Slab\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("  3  -1 d "), std::string::npos) << out;
    EXPECT_EQ(out.find("# Stray"), std::string::npos) << out;
  }
}

}  // namespace
