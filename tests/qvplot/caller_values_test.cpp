// Caller values that would break the document: numbers that are not finite, sizes too small
// for the default number text, texts with a lone backslash or parenthesis, stored-point names
// that are no PostScript names, and a tick spacing beyond the double range.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_capture.hpp"

namespace {

using test_support::joined;
using testing::HasSubstr;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Frame 1: 0..10 by 0..5 on the default 200 x 140 mm at (50, 30).
class CallerValues : public test_support::CapturedDocumentTest {
 protected:
  void SetUp() override {
    open_document("values_", "v");
    qvplot::ps_frame(1, 0, 0, 10, 5);
  }
  // The tokens of a stretch of calls and what they report on standard error.
  std::vector<std::string> tokens_and_messages(const std::function<void()>& draw, std::string& err) {
    CaptureStderr();
    auto t = tokens(draw);
    err = GetCapturedStderr();
    return t;
  }
  // A call that is refused: nothing drawn, the routine's error header and message on standard error.
  struct Refused {
    const char* what;
    std::function<void()> draw;
    const char* header;
    const char* message;
  };
  template <std::size_t N>
  void expect_refused(const Refused (&cases)[N]) {
    for (const auto& c : cases) {
      std::string err;
      auto t = tokens_and_messages(c.draw, err);
      EXPECT_EQ(joined(t), "") << c.what;
      EXPECT_THAT(err, HasSubstr(c.header)) << c.what;
      EXPECT_THAT(err, HasSubstr(c.message)) << c.what;
    }
  }
};

// A value that is not finite is refused with the routine's error and nothing is drawn; the
// document stays readable (the fixture renders it).
TEST_F(CallerValues, NonFiniteValuesDrawNothing) {
  static const std::vector<double> ys{1, nan, 2};
  static const std::vector<double> xs{1, 2, 3};
  static const std::array<std::array<double, 2>, 2> points{{{1, 1}, {2, inf}}};
  const Refused cases[] = {
      {"line start", [] { qvplot::ps_line(1, {.x1 = nan, .y1 = 0, .x2 = 1, .y2 = 1}); }, "ERROR in PS_LINE",
       "Parameter x1 is not a finite number!  Nothing drawn."},
      {"line width", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1, .lw = inf}); }, "ERROR in PS_LINE",
       "Parameter lw is not a finite number!  Nothing drawn."},
      {"arc radius", [] { qvplot::ps_arc(1, {.xu = 5, .yu = 2, .r = -inf}); }, "ERROR in PS_ARC",
       "Parameter r is not a finite number!  Nothing drawn."},
      {"arc angle", [] { qvplot::ps_arc(1, {.xu = 5, .yu = 2, .a2 = nan, .r = 3}); }, "ERROR in PS_ARC",
       "Parameter a2 is not a finite number!  Nothing drawn."},
      {"box reference point", [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .w = 3, .h = 2, .ref = {{0.5, nan}}}); },
       "ERROR in PS_QUAD", "Parameter ref is not a finite number!  Nothing drawn."},
      {"text size", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .size = nan}); }, "ERROR in PS_TEXT",
       "Parameter size is not a finite number!  Nothing drawn."},
      {"text angle", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .angle = inf}); }, "ERROR in PS_TEXT",
       "Parameter angle is not a finite number!  Nothing drawn."},
      {"curve data", [] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = ys}); }, "ERROR in PS_PLOT",
       "Parameter yv is not a finite number!  Nothing drawn."},
      {"curve points", [] { qvplot::ps_plot(1, 2, {.xy = points}); }, "ERROR in PS_PLOT",
       "Parameter xy is not a finite number!  Nothing drawn."},
      {"curve origin", [] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = xs, .x0 = nan}); }, "ERROR in PS_PLOT",
       "Parameter x0 is not a finite number!  Nothing drawn."},
      {"frame range", [] { qvplot::ps_frame(4, 0, 0, inf, 1); }, "ERROR in PS_FRAME",
       "Parameter x2 is not a finite number!  Frame not set up."},
      {"frame placement", [] { qvplot::ps_frame(4, 0, 0, 1, 1, {.xlen = nan}); }, "ERROR in PS_FRAME",
       "Parameter xlen is not a finite number!  Frame not set up."},
      {"graphics state", [] { qvplot::ps_set({.size = nan, .lw = 0.3}); }, "ERROR in PS_SET",
       "Parameter size is not a finite number!  Ignored."},
      {"arrow head length", [] { qvplot::ps_arrow(1, nan, {.x = 1, .y = 1}); }, "ERROR in PS_ARROW",
       "Parameter lh is not a finite number!  Nothing drawn."},
      {"arrow point", [] { qvplot::ps_arrow(1, 3, {.x = 1, .y = inf}); }, "ERROR in PS_ARROW",
       "Parameter y is not a finite number!  Nothing drawn."},
      {"arrow on a curve", [] { qvplot::ps_arrow(1, 3, {.xv = xs, .yv = ys, .k = 2}); }, "ERROR in PS_ARROW",
       "Parameter yv is not a finite number!  Nothing drawn."},
  };
  expect_refused(cases);
  // Only the refused data count: values after the used points are not looked at.
  std::string err;
  static const std::vector<double> tail{1, 2, nan};
  EXPECT_NE(joined(tokens_and_messages([] { qvplot::ps_plot(1, 2, {.xv = tail, .yv = tail}); }, err)), "");
  EXPECT_EQ(err, "");
}

