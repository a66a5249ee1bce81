// Frames: the set-up of a frame (its record and its PostScript), the checks that disable
// a frame, the growth of the frame table, u2p and the placement texts of xf.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <string>

#include "qvplot/detail/state.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_child.hpp"

namespace {

using test_support::joined;
using test_support::PsCapture;

constexpr double pi = std::numbers::pi;

using test_support::messages_of;
using test_support::Messages;

// Puts the prefix "frames_" before the name, so the short names used below cannot clash with the
// same names in other test files. The tests that need their own home file call
// test_support::with_document directly, because this wrapper passes no third argument.
void with_document(const std::string& name, const std::function<void(PsCapture&)>& work) {
  test_support::with_document("frames_" + name, work);
}

// Returns arguments with nothing but the logarithmic x axis set, so that a row of a case table can
// hold them as an expression.
qvplot::PsFrameArgs logx_args() {
  qvplot::PsFrameArgs a;
  a.logx = 1;
  return a;
}

// Draws into a fresh document in a child process that must end with status 3 and the
// message; the exit routine has ended the document, which renders.
void expect_fatal_document(const std::string& dir, const std::function<void()>& draw, const char* message,
                           const std::string& what) {
  // The directory is made here in the parent, because the parent reads the finished document from
  // it after the child has ended.
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir(dir);
  setup.home = setup.dir + "/home";
  // Runs inside the death-test child only, so the changed HOME and working directory never reach
  // the tests that follow.
  auto run = [&] {
    std::filesystem::create_directories(setup.home);
    ::setenv("HOME", setup.home.c_str(), 1);
    // Status 2 differs from the expected 3, so a failed change of directory shows up as a failed
    // test and cannot pass for the fatal error.
    if (::chdir(setup.dir.c_str()) != 0) std::_Exit(2);
    // The path is relative: after the chdir above the document is d/t.ps below setup.dir, which is
    // where the parent looks for it.
    PsCapture doc("d", "t");
    draw();
    // Reached only when draw returns, that is, when the fatal error did not occur; status 0 then
    // fails the expectation of 3.
    std::exit(0);
  };
  // The message is a regular expression searched for in the child's standard error, so callers
  // must escape parentheses and dots that are meant literally.
  EXPECT_EXIT(run(), testing::ExitedWithCode(3), message) << what;
  const std::string ps = test_support::read_file(setup.dir + "/d/t.ps");
  // The end-of-file comment shows that the document was finished on the way out, not just cut off
  // at the point of the error.
  EXPECT_NE(ps.find("%%EOF"), std::string::npos) << what;
  // The parent has not changed its directory, so it needs the full path here where the tests
  // inside a document use a relative one.
  EXPECT_RENDERS(setup.dir + "/d/t.ps");
}

TEST(Frames, SetUpRecordAndPostScript) {
  with_document("setup", [](PsCapture& doc) {
    struct Case {
      const char* what;
      double x1, y1, x2, y2;
      qvplot::PsFrameArgs args;
      // Expected record: origin and size in paper units, ten to the millimetre, then the scales in
      // paper units per user unit and the offsets of the begin values.
      double x0, y0, w, h, xsc, ysc, xoff, yoff;
      const char* want;
    };
    // Millimetres become paper units: xbl 20 gives 200 and xlen 100 gives 1000. With x from 2 to
    // 12 the scale is 1000 / 10 = 100 and the offset 100 * 2 = 200; with y falling from 4 to 0 it
    // is 500 / -4 = -125 and the offset -125 * 4 = -500.
    qvplot::PsFrameArgs placed;
    placed.xbl = 20;
    placed.ybl = 10;
    placed.xlen = 100;
    placed.ylen = 50;
    placed.clip = 1;
    // The logarithmic row spans three decades, 1 to 1000, hence 2000 / 3 paper units per decade;
    // its offset is 0 because the logarithm of the begin value 1 is 0.
    const Case cases[] = {
        {"default placement", 0, 0, 10, 5, {}, 500, 300, 2000, 1400, 200, 280, 0, 0,
         "/RC1{500. 300. 2000. 1400. RC}BD /sp1 0. 0. SP/my 0. def"},
        {"own placement, falling y", 2, 4, 12, 0, placed, 200, 100, 1000, 500, 100, -125, 200, -500,
         "/RC1{200. 100. 1000. 500. RC}BD /sp1 0. 0. SP/my 0. def"},
        {"logarithmic x", 1, 0, 1000, 5, logx_args(), 500, 300, 2000, 1400, 2000.0 / 3, 280, 0, 0,
         "/RC1{500. 300. 2000. 1400. RC}BD /sp1 0. 0. SP/my 0. def"},
    };
    for (const auto& c : cases) {
      qvplot::ps_init();  // a new page: frame 1 not yet set up
      // Marked after ps_init, so that the tokens compared below are those of ps_frame alone and
      // not those of the new page.
      doc.mark();
      qvplot::ps_frame(1, c.x1, c.y1, c.x2, c.y2, c.args);
      EXPECT_EQ(joined(doc.tokens_since()), test_support::tokens_of(c.want)) << c.what;
      const qvplot::frame_rec& f = qvplot::fr(1);
      EXPECT_EQ(f.notset, 0) << c.what;
      EXPECT_EQ(f.clip, c.args.clip.value_or(0)) << c.what;
      EXPECT_EQ(f.xlin, c.args.logx ? 0 : 1) << c.what;
      EXPECT_EQ(f.ylin, 1) << c.what;
      EXPECT_DOUBLE_EQ(f.x0, c.x0) << c.what;
      EXPECT_DOUBLE_EQ(f.y0, c.y0) << c.what;
      EXPECT_DOUBLE_EQ(f.width, c.w) << c.what;
      EXPECT_DOUBLE_EQ(f.height, c.h) << c.what;
      EXPECT_DOUBLE_EQ(f.xsc, c.xsc) << c.what;
      EXPECT_DOUBLE_EQ(f.ysc, c.ysc) << c.what;
      EXPECT_DOUBLE_EQ(f.xoff, c.xoff) << c.what;
      EXPECT_DOUBLE_EQ(f.yoff, c.yoff) << c.what;
      // Compared exactly, since the range is kept as the caller gave it: also in the logarithmic
      // frame xbeg is 1, not its logarithm.
      EXPECT_EQ(f.xbeg, c.x1) << c.what;
      EXPECT_EQ(f.yend, c.y2) << c.what;
    }
    // The logarithmic frame maps decades evenly; the begin value maps to 0.
    EXPECT_NEAR(qvplot::u2p(1, 10.0), 2000.0 / 3, 1e-9);
    // These conversions use frame 1 as the last case of the loop left it, so the logarithmic row
    // has to stay last in the table.
    EXPECT_NEAR(qvplot::u2p(1, 1.0), 0.0, 1e-9);
    // An empty x selects the y conversion: 5 * 280 = 1400. With neither coordinate, as in the next
    // check, the result is 0.
    EXPECT_NEAR(qvplot::u2p(1, std::nullopt, 5.0), 1400.0, 1e-9);
    EXPECT_EQ(qvplot::u2p(1), 0.0);
  });
}

// A refused range sets the frame's clip to -1, and that value makes later set-ups of the same
// frame skip quietly until ps_init starts a new page.
TEST(Frames, BadRangesDisableTheFrameForThePage) {
  with_document("disable", [](PsCapture& doc) {
    struct Case {
      const char* what;
      double x1, y1, x2, y2;
      int logx, logy;
      std::vector<std::string> errors;
    };
    // The last row breaks all the rules together and expects four messages: the checks run to the
    // end and do not stop at the first error.
    const Case cases[] = {
        {"equal x", 3, 0, 3, 5, 0, 0, {"Begin and end values in X are equal!"}},
        {"equal y", 0, 2, 10, 2, 0, 0, {"Begin and end values in Y are equal!"}},
        {"zero on a log x axis", 0, 1, 10, 5, 1, 0, {"Non-positive X value in log scale!"}},
        {"negative on a log y axis", 0, -1, 10, 5, 0, 1, {"Non-positive Y value in log scale!"}},
        {"all four at once",
         0,
         0,
         0,
         0,
         1,
         1,
         {"Begin and end values in X are equal!", "Begin and end values in Y are equal!",
          "Non-positive X value in log scale!", "Non-positive Y value in log scale!"}},
    };
    for (const auto& c : cases) {
      // Without a new page the -1 left by the previous case would still disable frame 1, and the
      // errors expected here would not be given.
      qvplot::ps_init();
      doc.mark();
      qvplot::PsFrameArgs a;
      a.logx = c.logx;
      a.logy = c.logy;
      const Messages m = messages_of([&] { qvplot::ps_frame(1, c.x1, c.y1, c.x2, c.y2, a); });
      // Errors arrive in others and the skip message in notes, so each error is searched for while
      // the notes can be compared whole.
      for (const auto& e : c.errors) EXPECT_NE(m.others.find(e), std::string::npos) << c.what << ": " << m.others;
      EXPECT_NE(m.others.find("ERROR in PS_FRAME"), std::string::npos) << c.what;
      EXPECT_EQ(m.notes, "     The entire plot of frame 1 is skipped.\n") << c.what;
      EXPECT_EQ(qvplot::fr(1).clip, -1) << c.what;
      // A disabled frame must write nothing at all; not even its clip procedure may reach the
      // page.
      EXPECT_EQ(doc.since(), "") << c.what;

      // A good set-up later on the same page is skipped as well, without further errors.
      const Messages again = messages_of([] { qvplot::ps_frame(1, 0, 0, 10, 5); });
      EXPECT_EQ(again.notes, "     The entire plot of frame 1 is skipped.\n") << c.what;
      EXPECT_EQ(again.others, "") << c.what;
      // The mark still stands where it was before the first set-up, so this covers the output of
      // both calls.
      EXPECT_EQ(doc.since(), "") << c.what;
    }
    // The next page sets the frame up again.
    qvplot::ps_init();
    doc.mark();
    qvplot::ps_frame(1, 0, 0, 10, 5);
    // Back to 0 from -1: the range is good and the new page has lifted the block.
    EXPECT_EQ(qvplot::fr(1).clip, 0);
    EXPECT_NE(doc.since().find("/RC1{"), std::string::npos);
  });
}

TEST(Frames, WarningsLeaveTheSetUpInForce) {
  with_document("warnings", [](PsCapture&) {
    // A height of 4 mm draws a question but no refusal: the frame is still set up, 40 paper units
    // high.
    qvplot::PsFrameArgs thin;
    thin.xlen = 300;
    thin.ylen = 4;
    Messages m = messages_of([&] { qvplot::ps_frame(1, 0, 0, 1, 1, thin); });
    EXPECT_NE(m.others.find("WARNING from PS_FRAME"), std::string::npos) << m.others;
    EXPECT_NE(m.others.find("     Frame 1:  Is this correct?  xlen = 300. mm,  ylen = 4. mm\n"), std::string::npos)
        << m.others;
    EXPECT_DOUBLE_EQ(qvplot::fr(1).height, 40.0);

    // This repeats frame 1 on the same page with the default width of 200 mm: 2000 / 20 gives the
    // scale of 100 checked below.
    m = messages_of([] { qvplot::ps_frame(1, 0, 0, 20, 10); });
    EXPECT_NE(m.others.find("     A frame #1 has already been set up!\n"), std::string::npos) << m.others;
    EXPECT_DOUBLE_EQ(qvplot::fr(1).width, 2000.0);  // the second set-up wins
    EXPECT_DOUBLE_EQ(qvplot::fr(1).xsc, 100.0);
  });
}

TEST(Frames, TableGrowsByDoublingAndSurvivesANewFile) {
  with_document("growth", [](PsCapture&) {
    // The standard table holds frames 0 to 4, so frame 2 fits as it is and frame 9 forces two
    // doublings.
    EXPECT_EQ(qvplot::nfr, 4);
    qvplot::ps_frame(2, 0, 0, 10, 5);
    qvplot::ps_frame(9, 0, 0, 10, 5);
    EXPECT_EQ(qvplot::nfr, 16);  // 0..8, then 0..16
    EXPECT_EQ(qvplot::fr.ubound(), 16);
    EXPECT_EQ(qvplot::fr(2).notset, 0);  // kept through the growth
    EXPECT_DOUBLE_EQ(qvplot::fr(2).xsc, 200.0);
    // Slots gained by the growth must start as not set up and with clip 0; a stray -1 would count
    // as disabled. Slot 5 comes with the first doubling, 10 and 16 with the second.
    for (int n : {5, 10, 16}) {
      EXPECT_EQ(qvplot::fr(n).notset, 1) << n;
      EXPECT_EQ(qvplot::fr(n).clip, 0) << n;
    }
    // A new output file in the same process keeps the table as it is.
    qvplot::PsInitArgs next;
    next.fileout = "d/u";
    qvplot::ps_init(next);
    EXPECT_EQ(qvplot::nfr, 16);
    EXPECT_EQ(qvplot::fr.ubound(), 16);
    EXPECT_EQ(qvplot::fr(9).notset, 1);  // a new page: not set up
    // Frame 9 already has its slot in the kept table, so this set-up needs no growth.
    qvplot::ps_frame(9, 0, 0, 10, 5);
    qvplot::ps_exit(std::nullopt, 0);  // ends d/u.ps, keeps the tables
    EXPECT_RENDERS("d/u.ps");
    qvplot::PsInitArgs again;
    again.fileout = "d/t";
    qvplot::ps_init(again);  // the capture's file again, for its close and rendering
  });
}

// Doubling a bound of 0 gives 0 again, so growth from a table with frame 0 alone must first step
// to 1 or it would never reach frame 3.
TEST(Frames, TableWithoutRoomToDoubleStillGrows) {
  test_support::with_document(
      "frames_nfrm0",
      [](PsCapture&) {
        EXPECT_EQ(qvplot::fr.ubound(), 0);  // frame 0 only
        qvplot::ps_frame(3, 0, 0, 10, 5);
        EXPECT_EQ(qvplot::nfr, 4);  // 0..1, 0..2, 0..4
        EXPECT_EQ(qvplot::fr(3).notset, 0);
      },
      [](const std::string& home) { test_support::write_file(home + "/qvplot.def", "&defaults nfrm = 0 /"); });
}

// 100001 is one more than the highest allowed frame number. The value from the home file is
// dropped and the table gets its standard bound of 4, where the same number passed to ps_frame is
// fatal.
TEST(Frames, HighestFrameNumberBeyondTheBoundInTheHomeFileIsRefused) {
  test_support::with_document(
      "frames_nfrm_big",
      [](PsCapture&) { EXPECT_EQ(qvplot::fr.ubound(), 4); },  // the standard table
      [](const std::string& home) { test_support::write_file(home + "/qvplot.def", "&defaults nfrm = 100001 /"); });
}

// The frame's own definitions must open the output. The box size 2000 by 1400 and the colour 5 are
// only searched for, so their order relative to each other is not fixed here.
TEST(Frames, BackgroundBoxAndAxes) {
  with_document("background", [](PsCapture& doc) {
    qvplot::PsFrameArgs a;
    a.bgcolor = 5;
    a.axes = "xy";
    doc.mark();
    qvplot::ps_frame(1, 0, 0, 10, 5, a);
    const std::string tokens = joined(doc.tokens_since());
    // The clip procedure and the stored point come first, then the filled box of the frame's size.
    EXPECT_EQ(tokens.find("/RC1 { 500. 300. 2000. 1400. RC } BD /sp1 0. 0. SP /my 0. def"), 0u) << tokens;
    EXPECT_NE(tokens.find("2000. 1400. QA"), std::string::npos) << tokens;
    EXPECT_NE(tokens.find("5 SC"), std::string::npos) << tokens;
  });
}

TEST(Frames, PlacementTexts) {
  with_document("xf", [](PsCapture&) {
    using qvplot::XfArgs;
    // Frame 2: 0..10 by 0..5 at the default placement (origin 500, 300; 2000 by 1400).
    qvplot::ps_frame(2, 0, 0, 10, 5);
    // The named points that the cases refer to, stored as a caller stores them.
    for (const char* name : {"lab", "p", "abcdefghijklmno"}) qvplot::ps_text(2, {.xu = 1, .yu = 1, .name = name});
    // tross is the text that moves to the place, retross the one that undoes it. Each set function
    // changes fresh arguments, so no case inherits values from the one before.
    struct Case {
      const char* what;
      std::function<void(XfArgs&)> set;
      const char* tross;
      const char* retross;
    };
    // User coordinates: 500 + 3 * 200 = 1100 and 300 + 4 * 280 = 1420. From the edges: 2500 - 100
    // + 20 = 2420 and 1700 - 10 = 1690. From centre and middle: 500 + 1000 = 1500 and 300 + 700 +
    // 10 = 1010. With a named point xu is an offset without the origin, so 1 gives 200. The 16
    // characters of a long name include the @.
    const Case cases[] = {
        {"user coordinates", [](XfArgs& a) { a.xu = 3, a.yu = 4; }, "1100. 1420. XL", "1100. 1420. UT"},
        {"mm from the edges with offsets", [](XfArgs& a) { a.xr = -10, a.yt = 0, a.dx = 2, a.dy = -1; },
         "2420. 1690. XL", "2420. 1690. UT"},
        {"from the centre and the middle", [](XfArgs& a) { a.xc = 0, a.ym = 1; }, "1500. 1010. XL",
         "1500. 1010. UT"},
        {"x only: y from the frame's stored point", [](XfArgs& a) { a.xl = 10; }, "600. sp2 1 get XL",
         "600. sp2 1 get UT"},
        {"y only: x from the frame's stored point", [](XfArgs& a) { a.yb = 5; }, "sp2 0 get 350. XL",
         "sp2 0 get 350. UT"},
        {"neither: the stored point itself, offsets ignored", [](XfArgs& a) { a.dx = 5; }, "sp2 AP XL",
         "sp2 AP UT"},
        {"a named point", [](XfArgs& a) { a.pname = "  lab"; }, "@lab AP XL", "@lab AP UT"},
        {"a named point moved by user and mm offsets", [](XfArgs& a) { a.pname = "p", a.xu = 1, a.dy = 2; },
         "@p AP X 200. A X 20. A XL", "@p AP X 200. A X 20. A UT"},
        {"a long name is cut to 16 characters", [](XfArgs& a) { a.pname = "abcdefghijklmnopqrs"; },
         "@abcdefghijklmno AP XL", "@abcdefghijklmno AP UT"},
        {"rotation", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.angle = pi / 2; }, "500. 300. XL 90. RT",
         "90. N RT 500. 300. UT"},
        {"rotation keeps its sign, modulo a full turn", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.angle = -2.5 * pi; },
         "500. 300. XL -90. RT", "-90. N RT 500. 300. UT"},
        {"a full turn writes no rotation", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.angle = 2 * pi; }, "500. 300. XL",
         "500. 300. UT"},
        {"shear", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.shear = pi / 4; }, "500. 300. XL -1. SH",
         "-1. N SH 500. 300. UT"},
        {"scale sx only: sy follows", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.sx = 2; }, "500. 300. XL 2.E0 2.E0 scale",
         "5.E-1 5.E-1 scale 500. 300. UT"},
        {"scale sy only", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.sy = 4; }, "500. 300. XL 1.E0 4.E0 scale",
         "1.E0 2.5E-1 scale 500. 300. UT"},
        {"unit scale writes nothing", [](XfArgs& a) { a.xu = 0, a.yu = 0, a.sx = 1; }, "500. 300. XL",
         "500. 300. UT"},
        {"all three, undone in reverse order",
         [](XfArgs& a) { a.xu = 0, a.yu = 0, a.angle = pi / 2, a.shear = pi / 4, a.sx = 2, a.sy = 0.5; },
         "500. 300. XL 90. RT -1. SH 2.E0 5.E-1 scale", "5.E-1 2.E0 scale -1. N SH 90. N RT 500. 300. UT"},
    };
    for (const auto& c : cases) {
      XfArgs a;
      // Mode "c" opens neither a clip nor a figure, so these calls only compute the two texts.
      a.mode = "c";
      c.set(a);
      qvplot::xf(2, a);
      // Both texts are globals that the next xf call replaces, so they are compared before the
      // loop goes on.
      EXPECT_EQ(qvplot::tross, c.tross) << c.what;
      EXPECT_EQ(qvplot::retross, c.retross) << c.what;
    }
  });
}

