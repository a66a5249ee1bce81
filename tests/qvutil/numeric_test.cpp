// Numeric tools: tolerant comparison, rounding, wrapping and unwrapping of phases,
// the minimum search, spaced vectors and affine maps.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "qvutil/qvutil.hpp"

using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

constexpr double pi = 3.141592653589793;

// Each search resumes one character after the last hit, so overlapping hits count too. The minimum
// tests use it to show that a message came exactly once, which a plain find cannot.
int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (auto pos = text.find(what); pos != std::string::npos; pos = text.find(what, pos + 1)) ++n;
  return n;
}

// s_rd is the tolerance that the library keeps between calls. It is put back to 0, exact
// comparison, on both sides of a test, so that a value set in one cannot loosen the comparisons in
// another.
class Comparison : public testing::Test {
 protected:
  void SetUp() override { qvutil::s_rd = 0.0; }
  void TearDown() override { qvutil::s_rd = 0.0; }
};

}  // namespace

// ---------------------------------------------------------------- less, equal

TEST_F(Comparison, RelativeTolerance) {
  struct Case {
    double a, b;
    std::optional<double> rd;
    bool less, equal;
  };
  // An rd of {} means not given, so s_rd applies. less is false both for values equal within the
  // tolerance and for a truly greater first value, which is why less and equal are checked side by
  // side: with 1e-6, 1 and 1 + 1e-7 are equal and so not less.
  const Case cases[] = {
      {1.0, 1.0 + 1e-7, 1e-6, false, true},
      {1.0, 1.0 + 1e-5, 1e-6, true, false},
      {1.0 + 1e-5, 1.0, 1e-6, false, false},
      // Negative values compare like positive ones: the tolerance never turns negative.
      {-1.0, -1.0, 1e-6, false, true},
      {-1.0 - 1e-7, -1.0, 1e-6, false, true},
      {-1.0 - 1e-5, -1.0, 1e-6, true, false},
      {-2.0, 2.0, 1e-6, true, false},
      // Without rd and with s_rd at 0 the comparisons are exact.
      {1.0, 1.0, {}, false, true},
      {1.0, 1.0 + 1e-15, {}, true, false},
      {0.0, 0.0, {}, false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(qvutil::less(c.a, c.b, c.rd), c.less) << c.a << " " << c.b;
    EXPECT_EQ(qvutil::equal(c.a, c.b, c.rd), c.equal) << c.a << " " << c.b;
  }
}

TEST_F(Comparison, SetKeepsTheToleranceForLaterCalls) {
  // The fourth argument is stored halved, 1e-6 for 2e-6, and takes the place of rd in later calls
  // that give none.
  EXPECT_TRUE(qvutil::equal(1.0, 1.0, std::nullopt, 2e-6));
  EXPECT_DOUBLE_EQ(qvutil::s_rd, 1e-6);
  struct Case {
    double b;
    std::optional<double> rd;
    bool less, equal;
  };
  const Case cases[] = {
      {1.0 + 1.5e-6, {}, false, true},   // t = 1e-6 from the set value
      {1.0 + 3e-6, {}, true, false},
      {1.0 + 1.5e-6, 0.0, true, false},  // rd still wins over the kept value
  };
  // An rd of 0.0 is not the same as no rd: it demands an exact comparison for this call even
  // though a tolerance is kept.
  for (const auto& c : cases) {
    EXPECT_EQ(qvutil::less(1.0, c.b, c.rd), c.less) << c.b;
    EXPECT_EQ(qvutil::equal(1.0, c.b, c.rd), c.equal) << c.b;
  }
  // Setting 0 makes the comparisons exact again.
  EXPECT_TRUE(qvutil::less(1.0, 1.0 + 1.5e-6, std::nullopt, 0.0));
  EXPECT_EQ(qvutil::s_rd, 0.0);
  EXPECT_FALSE(qvutil::equal(1.0, 1.0 + 1.5e-6));
}

// ---------------------------------------------------------------- round

TEST(Rounding, SignificantDigitsAndDecimals) {
  struct Case {
    double x;
    std::optional<int> nsig, ndec;
    double want;
  };
  // For 1.5e308 with no significant digits, the rounding step would be 1e309, more than a double
  // can hold; the result has to be 0 and not infinity or NaN.
  const Case cases[] = {
      {1234.5, 2, {}, 1200.0},
      {3.14159, {}, 2, 3.14},
      {0.0, 3, {}, 0.0},
      {999.7, 3, {}, 1000.0},
      {-999.7, 3, {}, -1000.0},
      {0.012345, 3, {}, 0.0123},
      {1000.0, 2, {}, 1000.0},
      {3.14159, 2, 4, 3.1},              // nsig goes before ndec
      {0.4, -1, {}, 0.0},                // nsig below 0 counts as 0
      {2.5, {}, 0, 3.0},                 // halves away from zero
      {-2.5, {}, 0, -3.0},
      {1234.5, {}, -2, 1235.0},          // ndec below 0 counts as 0
      {7.77, {}, {}, 7.77},              // neither given: unchanged
      {1e-310, 2, {}, 1e-310},           // next to zero: unchanged
      {5.5, {}, 400, 5.5},               // more decimals than a real holds: unchanged
      {1.5e308, 0, {}, 0.0},
  };
  // In a failure message, -99 stands for an argument that was not given.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(qvutil::round(c.x, c.nsig, c.ndec), c.want)
        << c.x << " nsig " << c.nsig.value_or(-99) << " ndec " << c.ndec.value_or(-99);
}

// ---------------------------------------------------------------- degree

// The degree factor is the double of pi / 180 that every angle in degrees (page rotations,
// arcs, FINESSE angles) is written with: another double would move their last digits.
static_assert(qvutil::degree == 0.017453292519943295);
// Dividing the double of pi by 180 must give the very same double as the literal above, so that
// both ways of writing the factor agree to the last bit. It is checked while compiling.
static_assert(qvutil::degree == 3.141592653589793 / 180.0);

// ---------------------------------------------------------------- wrapping

TEST(Wrapping, ScalarIntoOnePeriod) {
  struct Case {
    double x;
    std::optional<double> period, centre;
    double want;
  };
  // Whole periods are added or taken away: 3.5 pi loses 4 pi and becomes -0.5 pi. Around the
  // centre pi the range is 0 to 2 pi, so it loses only one period and becomes 1.5 pi. With period
  // 4 and centre 10 the range is 8 to 12, and 7 moves up to 11.
  const Case cases[] = {
      {3.5 * pi, {}, {}, -0.5 * pi},
      {3.5 * pi, {}, pi, 1.5 * pi},
      {pi, {}, {}, -pi},                 // the upper end belongs to the next period
      {-pi, {}, {}, -pi},
      {-7.5 * pi, {}, {}, 0.5 * pi},
      {7.0, -4.0, {}, -1.0},             // the period's sign does not matter
      {7.0, 4.0, 10.0, 11.0},
      {5.0, 0.0, {}, 5.0},               // a period of 0 leaves the value alone
  };
  for (const auto& c : cases) EXPECT_NEAR(qvutil::wrap_s(c.x, c.period, c.centre), c.want, 1e-12) << c.x;
}

TEST(Wrapping, VectorAndMatrixKeepTheirShape) {
  // A period of 4 and these values are exact in binary, so the comparison can be exact as well: 7
  // - 8 = -1 and -7 + 8 = 1.
  auto v = qvutil::wrap_v({0.5, 7.0, -7.0}, 4.0, 0.0);
  EXPECT_EQ(v, (std::vector<double>{0.5, -1.0, 1.0}));

  qvutil::RealMatrix m;
  // The arguments are the first and last row, the first and last column, and the fill value.
  // Bounds other than 1 show whether the result takes over the matrix's own indexing.
  m.allocate(0, 1, 2, 3, 0.0);
  m(0, 2) = 3.5 * pi, m(1, 2) = 0.25, m(0, 3) = -3.0 * pi, m(1, 3) = 2.0 * pi;
  auto w = qvutil::wrap_m(m);
  ASSERT_TRUE(w.allocated());
  EXPECT_EQ(w.lbound(1), 0);
  EXPECT_EQ(w.ubound(1), 1);
  EXPECT_EQ(w.lbound(2), 2);
  EXPECT_EQ(w.ubound(2), 3);
  EXPECT_NEAR(w(0, 2), -0.5 * pi, 1e-12);
  EXPECT_NEAR(w(1, 2), 0.25, 1e-12);
  EXPECT_NEAR(w(0, 3), -pi, 1e-12);
  EXPECT_NEAR(w(1, 3), 0.0, 1e-12);
}

// ---------------------------------------------------------------- unwrap_v

namespace {

// Each value is computed from its index and not by adding up, so rounding errors do not pile up
// along the ramp.
std::vector<double> ramp(int n, double first, double slope) {
  std::vector<double> v;
  for (int i = 0; i < n; ++i) v.push_back(first + slope * i);
  return v;
}

}  // namespace

// Unwrapping can only recover the ramp when neighbours differ by less than half a period; the
// steepest slope here, 2.5, stays below pi. The start points at the front, in the middle and at
// the end exercise the forward and the backward pass, alone and together.
TEST(Unwrapping, VectorOfAWrappedRamp) {
  struct Case {
    double slope;
    int start;
    double offset;
  };
  const Case cases[] = {{0.9, 1, 0.0}, {0.9, 10, 0.0}, {0.9, 20, 0.0}, {-1.1, 7, 0.0}, {2.5, 4, 2 * pi},
                        {0.9, 10, 0.3}};
  for (const auto& c : cases) {
    auto truth = ramp(20, -3.0, c.slope);
    auto wrapped = qvutil::wrap_v(truth);
    CaptureStderr();
    auto out = qvutil::unwrap_v(wrapped, {.offset = c.offset, .start = c.start});
    EXPECT_EQ(GetCapturedStderr(), "") << c.slope << " " << c.start;
    ASSERT_EQ(out.size(), truth.size());
    // The start value plus the offset is kept; every other value follows the ramp from it.
    double shift = wrapped[c.start - 1] + c.offset - truth[c.start - 1];
    for (std::size_t i = 0; i < out.size(); ++i)
      EXPECT_NEAR(out[i], truth[i] + shift, 1e-9) << "slope " << c.slope << " start " << c.start << " i " << i;
  }
}

// False in the mask means that the point is not valid. Such a point gets the value of the
// neighbour from which the pass arrives. The true value at the start, -3 + 6 * 0.9 = 2.4, lies
// inside one period, so the expected values need no shift.
TEST(Unwrapping, MaskedPointTakesTheReference) {
  auto truth = ramp(12, -3.0, 0.9);
  auto wrapped = qvutil::wrap_v(truth);
  qvutil::LogVector mask;
  mask.allocate(1, 12, true);
  mask(5) = false;
  mask(9) = false;
  auto out = qvutil::unwrap_v(wrapped, {.start = 7, .mask = &mask});
  for (int i = 1; i <= 12; ++i) {
    // Point 5 is reached from 6 (backward pass), point 9 from 8 (forward pass).
    double want = i == 5 ? truth[5] : i == 9 ? truth[7] : truth[static_cast<std::size_t>(i - 1)];
    EXPECT_NEAR(out[static_cast<std::size_t>(i - 1)], want, 1e-9) << i;
  }
  // The mask is also an output, since failed points are marked in it. A run without failures must
  // leave it as it was, masked points included.
  EXPECT_FALSE(mask(5));
  EXPECT_FALSE(mask(9));
  EXPECT_TRUE(mask(6) && mask(10));
}

// The first step of -4 is more than half a period and is lifted by 2 pi; the next one needs
// another period on top, 4 pi in all. Such a run means that the data are too coarse to follow. The
// error is reported, but the corrected values are returned all the same.
TEST(Unwrapping, TwoCorrectionsInARowFail) {
  const std::vector<double> v = {0.0, -4.0, -8.0};  // each step needs a period upward
  const std::vector<double> want = {0.0, -4.0 + 2 * pi, -8.0 + 4 * pi};
  for (bool with_mask : {false, true}) {
    qvutil::LogVector mask;
    // Without this allocation the mask is still handed over, and it must then count as no mask at
    // all.
    if (with_mask) mask.allocate(1, 3, true);
    CaptureStderr();
    auto out = qvutil::unwrap_v(v, {.mask = &mask});
    std::string err = GetCapturedStderr();
    EXPECT_NE(err.find("ERROR in UNWRAP_V"), std::string::npos) << err;
    EXPECT_NE(err.find("Unwrapping failed!  Point density too low."), std::string::npos) << err;
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(out[i], want[i], 1e-12) << i;
    if (with_mask) {
      EXPECT_TRUE(mask(1));
      EXPECT_TRUE(mask(2));
      EXPECT_FALSE(mask(3));  // the second correction in a row marks the point
    }
  }
}

// The second value is about 1e15 periods away, so adding or removing one period at a time would
// never come to an end. Doubles near 1e12 are about 1e-4 apart, so the result can only be expected
// within a period. A period of 0 leaves the data unchanged.
TEST(Unwrapping, FarOffValuesDoNotStall) {
  auto out = qvutil::unwrap_v({0.0, 1e12, 0.5}, {.period = 1e-3});
  ASSERT_EQ(out.size(), 3u);
  EXPECT_NEAR(out[1], 0.0, 1e-3);
  auto zero = qvutil::unwrap_v({0.0, 9.0, -9.0}, {.period = 0.0});
  EXPECT_EQ(zero, (std::vector<double>{0.0, 9.0, -9.0}));
}

// A masked start has no value to begin from, and a start past the end has no element, so neither
// can be worked around. In the patterns, a dot stands for any one character and saves escaping
// brackets.
TEST(UnwrappingDeathTest, BadStartIsFatal) {
  EXPECT_EXIT(
      {
        qvutil::LogVector mask;
        mask.allocate(1, 3, true);
        mask(2) = false;
        qvutil::unwrap_v({0.0, 1.0, 2.0}, {.start = 2, .mask = &mask});
      },
      testing::ExitedWithCode(3), "FATAL ERROR in UNWRAP_V.*Start point for unwrapping is an invalid point!");
  EXPECT_EXIT(qvutil::unwrap_v({0.0, 1.0, 2.0}, {.start = 4}), testing::ExitedWithCode(3),
              "Start point for unwrapping is outside the data .start=4.!");
  // No start is given here, so the search begins at the first element, which is the masked one.
  EXPECT_EXIT(
      {
        qvutil::LogMatrix mask;
        mask.allocate(1, 2, 1, 2, true);
        mask(1, 1) = false;
        qvutil::RealMatrix m;
        m.allocate(1, 2, 1, 2, 0.0);
        qvutil::unwrap_m(m, {.mask = &mask});
      },
      testing::ExitedWithCode(3), "FATAL ERROR in UNWRAP_M.*Start point for unwrapping is an invalid point!");
}

// ---------------------------------------------------------------- unwrap_m

namespace {

// The plane 0.5 i + 0.8 j - 3 on rows 1..6 and columns 1..7.
double plane(int i, int j) { return 0.5 * i + 0.8 * j - 3.0; }

// The steps of 0.5 and 0.8 between neighbours are well below half a period, so the plane can be
// recovered without doubt from any start point.
qvutil::RealMatrix wrapped_plane() {
  qvutil::RealMatrix m;
  m.allocate(1, 6, 1, 7, 0.0);
  for (int j = 1; j <= 7; ++j)
    for (int i = 1; i <= 6; ++i) m(i, j) = qvutil::wrap_s(plane(i, j));
  return m;
}

}  // namespace

TEST(Unwrapping, MatrixOfAWrappedPlane) {
  struct Case {
    int i0, j0;
    double offset;
  };
  const Case cases[] = {{1, 1, 0.0}, {3, 4, 0.0}, {6, 7, 0.0}, {2, 5, 2 * pi}};
  auto m = wrapped_plane();
  for (const auto& c : cases) {
    CaptureStderr();
    auto out = qvutil::unwrap_m(m, {.offset = c.offset, .i0 = c.i0, .j0 = c.j0});
    EXPECT_EQ(GetCapturedStderr(), "");
    // The start point keeps its wrapped value, and all others follow it. At (6, 7) the plane is 3
    // + 5.6 - 3 = 5.6, which wraps to 5.6 - 2 pi, so the whole result lies one period lower. At
    // (1, 1) the value -1.7 is unchanged by wrapping and only the offset remains.
    double shift = m(c.i0, c.j0) + c.offset - plane(c.i0, c.j0);
    for (int j = 1; j <= 7; ++j)
      for (int i = 1; i <= 6; ++i)
        EXPECT_NEAR(out(i, j), plane(i, j) + shift, 1e-9) << "start " << c.i0 << "," << c.j0 << " at " << i << "," << j;
  }
}

TEST(Unwrapping, MatrixMaskedPointsBorrowAValue) {
  auto m = wrapped_plane();
  qvutil::LogMatrix mask;
  mask.allocate(1, 6, 1, 7, true);
  mask(5, 5) = false;                  // previous row valid: takes the value of row 4
  mask(6, 5) = false;                  // previous row masked, neighbour column valid: takes (6, 4)
  mask(3, 6) = false;                  // at row i0: takes the reference, (3, 5)
  mask(2, 4) = false;                  // start column: takes the previous row of the pass, (3, 4)
  auto out = qvutil::unwrap_m(m, {.i0 = 3, .j0 = 4, .mask = &mask});
  double shift = m(3, 4) - plane(3, 4);
  EXPECT_NEAR(out(5, 5), plane(4, 5) + shift, 1e-9);
  EXPECT_NEAR(out(6, 5), plane(6, 4) + shift, 1e-9);
  EXPECT_NEAR(out(3, 6), plane(3, 5) + shift, 1e-9);
  EXPECT_NEAR(out(2, 4), plane(3, 4) + shift, 1e-9);
  // Every valid point must still come out as if nothing had been masked; a borrowed value must not
  // carry an error on to its neighbours.
  for (int j = 1; j <= 7; ++j)
    for (int i = 1; i <= 6; ++i)
      if (mask(i, j)) {
        EXPECT_NEAR(out(i, j), plane(i, j) + shift, 1e-9) << i << "," << j;
      }
}

TEST(Unwrapping, MatrixKeepsItsBounds) {
  qvutil::RealMatrix m;
  m.allocate(0, 2, -1, 0, 0.0);
  for (int j = -1; j <= 0; ++j)
    for (int i = 0; i <= 2; ++i) m(i, j) = qvutil::wrap_s(2.0 * i + 1.5 * j);
  auto out = qvutil::unwrap_m(m);
  ASSERT_TRUE(out.allocated());
  EXPECT_EQ(out.lbound(1), 0);
  EXPECT_EQ(out.lbound(2), -1);
  // Without i0 and j0 the start is the first element by the matrix's own bounds, here (0, -1),
  // where the true value is 2 * 0 + 1.5 * (-1) = -1.5.
  double shift = m(0, -1) - (-1.5);
  for (int j = -1; j <= 0; ++j)
    for (int i = 0; i <= 2; ++i) EXPECT_NEAR(out(i, j), 2.0 * i + 1.5 * j + shift, 1e-9) << i << "," << j;
}

// ---------------------------------------------------------------- minimum

namespace {

// The -99 shows in a failed check that the search never wrote a status, and ended stays false when
// the call limit was reached first.
struct SearchResult {
  double x = 0.0;
  int status = -99;
  int calls = 0;
  bool ended = false;
  std::string err;
};

// Runs one search to its end (or 1000 calls) as a caller of the reverse communication does.
SearchResult search(const std::function<double(double)>& f, double x, const qvutil::MinimumArgs& args) {
  SearchResult r;
  // The arguments are copied because the status pointer has to point into this call's result,
  // while the table entries stay constant.
  qvutil::MinimumArgs a = args;
  a.rc = &r.status;
  CaptureStderr();
  // The limit keeps a search that never ends from hanging the test; ended then reports it.
  while (r.calls < 1000) {
    ++r.calls;
    // minimum does not call the function itself. It gets x and the value there and, as long as it
    // returns false, moves x to the next point to evaluate. When it returns true, x holds the
    // result.
    if (qvutil::minimum(x, f(x), a)) {
      r.ended = true;
      break;
    }
  }
  r.err = GetCapturedStderr();
  r.x = x;
  return r;
}

}  // namespace

TEST(MinimumSearch, FindsTheMinimumInside) {
  struct Case {
    const char* what;
    std::function<double(double)> f;
    double x0;
    qvutil::MinimumArgs args;
    double want;
  };
  // The second case gives the bounds in reverse order, which must work as well. Its minimum is
  // where exp(x) = 2, at log(2), about 0.693.
  const Case cases[] = {
      {"parabola, default bounds", [](double x) { return (x - 3) * (x - 3) + 1; }, 2.0, {}, 3.0},
      {"exp(x) - 2x", [](double x) { return std::exp(x) - 2 * x; }, 0.5, {.xl = 2.0, .xu = 0.1}, std::log(2.0)},
      {"quartic, negative bounds", [](double x) { return std::pow(x + 1.5, 4) + 0.5 * (x + 1.5) * (x + 1.5); },
       -1.0, {.xl = -4.0, .xu = -0.5, .tol = 1e-8}, -1.5},
  };
  for (const auto& c : cases) {
    auto r = search(c.f, c.x0, c.args);
    EXPECT_TRUE(r.ended) << c.what;
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_NEAR(r.x, c.want, 1e-4) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    // The search spans many calls, and each of them must take its name off the trace again, also
    // when it returns to ask for another value.
    EXPECT_EQ(qvutil::trace_depth(), 0) << c.what;
  }
}

// A negative maxit allows the bounds to be widened, and its absolute value limits the iterations.
// Without that permission, the search ends on the bound with status 1 (below) or 2 (above). With
// it, the search goes on to the true minimum and returns -1 or -2, so the sign tells whether an
// extension led to a result.
TEST(MinimumSearch, MinimumBeyondABound) {
  struct Case {
    const char* what;
    double centre;                     // of (x - centre)^2, searched in [1, 4] from 2
    int maxit;
    int status;
    double want;
    const char* message;
  };
  const Case cases[] = {
      {"below, not allowed", 0.5, 100, 1, 1.0, "Minimum not found!  Probably below 'xl'"},
      {"above, not allowed", 10.0, 100, 2, 4.0, "Minimum not found!  Probably above 'xu'"},
      {"below, extended", 0.5, -100, -1, 0.5, "Search extended to values beyond 'xl'"},
      {"above, extended", 6.0, -100, -2, 6.0, "Search extended to values beyond 'xu'"},
      // Every extension starts the bracket again; the iterations of all of them count.
      {"far below, extended more than once", 0.01, -500, -1, 0.01, "Search extended to values beyond 'xl'"},
      {"far below, too few iterations", 0.01, -100, 3, 0.01, "Search extended to values beyond 'xl'"},
  };
  for (const auto& c : cases) {
    auto f = [&](double x) { return (x - c.centre) * (x - c.centre); };
    auto r = search(f, 2.0, {.xl = 1.0, .xu = 4.0, .maxit = c.maxit});
    EXPECT_TRUE(r.ended) << c.what;
    EXPECT_EQ(r.status, c.status) << c.what;
    // After running out of iterations, x is wherever the search stopped, so only the status and
    // the message can be checked.
    if (c.status != 3) {
      EXPECT_NEAR(r.x, c.want, 1e-4 * std::max(1.0, c.want)) << c.what;
    }
    // The message must come once per search, even when the bounds are extended several times.
    EXPECT_EQ(count_of(r.err, c.message), 1) << c.what << "\n" << r.err;
  }
}

TEST(MinimumSearch, BoundsThatCannotBeExtended) {
  // A bound of 0 or bounds of opposite signs cannot be widened geometrically: the search
  // ends as if the extension were not allowed.
  struct Case {
    double xl, xu, centre;
    int status;
    const char* message;
  };
  const Case cases[] = {{-2.0, 0.0, -5.0, 1, "Probably below 'xl'"},
                        {-1.0, 2.0, -5.0, 1, "Probably below 'xl'"},
                        {0.0, 2.0, 5.0, 2, "Probably above 'xu'"},
                        {-1.0, 2.0, 5.0, 2, "Probably above 'xu'"}};
  for (const auto& c : cases) {
    auto f = [&](double x) { return (x - c.centre) * (x - c.centre); };
    // The start 1 + xl lies inside the bounds in all four cases, so the complaint about a start
    // outside cannot be what ends the search. The negative maxit asks for the extension that these
    // bounds rule out.
    auto r = search(f, 1.0 + c.xl, {.xl = c.xl, .xu = c.xu, .maxit = -100});
    EXPECT_TRUE(r.ended) << c.xl << " " << c.xu;
    EXPECT_EQ(r.status, c.status) << c.xl << " " << c.xu;
    // Widening a bound of 0 by a factor could lead to infinity or NaN; the x handed back must
    // still be usable.
    EXPECT_TRUE(std::isfinite(r.x)) << c.xl << " " << c.xu;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("Search extended"), std::string::npos) << r.err;
  }
}

