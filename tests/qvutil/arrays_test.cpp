// Growable arrays: new bounds, fill, the copied overlap, release of the old array, failures.
#include <gtest/gtest.h>

#include <climits>
#include <complex>
#include <optional>
#include <string>
#include <vector>

#include "qvutil/qvutil.hpp"

namespace {

// An integer vector lb..ub holding 10 * i at index i.
qvutil::IntVector tens(int lb, int ub) {
  // Bounds with ub below lb give an allocated vector without elements, and the loop then writes
  // nothing; tens(4, 2) supplies such an old array below.
  qvutil::IntVector v;
  v.allocate(lb, ub, 0);
  for (int i = lb; i <= ub; ++i) v(i) = 10 * i;
  return v;
}

// Reads in index order from the vector's own bounds, so the result shows values but not where they
// start; the bounds need their own checks. Bounds 5..3 give an empty result.
std::vector<int> contents(const qvutil::IntVector& v) {
  std::vector<int> out;
  for (int i = v.lbound(); i <= v.ubound(); ++i) out.push_back(v(i));
  return out;
}

}  // namespace

TEST(GrowableArrays, VectorBoundsFillAndOverlap) {
  struct Case {
    const char* what;
    bool allocated;                    // old array allocated with bounds old_lb..old_ub
    int old_lb, old_ub;
    // In the argument order of alloc_iv, upper bound first. An empty optional stands for an
    // omitted argument: a bound then comes from the old array, or is 1 if there is none, and the
    // fill is 0.
    std::optional<int> ub, lb, fill;
    int want_lb, want_ub;
    std::vector<int> want;
  };
  // Values stay with their index, not their position. In "move" the old 1..10 becomes 5..12:
  // indices 5 to 10 keep 50 to 100, while 11 and 12 lie outside the old bounds and take the fill
  // -1. An old array without elements does not pass on its lower bound: 4..2 with ub 3 gives 1..3,
  // not 4..3.
  const Case cases[] = {
      {"unallocated, no bounds", false, 0, 0, {}, {}, {}, 1, 1, {0}},
      {"unallocated, no bounds, fill", false, 0, 0, {}, {}, 7, 1, 1, {7}},
      {"unallocated, bounds", false, 0, 0, 3, -1, 2, -1, 3, {2, 2, 2, 2, 2}},
      {"same bounds", true, 3, 7, {}, {}, {}, 3, 7, {30, 40, 50, 60, 70}},
      {"shrink", true, 1, 10, 4, {}, {}, 1, 4, {10, 20, 30, 40}},
      {"move", true, 1, 10, 12, 5, -1, 5, 12, {50, 60, 70, 80, 90, 100, -1, -1}},
      {"lower bound below", true, 1, 10, {}, 0, 9, 0, 10, {9, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}},
      {"no overlap", true, 1, 3, 9, 7, 5, 7, 9, {5, 5, 5}},
      {"ub below lb", true, 1, 10, 3, 5, {}, 5, 3, {}},
      {"empty old keeps nothing", true, 4, 2, 3, {}, 1, 1, 3, {1, 1, 1}},
      {"negative bounds", true, -5, -1, 0, -3, {}, -3, 0, {-30, -20, -10, 0}},
  };
  for (const auto& c : cases) {
    qvutil::IntVector old;
    if (c.allocated) old = tens(c.old_lb, c.old_ub);
    // A nonzero value set beforehand, so that the 0 expected below can only come from the call.
    qvutil::rc = 5014;
    auto v = qvutil::alloc_iv(old, c.ub, c.lb, c.fill);
    EXPECT_TRUE(v.allocated()) << c.what;
    EXPECT_FALSE(old.allocated()) << c.what;
    EXPECT_EQ(qvutil::rc, 0) << c.what;
    EXPECT_EQ(v.lbound(), c.want_lb) << c.what;
    EXPECT_EQ(v.ubound(), c.want_ub) << c.what;
    EXPECT_EQ(contents(v), c.want) << c.what;
    // A trace entry left open by the call would show as a depth above 0.
    EXPECT_EQ(qvutil::trace_depth(), 0) << c.what;
  }
}

TEST(GrowableArrays, ResultReplacesThePassedVariable) {
  auto v = tens(1, 3);
  // The call releases the vector it is given, so the result has to be assigned back for v to be
  // usable again.
  v = qvutil::alloc_iv(v, 5);
  ASSERT_TRUE(v.allocated());
  EXPECT_EQ(contents(v), (std::vector<int>{10, 20, 30, 0, 0}));
}

