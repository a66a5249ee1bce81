// Axes: the letters and their placement, linear ticks with the common factor,
// logarithmic decades and intermediate labels, text labels, long ticks, unit codes,
// the list of labelled values and its hand-over to the grid, 3-D letters and boxes,
// and the fatal checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "qvplot/detail/state.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::PsCapture;

constexpr double pi = std::numbers::pi;

// One axis as the PostScript shows it: its origin and turn, its ticks and labels.
struct DrawnAxis {
  double x = 0, y = 0, rot = 0;                    // origin (paper units), turn (degrees)
  std::vector<std::pair<double, double>> ticks;    // position along, reach across (paper units)
  std::vector<double> label_y;                     // across-axis position of each placed text
  std::vector<std::string> shown;                  // strings shown, without parentheses
};

double number(const std::string& s) { return std::strtod(s.c_str(), nullptr); }

std::vector<DrawnAxis> axes_of(const std::vector<std::string>& t) {
  std::vector<DrawnAxis> axes;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (i + 6 < t.size() && t[i] == "/my" && t[i + 1] == "0." && t[i + 2] == "def" && t[i + 3] == "NP") {
      DrawnAxis a;
      a.x = number(t[i + 4]);
      a.y = number(t[i + 5]);
      if (i + 8 < t.size() && t[i + 8] == "RT") a.rot = number(t[i + 7]);
      axes.push_back(a);
      i += 6;
    } else if (axes.empty()) {
      continue;
    } else if (t[i] == "TM" && i >= 2) {
      axes.back().ticks.emplace_back(number(t[i - 2]), number(t[i - 1]));
    } else if (t[i] == "XL" && i >= 3 && t[i - 3] == "GS" && i + 1 < t.size() && t[i + 1] == "H") {
      axes.back().label_y.push_back(number(t[i - 1]));
    } else if (t[i] == "S" && i >= 1 && t[i - 1].size() >= 2 && t[i - 1][0] == '(') {
      axes.back().shown.push_back(t[i - 1].substr(1, t[i - 1].size() - 2));
    }
  }
  return axes;
}

std::vector<std::string> split_list(const std::string& list) {
  std::vector<std::string> v;
  std::string cur;
  for (char c : list) {
    if (c == ',') {
      v.push_back(cur);
      cur.clear();
    } else {
      cur += c;
    }
  }
  return v;
}

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30), that is paper units
// 500, 300, 2000, 1400.
class Axes : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("axes_", "a");
    qvplot::ps_frame(1, 0, 0, 10, 5);
  }
  std::vector<DrawnAxis> draw(const qvplot::PsAxisArgs& a) {
    return axes_of(tokens([&] { qvplot::ps_axis(a); }));
  }
};

TEST_F(Axes, LinearLabelsAndCommonFactor) {
  struct Case {
    double beg, end;
    const char* list;
    const char* exponent;  // shown after the times sign of the factor text, "" for none
    std::optional<int> ex_tl = {};
  };
  const Case cases[] = {
      {0, 1000, "0,100,200,300,400,500,600,700,800,900,1000,", ""},
      {0, 1001, "0.0,0.2,0.4,0.6,0.8,1.0,", "3"},
      {0, 0.001, "0,1,2,3,4,5,6,7,8,9,10,", "-4"},
      {0, -5, "0.0,-0.5,-1.0,-1.5,-2.0,-2.5,-3.0,-3.5,-4.0,-4.5,-5.0,", ""},
      {-0.25, 0.25, "-0.25,-0.20,-0.15,-0.10,-0.05,0.00,0.05,0.10,0.15,0.20,0.25,", ""},
      // Exponent limits at the ends of int: never a factor, always one.
      {0, 1000, "0,100,200,300,400,500,600,700,800,900,1000,", "", 2147483647},
      {0, 1000, "0,1,2,3,4,5,6,7,8,9,10,", "2", -2147483647 - 1},
  };
  for (const auto& c : cases) {
    auto axes = draw({.n = 1, .beg = c.beg, .end = c.end, .ex_tl = c.ex_tl, .axes = "X"});
    ASSERT_EQ(axes.size(), 1u);
    EXPECT_EQ(qvplot::text, c.list) << c.beg << " " << c.end;
    EXPECT_EQ(qvplot::i, static_cast<int>(std::string(c.list).size()));
    // The factor text: a times sign, then 10 and the exponent as a superscript.
    const auto& shown = axes[0].shown;
    auto times = std::find(shown.begin(), shown.end(), "\\052");
    if (*c.exponent == 0) {
      EXPECT_EQ(times, shown.end()) << c.beg << " " << c.end;
    } else {
      ASSERT_NE(times, shown.end()) << c.beg << " " << c.end;
      ASSERT_GE(shown.end() - times, 3);
      EXPECT_EQ(times[1], "10");
      EXPECT_EQ(times[2], c.exponent);
    }
  }
}