TEST(MinimumSearch, IterationLimitAndStartOutside) {
  // cosh has its minimum at 3 like the parabola above, but it is not quadratic.
  auto f = [](double x) { return std::cosh(x - 3); };
  auto limited = search(f, 2.0, {.maxit = 3});
  EXPECT_TRUE(limited.ended);
  EXPECT_EQ(limited.status, 3);
  EXPECT_EQ(limited.calls, 5);         // four calls go on, the fifth ends the search
  EXPECT_NE(limited.err.find("Maximum number of 3 iterations exceeded!"), std::string::npos) << limited.err;

  // The bad start is reported once, although the search may take several calls until it ends.
  auto outside = search(f, 5.0, {.xl = 1.0, .xu = 4.0});
  EXPECT_TRUE(outside.ended);
  EXPECT_EQ(count_of(outside.err, "'x' should be inside the intervall [xl,xu] !"), 1) << outside.err;

  // The next search starts afresh.
  auto fresh = search(f, 2.0, {});
  EXPECT_EQ(fresh.status, 0);
  EXPECT_NEAR(fresh.x, 3.0, 1e-4);
}

// ---------------------------------------------------------------- vector

TEST(SpacedVectors, LinearMidpointAndExponential) {
  struct Case {
    const char* what;
    int npt;
    double beg;
    qvutil::VectorArgs args;
    bool give_step;                    // hand over a step variable holding step_in
    double step_in;
    std::vector<double> want;
    double want_step;                  // the step variable after the call
  };
  // Midpoints split the range into npt cells: 4 cells from 0 to 1 are 0.25 wide and the first
  // centre is 0.125. One point still reports a step, 9 - 7 = 2, so there is no division by npt - 1
  // = 0. With end given, exp only selects the spacing; without end and step, its value is the
  // factor.
  const Case cases[] = {
      {"linear with end", 5, 1.0, {.end = 3.0}, true, 0.0, {1.0, 1.5, 2.0, 2.5, 3.0}, 0.5},
      {"cell midpoints", 4, 0.0, {.end = 1.0, .mid = 1}, true, 0.0, {0.125, 0.375, 0.625, 0.875}, 0.25},
      {"given step, no end", 3, 1.0, {}, true, -0.5, {1.0, 0.5, 0.0}, -0.5},
      {"midpoints of given steps", 3, 1.0, {.mid = 1}, true, 2.0, {2.0, 4.0, 6.0}, 2.0},
      {"default step", 3, 2.0, {}, false, 0.0, {2.0, 3.0, 4.0}, 0.0},
      {"one point", 1, 7.0, {.end = 9.0}, true, 0.0, {7.0}, 2.0},
      {"exponential", 5, 1.0, {.end = 16.0, .exp = 1}, true, 0.0, {1.0, 2.0, 4.0, 8.0, 16.0}, 2.0},
      {"exponential, negative, mid ignored", 3, -1.0, {.end = -100.0, .exp = 1, .mid = 1}, true, 0.0,
       {-1.0, -10.0, -100.0}, 10.0},
      {"exponential, factor from exp", 4, 2.0, {.exp = 3}, false, 0.0, {2.0, 6.0, 18.0, 54.0}, 0.0},
  };
  for (const auto& c : cases) {
    double step = c.step_in;
    qvutil::VectorArgs a = c.args;
    // A null step means that the caller gave none; the local variable then has to keep its initial
    // 0.
    a.step = c.give_step ? &step : nullptr;
    std::vector<double> v(static_cast<std::size_t>(c.npt), -1.0);
    qvutil::vector(v, c.npt, c.beg, a);
    // The tolerance scales with the expected value, so an expected 0 has to be met exactly.
    for (std::size_t i = 0; i < v.size(); ++i)
      EXPECT_NEAR(v[i], c.want[i], 1e-12 * std::fabs(c.want[i])) << c.what << " " << i;
    EXPECT_NEAR(step, c.want_step, 1e-12) << c.what;
  }
}