// Every vector member fills and copies its own element type.
TEST(GrowableArrays, OtherElementTypes) {
  qvutil::RealVector r;
  r.allocate(1, 2, 0.0);
  r(1) = 1.5, r(2) = 2.5;
  // The upper bound comes before the lower one, so the new range is 0..3 and both ends are filled
  // around the copied 1..2.
  r = qvutil::alloc_rv(r, 3, 0, -0.25);
  EXPECT_EQ(r.lbound(), 0);
  EXPECT_EQ(r(0), -0.25);
  EXPECT_EQ(r(1), 1.5);
  EXPECT_EQ(r(2), 2.5);
  EXPECT_EQ(r(3), -0.25);
  r = qvutil::alloc_rv(r, 4);
  EXPECT_EQ(r(4), 0.0);

  qvutil::LogVector l;
  l.allocate(1, 2, true);
  // The old elements are true, so false in 3 and 4 shows the default fill and not a spread of old
  // values.
  l = qvutil::alloc_lv(l, 4);
  EXPECT_TRUE(l(1) && l(2));
  EXPECT_FALSE(l(3) || l(4));
  l = qvutil::alloc_lv(l, 5, {}, true);
  EXPECT_TRUE(l(5));

  using C = std::complex<double>;
  qvutil::ComplexVector z;
  z.allocate(1, 1, C(1, -1));
  z = qvutil::alloc_cv(z, 3);
  EXPECT_EQ(z(1), C(1, -1));
  EXPECT_EQ(z(2), C(0, 0));
  // Only index 4 is new here; index 3 already exists from the call before and keeps its zero
  // despite the fill.
  z = qvutil::alloc_cv(z, 4, {}, C(2, 3));
  EXPECT_EQ(z(3), C(0, 0));
  EXPECT_EQ(z(4), C(2, 3));
}

TEST(GrowableArrays, TextsKeepTheirLengthAndCutTheFill) {
  struct Case {
    std::optional<std::string_view> fill;
    std::string want_new;
  };
  const Case cases[] = {{{}, "    "}, {"q", "q   "}, {"xyzzy", "xyzz"}, {"abcd", "abcd"}};
  for (const auto& c : cases) {
    // The element length belongs to the array object and carries over to the result. A fill is
    // fitted to it: "q" is padded to four characters and "xyzzy" loses its last one.
    qvutil::CharArray old(4);
    old.allocate(1, 2, "    ");
    old(1) = "ab  ", old(2) = "cdef";
    auto t = qvutil::alloc_ca(old, 3, {}, c.fill);
    EXPECT_EQ(t.length, 4u);
    EXPECT_FALSE(old.allocated());
    ASSERT_EQ(t.ubound(), 3);
    EXPECT_EQ(t(1), "ab  ");
    EXPECT_EQ(t(2), "cdef");
    EXPECT_EQ(t(3), c.want_new) << (c.fill ? *c.fill : "(none)");
  }
  qvutil::CharArray none(8);
  // Even an unallocated array supplies its length, so the single default element is padded to 8.
  auto one = qvutil::alloc_ca(none, {}, {}, "fill");
  EXPECT_EQ(one.lbound(), 1);
  EXPECT_EQ(one.ubound(), 1);
  EXPECT_EQ(one(1), "fill    ");
}

