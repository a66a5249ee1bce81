// A layout page read from component data: a frame, a two-surface mirror, a box closed by the
// reader, a lens and a grating, each with its interior filled while it is read, then the
// surfaces with their labels. The page is kept as data_page/layout.png for a person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;

TEST(DataPage, ComponentsReadFromLinesWithInteriorsAndLabels) {
  const auto child = test_support::run_layout_child("data_page", [] {
    lucetra::lq_init({.pform = "A4_L", .units = "mm", .psout = "layout"});
    lucetra::lq_frame(-40, -60, 360, 60, {.scale = 0.6});
    const std::vector<std::string> lines = {
        "d rt, 0., 0., rd=12.7, ag=30., icc=13 # M1 >@cc0,18",
        "+ t, dx=6., da=180.",
        "c t, 80., 0., rd=15., icc=8 # Box@cc0,22",
        "+ t, dx=30., da=180.",
        "c t, 180., 0., rd=15., c=0.02, m=1, icc=12 # L1@cc0,22",
        "+ t, dx=6., c=-0.02, da=180.",
        "d r, 300., 0., rd=20., ag=-20., r+1=0.5, r-1=0.3, gf=600., icc=10 # G1@cc0,28",
        "+ t, dx=5., da=180.",
    };
    lucetra::input_c(lines);
    test_support::require(layout().noc == 4, "four components");
    lucetra::lq_surf({.lw = 0.3, .number_size = 2.5});
    lucetra::lq_exit();
  });
  const std::string ps = child.dir + "/layout.ps";
  EXPECT_RENDERS(ps);
  const std::string text = test_support::read_file(ps);
  // Every interior is one closed path, filled while the data were read: before the surfaces' object.
  const auto tokens = test_support::ps_tokens(text);
  const auto surf_object = std::find(tokens.begin(), tokens.end(), "/LQudo2");
  ASSERT_NE(surf_object, tokens.end());
  EXPECT_GE(std::count(tokens.begin(), surf_object, std::string("FI")), 4);
  for (const char* label : {"(M1)", "(Box)", "(L1)", "(G1)"})
    EXPECT_NE(text.find(label), std::string::npos) << label;
  const auto r = test_support::render_png(ps, child.dir + "/layout.png");
  EXPECT_EQ(r.status, 0) << r.err;
}

// Component data with a typing error in a label position, drawn with a segment-number size
// typed wrong too: each costs its label or its numbers, and the document ends whole.
TEST(DataPage, TypingErrorsCostTheirItemsNotTheDocument) {
  const auto child = test_support::run_layout_child("data_page_typos", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "layout"});
    lucetra::lq_frame(-1500, -1500, 1500, 1500, {.scale = 0.06, .gpat = 0});
    lucetra::input_f(std::string(TEST_DATA_DIR) + "/drawing/data/typing_errors.lqd");
    lucetra::lq_trace();
    lucetra::lq_beam({.rnfs = 1e300});
    lucetra::lq_surf({.lw = 0.3});
    lucetra::lq_exit();
  });
  const std::string ps = child.dir + "/layout.ps";
  EXPECT_RENDERS(ps);
  const std::string text = test_support::read_file(ps);
  EXPECT_EQ(text.substr(text.size() - 6), "%%EOF\n");
  EXPECT_EQ(text.find("(Window)"), std::string::npos);
  EXPECT_NE(text.find("(End mirror)"), std::string::npos);
}

}  // namespace