// Plain integers must come out without any rounding error. The long exponential run checks that
// errors do not build up over 99 factors: the expected value is computed straight from the
// exponent, 6 i / 99.
TEST(SpacedVectors, ExactValuesAndLongRuns) {
  std::vector<double> v(40);
  qvutil::vector(v, 40, 0.0, {.end = 39.0});
  for (int i = 0; i < 40; ++i) EXPECT_EQ(v[static_cast<std::size_t>(i)], i);  // exactly, not nearly

  std::vector<double> g(100);
  qvutil::vector(g, 100, 1.0, {.end = 1e6, .exp = 1});
  for (int i = 0; i < 100; ++i) EXPECT_NEAR(g[static_cast<std::size_t>(i)], std::pow(10.0, 6.0 * i / 99), 1e-9 * g[i]) << i;

  std::vector<double> longer(10, -1.0);  // a longer output keeps its tail
  qvutil::vector(longer, 3, 0.0, {.end = 1.0});
  // The last point must be exactly end, and the element after it must be untouched.
  EXPECT_EQ(longer[2], 1.0);
  EXPECT_EQ(longer[3], -1.0);
}

TEST(SpacedVectorsDeathTest, BadArgumentsAreFatal) {
  struct Case {
    const char* pattern;
    int npt;
    std::size_t size;
    double beg;
    qvutil::VectorArgs args;
  };
  // A geometric sequence that starts at 0 stays at 0, and one with a positive factor never changes
  // sign, so neither can reach the requested end.
  const Case cases[] = {
      {"FATAL ERROR in VECTOR.*Number of points less then 1 .npt=0.!", 0, 4, 0.0, {}},
      {"Number of points less then 1 .npt=-3.!", -3, 4, 0.0, {}},
      {"Output vector is shorter than the number of points .npt=5.!", 5, 4, 0.0, {}},
      {"For exponential spacing and 'end' being present 'beg' must not be zero!", 3, 3, 0.0,
       {.end = 2.0, .exp = 1}},
      {"For exponential spacing 'beg' and 'end' must not have opposite signs!", 3, 3, -1.0,
       {.end = 2.0, .exp = 1}},
  };
  // The output vector is built inside the child process, which is ended by the fatal path before
  // the call can return.
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          std::vector<double> v(c.size);
          qvutil::vector(v, c.npt, c.beg, c.args);
        },
        testing::ExitedWithCode(3), c.pattern);
  }
}