TEST_F(Axes, LabelSpacingIsOneTwoOrFiveTimesAPowerOfTen) {
  struct Case {
    double beg, end, len;
  };
  const Case cases[] = {{0, 1, 200},      {-3.7, 12.2, 150}, {0.0013, 0.0071, 120}, {1e5, 3e5, 80},
                        {-1, -7, 60},     {2, 2.01, 200},    {-40, 40, 33},         {17, 95, 140}};
  for (const auto& c : cases) {
    draw({.n = 1, .len = c.len, .beg = c.beg, .end = c.end, .axes = "A"});
    auto labels = split_list(qvplot::text);
    ASSERT_GE(labels.size(), 2u) << c.beg << " " << c.end;
    double step = std::fabs(number(labels[1]) - number(labels[0]));
    double p = std::pow(10.0, std::floor(std::log10(step) + 1e-9));
    double mant = step / p;
    EXPECT_TRUE(std::fabs(mant - 1) < 1e-6 || std::fabs(mant - 2) < 1e-6 || std::fabs(mant - 5) < 1e-6)
        << c.beg << " " << c.end << ": " << qvplot::text;
    std::size_t decimals = p >= 1 ? 0 : static_cast<std::size_t>(std::lround(-std::log10(p)));
    for (const auto& l : labels) {
      auto point = l.find('.');
      EXPECT_EQ(point == std::string::npos ? 0 : l.size() - point - 1, decimals) << l << " in " << qvplot::text;
      if (decimals == 0) {
        EXPECT_EQ(point, std::string::npos) << l;
      }
    }
  }
}

TEST_F(Axes, LogarithmicLabels) {
  struct Case {
    double beg, end, len;
    std::optional<double> d_tl;
    std::optional<int> ex_tl;
    const char* list;
  };
  const Case cases[] = {
      // decades of 16.7 mm: decade ticks only, labels as numbers up to the exponent limit
      {1, 1e6, 100, {}, {}, "1,10,100,1000,1E4,1E5,1E6,"},
      {1000, 1, 200, 60, {}, "1000,100,10,1,"},
      {1e-3, 1, 200, 60, {}, "0.001,0.01,0.1,1,"},
      // intermediate labels by the label distance in decades
      {1, 10, 200, 8, {}, "1,2E0,3E0,4E0,5E0,6E0,7E0,8E0,9E0,10,"},
      {1, 10, 200, 15, {}, "1,2E0,3E0,4E0,6E0,8E0,10,"},
      {1, 10, 200, 25, {}, "1,2E0,3E0,5E0,7E0,10,"},
      {1, 10, 200, 40, {}, "1,2E0,5E0,10,"},
      {1, 10, 200, 80, {}, "1,10,"},
      {1000, 10000, 200, 40, {}, "1000,2E3,5E3,1E4,"},
      {1000, 1, 150, {}, {}, "1000,5E2,2E2,100,5E1,2E1,10,5E0,2E0,1,"},
      // a label every second decade
      {1, 1e20, 200, 15, {}, "1,100,1E4,1E6,1E8,1E10,1E12,1E14,1E16,1E18,1E20,"},
      // with an exponent limit above 9 the decade 1e-10 is labelled 0.
      {1e-10, 1e-7, 200, 60, 12, "0.,0.000000001,0.00000001,0.0000001,"},
  };
  for (const auto& c : cases) {
    draw({.n = 1, .len = c.len, .beg = c.beg, .end = c.end, .log = 1, .ex_tl = c.ex_tl, .d_tl = c.d_tl,
          .axes = "A"});
    EXPECT_EQ(qvplot::text, c.list) << c.beg << " " << c.end << " " << c.d_tl.value_or(0);
  }
}