TEST(Frames, LongPlacementTextsStayWhole) {
  with_document("long", [](PsCapture& doc) {
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::ps_text(1, {.xu = 0, .yu = 0, .name = "abcdefghijklmnopqrst"});
    qvplot::XfArgs a;
    // With a named point these are offsets: -12345678.912 times 200 and times 280 give the two
    // long numbers expected below. The angle is written in degrees and the shear as the negative
    // tangent.
    a.xu = -12345678.912;
    a.yu = -12345678.912;
    a.angle = -1.2345678;
    a.shear = 1.57;
    a.sx = -1.234567e-3;
    a.sy = -7.654321e-3;
    a.pname = "abcdefghijklmnopqrst";
    a.mode = "c";
    qvplot::xf(1, a);
    // Makes sure that the sample really is long; with a shorter text the comparison below would
    // not show that nothing is cut.
    EXPECT_GT(qvplot::tross.size(), 120u) << qvplot::tross;
    EXPECT_EQ(qvplot::tross,
              "@abcdefghijklmno AP X -2469135782.4 A X -3456790095.36 A XL -70.735524 RT -1255.765592 SH "
              "-1.234567E-3 -7.654321E-3 scale");
    // The way back takes the steps in reverse: reciprocal scales first, then shear and rotation,
    // each negated by N, and the move last.
    EXPECT_EQ(qvplot::retross,
              "-8.100006E2 -1.306452E2 scale -1255.765592 N SH -70.735524 N RT "
              "@abcdefghijklmno AP X -2469135782.4 A X -3456790095.36 A UT");
    // Placed and returned: the texts are whole PostScript.
    qvplot::ps_out({"GS", qvplot::tross, "0 0 M", qvplot::retross, "GR"});
    doc.mark();
  });
}