// ---------------------------------------------------------------- affine

TEST(AffineMaps, ScaleThenRotateThenShift) {
  using P = std::array<double, 2>;
  struct Case {
    const char* what;
    qvutil::AffineArgs args;
    std::vector<P> in, want;
  };
  // An sy that is not given takes the value of sx. In the combined case, (1, 0) is scaled to (2,
  // 0), turned to (0, 2) and shifted by (1, -1) to (1, 1).
  const Case cases[] = {
      {"identity", {}, {{1.0, 2.0}, {-3.0, 0.5}}, {{1.0, 2.0}, {-3.0, 0.5}}},
      {"sy follows sx", {.sx = 2.0}, {{1.0, 1.0}}, {{2.0, 2.0}}},
      {"own sy", {.sx = 1.0, .sy = 3.0}, {{1.0, 1.0}}, {{1.0, 3.0}}},
      {"quarter turn after scale, then shift", {.sx = 2.0, .angle = pi / 2, .dx = 1.0, .dy = -1.0},
       {{1.0, 0.0}, {0.0, 1.0}}, {{1.0, 1.0}, {-1.0, -1.0}}},
      {"scale before rotation", {.sx = 1.0, .sy = 2.0, .angle = pi / 2}, {{0.0, 1.0}}, {{-2.0, 0.0}}},
  };
  for (const auto& c : cases) {
    std::vector<P> out(c.in.size());
    qvutil::affine(out, static_cast<int>(c.in.size()), c.in, c.args);
    for (std::size_t i = 0; i < out.size(); ++i) {
      EXPECT_NEAR(out[i][0], c.want[i][0], 1e-12) << c.what << " " << i;
      EXPECT_NEAR(out[i][1], c.want[i][1], 1e-12) << c.what << " " << i;
    }
  }
  // In place: the output may be the input.
  std::vector<P> pts = {{1.0, 0.0}, {0.0, 1.0}};
  // Both new coordinates depend on both old ones. If the new x were stored before y is computed,
  // the first point would become (0, 0) and not (0, 1).
  qvutil::affine(pts, 2, pts, {.angle = pi / 2});
  EXPECT_NEAR(pts[0][0], 0.0, 1e-12);
  EXPECT_NEAR(pts[0][1], 1.0, 1e-12);
  EXPECT_NEAR(pts[1][0], -1.0, 1e-12);
  EXPECT_NEAR(pts[1][1], 0.0, 1e-12);
}

// The point count is separate from the array sizes, so it is checked against both limits: at least
// 1, and no more than the two points the arrays hold.
TEST(AffineMapsDeathTest, BadPointCountIsFatal) {
  std::vector<std::array<double, 2>> pts(2);
  EXPECT_EXIT(qvutil::affine(pts, 0, pts), testing::ExitedWithCode(3),
              "FATAL ERROR in AFFINE.*Number of points less then 1 .npt=0.!");
  EXPECT_EXIT(qvutil::affine(pts, 3, pts), testing::ExitedWithCode(3),
              "Point arrays are shorter than the number of points .npt=3.!");
}
