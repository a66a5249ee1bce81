// Input beams from b lines and the defaults of a line's opening: the values of
// the keys, the completion with its errors, and the opener's message texts.
#include "lucetra/reader/detail/beam.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/reader/detail/expression.hpp"
#include "lucetra/reader/detail/line.hpp"
#include "lucetra/reader/detail/location.hpp"
#include "lucetra/reader/detail/opening.hpp"

namespace {

using namespace lucetra::detail;

// Location and prefix come from the library's own functions, so the expected messages below pin
// the wording in front of the location and leave its format to other tests.
const std::string loc = location_text(SourceKind::file, 4, file_description("./a.lqd"));
const std::string found = "\\\\Found" + loc;

// Reads a b line the way the reader does: parse, evaluate each value, store it.
BeamLine read_beam(const char* text, const ReadingFactors& f = {}) {
  const ParsedLine l = parse_line(text);
  EXPECT_EQ(l.fault.reason, LineFault::none) << text;
  // No names are bound here, so the values on the b lines of these tests have to be literals.
  const NoNames none;
  const ExpressionContext ctx{none};
  BeamLine b;
  // Values are stored in the order they stand on the line, so where two keys set the same entry
  // the later one wins.
  for (const auto& p : l.params) {
    const auto key = static_cast<BeamKey>(p.key);
    double real = 0;
    std::int32_t integer = 0;
    // The kind of the key picks the evaluator. The variable of the other kind stays 0 and is
    // handed to set_beam_value all the same.
    if (key_entry(l.type, p.key).kind == ValueKind::integer) integer = get_ival(l.value(p), ctx).value;
    else real = get_rval(l.value(p), ctx).value;
    EXPECT_TRUE(set_beam_value(b, key, real, integer, f)) << text;
  }
  return b;
}

// The values stand without keys, so their order alone decides where they go. The single 2.1 fills
// both entries of w, and the angle factor turns 3.27 into about 0.0571. The name keeps the "#" of
// the label.
TEST(Beam, LineOfTheExample) {
  const ReadingFactors mm_deg{.length = 1.0, .angle = std::numbers::pi / 180};
  const char* text = "b -2815., 304.8, 2.1, 3.27, 0. # Input beam";
  const BeamLine b = read_beam(text, mm_deg);
  const CompletedBeam beam = complete_beam(b, {}, parse_line(text).label());
  EXPECT_EQ(beam.drop, BeamDrop::none);
  EXPECT_DOUBLE_EQ(beam.x, -2815.0);
  EXPECT_DOUBLE_EQ(beam.y, 304.8);
  EXPECT_DOUBLE_EQ(beam.w[0], 2.1);
  EXPECT_DOUBLE_EQ(beam.w[1], 2.1);
  EXPECT_DOUBLE_EQ(beam.direction, 3.27 * std::numbers::pi / 180);
  EXPECT_EQ(beam.c[0], 0.0);
  EXPECT_EQ(beam.amplitude, std::complex<double>(1.0, 0.0));
  EXPECT_EQ(beam.medium, 0);
  EXPECT_EQ(beam.name, "# Input beam");
  EXPECT_TRUE(beam_messages(beam, loc).empty());
}

// The length factor multiplies lengths but divides curvatures: w=3 gives 0.003, while rc=2 gives 1
// / 0.002 = 500 and cs=5 gives 5 / 0.001 = 5000. A key without a plane letter fills both entries,
// and a later one with a letter replaces its own, as z=7 followed by zs=8 shows.
TEST(Beam, KeysAndFactors) {
  const ReadingFactors f{.length = 0.001, .angle = 1.0, .medium_offset = 1};
  const BeamLine b = read_beam("b 1, 2, w=3, wt=4, rc=2, cs=5, m=2, p=4, z=7, zs=8", f);
  EXPECT_DOUBLE_EQ(b.w[0], 0.004);       // wt after w wins in plane t
  EXPECT_DOUBLE_EQ(b.w[1], 0.003);
  EXPECT_DOUBLE_EQ(b.c[0], 1.0 / 0.002);  // 1 / (value * length factor)
  EXPECT_DOUBLE_EQ(b.c[1], 5.0 / 0.001);
  // The medium offset of 1 is added to the value on the line: 2 + 1.
  EXPECT_EQ(b.m, 3);
  EXPECT_DOUBLE_EQ(b.z[0], 0.007);
  EXPECT_DOUBLE_EQ(b.z[1], 0.008);
  const CompletedBeam beam = complete_beam(b, {}, "");
  // The amplitude is the square root of the power, with no imaginary part: p=4 gives 2.
  EXPECT_EQ(beam.amplitude, std::complex<double>(2.0, 0.0));
  EXPECT_EQ(beam.name, "");
  BeamLine zero;
  // A radius of zero has no reciprocal, so the value is refused by the return value alone. The
  // message is made by a separate call.
  EXPECT_FALSE(set_beam_value(zero, BeamKey::rct, 0.0, 0, f));
  EXPECT_EQ(wavefront_radius_message(loc), "Radius of wavefront curvature must not be zero!" + found);
}

// The start point is turned by the origin's angle and then shifted: (1, 0) turned by a quarter is
// (0, 1), and with (10, 20) added it is (10, 21). The cosine of the rounded pi/2 is not exactly 0,
// hence the tolerance. The angles simply add.
TEST(Beam, ThroughTheOrigin) {
  const BeamLine b = read_beam("b 1., 0., 1.e-3, 0.5");
  const CompletedBeam beam = complete_beam(b, {.x = 10, .y = 20, .angle = std::numbers::pi / 2}, "");
  EXPECT_NEAR(beam.x, 10.0, 1e-12);
  EXPECT_NEAR(beam.y, 21.0, 1e-12);
  EXPECT_DOUBLE_EQ(beam.direction, std::numbers::pi / 2 + 0.5);
  // A reading hands over its origin's cosine and sine: the same start point to the bit.
  const double angle = 0.3;
  const CompletedBeam turned = complete_beam(b, {.x = 10, .y = 20, .angle = angle}, "");
  const CompletedBeam handed =
      complete_beam(b, {.x = 10, .y = 20, .angle = angle, .turn = {{std::cos(angle), std::sin(angle)}}}, "");
  EXPECT_EQ(handed.x, turned.x);
  EXPECT_EQ(handed.y, turned.y);
  // The handed-over pair is used as it is.
  const CompletedBeam quarter = complete_beam(b, {.x = 0, .y = 0, .angle = angle, .turn = {{0.0, 1.0}}}, "");
  EXPECT_EQ(quarter.x, 0.0);
  EXPECT_EQ(quarter.y, 1.0);
}

// A missing position is reported but the beam is kept, with drop left at none. A missing or
// non-positive radius and a negative power drop the beam. With both positions missing there are
// two messages, X before Y.
TEST(Beam, CompletionErrors) {
  struct Case { const char* what; const char* line; BeamDrop drop; std::vector<std::string> messages; };
  const Case cases[] = {
      {"no x", "b y=5., w=1.e-3", BeamDrop::none, {"Specification of X position missing!" + found}},
      {"no position", "b w=1.e-3", BeamDrop::none,
       {"Specification of X position missing!" + found, "Specification of Y position missing!" + found}},
      {"one plane only", "b 0., 0., wt=1.e-3", BeamDrop::radius_missing,
       {"Radius of initial beam must be specified in both,\\\\tangential and sagittal plane!  Ignored." + found}},
      {"radius zero", "b 0., 0., 0.", BeamDrop::radius_not_positive,
       {"Radius of initial beam must not be <= zero!  Ignored." + found}},
      {"negative power", "b 0., 0., 1.e-3, p=-1", BeamDrop::negative_power,
       {"Negative power of input beam!  Beam ignored." + found}},
  };
  for (const auto& c : cases) {
    const CompletedBeam beam = complete_beam(read_beam(c.line), {}, "");
    EXPECT_EQ(beam.drop, c.drop) << c.what;
    EXPECT_EQ(beam_messages(beam, loc), c.messages) << c.what;
  }
  // The missing x is completed with 0, and the given y is not disturbed by it.
  const CompletedBeam at_y = complete_beam(read_beam("b y=5., w=1.e-3"), {}, "");
  EXPECT_DOUBLE_EQ(at_y.x, 0.0);
  EXPECT_DOUBLE_EQ(at_y.y, 5.0);
}

// The label has 101 characters, and its "#" counts towards the length that is kept.
TEST(Beam, NameIsTheLabelCutTo80) {
  const std::string label = "#" + std::string(100, 'n');
  const CompletedBeam beam = complete_beam(read_beam("b 0, 0, 1"), {}, label);
  EXPECT_EQ(beam.name, label.substr(0, beam_name_length));
}

// given() separates an entry left open from one with a real default: x stays open, while p starts
// at 1.0 and m at 0. The defaults of a surface line depend on its type and on the component
// letter.
TEST(Opening, DefaultsPerType) {
  const BeamLine b;
  EXPECT_FALSE(given(b.x));
  EXPECT_FALSE(given(b.w[1]));
  EXPECT_EQ(b.p, 1.0);
  EXPECT_EQ(b.m, 0);
  const SurfaceLine c = open_surface_line(LineType::component, 'c', 4);
  EXPECT_FALSE(given(c.rd));
  EXPECT_EQ(c.line_colour, 4);
  EXPECT_TRUE(c.component_line);
  EXPECT_EQ(c.m, 1);
  EXPECT_LT(c.r, 0.0);
  EXPECT_TRUE(c.coefficients_not_given);
  EXPECT_EQ(c.mct, not_given_int);
  const SurfaceLine h = open_surface_line(LineType::pair_h, 'h', colour_by_action);
  EXPECT_EQ(h.m, 0);
  EXPECT_EQ(h.r, 0.0);
  EXPECT_EQ(h.t, 1.0);
  EXPECT_FALSE(h.coefficients_not_given);
  const SurfaceLine plus = open_surface_line(LineType::further, 'd', colour_by_action);
  EXPECT_EQ(plus.rd, 0.0);
  EXPECT_FALSE(plus.component_line);
  EXPECT_FALSE(plus.sets_medium);
  EXPECT_FALSE(given(plus.ag));
  EXPECT_FALSE(given(plus.dm));
  EXPECT_DOUBLE_EQ(plus.da, std::numbers::pi);
  // Same line type, other letter: a further line sets the medium under 'h' but not under 'd'.
  EXPECT_TRUE(open_surface_line(LineType::further, 'h', colour_by_action).sets_medium);
  EXPECT_EQ(IncludeLine{}.mag, 1.0);
  EXPECT_FALSE(given(OriginLine{}.yr));
}

TEST(Opening, Messages) {
  EXPECT_EQ(primary_surface_missing_message(loc), "Specification of primary surface missing!" + found);
  EXPECT_EQ(too_many_surfaces_message(loc),
            "More than 2 surfaces for component type \"d\" or \"h\"! Surface ignored." + found);
  EXPECT_EQ(one_surface_message('d', loc), "Component of type 'd' has only one surface!" + found);
}

}  // namespace
