// The layout's numbered user objects: the texts of each writer, in the order of a layout
// program's calls, and the reader's seam.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/drawing/detail/user_objects.hpp"
#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_layout.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::layout_drawing;

std::string one_line(std::string t) {
  for (char& c : t)
    if (c == '\n') c = ' ';
  return t;
}

// What a beam drawing writes around its drawing, until the beam drawing itself arrives.
void beam_placeholder() {
  lucetra::detail::begin_beam_object();
  qvplot::ps_out({"GS"});
  qvplot::ps_out({"GR"});
}

void programs_frame() { lucetra::lq_frame(-1500, -1500, 1500, 1500, {.xp = 25.0, .yp = 25.0, .scale = 0.06, .gpat = 0}); }

// A layout program's calls: frame, reading, four beam drawings, surfaces, end. Nothing is
// drawn between the object texts but the frame and the surfaces' drawing style, so the
// file shows the sequence as ps_out joins it.
TEST(UserObjects, TheSequenceOfALayoutProgram) {
  auto child = test_support::run_layout_child("objects_sequence", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    programs_frame();
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 1.e-3 # a beam draws nothing while it is read"});
    for (int n = 0; n < 4; ++n) beam_placeholder();
    lucetra::lq_surf({.lw = 0.3});
    EXPECT_EQ(layout().nudo, 6);
    EXPECT_EQ(layout_drawing().duo_bs, 1);
    lucetra::lq_exit();
    EXPECT_EQ(layout_drawing().duo_bs, 0);
  });
  const std::string ps = one_line(child.file("t.ps"));
  const std::string objects =
      "}/LQudo1 DO LQudo1 XO {GS GR "
      "}/LQudo2 DO LQudo2 XO { GS GR "
      "}/LQudo3 DO LQudo3 XO { GS GR "
      "}/LQudo4 DO LQudo4 XO { GS GR "
      "}/LQudo5 DO LQudo5 XO { GS GR "
      "}/LQudo6 DO LQudo6 XO {GS/my 0. def ";
  const std::size_t first = ps.find("}/LQudo1");
  ASSERT_NE(first, std::string::npos) << ps;
  EXPECT_EQ(ps.substr(first, objects.size()), objects);
  // The surfaces' object ends with its "GR" and the end of the run closes it.
  const std::size_t surfaces = first + objects.size();
  const std::string end = " GR }/LQudo7 DO LQudo7 XO GS showpage GR";
  EXPECT_NE(ps.find(end, surfaces), std::string::npos) << ps.substr(surfaces);
  // The frame's object opens with "{" right after the page set-up.
  const std::size_t open = ps.rfind("{ /RC1", first);
  EXPECT_NE(open, std::string::npos);
  EXPECT_EQ(ps.find("LQudo"), first + 2);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(UserObjects, ASecondFrameDrawsIntoTheOpenObject) {
  auto child = test_support::run_layout_child("objects_second_frame", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    test_support::LayoutDocument doc("t.ps");
    programs_frame();
    doc.mark();
    lucetra::lq_frame(0, 0, 10, 10, {.xp = 220.0});
    const auto tokens = test_support::ps_tokens(doc.since());
    EXPECT_NE(tokens.front(), "{");
    EXPECT_EQ(layout().nudo, 0);
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(UserObjects, AReadingWithoutFramesWritesNothing) {
  auto child = test_support::run_layout_child("objects_reading_no_frame", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    EXPECT_FALSE(lucetra::detail::begin_reading_object());
    lucetra::detail::end_reading_object(false);
    EXPECT_EQ(doc.since(), "");
    EXPECT_EQ(layout().nudo, 0);
    EXPECT_EQ(layout_drawing().duo_bs, 0);
    lucetra::lq_exit();
  });
  EXPECT_EQ(child.file("t.ps").find("LQudo"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// A reading whose data switch the drawing off still closes its saved graphics state.
TEST(UserObjects, AReadingClosesWhatItOpened) {
  auto child = test_support::run_layout_child("objects_reading_off", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    programs_frame();
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    const bool opened = lucetra::detail::begin_reading_object();
    EXPECT_TRUE(opened);
    layout().nfrm = 0;  // no layout frames any more
    lucetra::detail::end_reading_object(opened);
    EXPECT_EQ(one_line(doc.since()), "}/LQudo1 DO LQudo1 XO {GS GR ");
    lucetra::lq_exit();
  });
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// The end of a layout at level 2 reopens an object, which the next writer closes; the end of
// the run closes the last one.
TEST(UserObjects, EndAtLevelTwoReopens) {
  auto child = test_support::run_layout_child("objects_level_two", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    programs_frame();
    lucetra::lq_exit(2);
    EXPECT_EQ(layout_drawing().duo_bs, 1);
    test_support::Reading reading;
    reading.end();
    lucetra::lq_exit();
  });
  const std::string ps = one_line(child.file("t.ps"));
  // Between the two: the reading defines the interior colour in the reopened object.
  const std::size_t reopened = ps.find("}/LQudo1 DO LQudo1 XO { ");
  ASSERT_NE(reopened, std::string::npos) << ps;
  EXPECT_NE(ps.find("}/LQudo2 DO LQudo2 XO {GS GR }/LQudo3 DO LQudo3 XO GS showpage GR", reopened), std::string::npos)
      << ps.substr(reopened);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// Objects are numbered per layout; a drawing call after the run has ended writes nothing.
TEST(UserObjects, NumbersStartAgainWithEveryLayout) {
  auto child = test_support::run_layout_child("objects_next_layout", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "t"});
    programs_frame();
    lucetra::lq_surf({.lw = 0.3});
    lucetra::lq_init({.psout = "t"});
    EXPECT_EQ(layout().nudo, 0);
    programs_frame();
    lucetra::lq_surf({.lw = 0.3});
    lucetra::lq_exit();
    lucetra::lq_surf({.lw = 0.3});  // no run, no frame store: nothing
  });
  const std::string ps = one_line(child.file("t.ps"));
  const std::size_t second_page = ps.find("%%Page: 2 2");
  ASSERT_NE(second_page, std::string::npos);
  EXPECT_LT(ps.find("}/LQudo2 DO LQudo2 XO"), second_page);  // closed by the second lq_init
  EXPECT_NE(ps.find("}/LQudo1 DO LQudo1 XO {GS/my 0. def", second_page), std::string::npos);
  EXPECT_NE(ps.find("}/LQudo2 DO LQudo2 XO", second_page), std::string::npos);
  EXPECT_EQ(ps.substr(ps.size() - 6), "%%EOF ");
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
