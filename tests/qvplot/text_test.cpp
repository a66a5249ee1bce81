// Text placement: the PostScript of ps_text (positions, alignment, boxes, modes, stored
// points), the argument readers and the name lookup of the mark-up, and a test page.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>

#include "qvplot/detail/markup.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::PsCapture;
using test_support::tokens_of;

// Angles are passed in radians but written in degrees: pi / 2 comes out as "90. RT".
constexpr double pi = std::numbers::pi;

// Every font of the families re-encoded at the start, so that a selection writes only its SF.
void encode_fonts() {
  // The loop leaves font 33 selected, so the setting after it is needed as well.
  for (int f = 1; f <= 33; ++f) {
    qvplot::PsSetArgs set;
    set.font = f;
    qvplot::ps_set(set);
  }
  // Font 9 at 5 mm is the state the expected strings rest on. The size shows up there in tenths of
  // a millimetre, as in "/fs 50. def" and "6 50. SF"; another size here would change them.
  qvplot::PsSetArgs set;
  set.font = 9;
  set.size = 5;
  qvplot::ps_set(set);
}

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30): scales 200 and 280 paper
// units per user unit, so the point (5, 2.5) lies at 1500, 1000. Frame 2 clips.
class Text : public test_support::CapturedDocumentTest {
 protected:
  // The order matters: the frames need an open document, and the fonts are selected before a test
  // starts to capture, so that the expected strings begin with the text's own GS.
  void SetUp() override {
    open_document("text_", "t");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::PsFrameArgs clipped;
    clipped.clip = 1;
    qvplot::ps_frame(2, 0, 0, 10, 5, clipped);
    encode_fonts();
  }
  // This hides the base class method of the same name and turns its result into one string, to be
  // compared with tokens_of. Without the qualifier the call would name this method itself.
  std::string tokens(const std::function<void()>& draw) {
    return joined(CapturedDocumentTest::tokens(draw));
  }
};

// The field what appears in the failure message; want is the expected PostScript, compared by
// tokens.
struct Case {
  const char* what;
  std::function<void()> draw;
  const char* want;
};

