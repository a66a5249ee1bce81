// Figures and documents: what one document leaves open (figures, arrow-head clip procedures)
// never reaches the next document.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/plot_child.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/ps_capture.hpp"
#include "tests/support/support.hpp"

namespace {

using qvplot::ps_arrow;
using qvplot::ps_line;
using qvplot::ps_plot;
using test_support::joined;
using test_support::tokens_of;

const char* const no_figure = "No figure is open to be ended!  Nothing drawn.";

// Frame 1 of every document: 0..10 by 0..5 on the default frame (200 and 280 paper units per
// user unit, origin at 500, 300).
void frame() { qvplot::ps_frame(1, 0, 0, 10, 5); }

// What drawing calls of a first document leave open when it ends.
struct LeftOpen {
  const char* what;
  std::function<void()> draw;
};
const std::vector<LeftOpen>& left_open() {
  static const std::array<std::array<double, 2>, 2> pts = {{{1, 1}, {2, 1}}};
  static const std::vector<LeftOpen> cases = {
      {"an arrow head begun with b", [] { ps_arrow(1, 5, {.x = 2, .y = 1, .mode = "b"}); }},
      {"a head's procedure left after its figure ended",
       [] {
         ps_arrow(1, 5, {.x = 2, .y = 1, .mode = "b"});
         ps_arrow(1, 5, {.x = 8, .y = 1, .mode = "e"});
       }},
      {"a connected line", [] { ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "B"}); }},
      {"a connected line inside a path begun with s",
       [] {
         ps_plot(1, 2, {.xy = pts, .mode = "s"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "B"});
       }},
      {"a figure whose start was refused", [] { ps_line(1, {.x1 = 0, .y1 = 1e43, .x2 = 1, .mode = "b"}); }},
  };
  return cases;
}

// The calls of a second document that what a first one left open would change: an end
// with no open figure (an open one would be ended), then a whole figure begun with a letter
// (a pending clip procedure would be run first; a refused figure left open would drop it).
// Its tokens and error, as in a fresh process.
void second_document_calls() {
  ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "e"});
  ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
  ps_line(1, {.x1 = 1, .y1 = 0, .y2 = 1, .mode = "e"});
}
const char* const second_document_tokens =
    "NP CF 500. 300. XL H 200. 0. L 500. 300. UT 700. 300. XL H 0. 280. L ST E GR";

TEST(FiguresAcrossDocuments, SecondDocumentStartsWithNoneOpen) {
  struct Case {
    const char* what;
    std::function<void()> first;       // in the first document, with frame 1
  };
  std::vector<Case> cases;
  for (const auto& c : left_open()) cases.push_back({c.what, c.draw});
  cases.push_back({"nested figures, the inner one refused", [] {
                     ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "b"});
                     ps_line(1, {.x1 = 0, .y1 = 1e43, .x2 = 1, .mode = "b"});
                   }});
  const std::string dir = test_support::fresh_dir("figure_documents");
  int k = 0;
  for (const auto& c : cases) {
    const std::string sub = dir + "/" + std::to_string(++k);
    test_support::ChildSetup setup;
    setup.dir = test_support::fresh_dir(sub);
    setup.home = setup.dir + "/home";
    test_support::in_fresh_process(setup, [&c] {
      {
        test_support::PsCapture first("a", "t");
        frame();
        test_support::messages_of(c.first);
        first.close();
      }
      test_support::PsCapture second("b", "t");
      frame();
      second.mark();
      const auto m = test_support::messages_of(second_document_calls);
      EXPECT_EQ(joined(second.tokens_since()), tokens_of(second_document_tokens)) << c.what;
      EXPECT_EQ(m.others.find(no_figure), m.others.rfind(no_figure)) << c.what << "\n" << m.others;
      EXPECT_NE(m.others.find(no_figure), std::string::npos) << c.what << "\n" << m.others;
      second.close();
      EXPECT_RENDERS("a/t.ps");
      EXPECT_RENDERS("b/t.ps");
      test_support::end_child_on_failure();
    });
  }
}

// A document start clears the bookkeeping whatever the package holds from before: open
// figures and a pending count that no document end has cleared.
TEST(FiguresAcrossDocuments, DocumentStartClearsTheBookkeeping) {
  using qvplot::detail::OpenFigure;
  test_support::ChildSetup setup;
  setup.dir = test_support::fresh_dir("figure_start");
  setup.home = setup.dir + "/home";
  test_support::in_fresh_process(setup, [] {
    auto& st = test_support::plot_state();
    st.open_figures = {OpenFigure::connected, OpenFigure::refused};
    st.noa = 2;
    test_support::PsCapture doc("d", "t");
    EXPECT_TRUE(st.open_figures.empty());
    EXPECT_EQ(st.noa, 0);
    frame();
    doc.mark();
    const auto m = test_support::messages_of(second_document_calls);
    EXPECT_EQ(joined(doc.tokens_since()), tokens_of(second_document_tokens));
    EXPECT_NE(m.others.find(no_figure), std::string::npos) << m.others;
    doc.close();
    EXPECT_RENDERS(doc.path());
    test_support::end_child_on_failure();
  });
}

}  // namespace