// A finite value whose place or size on the page cannot be written (its number text would
// not fit, or an interpreter could not read it) is refused like one that is not finite: the
// routine's error names it, and only that item is lost.
TEST_F(CallerValues, ValuesTooLargeForThePageDrawNothing) {
  static const std::vector<double> xs{1, 2, 3}, huge{1, 1e300, 2};
  static const std::array<std::array<double, 2>, 2> points{{{1, 1}, {2, 1e29}}};
  const Refused cases[] = {
      {"text position", [] { qvplot::ps_text(1, {.text = "a", .xu = 1e300, .yu = 1}); }, "ERROR in PS_TEXT",
       "Parameter xu is too large to be written on the page!  Nothing drawn."},
      {"text position from the top edge", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yt = -1e35}); },
       "ERROR in PS_TEXT", "Parameter yt is too large"},
      {"text offset", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .dx = 1e300}); }, "ERROR in PS_TEXT",
       "Parameter dx is too large to be written on the page!  Nothing drawn."},
      {"text offset at a stored point", [] { qvplot::ps_text(1, {.text = "a", .dy = -1e300, .pname = "p"}); },
       "ERROR in PS_TEXT", "Parameter dy is too large"},
      {"text size", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .size = 1e300}); }, "ERROR in PS_TEXT",
       "Parameter size is too large to be written on the page!  Nothing drawn."},
      {"text box margin", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .box = 1e300}); },
       "ERROR in PS_TEXT", "Parameter box is too large"},
      {"graphics state", [] { qvplot::ps_set({.size = 1e300, .lw = 0.3}); }, "ERROR in PS_SET",
       "Parameter size is too large to be written on the page!  Ignored."},
      {"line width", [] { qvplot::ps_set({.lw = -1e300}); }, "ERROR in PS_SET", "Parameter lw is too large"},
      {"curve data", [] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = huge}); }, "ERROR in PS_PLOT",
       "Parameter yv is too large to be written on the page!  Nothing drawn."},
      {"curve points", [] { qvplot::ps_plot(1, 2, {.xy = points}); }, "ERROR in PS_PLOT",
       "Parameter xy is too large to be written on the page!  Nothing drawn."},
      {"curve origin", [] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = xs, .x0 = 1e300}); }, "ERROR in PS_PLOT",
       "Parameter x0 is too large"},
      {"curve shift", [] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = xs, .dy = 1e300}); }, "ERROR in PS_PLOT",
       "Parameter dy is too large"},
      {"line start", [] { qvplot::ps_line(1, {.x1 = -1e300, .y1 = 0, .x2 = 1, .y2 = 1}); }, "ERROR in PS_LINE",
       "Parameter x1 is too large to be written on the page!  Nothing drawn."},
      {"line end", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1e300}); }, "ERROR in PS_LINE",
       "Parameter y2 is too large"},
      {"line length", [] { qvplot::ps_line(1, {.x1 = 0, .y1 = 0, .len = 1e300}); }, "ERROR in PS_LINE",
       "Parameter len is too large"},
      {"arc radius", [] { qvplot::ps_arc(1, {.xu = 5, .yu = 2, .r = 1e300}); }, "ERROR in PS_ARC",
       "Parameter r is too large to be written on the page!  Nothing drawn."},
      {"arc centre", [] { qvplot::ps_arc(1, {.xu = 5, .yb = 1e300, .r = 3}); }, "ERROR in PS_ARC",
       "Parameter yb is too large"},
      {"box width", [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .w = 1e300, .h = 2}); }, "ERROR in PS_QUAD",
       "Parameter w is too large to be written on the page!  Nothing drawn."},
      {"box corner", [] { qvplot::ps_quad(1, {.xu = 1, .yu = 1, .xu2 = 1e300, .yu2 = 2}); }, "ERROR in PS_QUAD",
       "Parameter xu2 is too large"},
      {"box place", [] { qvplot::ps_quad(1, {.xr = -1e300, .yb = 1, .w = 1, .h = 2}); }, "ERROR in PS_QUAD",
       "Parameter xr is too large"},
  };
  expect_refused(cases);
  // Far off the sheet but within what a page can hold: drawn.
  std::string err;
  EXPECT_NE(joined(tokens_and_messages([] { qvplot::ps_text(1, {.text = "a", .xu = 1e20, .yu = 1}); }, err)), "");
  EXPECT_NE(joined(tokens_and_messages([] { qvplot::ps_plot(1, 3, {.xv = xs, .yv = xs, .dx = 1e25}); }, err)), "");
  EXPECT_EQ(err, "");
}

