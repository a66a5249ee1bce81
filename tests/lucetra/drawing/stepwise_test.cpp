// Stepwise drawing: the pages that lq_exit writes for a pending highlight drawing, their
// labels, ordinals and objects, the page count of the trailer, what a trace started while
// pages are pending does, a later start replacing an earlier one, and the made colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "tests/lucetra/drawing/beam_fixture.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/plot_state.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace beam_fixture;
using test_support::layout_drawing;
using test_support::require;

// The pages of a document after its first: each page's comment line and the tokens up to
// the page's end ("GS showpage GR").
struct Page {
  std::string comment;
  std::vector<std::string> tokens;
};

std::vector<Page> later_pages(const std::string& ps) {
  std::vector<Page> pages;
  const auto lines = test_support::split_lines(ps);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].rfind("%%Page:", 0) != 0) continue;
    pages.push_back({test_support::rtrim(lines[i]), {}});
    std::string body;
    for (std::size_t k = i + 1; k < lines.size() && lines[k].rfind("%%", 0) != 0; ++k) body += lines[k] + "\n";
    pages.back().tokens = test_support::ps_tokens(body);
  }
  if (!pages.empty()) pages.erase(pages.begin());  // the page that ps_init began
  return pages;
}

std::string trailer_pages(const std::string& ps) {
  std::string last;  // the trailer's, after the header's "(atend)"
  for (const auto& line : test_support::split_lines(ps))
    if (line.rfind("%%Pages:", 0) == 0) last = test_support::rtrim(line);
  return last;
}

void ends_well(const test_support::LayoutChild& child) {
  EXPECT_RENDERS(child.dir + "/t.ps");
  EXPECT_TRUE(numbers_only(child.dir + "/t.ps"));
}

TEST(StepwiseDrawing, OnePagePerSegmentThenTheWholeBeam) {
  auto child = test_support::run_layout_child("stepwise_pages", [] {
    start_run();
    row({1.0, 1.0, 1.0});
    const auto start = tokens_of([] { lucetra::lq_beam({.bw = 1.0, .fill = 4, .frs = 1, .lrs = 3, .cls = 2}); });
    require(start.empty(), "the start writes nothing");
    require(layout_drawing().stepwise == 1 && layout().nudo_bs == 1, "pending, with the open object as object 1");
    lucetra::lq_surf();
    lucetra::lq_exit();
  });
  ends_well(child);
  const std::string ps = child.file("t.ps");
  const auto pages = later_pages(ps);
  ASSERT_EQ(pages.size(), 4u);
  const char* comments[] = {"%%Page: 1 2", "%%Page: 2 3", "%%Page: 3 4", "%%Page: 3 5"};
  const std::vector<int> want_fills[] = {{2}, {4, 2}, {4, 4, 2}, {4, 4, 4}};
  for (std::size_t p = 0; p < pages.size(); ++p) {
    const auto& t = pages[p].tokens;
    EXPECT_EQ(pages[p].comment, comments[p]);
    // The page identification, the object open at the start, the beam, the surfaces over it.
    ASSERT_GE(t.size(), 6u);
    EXPECT_EQ((std::vector<std::string>(t.begin(), t.begin() + 5)),
              (std::vector<std::string>{"QVpid", "XO", "LQudo1", "XO", "GS"}))
        << p;
    const std::size_t end = t.size() - 3;  // before the "GS showpage GR" that ends the page
    EXPECT_EQ((std::vector<std::string>(t.begin() + static_cast<long>(end) - 3, t.begin() + static_cast<long>(end))),
              (std::vector<std::string>{"GR", "LQudo2", "XO"}))
        << p;
    EXPECT_EQ(fills(t), want_fills[p]) << p;
  }
  EXPECT_EQ(trailer_pages(ps), "%%Pages: 5");
  // The page in progress when the pages began shows the surfaces but not the beam.
  const std::string first = ps.substr(0, ps.find("%%Page: 1 2"));
  EXPECT_FALSE(has(test_support::ps_tokens(first), {"4", "SC", "FI"}));
  EXPECT_TRUE(has(test_support::ps_tokens(first), {"/LQudo2", "DO", "LQudo2", "XO", "GS", "showpage", "GR"}));
}

