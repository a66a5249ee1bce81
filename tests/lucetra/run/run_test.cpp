// Start and end of a layout run: banner, statistics, defaults, unit words, settings,
// the document and the fatal paths of a run not started.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::rtrim;

const std::string banner = "\nThis is Lucetra (Version 0.92c)\n\n";
// Compared as a whole, including the blank line at the end, so any further output of a run that
// draws nothing makes the tests fail.
const std::string empty_statistics =
    "\nLucetra statistics:\n"
    "  Number of optical components:  0\n"
    "  Number of optical surfaces:  0\n"
    "  Number of optical cavities:  0\n"
    "  Number of input beams:  0\n"
    "  Number of ray segments:  0\n"
    "  Number of beams split off:  0\n\n";

// The size is checked first because the subtraction is unsigned and would wrap round for a text
// shorter than six characters.
bool ends_document(const std::string& ps) {
  return ps.size() >= 6 && ps.compare(ps.size() - 6, 6, "%%EOF\n") == 0;
}

// Checks the state that a first start leaves behind when little is given: lengths are converted to
// the chosen unit, the other settings take their defaults, and the end of the run resets the page
// number.
TEST(LayoutRun, LetterLandscapeInMillimetres) {
  auto child = test_support::run_layout_child("run_letter", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    const auto& s = layout();
    EXPECT_EQ(s.page, 1);
    EXPECT_DOUBLE_EQ(s.unit_, 0.001);
    EXPECT_EQ(s.ul, "mm");
    EXPECT_EQ(s.lus, 2);
    EXPECT_EQ(s.ua, "deg");
    EXPECT_DOUBLE_EQ(s.c2r, std::numbers::pi / 180);
    // Lengths are held in the unit of the layout: 1.064e-6 m divided by 0.001 m is 1.064e-3 mm.
    // The tolerance dztol_ follows in the same way, from 1e-6 m to 1e-3 mm.
    EXPECT_NEAR(s.lambda_, 1.064e-3, 1e-15);
    EXPECT_NEAR(s.dztol_, 1e-3, 1e-15);
    EXPECT_NEAR(s.zero, 1e-9, 1e-21);
    // Ten times the machine epsilon of a double, 2.220446049250313e-16.
    EXPECT_DOUBLE_EQ(s.toni_, 2.220446049250313e-15);
    EXPECT_EQ(rtrim(s.output[0]), "rs s2 act rd ang w0t w2t z0t z2t pw lb");
    EXPECT_EQ(rtrim(s.output[1]), "");
    EXPECT_EQ(s.prt_, "nwe");
    EXPECT_EQ(s.mct_, 3);
    EXPECT_EQ(s.iprsd, 1);
    EXPECT_EQ(s.npg, 1);
    EXPECT_GE(s.lq_out, 10);
    EXPECT_EQ(rtrim(s.pid_), "\\fi1\\fs2.tester applying Lucetra (v 0.92c), \\date, \\file");
    lucetra::lq_exit();
    EXPECT_EQ(layout().page, 0);
  });
  EXPECT_EQ(child.out(), banner + empty_statistics);
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("%%For: tester applying Lucetra (v 0.92c)"), std::string::npos);
  EXPECT_NE(ps.find("%%Pages: 1"), std::string::npos);
  EXPECT_TRUE(ends_document(ps));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A paper size that no page can have is refused before the header is written, with the
