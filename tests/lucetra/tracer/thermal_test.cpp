// The thermal lens of an absorbing block: the silent pre-pass, the lens powers of the
// path groups, their read-back and, at tlt_ 2, the lens applied to the segment's end.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"
#include "tests/support/support.hpp"

namespace {

using namespace test_support::trace_fixture;
using test_support::require;
using test_support::rtrim;
using test_support::split_lines;

// The tests build the block from these values and also work out the expected lens from them, so
// both sides change together. Over the 20 mm of the block, alpha absorbs 1 - exp(-0.2), about 18
// percent of the power.
constexpr double n_block = 1.5, alpha = 0.01, kappa = 2e-3;
// Serves both as the terminal's column request and as the key list of terminal_rows. A trailing
// blank would add an empty key there, because its loop runs until the stream ends.
const char* const columns = "rs s2 w0t w2t z0t z1t z2t C2t pa tlt tls";

// A beam through an absorbing block B (x 50 to 70) into a dump D, or onto a mirror M
// that sends it back through the block.
void block(bool mirror_behind, const std::string& block_action = "t") {
  start_run();
  add_beam({.w = 0.5, .power = 1.0});
  set_medium(1, n_block, alpha);
  set_thermal(1, kappa);
  const int c = add_component(1);
  add_surface({.comp = c, .x = 50, .y = 0, .normal = 0, .action = block_action, .name = "# B"});
  add_surface({.comp = c, .x = 70, .y = 0, .normal = 180, .action = "t", .name = "+ B"});
  if (mirror_behind)
    mirror(100, 0, 0, 10, "# M");
  else
    dump(100, 0, 0, 10, "# D");
  close_layout(20);
  layout().output[0] = lucetra::fixed_text(columns, 128);
}

using Row = std::map<std::string, std::string>;

// The terminal's data rows by column key, and the number of beam titles.
std::vector<Row> terminal_rows(const std::string& out, int* titles) {
  std::vector<std::string> keys;
  for (std::istringstream in(columns); !in.eof();) {
    std::string k;
    in >> k;
    keys.push_back(k);
  }
  std::vector<Row> rows;
  *titles = 0;
  for (const auto& line : split_lines(out)) {
    if (line.find("Beam # 1") != std::string::npos) *titles += 1;
    std::istringstream in(line);
    std::vector<std::string> cols;
    for (std::string c; in >> c;) cols.push_back(c);
    // Drops headings, titles and messages. The size test must come first: it also keeps cols[0]
    // from being read on an empty line.
    if (cols.size() < keys.size() || cols[0].find_first_not_of("0123456789") != std::string::npos) continue;
    Row r;
    for (std::size_t i = 0; i < keys.size(); ++i) r[keys[i]] = cols[i];
    rows.push_back(r);
  }
  return rows;
}

double value(const Row& r, const std::string& key) { return std::stod(r.at(key)); }

struct BlockRun {
  std::vector<Row> rows;
  int titles = 0;
  std::string out;
};

// Each test names its own runs: tests run in parallel, each child in its own folder.
BlockRun run_block(const std::string& name, int tlt, bool mirror_behind = false) {
  auto child = test_support::run_layout_child(name + "_" + std::to_string(tlt), [tlt, mirror_behind] {
    // Two actions on the front surface: if the pre-pass used one up, the position k printed below
    // would differ between the runs.
    block(mirror_behind, "tt");
    layout().tlt_ = tlt;
    lucetra::lq_trace();
    const auto& s = layout();
    std::printf("K %d %d %d\n", s.sf(1).k, s.sf(2).k, s.sf(3).k);
    const auto& seg = s.rs(2);
    // Seventeen significant digits carry a double through text without loss, so equal SEG lines
    // mean equal values.
    std::printf("SEG %.17g %.17g %.17g %.17g %.17g\n", seg.w2[0], seg.c2[0], seg.w0[0], seg.z0[0], seg.z2[0]);
    layout().tlt_ = 0;
  });
  BlockRun r;
  r.out = child.out();
  r.rows = terminal_rows(r.out, &r.titles);
  return r;
}

std::string line_of(const std::string& out, const std::string& start) {
  for (const auto& l : split_lines(out))
    if (l.rfind(start, 0) == 0) return l;
  return "";
}

TEST(ThermalLens, PrePassIsSilentAndTheRealTraceReadsTheLensBack) {
  const BlockRun off = run_block("thermal_silent", 0), on = run_block("thermal_silent", 1);
  EXPECT_EQ(on.titles, 1) << on.out;
  ASSERT_EQ(on.rows.size(), off.rows.size()) << on.out;
  ASSERT_GE(on.rows.size(), 3u) << on.out;
  // The cells are compared as printed text. The lens columns tlt and tls are left out, since they
  // are the ones that may differ.
  for (std::size_t i = 0; i < on.rows.size(); ++i)
    for (const char* key : {"rs", "s2", "w0t", "w2t", "z0t", "z1t", "z2t", "C2t", "pa"})
      EXPECT_EQ(on.rows[i].at(key), off.rows[i].at(key)) << key << " of row " << i;
  EXPECT_EQ(line_of(on.out, "K "), line_of(off.out, "K ")) << "action positions";
  EXPECT_EQ(line_of(on.out, "SEG "), line_of(off.out, "SEG ")) << "the beam is not changed at tlt_ 1";

  // The segment in the block (it ends on the block's second surface): 1/dc.
  const Row& in = on.rows[2];
  ASSERT_EQ(in.at("s2"), "2");
  const double w0 = value(in, "w0t"), z0 = value(in, "z0t"), z1 = value(in, "z1t"), z2 = value(in, "z2t");
  // The mean of w^2 over the segment: w^2 is w0^2 (1 + z^2 / z0^2), and z^2 averages to (z1^2 + z1
  // z2 + z2^2) / 3 between z1 and z2.
  const double ms = w0 * w0 * (1 + (z1 * z2 + z1 * z1 + z2 * z2) / (3 * z0 * z0));
  const double dc = 2 * kappa * value(in, "pa") / ms;
  // The inputs come from rounded columns, hence a relative tolerance of 0.2 percent. At normal
  // incidence the round beam has the same lens in both planes.
  EXPECT_NEAR(value(in, "tlt"), 1 / dc, 2e-3 / dc);
  EXPECT_NEAR(value(in, "tls"), 1 / dc, 2e-3 / dc);
  // Outside the block there is no lens.
  EXPECT_EQ(off.rows[2].at("tlt"), on.rows[1].at("tlt"));
}

TEST(ThermalLens, AtTwoTheLensBendsTheEndCurvature) {
  const BlockRun one = run_block("thermal_applied", 1), two = run_block("thermal_applied", 2);
  EXPECT_EQ(two.titles, 1) << two.out;
  const Row& in = one.rows[2];
  // The lens power can be taken from the run at tlt_ 1, where it is reported but not applied to
  // the beam.
  const double dc = 1 / value(in, "tlt");
  double w2a, c2a, w0a, z0a, z2a, w2b, c2b, w0b, z0b, z2b;
  ASSERT_EQ(std::sscanf(line_of(one.out, "SEG ").c_str(), "SEG %lf %lf %lf %lf %lf", &w2a, &c2a, &w0a, &z0a, &z2a), 5);
  ASSERT_EQ(std::sscanf(line_of(two.out, "SEG ").c_str(), "SEG %lf %lf %lf %lf %lf", &w2b, &c2b, &w0b, &z0b, &z2b), 5);
  // The lens acts as a thin one at the segment's end: it changes the curvature there and leaves
  // the radius alone.
  EXPECT_DOUBLE_EQ(w2b, w2a);
  EXPECT_NEAR(c2b - c2a, dc / n_block, 2e-3 * dc / n_block);
  // The waist values follow from the end radius and the new curvature.
  const double knh = 3.141592653589793 / 1.064e-3 * n_block;
  // This is z2 / z0. With C = -z / (z^2 + z0^2), w^2 = w0^2 (1 + z^2 / z0^2) and z0 = knh w0^2,
  // the product reduces to z / z0.
  const double a = -w2b * w2b * c2b * knh;
  EXPECT_NEAR(w0b, w2b / std::sqrt(a * a + 1), 1e-12);
  EXPECT_NEAR(z0b, w0b * w0b * knh, 1e-9 * z0b);
  EXPECT_NEAR(z2b, z0b * a, 1e-9 * std::abs(z0b));
}

TEST(ThermalLens, ReturnThroughTheBlockJoinsTheGroupOfTheFirstPass) {
  auto child = test_support::run_layout_child("thermal_return", [] {
    block(true);
    layout().tlt_ = 1;
    lucetra::lq_trace();
    layout().tlt_ = 0;
    const auto& c = layout().cp(1);
    require(c.tlp.ubound(1) == 1, "one group");
    // Segment 1 reaches the block, 2 crosses it, 3 goes to the mirror, 4 comes back and 5 crosses
    // again, so the group lists 2 and 5.
    require(c.tls(1, 1) == 2 && c.tls.ubound(2) == 2 && c.tls(1, 2) == 5, "both passes in it");
    std::printf("TOTAL %.17g\n", c.tlp(1, 1));
  });
  int titles = 0;
  const auto rows = terminal_rows(child.out(), &titles);
  const std::string total = line_of(child.out(), "TOTAL ");
  ASSERT_FALSE(total.empty()) << child.out();
  const double dc = std::stod(total.substr(6));
  int in_block = 0;
  for (const auto& r : rows)
    if (r.at("rs") == "2" || r.at("rs") == "5") {
      ++in_block;
      // Both passes show the lens of the group's total power, not one from their own share of the
      // absorption.
      EXPECT_NEAR(value(r, "tlt"), 1 / dc, 1e-3 / dc) << r.at("rs");
    }
  EXPECT_EQ(in_block, 2) << child.out();
}

TEST(ThermalLens, ASecondBeamOnAnotherPathMakesANewGroupAndKeepsTheFirst) {
  test_support::run_layout_child("thermal_two_beams", [] {
    block(true);
    add_beam({.y = 5, .w = 0.5, .power = 1.0});
    close_layout(20);
    layout().tlt_ = 1;
    lucetra::lq_trace(1);
    const auto& c = layout().cp(1);
    const double first = c.tlp(1, 1);
    // Taken before the second trace, when ir is the number at which the next beam starts. The
    // second beam's passes are then two and five segments further on.
    const int b2 = layout().ir;
    lucetra::lq_trace(2);
    layout().tlt_ = 0;
    require(c.tlp.ubound(1) == 2 && c.tls.ubound(1) == 2, "two groups");
    // The power is compared exactly, because tracing the second beam must not recompute the first
    // group.
    require(c.tls(1, 1) == 2 && c.tls(1, 2) == 5 && c.tlp(1, 1) == first, "the first group keeps its places and power");
    require(c.tls(2, 1) == b2 + 2 && c.tls(2, 2) == b2 + 5, "the second beam's passes: " + std::to_string(c.tls(2, 1)) +
                                                              " " + std::to_string(c.tls(2, 2)));
    require(std::abs(c.tlp(2, 1) - first) < 1e-9 * first, "the same power on the parallel path");
  });
}

TEST(ThermalLens, RequestsCountOnlyTheRealTrace) {
  std::string warnings[2], saved[2];
  for (int tlt : {0, 1}) {
    auto child = test_support::run_layout_child(
        "thermal_request_" + std::to_string(tlt),
        [tlt] {
          block(false);
          layout().tlt_ = tlt;
          // Asks for the second hit on the dump, which is hit once. Were the pre-pass counted as
          // well, nf would be 2 and the expected warning would not appear.
          lucetra::lq_trace(std::nullopt, std::nullopt, nullptr, "# D@2");
          layout().tlt_ = 0;
          const auto& r = layout().sr(1);
          std::printf("REQ %d %d %d\n", r.nf, r.irs, r.k);
        },
        0, "Only 1 hit\\(s\\) found at surface '# D@2'!  Last one saved.");
    saved[tlt] = line_of(child.out(), "REQ ");
  }
  EXPECT_EQ(saved[0], saved[1]);
  EXPECT_EQ(saved[0], "REQ 1 3 2");
}

}  // namespace