TEST(Frames, PlacementOpenings) {
  with_document("openings", [](PsCapture& doc) {
    // Frame 1 clips by default and frame 2 does not, so the cases can tell the frame's own setting
    // from one passed to xf.
    qvplot::PsFrameArgs clipped;
    clipped.clip = 1;
    qvplot::ps_frame(1, 0, 0, 10, 5, clipped);
    qvplot::ps_frame(2, 0, 0, 10, 5);
    struct Case {
      const char* what;
      int n;
      std::optional<std::string> mode;
      std::optional<int> clip;
      const char* want;
    };
    // A clip argument overrides the frame's setting in both directions: 1 brings RC2 into the
    // unclipped frame and 0 suppresses RC1 in the clipped one. Without a mode xf opens as it does
    // with b.
    const Case cases[] = {
        {"no mode, clipped frame", 1, std::nullopt, std::nullopt, "RC1"},
        {"no mode, unclipped frame", 2, std::nullopt, std::nullopt, ""},
        {"clip asked for in an unclipped frame", 2, "b", 1, "RC2"},
        {"clipping switched off", 1, "b", 0, ""},
        {"a mode without b opens nothing", 1, "c", std::nullopt, ""},
        {"B also begins a connected figure", 1, "B", std::nullopt, "RC1 CF"},
    };
    for (const auto& c : cases) {
      // Saves the graphics state before the mark, so that GR can take back the clip of this case
      // and GS stays out of the compared tokens.
      qvplot::ps_out({"GS"});
      doc.mark();
      qvplot::XfArgs a;
      a.xu = 1;
      a.yu = 1;
      a.mode = c.mode;
      a.clip = c.clip;
      qvplot::xf(c.n, a);
      EXPECT_EQ(joined(doc.tokens_since()), c.want) << c.what;
      // Mode B has begun a figure with CF, which must be ended with E before the graphics state is
      // restored.
      if (c.mode && c.mode->find('B') != std::string::npos) qvplot::ps_out({"E"});
      qvplot::ps_out({"GR"});
    }
  });
}