// The pages of a document run on across its layouts, stepwise pages included: ordinals
// 1, 2, 3, ... without a repeat, and the trailer counts them all.
TEST(StepwiseDrawing, PagesRunOnAcrossTheLayoutsOfTheDocument) {
  auto child = test_support::run_layout_child("stepwise_layouts", [] {
    for (int layout_no = 0; layout_no < 2; ++layout_no) {
      start_run();  // the second lq_init ends the first layout and begins a new page
      row({1.0, 1.0, 1.0});
      lucetra::lq_beam({.bw = 1.0, .fill = 4, .frs = 1, .lrs = 3, .cls = 2});
      if (layout_no == 1) lucetra::lq_exit();
    }
  });
  ends_well(child);
  const std::string ps = child.file("t.ps");
  std::vector<std::string> ordinals;
  for (const auto& line : test_support::split_lines(ps))
    if (line.rfind("%%Page: ", 0) == 0) ordinals.push_back(test_support::rtrim(line).substr(line.rfind(' ') + 1));
  // Per layout its own page and four stepwise pages.
  EXPECT_EQ(ordinals, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"}));
  EXPECT_NE(ps.find("%%Page: 6 6\n"), std::string::npos);  // the plot package's page after the stepwise ones
  EXPECT_EQ(trailer_pages(ps), "%%Pages: 10");
}

TEST(StepwiseDrawing, AFirstSegmentAfterTheLastGivesOnePage) {
  auto child = test_support::run_layout_child("stepwise_one_page", [] {
    start_run();
    row({1.0, 1.0, 1.0});
    lucetra::lq_beam({.bw = 1.0, .fill = 4, .frs = 3, .lrs = 2, .cls = 2});
    lucetra::lq_exit();
  });
  ends_well(child);
  const auto pages = later_pages(child.file("t.ps"));
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].comment, "%%Page: 2 2");
  EXPECT_EQ(count(pages[0].tokens, "FI"), 0);
  EXPECT_EQ(trailer_pages(child.file("t.ps")), "%%Pages: 2");
}

// A range reaching far past the traced segments still ends with its last page.
TEST(StepwiseDrawing, ARangeBeyondTheTracedSegmentsGetsAllItsPages) {
  auto child = test_support::run_layout_child("stepwise_far_range", [] {
    start_run();
    row({1.0, 1.0, 1.0});
    lucetra::lq_beam({.bw = 1.0, .fill = 4, .frs = 1, .lrs = 60, .cls = 2});
    lucetra::lq_exit();
    require(layout_drawing().stepwise == 0, "the drawing is switched off");
  });
  ends_well(child);
  const auto pages = later_pages(child.file("t.ps"));
  ASSERT_EQ(pages.size(), 61u);
  EXPECT_EQ(pages.back().comment, "%%Page: 60 62");
  EXPECT_EQ(trailer_pages(child.file("t.ps")), "%%Pages: 62");
}

TEST(StepwiseDrawing, ALaterStartReplacesAnEarlierOne) {
  auto child = test_support::run_layout_child("stepwise_replaced", [] {
    start_run();
    row({1.0, 1.0, 1.0});
    lucetra::lq_beam({.bw = 1.0, .fill = 4, .frs = 1, .lrs = 3, .cls = 2});
    lucetra::lq_beam({.lc = 1, .frs = 2, .lrs = 3, .cls = 5});
    lucetra::lq_exit();
  });
  ends_well(child);
  const auto pages = later_pages(child.file("t.ps"));
  ASSERT_EQ(pages.size(), 3u);
  EXPECT_EQ(pages[0].comment, "%%Page: 2 2");
  EXPECT_EQ(pages[1].comment, "%%Page: 3 3");
  EXPECT_EQ(pages[2].comment, "%%Page: 3 4");
  EXPECT_EQ(count(pages[0].tokens, "ST"), 1);      // centre lines of segment 2 ...
  EXPECT_TRUE(has(pages[0].tokens, {"5", "SC"}));  // ... in the highlight colour
  EXPECT_EQ(count(pages[2].tokens, "ST"), 2);
  EXPECT_FALSE(has(pages[2].tokens, {"5", "SC"}));
}