TEST(GrowableArrays, MatrixBoundsDefaultToOne) {
  // Old matrix 0..2 x 0..2 holding 10 i + j.
  auto make_old = [] {
    qvutil::IntMatrix m;
    m.allocate(0, 2, 0, 2, 0);
    for (int j = 0; j <= 2; ++j)
      for (int i = 0; i <= 2; ++i) m(i, j) = 10 * i + j;
    return m;
  };
  struct Case {
    const char* what;
    qvutil::MatrixBounds b;
    std::optional<int> fill;
    int lb1, ub1, lb2, ub2;
    std::vector<std::vector<int>> want;  // want[i - lb1][j - lb2]
  };
  // Unlike vectors, omitted matrix bounds do not follow the old array: without any bounds the old
  // 0..2 x 0..2 shrinks to the one element (1, 1), which holds 11. With all bounds given, row -1
  // and column 3 lie outside the old matrix and take the fill 5.
  const Case cases[] = {
      {"only upper bounds: row and column 0 dropped", {.ub1 = 3, .ub2 = 2}, -1, 1, 3, 1, 2,
       {{11, 12}, {21, 22}, {-1, -1}}},
      {"no bounds", {}, {}, 1, 1, 1, 1, {{11}}},
      {"all bounds", {.ub1 = 1, .ub2 = 3, .lb1 = -1, .lb2 = 0}, 5, -1, 1, 0, 3,
       {{5, 5, 5, 5}, {0, 1, 2, 5}, {10, 11, 12, 5}}},
      {"empty", {.ub1 = 0, .ub2 = 4}, {}, 1, 0, 1, 4, {}},
  };
  for (const auto& c : cases) {
    auto old = make_old();
    qvutil::rc = 5014;
    auto m = qvutil::alloc_im(old, c.b, c.fill);
    EXPECT_FALSE(old.allocated()) << c.what;
    EXPECT_EQ(qvutil::rc, 0) << c.what;
    ASSERT_TRUE(m.allocated()) << c.what;
    EXPECT_EQ(m.lbound(1), c.lb1) << c.what;
    EXPECT_EQ(m.ubound(1), c.ub1) << c.what;
    EXPECT_EQ(m.lbound(2), c.lb2) << c.what;
    EXPECT_EQ(m.ubound(2), c.ub2) << c.what;
    // Built row by row, so a matrix with rows 1..0 gives an empty list whatever its columns are.
    std::vector<std::vector<int>> got;
    for (int i = m.lbound(1); i <= m.ubound(1); ++i) {
      got.emplace_back();
      for (int j = m.lbound(2); j <= m.ubound(2); ++j) got.back().push_back(m(i, j));
    }
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(GrowableArrays, OtherMatrixTypes) {
  qvutil::RealMatrix r;
  r.allocate(1, 1, 1, 1, 4.5);
  r = qvutil::alloc_rm(r, {.ub1 = 2, .ub2 = 2}, 1.0);
  EXPECT_EQ(r(1, 1), 4.5);
  EXPECT_EQ(r(2, 1), 1.0);
  EXPECT_EQ(r(2, 2), 1.0);

  qvutil::LogMatrix l;
  l = qvutil::alloc_lm(l, {.ub1 = 2, .ub2 = 3});
  EXPECT_EQ(l.extent(1), 2);
  EXPECT_EQ(l.extent(2), 3);
  EXPECT_FALSE(l(2, 3));
  l(1, 1) = true;
  // Growing from 2 to 3 rows makes only row 3 new.
  l = qvutil::alloc_lm(l, {.ub1 = 3, .ub2 = 3}, true);
  EXPECT_TRUE(l(1, 1));
  EXPECT_FALSE(l(2, 3));               // copied, not filled
  EXPECT_TRUE(l(3, 3));

  using C = std::complex<double>;
  qvutil::ComplexMatrix z;
  z.allocate(1, 2, 1, 1, C(1, 2));
  // One dimension shrinks while the other grows: row 2 is dropped and column 2 is filled with
  // zero.
  z = qvutil::alloc_cm(z, {.ub1 = 1, .ub2 = 2});
  EXPECT_EQ(z(1, 1), C(1, 2));
  EXPECT_EQ(z(1, 2), C(0, 0));
}

// A size no array can have ends the process with the member's own message.
TEST(GrowableArraysDeathTest, ImpossibleSizeIsFatal) {
  struct Case {
    const char* pattern;
    // A plain function pointer is enough because the lambdas capture nothing; each makes its own
    // array inside the call.
    void (*call)();
  };
  const Case cases[] = {
      {"FATAL ERROR in ALLOC_IV.*\n.*Allocation of integer vector failed!",
       [] {
         qvutil::IntVector v;
         // These bounds span 4294967296 elements, a count that does not fit in an int.
         qvutil::alloc_iv(v, INT_MAX, INT_MIN);
       }},
      {"FATAL ERROR in ALLOC_CA.*\n.*Allocation of character array failed!",
       [] {
         qvutil::CharArray t(3);
         qvutil::alloc_ca(t, INT_MAX, -1);
       }},
      {"FATAL ERROR in ALLOC_CM.*\n.*Allocation of complex matrix failed!",
       [] {
         qvutil::ComplexMatrix z;
         qvutil::alloc_cm(z, {.ub1 = INT_MAX, .ub2 = INT_MAX});
       }},
      {"FATAL ERROR in ALLOC_LM.*\n.*Allocation of logical matrix failed!",
       [] {
         qvutil::LogMatrix l;
         qvutil::alloc_lm(l, {.ub1 = INT_MAX, .ub2 = 1, .lb1 = -2});
       }},
  };
  // EXPECT_EXIT runs the call in a child process, so the fatal exit does not end the test run;
  // both the exit code 3 and the text on standard error must match.
  for (const auto& c : cases) EXPECT_EXIT(c.call(), testing::ExitedWithCode(3), c.pattern) << c.pattern;
}