// A frame number beyond the bound of the frame table is fatal: the table would grow to no
// purpose until memory runs out.
TEST(Frames, FrameNumberBeyondTheBoundEndsTheDocument) {
  struct Case {
    int n;
    const char* message;
  };
  // The first number is the smallest one refused. The second is the largest 32-bit int, which
  // doubling from 4 cannot reach: after 1073741824 the next step would overflow.
  const Case cases[] = {
      {100001, "Frame number 100001 exceeds the highest allowed frame number 100000!"},
      {2147483647, "Frame number 2147483647 exceeds the highest allowed frame number 100000!"},
  };
  for (const auto& c : cases)
    expect_fatal_document("frames_boundfatal", [&] { qvplot::ps_frame(c.n, 0, 0, 1, 1); }, c.message,
                          std::to_string(c.n));
}

TEST(Frames, LogCoordinateMustBePositiveEndsTheDocument) {
  struct Case {
    const char* what;
    // Chooses the coordinate that is bad; the other one is 10, so the message can come from that
    // coordinate alone.
    bool on_x;
    const char* message;
  };
  const Case cases[] = {
      {"x", true, "With log scale user coordinates must be positive! \\(xu = -1\\.\\)"},
      {"y", false, "With log scale user coordinates must be positive! \\(yu = 0\\.\\)"},
  };
  for (const auto& c : cases) {
    auto draw = [&] {
      qvplot::PsFrameArgs a;
      a.logx = 1;
      a.logy = 1;
      // The range 1 to 100 is valid on both logarithmic axes, so the set-up succeeds and the fatal
      // error can come only from xf.
      qvplot::ps_frame(1, 1, 1, 100, 100, a);
      qvplot::XfArgs p;
      // x is tested with a negative value and y with zero, since both lie outside the domain of
      // the logarithm.
      p.xu = c.on_x ? -1.0 : 10.0;
      p.yu = c.on_x ? 10.0 : 0.0;
      qvplot::xf(1, p);
    };
    expect_fatal_document("frames_logfatal", draw, c.message, c.what);
  }
}

}  // namespace