// error naming psize; the run goes on on the default paper (A4 landscape).
TEST(LayoutRun, PaperSizeNoPageCanHaveIsRefused) {
  // One size far too large in both directions, one with a zero side, one with a negative side, and
  // one with a single side too long, so each side has to be checked by itself.
  const std::array<double, 2> sizes[] = {{1e300, 1e300}, {210, 0}, {-297, 210}, {2e6, 100}};
  for (const auto& size : sizes) {
    auto child = test_support::run_layout_child(
        "run_psize",
        [&size] {
          lucetra::lq_init({.psize = size, .units = "mm", .psout = "t"});
          lucetra::lq_frame(0, 0, 100, 100);
          lucetra::lq_exit();
        },
        0, "ERROR in PS_INIT called by LQ_INIT:.*\n     Paper size psize = .* mm is no paper size!  Default paper taken\\.");
    const std::string ps = child.file("t.ps");
    // A4 measures about 595 by 842 points, so this box comes from the default paper and from none
    // of the sizes asked for. It stands upright although the layout is landscape.
    EXPECT_NE(ps.find("%%BoundingBox: 0 0 596 843"), std::string::npos) << size[0];
    EXPECT_TRUE(ends_document(ps)) << size[0];
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

// A start while a run is open ends the layout before it and opens a new page of the same document.
// Settings fall into two groups: output2 and iprsd keep what lq_set gave them, while mct returns
// to its default of 3. The unit also stays, since the second call names none.
TEST(LayoutRun, SecondStartOfTheSameRun) {
  auto child = test_support::run_layout_child("run_second", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    lucetra::lq_set({.output2 = "rs pw", .iprsd = 2, .mct = 1});
    // Set by hand in place of drawing two components; the second start must count them in the
    // statistics it prints for the first layout.
    layout().noc = 2;  // the first layout's components
    lucetra::lq_init({.pform = "LETTER_L", .psout = "t"});
    const auto& s = layout();
    EXPECT_EQ(s.page, 2);
    EXPECT_EQ(s.ul, "mm");
    // The first start converts its tolerance from metres and gives 1e-3 in millimetres; here the
    // number 1e-6 is taken directly in millimetres, so the two differ by a factor of 1000.
    EXPECT_NEAR(s.dztol_, 1e-6, 1e-18);  // 1e-6 of the unit in force
    EXPECT_NEAR(s.lambda_, 1.064e-3, 1e-15);
    EXPECT_EQ(rtrim(s.output[0]), "rs s2 act rd ang w0t w2t z0t z2t pw lb");
    EXPECT_EQ(rtrim(s.output[1]), "rs pw");
    EXPECT_EQ(s.iprsd, 2);                 // first-call settings survive
    EXPECT_EQ(s.mct_, 3);                  // every-call settings return
    EXPECT_EQ(s.cptot, 0);
    lucetra::lq_exit();
  });
  const std::string first = "\nLucetra statistics:\n  Number of optical components:  2\n";
  const std::string out = child.out();
  EXPECT_EQ(out.rfind(banner, 0), 0u);
  // The search starts at 1 to step over the banner at position 0; a second hit would mean that the
  // second start had printed it again.
  EXPECT_EQ(out.find(banner, 1), std::string::npos) << out;
  // The first layout's statistics must follow the banner directly, with no message in between.
  EXPECT_EQ(out.find(first), banner.size()) << out;
  // The output closes with zeros throughout, which shows that the two components of the first
  // layout were not carried into the second.
  EXPECT_EQ(out.substr(out.size() - empty_statistics.size()), empty_statistics);
  const std::string ps = child.file("t.ps");
  EXPECT_NE(ps.find("%%Page: 2 2"), std::string::npos);
  EXPECT_NE(ps.find("%%Pages: 2\n"), std::string::npos);  // both layouts are pages of the document
  EXPECT_TRUE(ends_document(ps));
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// The routines that need an open run end the process straight away, without ending a
// document that is open.
TEST(LayoutRun, CallsWithoutAStartedRunAreFatal) {
  // Each call must fail before it touches the state of a run. The names become part of the child's
  // own name, so they have to differ.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"lq_set", [] { lucetra::lq_set({.iprsd = 1}); }},
      {"lq_reset", [] { lucetra::lq_reset(2); }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    auto child = test_support::run_layout_child(
        std::string("run_missing_") + what,
        [&] {
          // Opens a document through the plot package alone, so that a file exists while no layout
          // run does.
          qvplot::ps_init({.fileout = "other"});
          call();
        },
        3, "Call of LQ_INIT missing!  Aborted\\.");
    // The plot package's document ends all the same.
    EXPECT_NE(child.file("other.ps").find("%%EOF"), std::string::npos);
    EXPECT_RENDERS(child.dir + "/other.ps");
  }
}

// Words are applied from left to right, separated by blanks or commas, and length and angle are
// set independently. In "mm m" the second word replaces the first; an unsupported word is reported
// and skipped, and the words after it still count. The unit name is kept at two characters, hence
// "m " with a blank.
TEST(LayoutRun, UnitWords) {
  struct Case {
    const char* what;
    const char* units;
    double unit;
    const char* ul;
    const char* ua;
    const char* error;                 // "" when no error is expected
  };
  const Case cases[] = {
      {"millimetres", "mm", 0.001, "mm", "deg", ""},
      {"comma-separated", "mm,rad", 0.001, "mm", "rad", ""},
      {"blank and comma", "cm, rad", 0.01, "cm", "rad", ""},
      {"later word wins", "mm m", 1.0, "m ", "deg", ""},
      {"upper case is unsupported", "MM", 1.0, "m ", "deg", "Unsupported unit 'MM'!  Ignored."},
      {"bad word skipped", "furlong cm", 0.01, "cm", "deg", "Unsupported unit 'furlong'!  Ignored."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    test_support::run_layout_child("run_units", [&] {
      // The start runs inside messages_of so that its messages can be compared, and cases without
      // an expected error also require that there were none.
      auto m = test_support::messages_of([&] { lucetra::lq_init({.plot = 0, .units = c.units}); });
      const auto& s = layout();
      EXPECT_DOUBLE_EQ(s.unit_, c.unit);
      EXPECT_EQ(s.ul, c.ul);
      EXPECT_EQ(s.ua, c.ua);
      // Multiplying by the unit gives metres again: in centimetres 1.064e-4 times 0.01 is
      // 1.064e-6. One expected value therefore serves all the units.
      EXPECT_NEAR(s.lambda_ * s.unit_, 1.064e-6, 1e-18);  // the wavelength keeps its length
      EXPECT_NEAR(s.dztol_ * s.unit_, 1e-6, 1e-18);
      if (*c.error)
        EXPECT_NE(m.others.find(c.error), std::string::npos) << m.others;
      else
        EXPECT_EQ(m.others, "");
    });
  }
}

// lq_set applies its positions in a fixed order; a later one of the same setting wins,
// and print levels follow the terminal format.
TEST(LayoutRun, SettingsInTheirOrderOfApplication) {
  using lucetra::LqSetArgs;
  // The check receives the state after a start with plotting off and one lq_set, so what a case
  // does not set still shows its default.
  struct Case {
    const char* what;
    LqSetArgs set;
    std::function<void(const lucetra::detail::StoreState&)> check;
  };
  const Case cases[] = {
      {"position 3 blank silences the prints", {.output1 = "", .ipctl = 1},
       [](const auto& s) {
         // The blank first format sets iprsd to 0, and the cavity levels are then held down to it,
         // so the 1 asked for in ipctl does not survive.
         EXPECT_EQ(s.iprsd, 0);
         EXPECT_EQ(s.ipctl, 0);
         EXPECT_EQ(s.ipind, 0);
       }},
      {"positions 10 and 40", {.mct = 1, .mct2 = 2}, [](const auto& s) { EXPECT_EQ(s.mct_, 2); }},
      {"positions 35 and 39", {.pcld = 1, .pcld2 = 0}, [](const auto& s) { EXPECT_EQ(s.pcld_, 0); }},
      {"switches become 1", {.pcad = 0, .pcld = 7, .pstat = -3},
       [](const auto& s) {
         // Zero stays zero and other values become 1, negative ones included: 7 and -3 both end as
         // 1.
         EXPECT_EQ(s.pcad_, 0);
         EXPECT_EQ(s.pcld_, 1);
         EXPECT_EQ(s.pstat_, 1);
       }},
      {"cavity print level not above iprsd", {.iprsd = 2, .ipctl = 3, .ipind = 5},
       [](const auto& s) {
         // The 3 and the 5 asked for are both lowered to the iprsd of 2 given in the same call,
         // which therefore has to be applied before the limit.
         EXPECT_EQ(s.ipctl, 2);
         EXPECT_EQ(s.ipind, 2);
       }},
      {"digits 12", {.nsdc = 12}, [](const auto& s) { EXPECT_EQ(s.nsdc, "12"); }},
      {"digits 5", {.nsdc = 5}, [](const auto& s) { EXPECT_EQ(s.nsdc, "5 "); }},
      {"message letters", {.prt = "EW"}, [](const auto& s) { EXPECT_EQ(s.prt_, "ew "); }},
      {"formats cut to 128", {.output2 = std::string(130, 'x')},
       [](const auto& s) { EXPECT_EQ(s.output[1], std::string(128, 'x')); }},
      {"reals", {.lambda = 5e-7, .dpl = 0.1, .toni = 1e-9, .dztol = 2e-6, .dtun = 0.25},
       [](const auto& s) {
         EXPECT_DOUBLE_EQ(s.lambda_, 5e-7);
         EXPECT_DOUBLE_EQ(s.dpl_, 0.1);
         EXPECT_DOUBLE_EQ(s.toni_, 1e-9);
         EXPECT_DOUBLE_EQ(s.dztol_, 2e-6);
         EXPECT_DOUBLE_EQ(s.dtun_, 0.25);
       }},
      {"media from k 2", {.k = 2, .rix = std::vector<double>{1.7, 1.8, 1.9}, .tlc = std::vector<double>{0.5}},
       [](const auto& s) {
         // The lists start at medium k: three indices from k 2 fill media 2, 3 and 4, so the
         // highest medium becomes 4. Media 0 and 1 keep 1.0 and 1.5. The single tlc value reaches
         // medium 2 only, and abs of medium 3 stays at 0.
         EXPECT_EQ(s.mnom, 4);
         EXPECT_EQ(s.om.ubound(), 4);
         EXPECT_DOUBLE_EQ(s.om(0).n, 1.0);
         EXPECT_DOUBLE_EQ(s.om(1).n, 1.5);
         EXPECT_DOUBLE_EQ(s.om(2).n, 1.7);
         EXPECT_DOUBLE_EQ(s.om(4).n, 1.9);
         EXPECT_DOUBLE_EQ(s.om(2).tlc, 0.5);
         EXPECT_DOUBLE_EQ(s.om(3).abs, 0.0);
       }},
      {"media from the default k 1", {.abs = std::vector<double>{0.01}},
       [](const auto& s) {
         // With no k given the list starts at medium 1. Setting abs leaves the index of that
         // medium at 1.5.
         EXPECT_EQ(s.mnom, 1);
         EXPECT_DOUBLE_EQ(s.om(1).abs, 0.01);
         EXPECT_DOUBLE_EQ(s.om(1).n, 1.5);
       }},
      {"plotting off ignores 15 to 24", {.lcrs = 3, .lwcs = 1.0, .icwit = 9},
       [](const auto& s) {
         // These are the defaults; the 3, 1.0 and 9 asked for are dropped because no plot is open.
         // SurfaceColoursWhilePlotting has the opposite case.
         EXPECT_EQ(s.lcrs, 7);
         EXPECT_DOUBLE_EQ(s.lwcs, 0.2);
         EXPECT_EQ(s.icwit, 3);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own child and its own start, because settings of one lq_set would
    // otherwise carry over into the next case.
    test_support::run_layout_child("run_set", [&] {
      lucetra::lq_init({.plot = 0});
      lucetra::lq_set(c.set);
      c.check(layout());
    });
  }
}

// A wavelength of 0 or below, infinite or NaN, is refused with an error that names the
// key; the wavelength stays as it was.
TEST(LayoutRun, SetWavelengthAboveZero) {
  test_support::run_layout_child("run_set_lambda", [] {
    lucetra::lq_init({.plot = 0});
    const double before = layout().lambda_;
    // A test for zero or below would not catch the last two: infinity is above zero, and
    // comparisons with NaN are false.
    for (const double bad : {0.0, -0.0, -1e-6, std::numeric_limits<double>::infinity(),
                             std::numeric_limits<double>::quiet_NaN()}) {
      const auto m = test_support::messages_of([&] { lucetra::lq_set({.lambda = bad}); });
      EXPECT_NE(m.others.find("Wavelength 'lambda' must be above zero!  Ignored."), std::string::npos)
          << bad << ": " << m.others;
      // Compared exactly, since a refused value must leave the stored one untouched. A NaN that
      // slipped through would fail here too, as it equals nothing.
      EXPECT_EQ(layout().lambda_, before) << bad;
    }
    // A valid value is still accepted after the refusals.
    lucetra::lq_set({.lambda = 5e-7});
    EXPECT_EQ(layout().lambda_, 5e-7);
  });
}

// With a plot open lcrs is taken over, unlike in the case with plotting off. Choosing the colour
// index icc also has to copy that colour into rgb_d.
TEST(LayoutRun, SurfaceColoursWhilePlotting) {
  auto child = test_support::run_layout_child("run_set_plot", [] {
    lucetra::lq_init({.psout = "t"});
    lucetra::lq_set({.lcrs = 3, .icc = 1});
    std::array<double, 3> rgb{};
    // The expected colour is read back from the plot package, so the test does not depend on what
    // its colour table holds.
    qvplot::get_color(rgb, 1);
    EXPECT_EQ(layout().lcrs, 3);
    EXPECT_EQ(layout().icc_, 1);
    EXPECT_EQ(layout().rgb_d, rgb);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// The nullopt stands for the indices, which must stay as they are. The two absorptions start at
// medium 0 and so reach medium 1, which becomes the highest one.
TEST(LayoutRun, SetMediaKeepsTheOtherFields) {
  test_support::run_layout_child("run_set_om", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::set_om(0, std::nullopt, std::vector<double>{0.5, 0.25});
    const auto& s = layout();
    EXPECT_EQ(s.mnom, 1);
    EXPECT_DOUBLE_EQ(s.om(0).n, 1.0);
    EXPECT_DOUBLE_EQ(s.om(0).abs, 0.5);
    EXPECT_DOUBLE_EQ(s.om(1).abs, 0.25);
  });
}

// Letters are accepted in either case and stored in lower case, padded to three. Without n the
// banner and the statistics are not printed; a text with none of the known letters falls back to
// nwe.
TEST(LayoutRun, MessageLettersOfTheFirstStart) {
  auto hidden = test_support::run_layout_child("run_prt_ew", [] {
    lucetra::lq_init({.plot = 0, .prt = "EW"});
    EXPECT_EQ(layout().prt_, "ew ");
    lucetra::lq_exit();
  });
  EXPECT_EQ(hidden.out(), "");  // neither banner nor statistics
  test_support::run_layout_child("run_prt_x", [] {
    lucetra::lq_init({.plot = 0, .prt = "X"});
    EXPECT_EQ(layout().prt_, "nwe");
  });
}

// The name comes from the first argument without its directory and its extension, and its capitals
// are kept: /opt/tables/TOV6.EXE gives TOV6, held at a width of 32. The command line has to be set
// before the start, which derives the name.
TEST(LayoutRun, PostScriptStemFromTheProgramName) {
  test_support::run_layout_child("run_stem", [] {
    const char* argv[] = {"/opt/tables/TOV6.EXE"};
    qvutil::set_command_line(1, argv);
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(layout().psout_, lucetra::fixed_text("TOV6", 32));
  });
}

// The page identification is cut to 64 characters, never inside a control sequence,
// and control characters of the user name stay out of it.
TEST(LayoutRun, PageIdentificationText) {
  struct Case {
    const char* what;
    std::string user;
    std::string want;                  // trimmed pid_
  };
  const std::string tail = " applying Lucetra (v 0.92c)";
  // The font codes take 9 characters and the tail 27. With a user of 20 letters that is 56, and ",
  // \date," fills the 64 exactly. With 22 letters the limit falls after "\dat", so the whole
  // sequence goes. With 16 letters it falls after "\fi" of the last one, which goes while \date
  // stays.
  const Case cases[] = {
      {"blank user", "", "\\fi1\\fs2.Lucetra (v 0.92c), \\date, \\file"},
      {"control characters", "te\x01st\x7f", "\\fi1\\fs2.test" + tail + ", \\date, \\file"},
      {"cut after a sequence", std::string(20, 'u'), "\\fi1\\fs2." + std::string(20, 'u') + tail + ", \\date,"},
      {"cut inside a sequence", std::string(22, 'u'), "\\fi1\\fs2." + std::string(22, 'u') + tail + ","},
      {"cut inside the last sequence", std::string(16, 'u'), "\\fi1\\fs2." + std::string(16, 'u') + tail + ", \\date,"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto child = test_support::run_layout_child("run_pid", [&] {
      ::setenv("USERNAME", c.user.c_str(), 1);
      // The user name must be in the environment by now, since the start builds the identification
      // from it.
      lucetra::lq_init({.psout = "t"});
      // Trimmed because dropping a cut sequence can leave the blank before it at the end.
      EXPECT_EQ(rtrim(layout().pid_), c.want);
      EXPECT_LE(layout().pid_.size(), 64u);
      lucetra::lq_exit();
    });
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

// The levels go from small to large: 2 ends the user object only, 1 ends the layout and adds up
// its counts, 0 ends the run and releases the stores. They are called in that order on one run so
// that each step starts from what the one before left.
TEST(LayoutRun, EndAtEveryLevel) {
  auto child = test_support::run_layout_child("run_levels", [] {
    lucetra::lq_init({.psout = "t"});
    auto& s = layout();
    qvplot::ps_out({"{"});                 // an object open, as after a layout frame
    // The brace and this mark belong together: duo_bs tells lq_exit that an object is open and has
    // to be closed.
    test_support::layout_drawing().duo_bs = 1;
    s.noc = 3;
    lucetra::lq_exit(2);                   // closes the object and opens the next
    // Still 1 because level 2 opens a new object after closing the old one. Page and component
    // count stay, as the layout goes on.
    EXPECT_EQ(test_support::layout_drawing().duo_bs, 1);
    EXPECT_EQ(s.nudo, 1);
    EXPECT_EQ(s.page, 1);
    EXPECT_EQ(s.noc, 3);
    // Turns the statistics off, so that the output checked at the end is the banner alone.
    lucetra::lq_set({.pstat = 0});
    lucetra::lq_exit(1);                   // silent totals
    // The three components move from the count of the layout to the running total, and the
    // layout's count starts again at 0.
    EXPECT_EQ(s.cptot, 3);
    EXPECT_EQ(s.noc, 0);
    EXPECT_EQ(s.nudo, 2);
    EXPECT_EQ(test_support::layout_drawing().duo_bs, 0);
    EXPECT_TRUE(s.sf.exists());
    lucetra::lq_exit(0);
    EXPECT_FALSE(s.sf.exists());
    EXPECT_FALSE(s.bound_c.exists());
    lucetra::lq_exit(0);                   // no run open: nothing happens
  });
  EXPECT_EQ(child.out(), banner);
  const std::string ps = child.file("t.ps");
  // Traced through the calls: the first brace is the one written by hand, closed by level 2 as
  // LQudo1; the second is opened by level 2 and closed by level 1 as LQudo2. Level 0 finds no open
  // object and adds none.
  EXPECT_NE(ps.find("{ }/LQudo1 DO LQudo1 XO { }/LQudo2 DO LQudo2 XO\n"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(LayoutRun, PendingInterferencesAreReported) {
  // A pending interference is reported without making the run fail: the expected status stays 0.
  test_support::run_layout_child(
      "run_pending",
      [] {
        lucetra::lq_init({.plot = 0});
        auto& s = layout();
        // The store has to be allocated before its first entry can be written. A surface number
        // other than 0 in isf marks the entry as pending.
        s.in = lucetra::alloc_in(s.in);
        s.in(1).isf = 4;
        lucetra::lq_exit();
      },
      0, "There is\\(are\\) still \\(at least\\) 1 pending interference\\(s\\)!");
  // The same state without the letter w: the message is held back and the error output must be
  // empty.
  test_support::run_layout_child("run_pending_hidden", [] {
    lucetra::lq_init({.plot = 0, .prt = "ne"});
    auto& s = layout();
    s.in = lucetra::alloc_in(s.in);
    s.in(1).isf = 4;
    lucetra::lq_exit();
  }, 0, "^$");
}

// A fatal message ends the process with status 3, but only after the open document has been
// brought to its end, so that the file can still be rendered.
TEST(LayoutRun, FatalMessageEndsTheDocument) {
  auto child = test_support::run_layout_child(
      "run_fatal",
      [] {
        lucetra::lq_init({.psout = "t"});
        lucetra::lq_msg(3, "boom");
      },
      3, "FATAL ERROR");
  EXPECT_TRUE(ends_document(child.file("t.ps")));
  EXPECT_EQ(child.out(), banner);          // level -1: no statistics
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A fatal message while lq_exit is ending the run ends the process at once.
TEST(LayoutRun, FatalMessageDuringTheEndDoesNotEndTwice) {
  auto child = test_support::run_layout_child(
      "run_fatal_in_exit",
      [] {
        lucetra::lq_init({.psout = "t"});
        // Set by hand to put the run in the state it has while lq_exit is at work; the message
        // must then not call lq_exit again.
        layout().exiting = true;
        lucetra::lq_msg(3, "boom");
      },
      3, "boom");
  // The run's end is not run again; the plot package ends the document once.
  const std::string ps = child.file("t.ps");
  // First and last position agree when the mark occurs once, but also when it is absent, as both
  // are then npos. The next check rules that out.
  EXPECT_EQ(ps.find("%%EOF"), ps.rfind("%%EOF"));
  EXPECT_NE(ps.find("%%EOF"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A fatal message of a lower package, sent while a user object is open, still closes the
// object and ends the document, so that the page renders.
TEST(LayoutRun, AnyFatalMessageClosesTheUserObjectAndEndsTheDocument) {
  // Both messages come from below the layout package, one directly and one from a number too large
  // for its format, so the closing must not depend on lq_msg being used.
  const std::pair<const char*, std::function<void()>> cases[] = {
      {"number conversion", [] { qvplot::ps_out({qvutil::r2c(1e300, "F.2")}); }},
      {"plain fatal message", [] { qvutil::msg(3, "boom"); }},
  };
  for (const auto& [what, call] : cases) {
    SCOPED_TRACE(what);
    // The first letter of the description tells the children apart, so a new case needs a
    // different initial.
    auto child = test_support::run_layout_child(
        std::string("run_any_fatal_") + what[0],
        [&] {
          lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
          int n = 0;
          lucetra::lq_frame(-1500, -1500, 1500, 1500, {.xp = 25.0, .yp = 25.0, .scale = 0.06, .nfr = &n, .gpat = 0});
          // If no object were open, the test would prove nothing; the assertion then leaves the
          // body before the call, and the expected status 3 is missed.
          ASSERT_EQ(test_support::layout_drawing().duo_bs, 1);  // the frame left a user object open
          call();
        },
        3, "FATAL ERROR");
    const std::string ps = child.file("t.ps");
    // The brace that closes the object must stand directly before its name, which shows that it
    // was completed and not cut off by the message.
    EXPECT_NE(ps.find("}/LQudo"), std::string::npos);
    EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF\n");
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

}  // namespace