TEST_F(Axes, LogarithmicTicks) {
  // A decade of at least 20 times the tick distance gets the mantissas 2 to 9.
  auto axes = draw({.n = 1, .len = 200, .beg = 1, .end = 1e10, .log = 1, .axes = "A"});
  EXPECT_EQ(axes[0].ticks.size(), 11u * 2 + 10u * 8);
  axes = draw({.n = 1, .len = 200, .beg = 1, .end = 1e11, .log = 1, .axes = "A"});
  EXPECT_EQ(axes[0].ticks.size(), 12u * 2);

  // A decreasing axis draws its short ticks from 1000 down to 1, in that order.
  axes = draw({.n = 1, .len = 150, .beg = 1000, .end = 1, .log = 1, .axes = "A"});
  std::vector<long> values;
  for (auto [pos, t] : axes[0].ticks)
    if (std::fabs(t) < 20) values.push_back(std::lround(std::pow(10.0, 3 - 3 * pos / 1500)));
  std::vector<long> want;
  for (long d : {100, 10, 1})
    for (long m = (d == 100 ? 10 : 9); m >= 1; --m) want.push_back(m * d);
  EXPECT_EQ(values, want);
}

TEST_F(Axes, TextLabels) {
  struct Case {
    std::string texts;
    std::vector<double> positions;
    const char* list;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"a;b\\;c;d", {1, 2, 3}, "1.E0,2.E0,3.E0,", {"a", "b;c", "d"}},
      {"a;b\\;c;d", {1, 2, 3, 4.5}, "1.E0,2.E0,3.E0,4.5E0,", {"a", "b;c", "d"}},
      {"low;off;high", {1, 20, 9}, "1.E0,9.E0,", {"low", "high"}},
      {"   ", {1, 2}, "", {}},
  };
  for (const auto& c : cases) {
    auto axes = draw({.n = 1, .tltext = c.texts, .tlpos = c.positions, .axes = "X"});
    EXPECT_EQ(qvplot::text, c.list) << c.texts;
    EXPECT_EQ(axes[0].shown, c.shown) << c.texts;
  }
}

TEST_F(Axes, UnitCodesAndLongTicks) {
  struct Case {
    std::optional<std::string> unit;
    const char* list;
  };
  const Case cases[] = {{std::nullopt, "0,1,2,3,4,5,6,7,8,9,10,"},
                        {"1", "0,1,2,3,4,5,6,7,8,9,"},
                        {"2", "1,2,3,4,5,6,7,8,9,10,"},
                        {"3", "1,2,3,4,5,6,7,8,9,"},
                        {"mm", "0,1,2,3,4,5,6,7,8,9,10,"}};
  for (const auto& c : cases) {
    auto axes = draw({.n = 1, .unit = c.unit, .axes = "X"});
    EXPECT_EQ(qvplot::text, c.list) << c.unit.value_or("(none)");
    bool unit_shown = std::find(axes[0].shown.begin(), axes[0].shown.end(), "mm") != axes[0].shown.end();
    EXPECT_EQ(unit_shown, c.unit == "mm");
  }

  // Long ticks only at given values within the axis; every other tick is short.
  auto axes = draw({.n = 1, .ltics = std::vector<double>{-1, 2.5, 5, 11}, .axes = "X"});
  std::vector<double> long_at;
  for (auto [pos, t] : axes[0].ticks)
    if (std::fabs(t) > 24) long_at.push_back(pos);
  EXPECT_EQ(long_at, (std::vector<double>{500, 1000}));
  // On a logarithmic axis the decades then get no short tick.
  axes = draw({.n = 1, .len = 100, .beg = 1, .end = 100, .log = 1, .ltics = std::vector<double>{10}, .axes = "A"});
  int at_decades = 0;
  for (auto [pos, t] : axes[0].ticks) {
    if (std::fabs(pos) < 1e-9 || std::fabs(pos - 500) < 1e-9 || std::fabs(pos - 1000) < 1e-9) {
      ++at_decades;
      EXPECT_GT(std::fabs(t), 24) << pos;
    }
  }
  EXPECT_EQ(at_decades, 4);  // the labelled decades' long ticks and the long tick at 10
}