// A place or size that the page cannot hold, or a size below the smallest one, disables the
// frame as bad ranges do; a size of 0 (a frame of no extent) is set up.
TEST(Frames, PlacesAndSizesThePageCannotHoldDisableTheFrame) {
  // The ranges are good in every case here, so only the place or the size can disable the frame.
  with_document("sizes", [](PsCapture& doc) {
    struct Case {
      const char* what;
      qvplot::PsFrameArgs args;
      const char* error;
    };
    const Case cases[] = {
        {"tiny width", {.xlen = 1e-300}, "Parameter xlen is too small to be drawn!  Frame not set up."},
        {"huge height", {.ylen = -1e300}, "Parameter ylen is too large to be written on the page!  Frame not set up."},
        {"left edge far off the page", {.xbl = 1e31}, "Parameter xbl is too large to be written on the page!"},
        {"bottom edge far off the page", {.ybl = -1e300}, "Parameter ybl is too large to be written on the page!"},
    };
    for (const auto& c : cases) {
      // Clears the disabled mark of the previous case; otherwise ps_frame would skip without
      // naming the parameter.
      qvplot::ps_init();
      doc.mark();
      const Messages m = messages_of([&] { qvplot::ps_frame(1, 0, 0, 10, 5, c.args); });
      EXPECT_NE(m.others.find(c.error), std::string::npos) << c.what << ": " << m.others;
      EXPECT_EQ(m.notes, "     The entire plot of frame 1 is skipped.\n") << c.what;
      EXPECT_EQ(qvplot::fr(1).clip, -1) << c.what;
      EXPECT_EQ(doc.since(), "") << c.what;
    }
    qvplot::ps_init();
    // The captured messages are dropped on purpose: what matters is that a width of exactly 0 does
    // not disable the frame, while 1e-300 does.
    messages_of([] { qvplot::ps_frame(1, 0, 0, 10, 5, {.xlen = 0}); });
    EXPECT_EQ(qvplot::fr(1).clip, 0);
  });
}

