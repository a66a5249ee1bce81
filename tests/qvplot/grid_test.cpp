// Grids: value lists with runs on linear and logarithmic frames, the rescaling by begin
// and end values, the margins at the frame's edges, bounded runs, unreadable items, the
// style and clip of a call and the frame checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using test_support::PsCapture;

// Frames: 1 linear 0..10 by 0..5; 2 logarithmic x 1..10000; 3 logarithmic x 0.01..1000;
// 4 linear 0..100 by 0..100; 5 linear -10..10 by 0..1.
class Grid : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("grid_", "g");
    qvplot::ps_frame(1, 0, 0, 10, 5);
    qvplot::ps_frame(2, 1, 0, 10000, 1, {.logx = 1});
    qvplot::ps_frame(3, 0.01, 0, 1000, 1, {.logx = 1});
    qvplot::ps_frame(4, 0, 0, 100, 100);
    qvplot::ps_frame(5, -10, 0, 10, 1);
  }
};

// The user values of the vertical (x) and horizontal (y) lines drawn in frame n.
struct Lines {
  std::vector<double> x, y;
};

double user_value(double paper, double origin, double offset, double scale, bool linear) {
  double u = (paper - origin + offset) / scale;
  return linear ? u : std::pow(10.0, u);
}

Lines lines_of(const std::vector<std::string>& t, int n) {
  const qvplot::frame_rec& f = qvplot::fr(n);
  Lines l;
  for (std::size_t i = 0; i + 6 < t.size(); ++i) {
    if (t[i] != "NP" || t[i + 3] != "XL" || t[i + 4] != "H") continue;
    double X = std::strtod(t[i + 1].c_str(), nullptr), Y = std::strtod(t[i + 2].c_str(), nullptr);
    if (t[i + 5] == "0.") {
      l.x.push_back(user_value(X, f.x0, f.xoff, f.xsc, f.xlin != 0));
    } else {
      l.y.push_back(user_value(Y, f.y0, f.yoff, f.ysc, f.ylin != 0));
    }
  }
  return l;
}

void expect_values(const std::vector<double>& got, const std::vector<double>& want, const std::string& what) {
  ASSERT_EQ(got.size(), want.size()) << what;
  for (std::size_t k = 0; k < got.size(); ++k)
    EXPECT_NEAR(got[k], want[k], 0.01 * std::max(1.0, std::fabs(want[k]))) << what << " line " << k;
}

TEST_F(Grid, ValueListsAndRuns) {
  struct Case {
    int n;
    std::optional<std::string> x, y;
    std::optional<double> vb, ve;
    std::vector<double> want_x, want_y;
  };
  const std::vector<Case> cases = {
      {1, "0:+1", {}, {}, {}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {}},
      {2, "1:*10", {}, {}, {}, {10, 100, 1000}, {}},
      {3, "100:/10", {}, {}, {}, {100, 10, 1, 0.1}, {}},
      {1, "1, 2 ,3", {}, {}, {}, {1, 2, 3}, {}},
      {1, " 2:+0", {}, {}, {}, {2}, {}},
      {1, "2:*1", {}, {}, {}, {2}, {}},
      {4, "0.5", "0.5", 0, 1, {50}, {50}},
      {4, "0.25", {}, 1, 0, {75}, {}},
      {1, "20,-3,0,10", {}, {}, {}, {}, {}},        // outside or on the edges
      {1, "9:-2.5", {}, {}, {}, {9, 6.5, 4, 1.5}, {}},
      {1, "12:-1", {}, {}, {}, {9, 8, 7, 6, 5, 4, 3, 2, 1}, {}},  // a run may move into the frame
      // ... also from far away: only the lines drawn count towards the limit
      {1, "-10000:+0.5", {}, {}, {}, {0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5, 5.5, 6, 6.5, 7, 7.5, 8, 8.5, 9, 9.5}, {}},
      {4, "0:15", {}, {}, {}, {5, 10, 15, 20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95}, {}},
      {5, "2:*-1", {}, {}, {}, {2, -2}, {}},       // ends when a value comes back
      {1, "0:*3", {}, {}, {}, {}, {}},             // a start of 0 with a factor does not move
      {1, {}, "1:+1.5", {}, {}, {}, {1, 2.5, 4}},
      {1, "5", "2.5", {}, {}, {5}, {2.5}},
  };
  for (const auto& c : cases) {
    std::string what = c.x.value_or("-") + " / " + c.y.value_or("-");
    auto t = tokens([&] { qvplot::ps_grid(c.n, {.x = c.x, .y = c.y, .vb = c.vb, .ve = c.ve}); });
    auto l = lines_of(t, c.n);
    expect_values(l.x, c.want_x, what);
    expect_values(l.y, c.want_y, what);
    // One clip and one saved state for the whole call.
    EXPECT_EQ(t.front(), "GS") << what;
    EXPECT_EQ(t[1], "RC" + std::to_string(c.n)) << what;
    EXPECT_EQ(t.back(), "GR") << what;
  }
}

TEST_F(Grid, StyleAndClipOfACall) {
  auto t = tokens([] { qvplot::ps_grid(1, {.x = "20", .color = 3, .lw = 0.2, .pattern = 1}); });
  EXPECT_EQ(joined(t), "GS RC1 3 SC 2. LW 1 LP GR");
  t = tokens([] { qvplot::ps_grid(1, {.x = "5", .color = 3}); });
  EXPECT_EQ(joined(t), "GS RC1 3 SC NP 1500. 300. XL H 0. 1400. L ST GR GR");
}

TEST_F(Grid, RunsAreBounded) {
  auto t = tokens([] { qvplot::ps_grid(1, {.x = "0.5:+1e-6"}); });
  EXPECT_EQ(lines_of(t, 1).x.size(), 10000u);
}

TEST_F(Grid, UnreadableItemsAreSkipped) {
  testing::internal::CaptureStderr();
  auto t = tokens([] { qvplot::ps_grid(1, {.x = "1,,x,3,5:,2e,7:+,1e999,4..5,+6,"}); });
  std::string err = testing::internal::GetCapturedStderr();
  expect_values(lines_of(t, 1).x, {1, 3, 6}, "mixed list");
  int warnings = 0;
  for (std::size_t p = err.find("cannot be read"); p != std::string::npos; p = err.find("cannot be read", p + 1))
    ++warnings;
  EXPECT_EQ(warnings, 6) << err;
  for (const char* item : {"\"x\"", "\"5:\"", "\"2e\"", "\"7:+\"", "\"1e999\"", "\"4..5\""})
    EXPECT_NE(err.find(item), std::string::npos) << item << "\n" << err;
}

TEST_F(Grid, SkippedFramesWriteNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  qvplot::ps_frame(6, 1, 0, 1, 5);  // equal ends: disabled
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(tokens([] { qvplot::ps_grid(6, {.x = "0.5"}); }).empty());
  EXPECT_TRUE(tokens([] { qvplot::ps_grid(-1, {.x = "0.5"}); }).empty());
}

TEST(GridFatal, FrameNotSetUp) {
  test_support::fresh_dir("grid_fatal");
  for (int n : {3, 12}) {
    EXPECT_EXIT(
        {
          qvplot::ps_init({.fileout = "grid_fatal/f"});
          qvplot::ps_grid(n, {.x = "1"});
        },
        testing::ExitedWithCode(3), "A frame #" + std::to_string(n) + " has not yet been set up!");
    EXPECT_RENDERS("grid_fatal/f.ps");
  }
}

}  // namespace