// The expected strings follow one order: save, frame clip if the mode asks for it, translation up
// to XL, then colour, line or font settings, alignment, rotation and the show operator. At the end
// the position is stored as sp with the frame number. Alignment first runs the text through P to
// get its width CX, then moves back by half of it when centred or by all of it when right-aligned.
TEST_F(Text, PlacementAndShow) {
  // Coordinates can be checked by hand. Frame 1 starts at 500, 300 in paper units, so y = -1 gives
  // 300 - 280 = 20 and y = 1 gives 580. Ten mm from the left edge plus dx = 1 gives 500 + 110 =
  // 610, and 5 mm below the top edge gives 1700 - 50 = 1650. An angle of 2 pi + pi / 4 is written
  // as 45.
  const Case cases[] = {
      {"no text: the position becomes the stored point", [] { qvplot::ps_text(1, {.xu = 5, .yu = 2.5}); },
       "GS 1500. 1000. XL H /sp1 CP GP"},
      {"a blank text likewise", [] { qvplot::ps_text(1, {.text = "   ", .xu = 5, .yu = 2.5}); },
       "GS 1500. 1000. XL H /sp1 CP GP"},
      {"a clipping frame clips only when the mode asks", [] { qvplot::ps_text(2, {.xu = 5, .yu = 2.5}); },
       "GS 1500. 1000. XL H /sp2 CP GP"},
      {"mode 1 clips to the frame", [] { qvplot::ps_text(2, {.xu = 5, .yu = 2.5, .mode = 1}); },
       "GS RC2 1500. 1000. XL H /sp2 CP GP"},
      {"plain text", [] { qvplot::ps_text(1, {.text = "Hello", .xu = 5, .yu = 2.5}); },
       "GS 1500. 1000. XL H (Hello)S /sp1 CP GP"},
      {"trailing blanks are drawn", [] { qvplot::ps_text(1, {.text = "Hello ", .xu = 5, .yu = 2.5}); },
       "GS 1500. 1000. XL H (Hello )S /sp1 CP GP"},
      {"rotation after the translation",
       [] { qvplot::ps_text(1, {.text = "Hello", .xu = 5, .yu = 2.5, .angle = pi / 2}); },
       "GS 1500. 1000. XL H 90. RT (Hello)S /sp1 CP GP"},
      {"centred", [] { qvplot::ps_text(1, {.text = "Hello", .xu = 5, .yu = 2.5, .align = "c"}); },
       "GS 1500. 1000. XL H GS (Hello)P CX 0. GR M CX -.5 mul 0. M (Hello)S /sp1 CP GP"},
      {"right-aligned", [] { qvplot::ps_text(1, {.text = "Hello", .xu = 5, .yu = 2.5, .align = "R"}); },
       "GS 1500. 1000. XL H GS (Hello)P CX 0. GR M CX N 0. M (Hello)S /sp1 CP GP"},
      {"any other letter: left", [] { qvplot::ps_text(1, {.text = "Hello", .xu = 5, .yu = 2.5, .align = "l"}); },
       "GS 1500. 1000. XL H (Hello)S /sp1 CP GP"},
      {"tick label below: angle in TL, not in the placement, size signed by y",
       [] { qvplot::ps_text(1, {.text = "10", .xu = 5, .yu = -1, .align = "t", .angle = -pi / 6}); },
       "GS 1500. 20. XL H GS (10)P CX 0. GR M -30. -50. TL (10)S /sp1 CP GP"},
      {"tick label above, angle reduced by whole turns keeping its sign",
       [] { qvplot::ps_text(1, {.text = "10", .xu = 5, .yu = 1, .align = "T", .angle = 2 * pi + pi / 4}); },
       "GS 1500. 580. XL H GS (10)P CX 0. GR M 45. 50. TL (10)S /sp1 CP GP"},
      {"mode 2: the outline becomes the clip path, no frame clip",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .mode = 2}); },
       "GS 1500. 1000. XL H (Hi)OC /sp1 CP GP"},
      {"mode 2 as a tick label also clips to the frame",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 1, .align = "t", .mode = 2}); },
       "GS RC1 1500. 580. XL H GS (Hi)P CX 0. GR M 0. 50. TL (Hi)OC /sp1 CP GP"},
      {"mode 3 in normal alignment: frame clip and clip path",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .mode = 3}); },
       "GS RC1 1500. 1000. XL H (Hi)OC /sp1 CP GP"},
      {"negative mode counts as 0", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .mode = -3}); },
       "GS 1500. 1000. XL H (Hi)S /sp1 CP GP"},
      {"fill wins over mode 2", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .mode = 2, .fill = 3}); },
       "GS 1500. 1000. XL H (Hi)3 OF /sp1 CP GP"},
      {"outline width: outlined", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .lw = 0.2}); },
       "GS 1500. 1000. XL H 2. LW (Hi)OS /sp1 CP GP"},
      {"outline pattern: outlined", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .pattern = 1}); },
       "GS 1500. 1000. XL H 1 LP (Hi)OS /sp1 CP GP"},
      {"colour, font and size",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .font = 10, .size = 3, .color = 2}); },
       "GS 1500. 1000. XL H 2 SC 10 30. SF (Hi)S /sp1 CP GP"},
      {"font by name", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .fontname = "tb"}); },
       "GS 1500. 1000. XL H 6 50. SF (Hi)S /sp1 CP GP"},
      {"mm from the edges", [] { qvplot::ps_text(1, {.text = "Hi", .xl = 10, .dx = 1, .yt = -5}); },
       "GS 610. 1650. XL H (Hi)S /sp1 CP GP"},
  };
  // The cases run in order within one document, and EXPECT lets the later ones run after a
  // failure.
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
}