TEST_F(Axes, TicksAndLabelsStandOnTheirSides) {
  // Default tick length 0.4 times the label size 4 mm: 16 paper units, long ticks 32.
  struct Case {
    std::optional<int> an, tm;
    double tick;                    // reach of a long tick
    double label_y;                 // across-axis position of the labels
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, -32, -72},  // both outside: beyond the long ticks
      {1, -1, -32, 20 + 20},                    // labels above, right next to the axis line
      {-1, 1, 32, -40},
      {1, 2, 64, 20 + 32 + 20 + 32},
  };
  for (const auto& c : cases) {
    auto axes = draw({.n = 1, .an = c.an, .tm = c.tm, .axes = "X"});
    ASSERT_FALSE(axes[0].ticks.empty());
    EXPECT_DOUBLE_EQ(axes[0].ticks[0].second, c.tick);
    ASSERT_FALSE(axes[0].label_y.empty());
    EXPECT_DOUBLE_EQ(axes[0].label_y[0], c.label_y) << c.an.value_or(0) << " " << c.tm.value_or(0);
  }
  // Tick side 0: only the axis line, the title and the unit.
  auto t = tokens([] { qvplot::ps_axis({.n = 1, .tm = 0, .title = "T", .unit = "s", .axes = "X"}); });
  auto axes = axes_of(t);
  EXPECT_TRUE(axes[0].ticks.empty());
  EXPECT_EQ(axes[0].shown, (std::vector<std::string>{"T", "s"}));
  EXPECT_EQ(qvplot::text, "");
}

