// Text builders of the Vorquel program: comment columns, file stems and program names,
// surface labels, the tilt of the surface lines and the round-trip count.
#include <gtest/gtest.h>

#include <limits>
#include <numbers>
#include <string>

#include "lucetra/export/detail/vq_lines.hpp"
#include "lucetra/store/records.hpp"

namespace {

using namespace lucetra::detail;
constexpr double pi = std::numbers::pi;

TEST(VqLines, CommentColumns) {
  struct Case { std::size_t code; int min; std::size_t column; };
  const Case cases[] = {{33, 40, 40}, {38, 40, 40}, {39, 40, 48}, {46, 40, 48}, {47, 40, 56},
                        {22, 32, 32}, {31, 32, 40}, {0, 40, 40},  {150, 40, 152}};
  for (const auto& c : cases) {
    const std::string line = vq_commented(std::string(c.code, 'x') + "   ", "! note", c.min);
    EXPECT_EQ(line.find('!') + 1, c.column) << c.code << " characters";
    EXPECT_EQ(line.substr(line.find('!')), "! note");
  }
  // A comment that runs past column 160 is cut there; one whose column lies beyond 160 is left out.
  EXPECT_EQ(vq_commented(std::string(150, 'x'), "! along_comment_without_blanks", 40).size(), 160u);
  EXPECT_EQ(vq_commented(std::string(159, 'x'), "! c", 40), std::string(159, 'x'));
  EXPECT_EQ(vq_commented(std::string(170, 'x'), "! c", 40), std::string(160, 'x'));
  EXPECT_EQ(vq_note("! ...of rs1r with rs3t"), std::string(47, ' ') + "! ...of rs1r with rs3t");
}

TEST(VqLines, StemsAndProgramNames) {
  struct Case { std::string file, arg0; int ib; std::string stem, program; };
  const std::string long_name(40, 'a');
  const Case cases[] = {
      {"", "/home/x/tov6_zuzire", 1, "tov6_zuzire_1_vq", "TOV6_ZUZIRE_1_VQ"},
      {"", "C:\\bin\\tov6_nobs.exe", 12, "tov6_nobs.exe_12_vq", "TOV6_NOBS_EXE_12_VQ"},
      {"", "/p/" + std::string(28, 'b'), 1, std::string(28, 'b') + "_1_v", std::string(28, 'B') + "_1_V"},
      {"", "/p/" + long_name, 1, std::string(32, 'a'), std::string(32, 'A')},
      {"  beam.f90", "x", 1, "beam", "BEAM"},
      {"beam.F90", "x", 1, "beam.F90", "BEAM_F90"},
      {"beam.f90.old", "x", 1, "beam.f90.old", "BEAM_F90_OLD"},
      {"beam.f90  ", "x", 1, "beam", "BEAM"},
      {long_name + ".f90", "x", 1, std::string(32, 'a'), std::string(32, 'A')},
      {"-minus", "x", 1, "-minus", "P_MINUS"},
      {"a.b-c", "x", 1, "a.b-c", "A_B_C"},
      {"1st", "x", 1, "1st", "P1ST"},
      {"_x", "x", 1, "_x", "P_X"},
      {"tab\there", "x", 1, "tab_here", "TAB_HERE"},
  };
  for (const auto& c : cases) {
    const std::string stem = vq_stem(c.file, c.arg0, c.ib);
    EXPECT_EQ(stem, c.stem) << c.file << " / " << c.arg0;
    EXPECT_EQ(vq_program_name(stem), c.program) << stem;
  }
}

TEST(VqLines, SurfaceLabels) {
  EXPECT_EQ(vq_sflab(lucetra::blanks(32), 12), lucetra::fixed_text("sf12", 32));
  EXPECT_EQ(vq_sflab(lucetra::fixed_text("#", 32), 3), lucetra::fixed_text("sf3", 32));
  EXPECT_EQ(vq_sflab("", 0), lucetra::fixed_text("sf0", 32));
  EXPECT_EQ(vq_sflab(lucetra::fixed_text("#A", 32), 3), lucetra::fixed_text("#A", 32));
  EXPECT_EQ(vq_sflab(lucetra::fixed_text("# IM", 32), 3), lucetra::fixed_text("# IM", 32));
  EXPECT_EQ(vq_label_text(lucetra::fixed_text("# I\nM\x7f", 32)), "# IM");
}

TEST(VqLines, Tilt) {
  struct Case { double ct, h, dir, normal, limit, want; };
  const double lim = 0.01;
  const Case cases[] = {
      {0, 0, pi + 0.005, 0, lim, 0.005},          // against the normal, slightly off
      {0, 0, -pi + 0.005, 0, lim, 0},             // reduces to -pi/2 + 0.005
      {0, 0, pi / 4, 0, lim, 0},                  // 45 degrees of incidence
      {0, 0, pi / 2, 0, lim, 0},                  // reduces to 0
      {0, 0, 0.3, 0.3 + 0.6 * pi, 1.0, -0.1 * pi},  // -0.6 pi keeps its sign
      {0, 0, 0.01, 0, lim, 0.01},                 // the limit itself stays
      {0, 0, 0.0100001, 0, lim, 0},               // beyond it
      {0.001, 2, 0, 0, lim, std::asin(0.002)},    // inclination of the normal at the hit
      {1e-10, 1, 0.004, 0, lim, 0.004},           // an inclination of 1e-9 rad or less is dropped
      {0.5, 3, 0.004, 0, lim, 0.004},             // no inclination beyond the curvature's reach
      {0.5, 0, 0.004, 0, lim, 0.004},             // hit on the centre
  };
  for (const auto& c : cases)
    EXPECT_NEAR(vq_tilt(c.ct, c.h, c.dir, c.normal, c.limit), c.want, 1e-12) << c.dir << " " << c.normal;
}

TEST(VqLines, IndentationStopsAt32Blanks) {
  EXPECT_EQ(vq_indent(4), "    ");
  EXPECT_EQ(vq_indent(40), std::string(32, ' '));
  EXPECT_EQ(vq_indent(-2), "");
}

TEST(VqLines, RoundTrips) {
  EXPECT_EQ(vq_round_trips(10.2), 21);
  EXPECT_EQ(vq_round_trips(10.0), 20);
  EXPECT_EQ(vq_round_trips(0), 0);
  EXPECT_EQ(vq_round_trips(lucetra::huge), std::numeric_limits<int>::max());
  EXPECT_EQ(vq_round_trips(1.2e9), std::numeric_limits<int>::max());
  EXPECT_EQ(vq_round_trips(std::numeric_limits<double>::quiet_NaN()), std::numeric_limits<int>::max());
}

}  // namespace