// A box adds a measuring pass with TA before the text is drawn. The extent starts out reversed,
// top at -1E30 and bottom at 1E30, as for an empty text. The margin tx is the size of box times
// the font size, 0.3 * 50 = 15, and stays positive for a negative box, whose sign only turns the
// rounded QR into the square QA.
TEST_F(Text, Boxes) {
  // The fill is colour 0 unless box_fill is given, and an outline is stroked when box_lw is given.
  // A text of nothing but a 2 mm space still moves by 20 units in both passes, yet writes neither
  // TB nor a fill.
  const Case cases[] = {
      {"rounded white box, no outline", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .box = 0.3}); },
       "GS 1500. 1000. XL H /fs 50. def /yt -1E30 def /yb 1E30 def /tx 15. def GS (Hi)TA CX 0. GR M "
       "TB tx QR GS 0 SC FI GR (Hi)S /sp1 CP GP"},
      {"square box", [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .box = -0.3}); },
       "GS 1500. 1000. XL H /fs 50. def /yt -1E30 def /yb 1E30 def /tx 15. def GS (Hi)TA CX 0. GR M "
       "TB QA GS 0 SC FI GR (Hi)S /sp1 CP GP"},
      {"outline width alone strokes in colour 1",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .box = 0.3, .box_lw = 0.2}); },
       "GS 1500. 1000. XL H /fs 50. def /yt -1E30 def /yb 1E30 def /tx 15. def GS (Hi)TA CX 0. GR M "
       "TB tx QR GS 0 SC FI 1 SC 2. LW ST GR (Hi)S /sp1 CP GP"},
      {"box colours, rotation after the box pass",
       [] {
         // The rotation has to follow the measuring, which works on the unturned text, and precede
         // the box, so that box and text turn together. The margin here is 0.5 * 50 = 25.
         qvplot::ps_text(1, {.text = "Hi",
                             .xu = 5,
                             .yu = 2.5,
                             .angle = pi / 2,
                             .box = 0.5,
                             .box_fill = 5,
                             .box_lw = 0.2,
                             .box_color = 2});
       },
       "GS 1500. 1000. XL H /fs 50. def /yt -1E30 def /yb 1E30 def /tx 25. def GS (Hi)TA CX 0. GR M "
       "90. RT TB tx QR GS 5 SC FI 2 SC 2. LW ST GR (Hi)S /sp1 CP GP"},
      {"no character shown: nothing to put a box around",
       [] { qvplot::ps_text(1, {.text = "\\hs2mm", .xu = 5, .yu = 2.5, .box = 0.3, .box_lw = 0.2}); },
       "GS 1500. 1000. XL H /fs 50. def /yt -1E30 def /yb 1E30 def /tx 15. def GS 20. 0. RM CX 0. GR M "
       "20. 0. RM /sp1 CP GP"},
      {"centred box: measured and moved before the box and again before the drawing",
       [] { qvplot::ps_text(1, {.text = "Hi", .xu = 5, .yu = 2.5, .align = "c", .box = 0.3}); },
       "GS 1500. 1000. XL H GS (Hi)P CX 0. GR M CX -.5 mul 0. M /fs 50. def /yt -1E30 def /yb 1E30 def "
       "/tx 15. def GS (Hi)TA CX 0. GR M TB tx QR GS 0 SC FI GR GS (Hi)P CX 0. GR M CX -.5 mul 0. M "
       "(Hi)S /sp1 CP GP"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
}

// A name given by the caller is written with @ in front, while the default name is sp and the
// frame number, so the two kinds can't collide. A leading < stores the origin 0. 0., and > or no
// marker stores the current point after the text.
TEST_F(Text, StoredPoints) {
  // The order of the rows counts: MAXLEN is stored by the row before the one placed at it, and the
  // last row goes on from the sp1 that its predecessor left. The limit of 15 characters counts
  // neither the marker nor the @.
  const Case cases[] = {
      {"< stores the reference point", [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = "<corner"}); },
       "GS 1500. 1000. XL H (A)S /@corner 0. 0. GP"},
      {"> stores the end", [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = ">corner"}); },
       "GS 1500. 1000. XL H (A)S /@corner CP GP"},
      {"no marker: the end, leading blanks dropped",
       [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = "  corner"}); },
       "GS 1500. 1000. XL H (A)S /@corner CP GP"},
      {"< alone: reference point under the default name",
       [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = "<"}); },
       "GS 1500. 1000. XL H (A)S /sp1 0. 0. GP"},
      {"a long name keeps 15 characters",
       [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = "abcdefghijklmnopqrst"}); },
       "GS 1500. 1000. XL H (A)S /@abcdefghijklmno CP GP"},
      {"a long name after a marker too",
       [] { qvplot::ps_text(1, {.text = "A", .xu = 5, .yu = 2.5, .name = ">abcdefghijklmnopqrst"}); },
       "GS 1500. 1000. XL H (A)S /@abcdefghijklmno CP GP"},
      {"a name holding the letters XL", [] { qvplot::ps_text(1, {.xu = 1, .yu = 1, .name = "MAXLEN"}); },
       "GS 700. 580. XL H /@MAXLEN CP GP"},
      {"placed at it, rotated: the translation ends at the XL token",
       [] { qvplot::ps_text(1, {.text = "B", .pname = "MAXLEN", .angle = pi / 2}); },
       "GS @MAXLEN AP XL H 90. RT (B)S /sp1 CP GP"},
      {"without a position a text goes on from the frame's stored point", [] { qvplot::ps_text(1, {.text = "C"}); },
       "GS sp1 AP XL H (C)S /sp1 CP GP"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokens(c.draw), tokens_of(c.want)) << c.what;
}