TEST_F(Axes, LettersPlaceTheAxes) {
  struct Want {
    double x, y, rot;
    int labels;                     // sign of the label side, 0 without labels
  };
  struct Case {
    const char* what;
    qvplot::PsAxisArgs args;
    std::vector<Want> want;
  };
  const std::vector<Case> cases = {
      {"second X at the top, outer side", {.n = 1, .axes = "XX"}, {{500, 300, 0, -1}, {500, 1700, 0, 1}}},
      {"dot: a single X at the top", {.n = 1, .axes = ".X"}, {{500, 1700, 0, 1}}},
      {"plain bottom axis", {.n = 1, .axes = "xX"}, {{500, 300, 0, 0}, {500, 1700, 0, 1}}},
      {"Y, label side 1: left", {.n = 1, .an = 1, .axes = "Y"}, {{500, 300, 90, 1}}},
      {"Y, default: left", {.n = 1, .axes = "Y"}, {{500, 300, 90, 1}}},
      {"Y, label side -1: right", {.n = 1, .an = -1, .axes = "Y"}, {{500, 300, 90, -1}}},
      {"XY, label side 1", {.n = 1, .an = 1, .axes = "XY"}, {{500, 300, 0, 1}, {500, 300, 90, -1}}},
      {"second Y at the right", {.n = 1, .axes = "YY"}, {{500, 300, 90, 1}, {2500, 300, 90, -1}}},
      {"XA at pi/4: A keeps the X direction", {.n = 1, .angle = pi / 4, .axes = "XA"},
       {{500, 300, 0, -1}, {500, 300, 0, -1}}},
      {"AX with values: A at pi/4", {.n = 1, .len = 50, .beg = 0, .end = 1, .angle = pi / 4, .axes = "AX"},
       {{500, 300, 45, -1}, {500, 300, 0, -1}}},
      {"free pair by the distance alone", {.n = 1, .len = 50, .beg = 0, .end = 1, .dist = 10},
       {{500, 300, 0, -1}, {500, 400, 0, 0}}},
      {"free pair by explicit letters", {.n = 1, .len = 50, .beg = 0, .end = 1, .dist = 10, .axes = "Aa"},
       {{500, 300, 0, -1}, {500, 400, 0, 0}}},
      {"offsets and user positions", {.n = 1, .dx = 5, .dy = -2, .axes = "X", .xu = 2, .yu = 1},
       {{500 + 50 + 400, 300 - 20 + 280, 0, -1}}},
  };
  for (const auto& c : cases) {
    auto axes = draw(c.args);
    ASSERT_EQ(axes.size(), c.want.size()) << c.what;
    for (std::size_t k = 0; k < axes.size(); ++k) {
      EXPECT_DOUBLE_EQ(axes[k].x, c.want[k].x) << c.what << " axis " << k;
      EXPECT_DOUBLE_EQ(axes[k].y, c.want[k].y) << c.what << " axis " << k;
      EXPECT_DOUBLE_EQ(axes[k].rot, c.want[k].rot) << c.what << " axis " << k;
      int side = axes[k].label_y.empty() ? 0 : axes[k].label_y[0] > 0 ? 1 : -1;
      EXPECT_EQ(side, c.want[k].labels) << c.what << " axis " << k;
    }
  }
  // The free axis a has its ticks on the other side of the one it accompanies.
  auto axes = draw({.n = 1, .len = 50, .beg = 0, .end = 1, .dist = 10});
  EXPECT_LT(axes[0].ticks[0].second, 0);
  EXPECT_GT(axes[1].ticks[0].second, 0);
}

TEST_F(Axes, ParametersApplyToEveryLetter) {
  auto axes = draw({.n = 1, .beg = 0, .end = 10, .axes = "XY"});
  ASSERT_EQ(axes.size(), 2u);
  // The Y axis, 140 mm long, gets the range 0 to 10 as well.
  EXPECT_EQ(axes[1].shown.front(), "0");
  EXPECT_EQ(axes[1].shown.back(), "10");
  EXPECT_EQ(axes[1].ticks.front().first, 0);
  EXPECT_DOUBLE_EQ(std::max_element(axes[1].ticks.begin(), axes[1].ticks.end())->first, 1400);
}

TEST_F(Axes, GridLinesOnTheLabelledValues) {
  struct Case {
    qvplot::PsAxisArgs args;
    int lines;
  };
  const std::vector<Case> cases = {
      {{.n = 1, .axes = "X", .gcolor = 14}, 9},             // 0 and 10 lie on the frame's edges
      {{.n = 1, .axes = "XY", .glw = 0.1}, 9 + 4},
      {{.n = 1, .axes = "xy", .gcolor = 14}, 0},            // lower case: no grid
      {{.n = 1, .axes = "X"}, 0},                           // no grid parameter given
      {{.n = 1, .axes = "X", .glw = 0}, 0},
      {{.n = 1, .axes = "X", .gpat = 1}, 9},
  };
  for (const auto& c : cases) {
    auto t = tokens([&] { qvplot::ps_axis(c.args); });
    int grids = static_cast<int>(std::count(t.begin(), t.end(), "RC1"));
    int lines = 0;
    bool in_grid = false;
    for (const auto& tok : t) {
      if (tok == "RC1") in_grid = true;
      if (in_grid && tok == "NP") ++lines;
      if (tok == "/my") in_grid = false;
    }
    EXPECT_EQ(lines, c.lines) << c.args.axes.value_or("");
    EXPECT_EQ(grids, c.lines > 0 ? static_cast<int>(c.args.axes->size()) : 0);
  }
  // With a factor the grid maps the label values back: 0.2 of 10^3 lies at 200.
  qvplot::ps_frame(2, 0, 0, 1001, 5);
  auto t = tokens([] { qvplot::ps_axis({.n = 2, .axes = "X", .gcolor = 14}); });
  auto rc = std::find(t.begin(), t.end(), "RC2");
  ASSERT_NE(rc, t.end());
  auto np = std::find(rc, t.end(), "NP");
  ASSERT_LT(np + 1, t.end());
  EXPECT_NEAR(number(np[1]), 500 + 2000 * 200 / 1001.0, 0.01);
}

