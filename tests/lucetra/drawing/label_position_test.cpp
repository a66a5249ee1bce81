// Label-position texts read into letters, offsets and a size factor.
#include <gtest/gtest.h>

#include "lucetra/drawing/detail/label_position.hpp"

namespace {

using lucetra::detail::read_label_position;

TEST(LabelPosition, LettersAndNumbers) {
  // Parts a text leaves out keep their defaults: horizontal 'l', vertical blank, offsets 0, factor
  // 1.
  struct Case {
    const char* what;
    const char* text;
    char h, v;
    double dx, dy, f;
  };
  // A null value uses up its place but keeps the default: "l 1,,3" gives dx 1, dy 0, f 3, and "l
  // 2* 5" passes over both offsets so that 5 lands in f.
  const Case cases[] = {
      {"letters and two numbers", "lc9,-7", 'l', 'c', 9, -7, 1},
      {"t is no horizontal letter", "t 5 3", 'l', 't', 5, 3, 1},
      {"numbers only", "5 3", 'l', ' ', 5, 3, 1},
      {"three numbers", "cc 1 2 0.5", 'c', 'c', 1, 2, 0.5},
      {"upper case", "RB", 'r', 'b', 0, 0, 1},
      {"a horizontal letter alone", "r", 'r', ' ', 0, 0, 1},
      {"blank", "                ", 'l', ' ', 0, 0, 1},
      {"empty", "", 'l', ' ', 0, 0, 1},
      {"padded to 16", "lb 1 2          ", 'l', 'b', 1, 2, 1},
      {"a null value between commas", "l 1,,3", 'l', ' ', 1, 0, 3},
      {"a leading comma", "l,2", 'l', ' ', 0, 2, 1},
      {"blanks around a comma", "l 1 , 2", 'l', ' ', 1, 2, 1},
      {"a fourth number is not read", "c 1 2 3 x", 'c', ' ', 1, 2, 3},
      {"a slash ends the numbers", "l 1/ x", 'l', ' ', 1, 0, 1},
      {"a repeat count", "l 2*4", 'l', ' ', 4, 4, 1},
      {"repeated null values", "l 2* 5", 'l', ' ', 0, 0, 5},
      {"exponents", "l 1e1 2d-1 .5", 'l', ' ', 10, 0.2, 0.5},
      {"an exponent by its sign", "l 1.5+1", 'l', ' ', 15, 0, 1},
      {"signs", "l +3 -.5 5.", 'l', ' ', 3, -0.5, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto p = read_label_position(c.text);
    // Stops the test at the first refused text, because the checks below dereference the optional;
    // the remaining cases then do not run.
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(p->horizontal, c.h);
    EXPECT_EQ(p->vertical, c.v);
    EXPECT_DOUBLE_EQ(p->dx, c.dx);
    EXPECT_DOUBLE_EQ(p->dy, c.dy);
    EXPECT_DOUBLE_EQ(p->f, c.f);
  }
}

TEST(LabelPosition, NumbersThatCannotBeRead) {
  // One bad value refuses the whole text, even after a good number as in "l 1 'a'". The x in "c 1
  // 2 3 x" above does no harm, since reading ends after three numbers.
  const char* texts[] = {"lb x", "l 1..2", "l 1e", "l inf", "l nan", "l 0*3", "l *3", "l 1 'a'", "l 0x10", "l 1e999"};
  for (const char* t : texts) EXPECT_FALSE(read_label_position(t).has_value()) << t;
}

}  // namespace