// Scales and sizes below the smallest size or beyond the page, and a reference point that no
// call stored, are refused with the error that names them; nothing of the text is written.
TEST_F(Text, RefusedScalesSizesAndReferencePoints) {
  // The message is searched for as a part of what was reported, so it need not be the whole
  // output.
  struct Refused {
    const char* what;
    qvplot::PsTextArgs args;
    const char* message;
  };
  // Scales are judged by magnitude, so -1e300 is too large and not too small. A scale of 0 is
  // refused, unlike a size of 0, which keeps the current size.
  const Refused cases[] = {
      {"x scale of zero", {.text = "a", .xu = 5, .yu = 2.5, .sx = 0}, "Parameter sx is too small to be drawn!"},
      {"tiny y scale", {.text = "a", .xu = 5, .yu = 2.5, .sy = 1e-300}, "Parameter sy is too small to be drawn!"},
      {"huge x scale", {.text = "a", .xu = 5, .yu = 2.5, .sx = -1e300},
       "Parameter sx is too large to be written on the page!"},
      {"tiny size", {.text = "a", .xu = 5, .yu = 2.5, .size = 1e-300}, "Parameter size is too small to be drawn!"},
      {"unknown reference point", {.text = "a", .pname = "nowhere"},
       "Stored point 'nowhere' has not been defined!  Nothing drawn."},
  };
  for (const auto& c : cases) {
    // googletest allows one capture of stderr at a time, so each start needs its GetCapturedStderr
    // before the next round.
    testing::internal::CaptureStderr();
    // The empty string shows that the refusal comes before the first token: not even the opening
    // GS is written.
    EXPECT_EQ(tokens([&] { qvplot::ps_text(1, c.args); }), "") << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
  }
  // Once a text has stored the point, a text may refer to it; a size of 0 keeps the current one.
  EXPECT_NE(tokens([] { qvplot::ps_text(1, {.text = "a", .xu = 5, .yu = 2.5, .name = "nowhere"}); }), "");
  // The name refused in the table above is accepted now that a text has stored it. No SF appears,
  // because a size of 0 selects nothing new.
  EXPECT_EQ(tokens([] { qvplot::ps_text(1, {.text = "b", .pname = "nowhere", .size = 0}); }),
            tokens_of("GS @nowhere AP XL H (b)S /sp1 CP GP"));
}

// A malformed size in a centred, boxed text leaves the box its font size.
TEST_F(Text, MalformedMarkUpSizeKeepsTheBoxSize) {
  // The capture merely keeps the messages out of the test log; their text is not checked.
  testing::internal::CaptureStderr();
  const std::string t =
      tokens([] { qvplot::ps_text(1, {.text = "M\\fsa{", .xu = 5, .yu = 2.5, .align = "c", .box = 0.3}); });
  testing::internal::GetCapturedStderr();
  // 50 is the 5 mm set at the start of the test: the letter after \fs is no number, so the size in
  // force must survive the measuring passes.
  EXPECT_NE(t.find("/fs 50. def"), std::string::npos) << t;
  // The blank in front matters: "50. SF" contains "0. SF" but not " 0. SF", so this finds a font
  // selected at size zero and nothing else.
  EXPECT_EQ(t.find(" 0. SF"), std::string::npos) << t;
}

TEST_F(Text, LeavesFontSizeAndMessageSwitchAsFound) {
  // st is a reference to the live state, so the values to compare with have to be copied before
  // the call.
  auto& st = test_support::plot_state();
  const int fi = st.cfi, nomsg = st.nomsg;
  const double fs = st.cfs;
  // The text changes size and font both inside and outside a group, and a size argument is given
  // as well. Centring adds the measuring pass, so the restore is checked after more than one run
  // through the mark-up.
  qvplot::ps_text(1, {.text = "\\fs3\\bf x{\\fi5 y}", .xu = 5, .yu = 2.5, .align = "c", .size = 4});
  EXPECT_EQ(st.cfi, fi);
  // The comparison is exact on purpose: the old size has to be put back as it was, not computed
  // again.
  EXPECT_EQ(st.cfs, fs);
  EXPECT_EQ(st.nomsg, nomsg);
}

TEST_F(Text, DrawingPassAfterAlignmentReportsNothing) {
  // A bad colour index is reported by the measuring pass only.
  for (const char* align : {"l", "c"}) {
    // A left-aligned text goes through the mark-up once and a centred one twice, yet both must
    // report the bad index a single time.
    testing::internal::CaptureStderr();
    qvplot::ps_text(1, {.text = "\\ci99 x", .xu = 5, .yu = 2.5, .align = align});
    const std::string err = testing::internal::GetCapturedStderr();
    std::size_t count = 0;
    // The search resumes one character after the last hit, so each occurrence is counted once.
    for (std::size_t p = err.find("Color index 99"); p != std::string::npos; p = err.find("Color index 99", p + 1))
      ++count;
    EXPECT_EQ(count, 1u) << align << "\n" << err;
  }
}

