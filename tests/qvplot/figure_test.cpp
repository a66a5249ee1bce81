// Figures and documents: what one document leaves open (figures, arrow-head clip procedures)
// is ended with it and never reaches the next document, and every document leaves the
// interpreter's stacks as it found them, also when one Ghostscript run reads several.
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

// Renders the documents in one Ghostscript run, each followed by a check that the operand
// stack is empty and the dictionary stack as deep as before the first document: a document
// that leaves either unbalanced fails the run with the name of the check.
test_support::RunResult render_with_stack_checks(const std::string& dir, const std::vector<std::string>& docs) {
  const std::string start = dir + "/stacks_start.ps", check = dir + "/stacks_check.ps";
  test_support::write_file(start, "/qv_dicts countdictstack def\n");
  test_support::write_file(check,
                           "count 0 ne {operand_stack_left_unbalanced} if\n"
                           "countdictstack qv_dicts ne {dictionary_stack_left_unbalanced} if\n");
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage", start};
  for (const auto& d : docs) {
    argv.push_back(d);
    argv.push_back(check);
  }
  return test_support::run_program(argv);
}

#define EXPECT_RENDERS_WITH_BALANCED_STACKS(dir, docs)                                   \
  do {                                                                                 \
    const auto stacks_ = render_with_stack_checks(dir, docs);                          \
    EXPECT_EQ(stacks_.status, 0) << stacks_.out << stacks_.err;                        \
    EXPECT_EQ(stacks_.err, "");                                                        \
  } while (0)

// Frame 1 of every document: 0..10 by 0..5 on the default frame (200 and 280 paper units per
// user unit, origin at 500, 300).
void frame() { qvplot::ps_frame(1, 0, 0, 10, 5); }

// An arrow head that begins a connected figure and leaves its clip procedure.
void arrow_begins() { ps_arrow(1, 5, {.x = 2, .y = 1, .mode = "b"}); }

// What drawing calls leave open when the document ends, and what the end then writes before
// the page is shown: pending clip procedures taken off the operand stack, then the open
// figures ended, innermost first, as their end letters would.
struct LeftOpen {
  const char* what;
  std::function<void()> draw;
  const char* end;                     // tokens the document's end writes before "GS showpage GR"
};
const std::vector<LeftOpen>& left_open() {
  static const std::array<std::array<double, 2>, 2> pts = {{{1, 1}, {2, 1}}};
  static const std::vector<LeftOpen> cases = {
      {"an arrow head begun with b", arrow_begins, "1 {pop}repeat E GR"},
      {"two heads of one figure, two procedures",
       [] {
         arrow_begins();
         ps_arrow(1, 5, {.x = 8, .y = 1, .mode = "c"});
       },
       "2 {pop}repeat E GR"},
      {"a head's procedure left after its figure ended",
       [] {
         arrow_begins();
         ps_arrow(1, 5, {.x = 8, .y = 1, .mode = "e"});
       },
       "1 {pop}repeat"},
      {"a connected line", [] { ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "B"}); }, "E GR"},
      {"a connected line inside a path begun with s",
       [] {
         ps_plot(1, 2, {.xy = pts, .mode = "s"});
         ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1, .mode = "B"});
       },
       "E GR GR"},
      {"a figure whose start was refused", [] { ps_line(1, {.x1 = 0, .y1 = 1e43, .x2 = 1, .mode = "b"}); }, ""},
      {"a whole figure, nothing open", [] { ps_line(1, {.x1 = 0, .y1 = 0, .x2 = 1}); }, ""},
  };
  return cases;
}

// The text of a document's end from the mark on, up to the page's showing.
std::string end_before_showpage(test_support::PsCapture& doc) {
  const std::string tail = doc.since();
  const std::size_t at = tail.find("GS showpage GR");
  return at == std::string::npos ? "(no showpage) " + tail : tail.substr(0, at);
}

TEST(DocumentEnd, EndsOpenFiguresAndDropsPendingClips) {
  const std::string dir = test_support::fresh_dir("figure_end");
  std::vector<std::string> docs;
  int k = 0;
  for (const auto& c : left_open()) {
    const std::string name = dir + "/d" + std::to_string(++k);
    test_support::with_document(name, [&c](test_support::PsCapture& doc) {
      frame();
      test_support::messages_of([&] {
        c.draw();
        doc.mark();
        doc.close();
      });
      EXPECT_EQ(joined(test_support::ps_tokens(end_before_showpage(doc))), tokens_of(c.end)) << c.what;
      EXPECT_TRUE(test_support::plot_state().open_figures.empty()) << c.what;
      EXPECT_EQ(test_support::plot_state().noa, 0) << c.what;
    });
    docs.push_back(name + "/d/t.ps");
  }
  EXPECT_RENDERS_WITH_BALANCED_STACKS(dir, docs);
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
  std::vector<std::string> docs;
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
    docs.push_back(sub + "/a/t.ps");
    docs.push_back(sub + "/b/t.ps");
  }
  EXPECT_RENDERS_WITH_BALANCED_STACKS(dir, docs);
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
