// A beam read from component data whose radius is too large for the page: the pieces of its
// filled contour belong to a figure whose start is refused, so the figure is dropped whole
// and the page, with the one error, still renders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/support.hpp"

namespace {

TEST(FigureEnd, HugeBeamDropsItsContourAndThePageRenders) {
  const auto child = test_support::run_layout_child("figure_end_huge_beam", [] {
    lucetra::lq_init({.pform = "A4_L", .units = "mm", .psout = "layout"});
    lucetra::lq_frame(-40, -60, 360, 60, {.scale = 0.6});
    lucetra::input_c(std::vector<std::string>{"b 1., 0., 1.e43 # huge beam", "d rt, 200., 0., rd=12.7 # M1"});
    lucetra::lq_trace();
    lucetra::lq_beam({.bw = 1.0, .fill = 2});
    lucetra::lq_exit();
  }, 0, "Parameter y1 is too large to be written on the page!");
  const std::string ps = child.dir + "/layout.ps";
  EXPECT_RENDERS(ps);
  const std::string text = test_support::read_file(ps);
  EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
}

}  // namespace