// xf leaves out what it cannot write, with the error that names it, and places with the
// rest: the placement texts stay PostScript that the page holds.
TEST(Frames, PlacementValuesThatCannotBeWrittenAreLeftOut) {
  with_document("left_out", [](PsCapture&) {
    using qvplot::XfArgs;
    qvplot::ps_frame(2, 0, 0, 10, 5);
    constexpr double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
      const char* what;
      XfArgs args;
      const char* tross;
      const char* error;
    };
    // A bad value takes its whole coordinate with it: with dx infinite the good xl is dropped too,
    // and x comes from the stored point sp2. The other coordinate is still placed, 300 + 4 * 280 =
    // 1420. Scales go as a pair: a tiny sy also removes the good sx of 2.
    const Case cases[] = {
        {"x not a number: y alone", {.xu = nan, .yu = 4}, "sp2 0 get 1420. XL", "Parameter xu is not a finite number!"},
        {"offset not a number", {.xl = 10, .yb = 5, .dx = inf}, "sp2 0 get 350. XL",
         "Parameter dx is not a finite number!"},
        {"x beyond the page", {.xu = 1e300, .yu = 4}, "sp2 0 get 1420. XL",
         "Parameter xu is too large to be written on the page!"},
        {"y offset beyond the page", {.xu = 3, .yu = 4, .dy = -1e300}, "1100. sp2 1 get XL",
         "Parameter dy is too large to be written on the page!"},
        {"rotation not a number", {.xu = 0, .yu = 0, .angle = nan}, "500. 300. XL",
         "Parameter angle is not a finite number!  Ignored."},
        {"shear infinite", {.xu = 0, .yu = 0, .shear = -inf}, "500. 300. XL",
         "Parameter shear is not a finite number!  Ignored."},
        {"scale of zero", {.xu = 0, .yu = 0, .sx = 0}, "500. 300. XL", "Parameter sx is too small to be drawn!"},
        {"tiny y scale", {.xu = 0, .yu = 0, .sx = 2, .sy = 1e-300}, "500. 300. XL",
         "Parameter sy is too small to be drawn!"},
        {"huge scale", {.xu = 0, .yu = 0, .sx = 1e300}, "500. 300. XL",
         "Parameter sx is too large to be written on the page!"},
    };
    for (const auto& c : cases) {
      // The table is const, so the mode is set on a copy.
      XfArgs a = c.args;
      a.mode = "c";
      const Messages m = messages_of([&] { qvplot::xf(2, a); });
      EXPECT_EQ(qvplot::tross, c.tross) << c.what;
      EXPECT_NE(m.others.find(c.error), std::string::npos) << c.what << ": " << m.others;
    }
    // A stored point that no call defined is refused; the placement texts stay as they were.
    const std::string before = qvplot::tross;
    const Messages m = messages_of([] { qvplot::xf(2, {.pname = "nowhere", .mode = "c"}); });
    EXPECT_NE(m.others.find("Stored point 'nowhere' has not been defined!"), std::string::npos) << m.others;
    EXPECT_EQ(qvplot::tross, before);
  });
}

// An axis of a frame too large for its tick distances names the length that is wrong.
TEST(Frames, AxesOfAFrameTooLargeNameItsLength) {
  // A side of 1e7 mm passes the size checks that disable a frame, and the error comes only when
  // the axes are drawn; there it is fatal. The message gives the length in millimetres as passed,
  // not in paper units.
  expect_fatal_document(
      "frames_axes_length", [] { qvplot::ps_frame(1, 0, 0, 10, 10, {.xlen = 1e7, .ylen = 1e7, .axes = "XY"}); },
      "Axis length 1\\.00E7 is too large for the distances of tic labels \\(d_tl\\) and tic marks \\(d_tm\\)!",
      "1e7");
}