TEST_F(Axes, OverflowingListWarnsOnceAndKeepsTheValuesThatFit) {
  testing::internal::CaptureStderr();
  auto t = tokens([] { qvplot::ps_axis({.n = 1, .d_tl = 1, .d_tm = 0.5, .axes = "X", .gcolor = 14}); });
  std::string err = testing::internal::GetCapturedStderr();
  auto axes = axes_of(t);
  // All 101 labels drawn, the list holds what fits into 256 characters.
  EXPECT_EQ(axes[0].shown.size(), 101u);
  EXPECT_LE(qvplot::text.size(), 256u);
  EXPECT_GT(qvplot::text.size(), 250u);
  auto entries = split_list(qvplot::text);
  std::size_t pos = err.find("Too many grid lines in Y direction!");
  EXPECT_NE(pos, std::string::npos) << err;
  EXPECT_EQ(err.find("Too many grid lines", pos + 1), std::string::npos) << err;
  int lines = 0;
  for (auto it = std::find(t.begin(), t.end(), "RC1"); it != t.end(); ++it)
    if (*it == "NP") ++lines;
  EXPECT_EQ(lines, static_cast<int>(entries.size()) - 1);  // all but 0.0 on the left edge
}

TEST_F(Axes, ThreeDLettersAndBox) {
  // Frame 2 made a 3-D frame by hand: depth 500 paper units at 60 degrees, values 0 to 5.
  qvplot::ps_frame(2, 1, 1, 10, 1000, {.logy = 1});
  auto& f = qvplot::fr(2);
  f.depth = 500;
  f.dangle = pi / 3;
  f.dxoff = 500 * std::sin(pi / 3);
  f.dyoff = 500 * std::cos(pi / 3);
  f.zend = 5;
  f.zcut = 0;
  f.quadrant = 1;
  // Quadrant 1: x names the depth axis, y the horizontal axis, z the vertical axis.
  auto axes = draw({.n = 2, .axes = "XYZ"});
  ASSERT_EQ(axes.size(), 3u);
  EXPECT_NEAR(axes[0].rot, -30, 1e-6);
  EXPECT_EQ(axes[1].rot, 0);
  EXPECT_EQ(axes[2].rot, 90);
  // The depth axis stays linear after a logarithmic vertical axis.
  draw({.n = 2, .axes = "ZX"});
  EXPECT_EQ(qvplot::text, "5,4,3,2,1,0,");
  // A box letter ends the call: "bX" draws the box only.
  auto t = tokens([] { qvplot::ps_axis({.n = 2, .axes = "bX"}); });
  EXPECT_TRUE(axes_of(t).empty());
  EXPECT_EQ(std::count(t.begin(), t.end(), "QA"), 1);
  t = tokens([] { qvplot::ps_axis({.n = 2, .axes = "B"}); });
  EXPECT_EQ(std::count(t.begin(), t.end(), "QA"), 2);
  EXPECT_EQ(std::count(t.begin(), t.end(), "L"), 3);
}