TEST_F(Text, SkippedFramesWriteNothing) {
  qvplot::PsFrameArgs none;
  testing::internal::CaptureStderr();
  // x1 and x2 are both 1, so the x range is empty while y runs from 0 to 5.
  qvplot::ps_frame(3, 1, 0, 1, 5, none);  // disabled by its range
  testing::internal::GetCapturedStderr();
  // A negative frame number and a disabled frame are passed over without output. A frame that was
  // never set up is another matter and ends the run, as TextFatal checks.
  EXPECT_EQ(tokens([] {
              qvplot::ps_text(-1, {.text = "A"});
              qvplot::ps_text(3, {.text = "A"});
            }),
            "");
}

// These cases end the process, so each runs in a child with a document of its own instead of the
// fixture's. The parent then looks at the file the child left behind.
TEST(TextFatal, EndTheDocumentAndTheRun) {
  struct Fatal {
    int frame;
    const char* text;
    const char* message;
  };
  // All but the first text hold a malformed number, such as two points in 1.2.3 or a point with no
  // digit. That is fatal, while a word where a number is expected, as in \fsa{, is not. The
  // messages are regular expressions: four backslashes in the source match one in the output.
  const Fatal cases[] = {
      {4, "A", "A frame #4 has not yet been set up!"},
      {1, "a\\hs1.2.3 b", "Occured while reading the argument of the control sequence \\\\hs in text string"},
      {1, "\\fs=1..5", "Occured while reading the argument of the control sequence \\\\fs in text string"},
      {1, "angle \\alpha.", "Occured while reading the argument of the control sequence \\\\alpha in text string"},
      {1, "\\sqrt1.2.3{2}", "Occured while reading the argument of the control sequence \\\\sqrt in text string"},
  };
  // The directory has to exist before the first child opens its file in it.
  test_support::fresh_dir("text_fatal");
  int k = 0;
  for (const auto& c : cases) {
    // A file for each case, f1 to f5, so that no child overwrites the document of another.
    const std::string name = "text_fatal/f" + std::to_string(++k);
    // The whole document is built inside the statement because it runs in the child; the parent
    // has nothing open. Frame 1 is the only one set up, which makes frame 4 the unknown one.
    EXPECT_EXIT(
        {
          qvplot::PsInitArgs init;
          init.fileout = name;
          qvplot::ps_init(init);
          qvplot::ps_frame(1, 0, 0, 10, 5);
          qvplot::ps_text(c.frame, {.text = c.text, .xu = 5, .yu = 2.5, .align = "c"});
        },
        testing::ExitedWithCode(3), c.message)
        << c.text;
    // The error path has to close the document before it exits with 3, or the file would be cut
    // short and fail to render.
    EXPECT_RENDERS(name + ".ps");
    EXPECT_TRUE(test_support::read_file(name + ".ps").ends_with("%%EOF\n")) << name;
  }
}

// read_num returns millimetres and sets j to the number of characters it used, so that the caller
// can go on from there.
TEST(ReadNum, ValuesUnitsAndEnds) {
  struct NumCase {
    const char* s;
    double value;
    int j;
    int ios;  // sign of the read status
  };
  // Leading blanks and equals signs, one blank after the value and enclosing braces all count in
  // j: "2cm rest" gives 20 and j = 4. A blank between number and unit leaves the unit unused, so
  // "{ 2 cm }" is 2, though j covers the braces. Exponents are not read: "1e3" is 1 with j = 1.
  // Half a unit, as in "5m", stays in the text.
  const NumCase cases[] = {
      {"=2mm", 2, 4, 0},         {"{2mm}", 2, 5, 0},       {" 2mm", 2, 4, 0},         {"2MM", 2, 3, 0},
      {"{ 2 cm }", 2, 8, 0},     {"2cm rest", 20, 4, 0},   {"1in", 25.4, 3, 0},      {"72bp", 25.4, 4, 0},
      {" = =-1.5 x", -1.5, 9, 0}, {"+3", 3, 2, 0},         {"1e3", 1, 1, 0},         {"5", 5, 1, 0},
      {"5m", 5, 1, 0},           {".5mmx", 0.5, 4, 0},     {"1.2.3", 0, 5, 1},       {"word", 0, 0, -1},
      {"= word", 0, 2, -1},
  };
  for (const auto& c : cases) {
    // No read gives -9, so a j that was left untouched shows up as a failure.
    int j = -9;
    const double v = qvplot::read_num(c.s, j);
    // A tolerance is needed for the converted units, such as 72 bp to 25.4 mm.
    EXPECT_NEAR(v, c.value, 1e-12) << c.s;
    EXPECT_EQ(j, c.j) << c.s;
    // The status belongs to the latest read, so it must be fetched before the next one. Positive
    // means a malformed number, negative no number at all, zero success.
    const int ios = qvplot::detail::read_status();
    EXPECT_EQ((ios > 0) - (ios < 0), c.ios) << c.s;
  }
}

