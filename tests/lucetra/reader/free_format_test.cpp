// Numbers of the standard free format: integer and real items, repeats, nulls
// and lists.
#include "lucetra/reader/detail/free_format.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using lucetra::detail::free_integer;
using lucetra::detail::free_real;
using lucetra::detail::free_reals;

// A text either fails to read, giving no result, or reads as an item that is null or holds a
// value, so the table keeps these apart.
TEST(FreeFormat, IntegerItems) {
  struct Case {
    const char* text;
    bool reads;
    bool null;
    int value;
  };
  // A separator ends the item, so "5/2" reads as 5. A repeat yields its value, so "3*2" is 2, and
  // "3*" repeats a null. One above the largest 32-bit integer fails instead of wrapping.
  const Case cases[] = {
      {"3", true, false, 3},        {" -12 ", true, false, -12}, {"+7", true, false, 7},
      {"5/2", true, false, 5},      {"3*2", true, false, 2},     {"3*", true, true, 0},
      {"", true, true, 0},          {"  ", true, true, 0},       {",4", true, true, 0},
      {"2147483647", true, false, 2147483647}, {"2147483648", false, false, 0},
      {"3.", false, false, 0},      {"1e3", false, false, 0},    {"2*x", false, false, 0},
      {"-", false, false, 0},       {"'3'", false, false, 0},
  };
  for (const Case& c : cases) {
    const auto v = free_integer(c.text);
    ASSERT_EQ(v.has_value(), c.reads) << c.text;
    if (!v) continue;
    EXPECT_EQ(v->null, c.null) << c.text;
    // A null carries no value to compare, so the 0 in those rows is only filler.
    if (!c.null) {
      EXPECT_EQ(v->value, c.value) << c.text;
    }
  }
}

TEST(FreeFormat, RealItems) {
  struct Case {
    const char* text;
    bool reads;
    double value;
  };
  // D works as an exponent letter like E, so "1.5D-2" is 0.015. An exponent needs its letter,
  // digits after it and a number before it, which rules out "1+3", "1e" and "e3".
  const Case cases[] = {
      {"3.", true, 3.0},   {".5", true, 0.5},     {"1e3", true, 1000.0}, {"1.5D-2", true, 0.015},
      {"-2E+1", true, -20.0}, {"2*0.5", true, 0.5}, {"7", true, 7.0},    {"1.5,2", true, 1.5},
      {"e3", false, 0.0},  {"1e", false, 0.0},    {"1.2.3", false, 0.0}, {"inf", false, 0.0},
      {"nan", false, 0.0}, {"1+3", false, 0.0},
  };
  for (const Case& c : cases) {
    const auto v = free_real(c.text);
    ASSERT_EQ(v.has_value(), c.reads) << c.text;
    if (v) {
      EXPECT_DOUBLE_EQ(v->value, c.value) << c.text;
    }
  }
}

TEST(FreeFormat, Lists) {
  auto v = free_reals("1.45, 1.5", 2);
  ASSERT_TRUE(v);
  EXPECT_EQ((*v)[0].value, 1.45);
  EXPECT_EQ((*v)[1].value, 1.5);

  v = free_reals("1.5,", 2);  // the missing item is null
  ASSERT_TRUE(v);
  EXPECT_FALSE((*v)[0].null);
  EXPECT_TRUE((*v)[1].null);

  v = free_reals(",,3 4", 4);  // two nulls, then blank-separated values
  ASSERT_TRUE(v);
  EXPECT_TRUE((*v)[0].null);
  EXPECT_TRUE((*v)[1].null);
  EXPECT_EQ((*v)[2].value, 3.0);
  EXPECT_EQ((*v)[3].value, 4.0);

  v = free_reals("1000000*2.", 3);  // a repeat gives no more than the values wanted
  ASSERT_TRUE(v);
  // The list's size follows the count asked for, so a repeat of a million still yields three
  // items.
  EXPECT_EQ(v->size(), 3u);
  EXPECT_EQ((*v)[2].value, 2.0);

  v = free_reals("1, 2 / 3", 3);  // a slash ends the list
  ASSERT_TRUE(v);
  // The 3 after the slash is not read, so the third item stays null.
  EXPECT_TRUE((*v)[2].null);

  // One unreadable item fails the whole list, even when the items before it are good.
  EXPECT_FALSE(free_reals("1, x", 2));
  EXPECT_FALSE(free_reals("1,1]", 3));
  // Asking for no items succeeds with an empty list, which differs from a failed read.
  EXPECT_TRUE(free_reals("", 0)->empty());
}

}  // namespace