TEST_F(Axes, StyleIsPutBack) {
  auto& s = test_support::plot_state();
  qvplot::ps_set({.font = 5, .size = 7, .lw = 0.3});
  const std::vector<qvplot::PsAxisArgs> calls = {
      {.n = 1, .axes = "XYxy", .font = 10, .lw = 0.8, .gcolor = 14, .glw = 0.5},
      {.n = 1, .axes = "bX", .lw = 0.8},
      {.n = 1, .fs_tl = 2, .axes = "X"},
  };
  for (const auto& a : calls) {
    tokens([&] { qvplot::ps_axis(a); });
    EXPECT_EQ(s.cfi, 5) << a.axes.value_or("");
    EXPECT_EQ(s.cfs, 7) << a.axes.value_or("");
    EXPECT_EQ(s.clw, 0.3) << a.axes.value_or("");
  }
}

TEST_F(Axes, SkippedFramesWriteNothing) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  qvplot::ps_frame(3, 1, 0, 1, 5);  // equal ends: disabled
  testing::internal::GetCapturedStderr();
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(tokens([] { qvplot::ps_axis({.n = 3, .axes = "XY"}); }).empty());
  EXPECT_TRUE(tokens([] { qvplot::ps_axis({.n = -1, .axes = "XY"}); }).empty());
}

// Values that cannot give an axis on the page are refused with the error that names them,
// and nothing of the axis is written.
TEST_F(Axes, ValuesThePageCannotHoldDrawNothing) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* what;
    qvplot::PsAxisArgs args;
    const char* error;
  };
  const Case cases[] = {
      {"origin shift", {.n = 1, .dx = nan, .axes = "X"}, "Parameter dx is not a finite number!  Nothing drawn."},
      {"origin shift off the page", {.n = 1, .dy = 1e300, .axes = "X"},
       "Parameter dy is too large to be written on the page!  Nothing drawn."},
      {"origin in user values", {.n = 1, .axes = "X", .xu = inf}, "Parameter xu is not a finite number!"},
      {"origin in user values off the page", {.n = 1, .axes = "X", .yu = -1e300},
       "Parameter yu is too large to be written on the page!"},
      {"tick length", {.n = 1, .tmlen = -inf, .axes = "X"}, "Parameter tmlen is not a finite number!"},
      {"tiny tick length", {.n = 1, .tmlen = 1e-300, .axes = "X"}, "Parameter tmlen is too small to be drawn!"},
      {"tick length off the page", {.n = 1, .tmlen = 1e300, .axes = "X"},
       "Parameter tmlen is too large to be written on the page!"},
      {"length off the page", {.n = 1, .len = 1e300, .axes = "X"},
       "Parameter len is too large to be written on the page!"},
      {"tiny title size", {.n = 1, .fs_at = 1e-300, .axes = "X"}, "Parameter fs_at is too small to be drawn!"},
      {"tiny label size", {.n = 1, .fs_tl = 1e-300, .axes = "X"}, "Parameter fs_tl is too small to be drawn!"},
      {"label distance", {.n = 1, .d_tl = nan, .axes = "X"}, "Parameter d_tl is not a finite number!"},
  };
  for (const auto& c : cases) {
    testing::internal::CaptureStderr();
    EXPECT_TRUE(tokens([&] { qvplot::ps_axis(c.args); }).empty()) << c.what;
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("ERROR in PS_AXIS"), std::string::npos) << c.what;
    EXPECT_NE(err.find(c.error), std::string::npos) << c.what << ": " << err;
  }
  // Sizes and tick lengths of 0 turn labels, titles or ticks off as before.
  EXPECT_FALSE(draw({.n = 1, .fs_at = 0, .fs_tl = 0, .tmlen = 0, .axes = "X"}).empty());
}

// The sides of labels and ticks at the ends of the int range: INT_MIN counts as -INT_MAX,
// on a y axis first as well (where the sides are negated).
TEST_F(Axes, SidesAtTheEndsOfTheIntRange) {
  for (const char* letters : {"X", "Y"}) {
    const auto low = draw({.n = 1, .an = INT_MIN, .tm = INT_MIN, .axes = letters});
    const auto high = draw({.n = 1, .an = -INT_MAX, .tm = -INT_MAX, .axes = letters});
    ASSERT_EQ(low.size(), 1u) << letters;
    ASSERT_EQ(high.size(), 1u) << letters;
    EXPECT_EQ(low[0].ticks, high[0].ticks) << letters;
    EXPECT_EQ(low[0].label_y, high[0].label_y) << letters;
  }
}