// read_str returns exactly len characters, padded with blanks or cut, while j counts what was used
// of the input. So "HBIXYZ" with len 4 gives "HBIX" but j = 6.
TEST(ReadStr, WordsBracesAndEnds) {
  struct StrCase {
    const char* s;
    std::size_t len;
    const char* result;
    int j;
  };
  // A word ends at a blank, a parenthesis, a backslash or a closing brace; the blank and the brace
  // are used up, the other two stay. Inside braces blanks belong to the word. An opening brace
  // without its partner gives blanks and j = 0.
  const StrCase cases[] = {
      {"=TB x", 4, "TB  ", 4},     {" = {HB} rest", 4, "HB  ", 7}, {"HB}", 4, "HB  ", 3},
      {"TBI(x", 4, "TBI ", 3},     {"{abc", 4, "    ", 0},         {"HBIXYZ", 4, "HBIX", 6},
      {"", 4, "    ", 0},          {"ab\\cd", 2, "ab", 2},         {"{a b c}", 6, "a b c ", 7},
  };
  for (const auto& c : cases) {
    int j = -9;
    EXPECT_EQ(qvplot::read_str(c.s, j, c.len), c.result) << c.s;
    EXPECT_EQ(j, c.j) << c.s;
  }
}

// The lookup takes the longest run of letters that begins some name, and among the names sharing
// it the first in the table. So "de" finds degree, row 37, before delta, while "del" fits delta
// alone.
TEST(CsIndex, LongestPrefixFirstRowInTableOrder) {
  const auto& names = qvplot::detail::cs_names();
  auto row_of = [&](const char* name) {
    // Rows count from 1, as in cs_index, where 0 means not found. A name missing from the table
    // would give 102 here, one past the last row.
    return static_cast<int>(std::find(names.begin(), names.end(), name) - names.begin()) + 1;
  };
  // The table's order decides abbreviations; a few fixed rows anchor it.
  ASSERT_EQ(names.size(), 101u);
  // The expected rows below are looked up in the same table, so a reordering could pass unnoticed
  // there. These fixed numbers catch it.
  EXPECT_EQ(row_of("date"), 19);
  EXPECT_EQ(row_of("degree"), 37);
  EXPECT_EQ(row_of("cdot"), 48);
  EXPECT_EQ(row_of("alpha"), 65);
  EXPECT_EQ(row_of("Omega"), 101);
  struct IndexCase {
    const char* s;
    const char* row;  // name of the row found, "" for none
    int m;
  };
  // m is the position after the match, counted from 1: "alphabet" matches five letters and gives
  // 6. Without a match it stays at 1.
  const IndexCase cases[] = {
      {"alphabet", "alpha", 6}, {"de", "degree", 3}, {"del", "delta", 4},  {"xi", "xi", 3},
      {"x", "x", 2},            {"timesx", "times", 6}, {"tim", "time", 4}, {"alpha beta", "alpha", 6},
      {"q", "", 1},             {"", "", 1},            {"d", "date", 2},            {"varthetaXY", "vartheta", 9}, {"S", "S", 2},
      {"Si", "Sigma", 3},       {"9x", "9", 2},
  };
  for (const auto& c : cases) {
    int m = -9;
    // An empty row name stands for no match and must not go through row_of, which has no result
    // for it.
    const int want = *c.row ? row_of(c.row) : 0;
    EXPECT_EQ(qvplot::cs_index(names, c.s, m, 9), want) << c.s;
    EXPECT_EQ(m, c.m) << c.s;
  }
  int m = 0;
  // Only the first letter of "ab" is matched in this table, so m comes out as 2.
  EXPECT_EQ(qvplot::cs_index(qvplot::detail::umlaut_letters(), "ab", m, 1), 4);  // a, the fourth row
  EXPECT_EQ(m, 2);
  EXPECT_EQ(qvplot::cs_index(qvplot::detail::umlaut_letters(), "q", m, 1), 0);
}

