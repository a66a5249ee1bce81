// A page in the programs' style: bands at 3, 2 and 1 beam radii in two made colours and
// red, dashed centre lines with waist markers, the surfaces over them; then the pages of a
// stepwise drawing of the same beam. The first page and one stepwise page are kept as
// beam_page/beams.png and beam_page/stepwise.png in the test's build folder for a person
// to look at.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "qvplot/qvplot.hpp"
#include "tests/lucetra/drawing/beam_fixture.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/support.hpp"

namespace {

namespace tf = test_support::trace_fixture;

// A wide beam through a window, focused by a lens, folded by a mirror into a dump.
void focused_table() {
  tf::add_beam({.x = 0, .y = 0, .angle = 0, .w = 2.0, .power = 1.0});
  const int w = tf::add_component(-1);
  tf::add_surface({.comp = w, .x = 40, .y = 0, .normal = 0, .half_aperture = 10, .action = "t", .name = "# W1"});
  tf::set_medium(1, 1.5);
  tf::lens(110, 0, 0, 6, 80, 80, 1, 14, "# L1");
  tf::mirror(260, 0, -45, 14, "# M1");
  tf::dump(260, 110, 90, 14, "# D1");
  beam_fixture::close_layout();
}

test_support::RunResult png_of_page(const std::string& ps, const std::string& png, int page) {
  const std::string p = std::to_string(page);
  return test_support::run_program({"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r100",
                                    "-dFirstPage=" + p, "-dLastPage=" + p, "-sOutputFile=" + png, ps});
}

TEST(BeamPage, ProgramsStyleBandsCentreLinesAndStepwisePages) {
  auto child = test_support::run_layout_child("beam_page", [] {
    lucetra::lq_init({.pform = "LETTER_L", .units = "mm", .psout = "beams"});
    lucetra::lq_frame(-20, -60, 300, 150, {.xp = 25.0, .yp = 25.0, .scale = 0.7});
    focused_table();
    lucetra::lq_trace();
    const int c1 = qvplot::set_color(std::array{1.0, 0.8, 0.8});
    lucetra::lq_beam({.bw = 3.0, .fill = c1});
    const int c2 = qvplot::set_color(std::array{1.0, 0.6, 0.6});
    lucetra::lq_beam({.bw = 2.0, .fill = c2});
    lucetra::lq_beam({.bw = 1.0, .fill = 2});
    lucetra::lq_beam({.bw = 0.0, .lc = 1, .lp = 5, .lw = 0.2});
    lucetra::lq_beam({.bw = 1.0, .fill = 2, .cls = 4});  // the pages of the same beam
    lucetra::lq_surf({.number_size = 2.5});
    lucetra::lq_exit();
  });
  const std::string ps = child.dir + "/beams.ps";
  EXPECT_RENDERS(ps);
  EXPECT_TRUE(beam_fixture::numbers_only(ps));
  const auto first = png_of_page(ps, child.dir + "/beams.png", 1);
  EXPECT_EQ(first.status, 0) << first.err;
  const auto step = png_of_page(ps, child.dir + "/stepwise.png", 4);  // segment 3 highlighted
  EXPECT_EQ(step.status, 0) << step.err;
  EXPECT_TRUE(std::filesystem::exists(child.dir + "/beams.png"));
  EXPECT_TRUE(std::filesystem::exists(child.dir + "/stepwise.png"));
}

}  // namespace