TEST(AxesFatal, BadAxesEndTheDocument) {
  struct Case {
    const char* what;
    qvplot::PsAxisArgs args;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"frame not set up", {.n = 4, .axes = "X"}, "A frame #4 has not yet been set up!"},
      {"frame above the table", {.n = 40, .axes = "X"}, "A frame #40 has not yet been set up!"},
      {"z on a 2-D frame", {.n = 1, .axes = "Xz"}, "Frame 1 has not been set up as 3D frame!"},
      {"equal begin and end", {.n = 1, .beg = 3, .end = 3, .axes = "X"},
       "Begin and end values of the axis must be different numbers!"},
      {"free axis without values", {.n = 1}, "Length, begin and end values of a free axis are missing!"},
      {"zero length", {.n = 1, .len = 0, .axes = "X"}, "Axis length has the illegal value 0.00E0 !"},
      {"tick distance not positive", {.n = 1, .d_tm = 0, .axes = "X"},
       "Distance of tic labels \\(d_tl\\) and tic marks \\(d_tm\\) must be positive!"},
      {"tiny tick distance", {.n = 1, .d_tm = 0.00021, .axes = "X"}, "Too many tic marks!"},
      // Distances that come from the defaults: the message names the value they came from.
      {"a length too large for the default distances", {.n = 1, .len = 1e7, .beg = 0, .end = 1, .axes = "A"},
       "Axis length 1.00E7 is too large for the distances of tic labels \\(d_tl\\) and tic marks \\(d_tm\\)!"},
      {"a length too large for the given distances",
       {.n = 1, .len = 1e7, .beg = 0, .end = 1, .d_tl = 5, .d_tm = 5, .axes = "A"},
       "Axis length 1.00E7 is too large for the distances"},
      {"a negative label size", {.n = 1, .fs_tl = -7, .axes = "X"},
       "Size of the tic labels \\(fs_tl\\) has the illegal value -7.00E0 !"},
      {"a negative title size without labels", {.n = 1, .fs_at = -7, .fs_tl = 0, .axes = "X"},
       "Size of the axis title \\(fs_at\\) has the illegal value -7.00E0 !"},
      {"log axis through zero", {.n = 1, .beg = 0, .end = 10, .log = 1, .axes = "X"},
       "Log scale has start or end value <= 0. !"},
      {"range too wide for numbers", {.n = 1, .beg = -1e308, .end = 1e308, .axes = "X"},
       "Begin and end values of the axis give no scale on its length!"},
      {"range too narrow for numbers", {.n = 1, .beg = 0, .end = 1e-320, .axes = "X"},
       "Begin and end values of the axis give no scale on its length!"},
      {"y origin off a log axis", {.n = 2, .axes = "X", .yu = -1},
       "With log scale user coordinates must be positive! \\(yu = -1.\\)"},
      {"x origin off a log axis", {.n = 2, .axes = "Y", .xu = 0},
       "With log scale user coordinates must be positive! \\(xu = 0.\\)"},
  };
  test_support::fresh_dir("axes_fatal");
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          qvplot::ps_init({.fileout = "axes_fatal/f"});
          qvplot::ps_frame(1, 0, 0, 10, 5);
          qvplot::ps_frame(2, 1, 1, 100, 100, {.logx = 1, .logy = 1});
          qvplot::ps_axis(c.args);
        },
        testing::ExitedWithCode(3), c.message)
        << c.what;
    // The exit routine has ended the document: it renders, and an axis rejected for its
    // values has written nothing of itself.
    EXPECT_RENDERS("axes_fatal/f.ps");
    std::string ps = test_support::read_file("axes_fatal/f.ps");
    if (std::string(c.what) == "equal begin and end") {
      EXPECT_EQ(ps.find("/my 0. def NP"), std::string::npos);
    }
  }
}

}  // namespace