// A positive font size that the default number text would write as "0." is written with
// significant digits: a zero size stops the interpreter.
TEST_F(CallerValues, TinyFontSizesStayPositive) {
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"ps_set", [] { qvplot::ps_set({.font = 9, .size = 1e-5}); }},
      {"ps_set without a font", [] { qvplot::ps_set({.size = 2e-5}); }},
      {"text", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .size = 1e-4}); }},
      {"symbol of the mark-up", [] { qvplot::ps_text(1, {.text = "\\alpha", .xu = 1, .yu = 1, .size = 1e-4}); }},
      {"scripts", [] { qvplot::ps_text(1, {.text = "a^{b^{\\alpha}}", .xu = 1, .yu = 1, .size = 3e-4}); }},
  };
  for (const auto& c : cases) {
    auto t = tokens(c.draw);
    int sizes = 0;
    for (std::size_t k = 0; k < t.size(); ++k) {
      if (k == 0 || t[k].rfind("SF", 0) != 0) continue;
      ++sizes;
      EXPECT_GT(std::strtod(t[k - 1].c_str(), nullptr), 0.0) << c.what << ": " << joined(t);
    }
    EXPECT_GT(sizes, 0) << c.what << ": " << joined(t);
    qvplot::ps_set({.size = 5});
  }
}

// Symbol texts get the escaping of every other string: a lone backslash is doubled, a
// parenthesis without partner escaped.
TEST_F(CallerValues, SymbolTextsAreEscaped) {
  static const std::vector<double> v{1, 2};
  struct Case {
    const char* symbol;
    const char* string;
  };
  const Case cases[] = {{"\\", "(\\\\)"}, {"(", "(\\()"}, {"a)", "(a\\))"}, {"(x)", "((x))"}, {"\\(", "(\\()"}};
  for (const auto& c : cases) {
    auto t = tokens([&] { qvplot::ps_plot(1, 2, {.xv = v, .yv = v, .symbol = c.symbol}); });
    EXPECT_THAT(joined(t), HasSubstr(std::string(c.string) + " { S }")) << c.symbol;
  }
}

// A stored-point name becomes a PostScript name; one with a blank or a delimiter is refused.
TEST_F(CallerValues, StoredPointNamesMustBePostScriptNames) {
  struct Case {
    const char* what;
    std::function<void()> draw;
    const char* name;
  };
  const Case cases[] = {
      {"text end point", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .name = "a b"}); }, "'a b'"},
      {"text origin", [] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .name = "<p(q"}); }, "'p(q'"},
      {"text reference point", [] { qvplot::ps_text(1, {.text = "a", .pname = "x/y"}); }, "'x/y'"},
      {"placement reference point", [] { qvplot::xf(1, {.pname = "p%"}); }, "'p%'"},
  };
  for (const auto& c : cases) {
    std::string err;
    auto t = tokens_and_messages(c.draw, err);
    EXPECT_EQ(joined(t), "") << c.what;
    EXPECT_THAT(err, HasSubstr(std::string("Name of a stored point ") + c.name)) << c.what;
  }
  std::string err;
  EXPECT_NE(joined(tokens_and_messages([] { qvplot::ps_text(1, {.text = "a", .xu = 1, .yu = 1, .name = "<p.1"}); },
                                       err)),
            "");
  EXPECT_EQ(err, "");
}

// A tick spacing whose label step overflows the double range gives labels without decimals;
// the axis is drawn and nothing undefined happens on the way (the sanitizer build checks that).
TEST_F(CallerValues, TickSpacingBeyondTheDoubleRange) {
  qvplot::ps_frame(2, 0, 0, 1e308, 1);
  std::string err;
  auto t = tokens_and_messages([] { qvplot::ps_axis({.n = 2, .d_tm = 150, .axes = "X"}); }, err);
  EXPECT_THAT(joined(t), HasSubstr("2000. AX")) << err;
  EXPECT_EQ(err, "");
}

// While messages are suppressed a fatal message returns; the routine that sent it returns too
// and draws nothing.
TEST_F(CallerValues, FatalMessagesReturnOnlyWhileSuppressed) {
  static const std::vector<double> v{1, 2};
  struct Case {
    const char* what;
    std::function<void()> draw;
  };
  const Case cases[] = {
      {"frame not set up", [] { qvplot::ps_line(7, {.x1 = 0, .y1 = 0, .x2 = 1, .y2 = 1}); }},
      {"arc without radius", [] { qvplot::ps_arc(1, {.xu = 1, .yu = 1, .r = 0}); }},
      {"curve data too short", [] { qvplot::ps_plot(1, 5, {.xv = v, .yv = v}); }},
      {"axis of equal values", [] { qvplot::ps_axis({.n = 1, .len = 10, .beg = 1, .end = 1, .axes = "A"}); }},
  };
  for (const auto& c : cases) {
    CaptureStderr();
    std::string t;
    {
      test_support::MessagesSuppressed quiet;
      t = joined(tokens(c.draw));
    }
    EXPECT_EQ(GetCapturedStderr(), "") << c.what;
    EXPECT_EQ(t, "") << c.what;
  }
}

}  // namespace