TEST(StepwiseDrawing, ATraceWritesPendingPagesFirstAndReopensAnObject) {
  auto child = test_support::run_layout_child("stepwise_trace", [] {
    start_run();
    table();
    lucetra::lq_trace();
    lucetra::lq_beam({.lc = 1, .cls = 2});
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    lucetra::lq_trace();
    const auto t = doc.tokens_since();
    require(layout_drawing().stepwise == 0 && layout_drawing().duo_bs == 1, "pages written, an object open");
    const auto brace = std::find(t.begin(), t.end(), "{");
    require(brace != t.end() && count(std::vector<std::string>(brace, t.end()), "XO") == 0,
            "the reopened object is the last thing the pages write");
    lucetra::lq_beam({.bw = 2.0, .fill = 4});  // closes the reopened object
    lucetra::lq_exit();
  });
  ends_well(child);
  const auto pages = later_pages(child.file("t.ps"));
  ASSERT_EQ(pages.size(), 6u);  // segments 1 to 5, then the whole beam
  EXPECT_EQ(pages[5].comment, "%%Page: 5 7");
  EXPECT_EQ(trailer_pages(child.file("t.ps")), "%%Pages: 7");
}

TEST(StepwiseDrawing, AReadingWritesPendingPagesFirstAndReopensAnObject) {
  auto child = test_support::run_layout_child("stepwise_reading", [] {
    start_run();
    table();
    lucetra::lq_trace();
    lucetra::lq_beam({.lc = 1, .cls = 2});
    test_support::LayoutDocument doc("t.ps");
    doc.mark();
    lucetra::input_c(std::vector<std::string>{"d d, 300., 100., rd=5. # Late"});
    const auto t = doc.tokens_since();
    require(layout_drawing().stepwise == 0, "pages written before the reading");
    const auto page = std::find(t.begin(), t.end(), "showpage");
    const auto brace = std::find(page, t.end(), "{");
    require(page != t.end() && brace != t.end(), "a page, then a reopened object");
    lucetra::lq_exit();
  });
  ends_well(child);
  EXPECT_EQ(later_pages(child.file("t.ps")).size(), 6u);  // segments 1 to 5, then the whole beam
}

TEST(StepwiseDrawing, MadeColoursAreReleasedAfterTheLastPageWithoutColourSteps) {
  auto child = test_support::run_layout_child("stepwise_colours", [] {
    start_run();
    row({2.0, 0.5, 0.05});
    const int c = qvplot::set_color(std::array{0.0, 0.0, 0.6});
    struct Case {
      const char* what;
      std::optional<std::vector<int>> cost;
      bool released;
    } cases[] = {{"no colour steps", std::nullopt, true}, {"one colour step", std::vector{5}, false}};
    for (const auto& k : cases) {
      const auto t = tokens_of([&] {
        lucetra::lq_beam({.bw = 1.0, .fill = c, .post = std::vector{1.0, 0.1, 0.01}, .cost = k.cost, .cls = 2});
      });
      std::vector<int> made;
      for (std::size_t i = 0; i + 2 < t.size(); ++i)
        if (t[i] == "CT" && t[i + 2] == "[") made.push_back(std::stoi(t[i + 1]));
      require(made.size() == 2, std::string(k.what) + ": two colours made");
      for (int m : made)
        require(test_support::plot_state().ct(m).def == 1, std::string(k.what) + ": kept while pending");
      lucetra::lq_exit(2);
      for (int m : made)
        require(test_support::plot_state().ct(m).def == (k.released ? 0 : 1),
                std::string(k.what) + ": after the pages");
      require(layout_drawing().saved.post.empty() && layout_drawing().saved.cost.empty(), "saved steps freed");
    }
    lucetra::lq_surf();
    lucetra::lq_exit();
  });
  ends_well(child);
}

TEST(StepwiseDrawing, NoCurrentBeamAtTheEndWritesNoPages) {
  auto child = test_support::run_layout_child("stepwise_no_beam", [] {
    start_run();
    row({1.0, 1.0});
    lucetra::lq_beam({.bw = 1.0, .fill = 4, .post = std::vector{0.5}, .cls = 2});
    tracer().ib_ = 0;
    lucetra::lq_exit(2);
    require(layout_drawing().stepwise == 0, "stepwise is off");
    require(layout_drawing().saved.post.empty(), "the saved lists are freed");
    tracer().ib_ = 1;
    lucetra::lq_exit();
  });
  ends_well(child);
  EXPECT_TRUE(later_pages(child.file("t.ps")).empty());
  EXPECT_EQ(trailer_pages(child.file("t.ps")), "%%Pages: 1");
}

}  // namespace