// A page with every primitive, every path mode, texts in all alignments, boxed and rotated
// texts and a sample of every kind of mark-up; kept as PostScript and PNG for a person to see.
TEST(TestPage, RendersAndIsKeptAsPng) {
  test_support::fresh_dir("testpage");
  qvplot::PsInitArgs init;
  init.paper = "A4";  // portrait, so that the PNG stands upright
  init.fileout = "testpage/page";
  qvplot::ps_init(init);
  // The arguments are the lower left corner and the size on the sheet in mm. Without bg the frame
  // gets no background colour.
  auto placed = [](double x, double y, double w, double h, std::optional<int> bg = std::nullopt) {
    qvplot::PsFrameArgs f;
    f.xbl = x;
    f.ybl = y;
    f.xlen = w;
    f.ylen = h;
    f.clip = 1;
    f.bgcolor = bg;
    return f;
  };
  // On the 210 by 297 mm sheet the upper two frames span 12 to 102 and 108 to 198 across and 195
  // to 275 up; the third lies below them, from 20 to 185. A frame moved or enlarged has to stay
  // clear of the others. Frame 1 has 9 mm to a unit in x and 8 in y, which is why a radius in user
  // units draws an ellipse there.
  qvplot::ps_frame(1, 0, 0, 10, 10, placed(12, 195, 90, 80, 14));
  qvplot::ps_frame(2, 0, 0, 100, 100, placed(108, 195, 90, 80));
  qvplot::ps_frame(3, 0, 0, 100, 100, placed(12, 20, 186, 165));

  // Frame 1: primitives.
  qvplot::ps_line(1, {.x1 = 0.5, .y1 = 0.5, .x2 = 4, .y2 = 2, .color = 2, .lw = 0.5});
  qvplot::ps_line(1, {.x1 = 0.5, .y1 = 1.5, .len = 30, .angle = pi / 8, .pattern = 1});
  qvplot::ps_line(1, {.xm1 = 5, .ym1 = 30, .xm2 = 30, .ym2 = 38, .lw = 0.3, .fill = 5, .closed = 1});
  qvplot::ps_arc(1, {.xu = 7, .yu = 2, .rux = 1.5, .color = 4});                        // ellipse of unequal scales
  qvplot::ps_arc(1, {.xu = 7, .yu = 2, .a2 = 0.1, .r = 15, .color = 2, .lw = 0.5});      // flat: a chord
  qvplot::ps_arc(1, {.xu = 7, .yu = 2, .a1 = 3, .a2 = 2, .r = 5, .color = 3, .lw = 0.4}); // clockwise
  qvplot::ps_arc(1, {.xu = 8.5, .yu = 8.5, .a1 = 0.3, .a2 = 2.2, .r = 8, .fill = 8, .closed = 2});
  qvplot::ps_arc(1, {.xu = 5.5, .yu = 8, .a2 = pi, .r = 6, .fill = 7, .closed = 1});
  qvplot::ps_arc(1, {.xu = 2, .yu = 8.5, .r = 6, .fx = 1, .fy = 0.5, .lw = 0.3});
  qvplot::ps_quad(1, {.xu = 0.5, .yu = 4.5, .w = 12, .h = 6, .color = 1});
  qvplot::ps_quad(1, {.xu = 3, .yu = 4.5, .rc = 2, .w = 12, .h = 6, .fill = 10});
  qvplot::ps_quad(1, {.xu = 7.5, .yu = 5, .w = 10, .angle = 0.3, .shear = 0.4, .color = 9, .lw = 0.4});
  // With ref at one half each way the small box is centred on 7.5, 5, and so marks the point at
  // which the turned box above is placed.
  qvplot::ps_quad(1, {.xu = 7.5, .yu = 5, .w = 3, .fill = 2, .ref = {{0.5, 0.5}}});
  qvplot::ps_quad(1, {.xu = 0.5, .yu = 6.2, .xu2 = 3, .yu2 = 6.8, .color = 6});
  // A connected figure: half circle, straight side, half circle, closed, filled and stroked as one.
  qvplot::ps_arc(1, {.a1 = 0, .a2 = pi, .xl = 30, .yb = 55, .r = 6, .mode = "b"});
  // The pieces have to meet: the first arc is centred on 30, 55 with radius 6 and ends at 24, 55.
  // The line starts there and goes down 8 mm to 24, 47, where the second arc begins.
  qvplot::ps_line(1, {.xm1 = 24, .ym1 = 55, .len = 8, .angle = -pi / 2, .mode = "c"});
  // Colour, width, fill and closing are given with the last piece, as the path is painted once,
  // when it is complete. Closing it draws the right side, from 36, 47 back to 36, 55.
  qvplot::ps_arc(1, {.a1 = pi, .a2 = 2 * pi, .xl = 30, .yb = 47, .r = 6, .color = 4, .lw = 0.4, .fill = 12, .closed = 1,
             .mode = "e"});

  // Frame 2: alignments, rotation, boxes, modes, stored points.
  qvplot::ps_line(2, {.x1 = 50, .y1 = 0, .y2 = 100, .color = 13, .lw = 0.1});
  qvplot::ps_text(2, {.text = "left", .xu = 50, .yu = 92});
  qvplot::ps_text(2, {.text = "centred", .xu = 50, .yu = 84, .align = "c"});
  qvplot::ps_text(2, {.text = "right", .xu = 50, .yu = 76, .align = "r"});
  // A guide at y = 8, from which the two tick labels hang.
  qvplot::ps_line(2, {.x1 = 0, .y1 = 8, .x2 = 100, .color = 13, .lw = 0.1});
  // -0.7 radians is about -40 degrees, as the label says.
  qvplot::ps_text(2, {.text = "tick -40", .xu = 25, .yu = 8, .align = "t", .angle = -0.7});
  qvplot::ps_text(2, {.text = "tick 0", .xu = 75, .yu = 8, .align = "t"});
  qvplot::ps_text(2, {.text = "rotated", .xu = 80, .yu = 40, .size = 5, .angle = pi / 4});
  qvplot::ps_text(2, {.text = "boxed", .xu = 5, .yu = 62, .box = 0.3, .box_fill = 5, .box_lw = 0.2});
  qvplot::ps_text(2, {.text = "square box", .xu = 72, .yu = 62, .align = "c", .box = -0.2, .box_fill = 7, .box_lw = 0.3,
              .box_color = 4});
  qvplot::ps_text(2, {.text = "outlined", .xu = 5, .yu = 52, .size = 7, .lw = 0.1});
  qvplot::ps_text(2, {.text = "filled", .xu = 5, .yu = 42, .size = 7, .fill = 3});
  qvplot::ps_text(2, {.text = "CLIP", .xu = 55, .yu = 30, .size = 8, .mode = 2});
  qvplot::ps_text(2, {.text = "start", .xu = 5, .yu = 32});
  // No position is given, so this goes on from the point that "start" left for frame 2. Another
  // unnamed text in that frame between the two would move it. Its end is stored as MAXLEN for the
  // next line.
  qvplot::ps_text(2, {.text = " and on", .name = "MAXLEN"});
  qvplot::ps_text(2, {.text = "\\it from @MAXLEN", .pname = "MAXLEN", .angle = -0.3});

  // Frame 3: mark-up.
  const char* lines[] = {
      "Greek: \\alpha\\beta\\gamma\\delta\\epsilon \\Gamma\\Delta\\Omega, \\alpha2 twice, \\alpha 2 \\alpha  2",
      "Signs: \\pm \\times \\cdot \\odot \\ll \\gg \\leq \\geq \\neq \\approx \\infty \\sum \\int "
      "\\partial \\nabla \\euro \\degree",
      "Latin-1: \\dag \\ddag \\flq \\frq \\glqq \\grqq \\endash \\emdash \\bullet \\pounds \\yen \\S \\P",
      "Umlauts: \"A\"O\"U\"a\"o\"u\"s \"< \">, octal \\101\\102\\103, \\\"a",
      "Scripts: x^2 x_i x^2_i x_{ij}^{k} e^{-x^2} \\sqrt{2}+\\sqrt{x^2+y^2}",
      "Groups: {\\fs3 small} back, overprint \\ov{/}=, phantom [\\ps{wide}]",
      "Fonts: \\bf bold \\it bold italic \\mf italic \\nf regular \\fn{TR}Times \\fi1 Courier \\fi9 "
      "\\ci2 red \\ci1 black",
      "Spaces: a\\hs3mm b\\vs1mm c\\vs-1mm d|\\9|\\,|\\!|",
      "Escapes: 50\\% C:\\\\dir (paren) \\{x\\}, verbatim \\vt|a^b{c}(d)|",
      "Document: \\user, \\date, \\time, \\file",
  };
  // Ten lines at steps of 9.5 run from 94 down to 8.5, inside the frame's 0 to 100. An eleventh
  // would land at -1, below the frame.
  double y = 94;
  for (const char* line : lines) {
    qvplot::ps_text(3, {.text = line, .xu = 2, .yu = y, .size = 4});
    y -= 9.5;
  }
  // The document has to be ended before it is rendered, or the interpreter would read an
  // unfinished file.
  qvplot::ps_exit();
  EXPECT_RENDERS("testpage/page.ps");
  const auto png = test_support::render_png("testpage/page.ps", "testpage/page.png");
  EXPECT_EQ(png.status, 0) << png.err;
}

}  // namespace
