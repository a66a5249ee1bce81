// Tracing hand-built layouts end to end: the entry checks, the data file and the
// request list, the laws of the beam optics along one branch, and the surface search.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <numbers>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lucetra/tracer/detail/action_language.hpp"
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

// The wavelength in millimetres for the expected values; it has to agree with the one the layouts
// are traced with. A waist of 0.5 mm then has a Rayleigh range of about 738 mm.
constexpr double lambda_mm = 1.064e-3;
// One part in a thousand, wide enough for values read back from printed columns with four
// significant digits, such as 90.00E+0.
constexpr double rel_tol = 1e-3;

// The expected messages are matched as regular expressions, so literal text has to be escaped
// first: "(3)" becomes "\(3\)". In the replacement, $& stands for the matched character and the
// backslash before it is literal.
std::string escaped(const std::string& text) {
  static const std::regex special(R"([.^$|()\[\]{}*+?\\])");
  return std::regex_replace(text, special, R"(\$&)");
}

// The tolerance scales with the wanted value. For a wanted 0 it shrinks to 1e-15, so quantities
// that should vanish are checked with an absolute bound instead. A result that is not a number
// fails the comparison.
bool near_rel(double got, double want) { return std::abs(got - want) <= rel_tol * std::max(std::abs(want), 1e-12); }

void require_near(double got, double want, const std::string& what) {
  // std::to_string prints six decimals, so very small values may look like zero in the message
  // although the comparison used them in full.
  require(near_rel(got, want), what + ": got " + std::to_string(got) + ", want " + std::to_string(want));
}

// The data lines of a file or of standard output that follow its heading, as columns.
std::vector<std::vector<std::string>> rows(const std::string& text, const std::string& heading_start) {
  std::vector<std::vector<std::string>> out;
  bool on = false;
  for (const auto& line : split_lines(text)) {
    // A heading that comes again is skipped too and does not turn into a row.
    if (line.rfind(heading_start, 0) == 0) {
      on = true;
      continue;
    }
    if (!on) continue;
    // Blank lines before the first row are passed over; the first one after a row ends the block,
    // so later output is not taken for data. A line of blanks counts as empty.
    if (rtrim(line).empty()) {
      if (!out.empty()) break;
      continue;
    }
    std::istringstream in(line);
    std::vector<std::string> cols;
    for (std::string c; in >> c;) cols.push_back(c);
    out.push_back(cols);
  }
  return out;
}

// A beam reflected by a flat mirror at 45 degrees into a dump.
void mirror_into_dump(const std::string& beam_name = "# beam>") {
  start_run();
  add_beam({.name = beam_name});
  // The normal at -45 degrees turns the beam from +x to +y, so it meets the dump 100 mm above the
  // mirror. The final true on the mirror and on the dump asks for their lines in the data file.
  mirror(100, 0, -45, 10, "# M1", 0.0, true);
  dump(100, 100, 90, 10, "# D1", true);
  close_layout();
}

// ------------------------------------------------------------------------- entry

TEST(TraceEntry, NoDataYetIsFatal) {
  test_support::run_layout_child(
      "trace_no_data", [] {
        start_run();
        // Nothing but the start of a run has happened here. The 3 below is the exit status wanted
        // from the child for a fatal error; tests of mere warnings expect 0.
        lucetra::lq_trace();
      },
      3, "No optical component data read in yet!");
}

TEST(TraceEntry, BeamNumbersOutsideTheBeams) {
  // The layout has one beam, so these are the values just below and above the valid number, and a
  // negative one.
  for (int ib : {0, -1, 2}) {
    SCOPED_TRACE(ib);
    auto child = test_support::run_layout_child(
        "trace_no_beam",
        [ib] {
          mirror_into_dump();
          // A file name and a request are passed as well, to show that a refused beam number
          // leaves neither a data file nor a request behind.
          lucetra::lq_trace(ib, "out.txt", nullptr, "M1");
          require(tracer().ib_ == 0, "no current beam");
          require(layout().nsr == 0, "no request added");
          require(layout().ir == 0, "nothing traced");
        },
        0, ("There is no initial beam #" + escaped(std::to_string(ib)) + "!").c_str());
    EXPECT_FALSE(std::filesystem::exists(child.dir + "/out.txt"));
  }
}

TEST(TraceEntry, NoBeamAtAllIsAWarningForEveryNumber) {
  // With no beam at all, the message is the same whether the number is the first possible one or
  // far out of range.
  for (int ib : {1, 5}) {
    test_support::run_layout_child(
        "trace_no_beams",
        [ib] {
          start_run();
          dump(100, 0, 0, 10, "# D1");
          close_layout();
          lucetra::lq_trace(ib);
          require(tracer().ib_ == 0, "no current beam");
        },
        0, escaped("There is no initial beam!  LQ_TRACE (and LQ_BEAM) skipped.").c_str());
  }
}

TEST(TraceEntry, MediaInUseMustBeDefined) {
  test_support::run_layout_child(
      "trace_medium_missing",
      [] {
        mirror_into_dump();
        // Medium 7 is marked as in use but never given an index. No surface needs to refer to it:
        // being in use is enough for the trace to refuse.
        use_medium(7);
        lucetra::lq_trace();
      },
      3, escaped("No refractive index defined for medium #7 !").c_str());
  test_support::run_layout_child(
      "trace_medium_illegal",
      [] {
        mirror_into_dump();
        // Here the medium does have an index, but 0.5 is not accepted as one, which leads to the
        // other message.
        set_medium(1, 0.5);
        use_medium(1);
        lucetra::lq_trace();
      },
      3, escaped("Medium #1 undefined or illegal!").c_str());
}

// ------------------------------------------------------------------------- one branch

TEST(TraceBranch, MirrorIntoDump) {
  auto child = test_support::run_layout_child("trace_mirror", [] {
    mirror_into_dump();
    lucetra::lq_trace(1, "out.txt");
    const auto& s = layout();
    // Segment 0 is the start, 1 runs to the mirror and 2 to the dump. irn names the last segment
    // used, while ir is one past it, where the next beam will begin.
    require(tracer().irn == 2, "three segments, the last one 2");
    require(s.ir == 3, "the next beam begins at 3");
    require(s.bm(1).seg[0] == 0 && s.bm(1).seg[1] == 2, "first and last segment of the beam");
    const auto& r = s.rs(2);
    require(r.s2 == 2 && std::abs(r.x2 - 100) < 1e-9 && std::abs(r.y2 - 100) < 1e-9, "ends on the dump");
    require(std::abs(r.ag - std::numbers::pi / 2) < 1e-12, "reflected upwards");
    require(s.rs(1).s2 == 1 && std::abs(s.rs(1).x2 - 100) < 1e-9, "the mirror hit");
    // Two rather than three, as the start segment 0 is not counted.
    require(s.rstot == 2, "segments counted from the first one after the start");
    lucetra::lq_exit();
  });
  const std::string out = child.out();
  EXPECT_NE(out.find("\nBeam # 1:  beam\n rs  s2 a    rd[mm]  ang[deg]"), std::string::npos) << out;
  // The terminal heading starts with a blank where the data file's starts with "#", so the two
  // tables are found by different prefixes.
  const auto terminal = rows(out, " rs  s2 a");
  ASSERT_EQ(terminal.size(), 3u) << out;
  EXPECT_EQ(terminal[0][0], "0");
  EXPECT_EQ(terminal[1][1], "1");
  EXPECT_EQ(terminal[1][2], "r");
  EXPECT_EQ(terminal[2][2], "d");
  EXPECT_EQ(terminal[2].back(), "D1");
  const std::string file = child.file("out.txt");
  EXPECT_EQ(split_lines(file).at(0), "#rs  s2 a    rd[mm]  ang[deg]   w0t[mm]   w2t[mm]   z0t[mm]   z2t[mm]  power[W] label");
  const auto data = rows(file, "#rs");
  ASSERT_EQ(data.size(), 3u) << file;
  EXPECT_EQ(data[0][1], "0");  // the beam name ends in ">": the first segment is written
  // Column 4 is the angle: the beam runs straight up after the 45 degree mirror.
  EXPECT_EQ(data[2][4], "90.00E+0");
}

TEST(TraceBranch, FreeSpaceAndStartSegment) {
  test_support::run_layout_child("trace_free_space", [] {
    start_run();
    // Curvature 0 at distance 50 before the waist, medium 0.
    add_beam({.w = 0.5, .d = 50.0});
    dump(400, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    // With index 1 the factor knh is pi / lambda, which turns a squared waist radius into a
    // Rayleigh range.
    const double w = 0.5, knh = std::numbers::pi / lambda_mm;
    const auto& r0 = s.rs(0);
    require_near(r0.w0[0], w, "flat start: w0 = w");
    require_near(r0.z2[0], -50.0, "z = -d");
    const double z0 = std::numbers::pi * w * w / lambda_mm;
    require_near(r0.z0[0], z0, "z0 = pi n w0^2 / lambda");
    // With z0 near 738 mm the start radius is about 0.5011 mm, 0.23 percent above the waist. That
    // is more than the tolerance, so a start placed at the waist would fail.
    require_near(r0.w2[0], w * std::sqrt(1 + (50 / z0) * (50 / z0)), "w at the start");
    const auto& r = s.rs(1);
    require(r.s2 == 1, "ends on the dump");
    // The start lies 50 mm before the waist, so the dump at 400 mm is 350 mm behind it.
    const double z = 400 - 50;
    require_near(r.z2[0], z, "distance from the waist at the dump");
    // Index 1 is the sagittal plane, while the neighbouring checks read index 0, the tangential
    // one. The beam is round, so the same formula holds for both.
    require_near(r.w2[1], w * std::sqrt(1 + (z / z0) * (z / z0)), "w(z)");
    // Curvature is negative behind the waist, where the beam diverges, and positive before it.
    require_near(r.c2[0], -z / (z * z + z0 * z0), "C(z)");
    require_near(r.z0[0], knh * r.w0[0] * r.w0[0], "z0 = knh w0^2");
  });
}

TEST(TraceBranch, GouyPhaseAndPathColumns) {
  auto child = test_support::run_layout_child("trace_gouy", [] {
    start_run();
    add_beam({.w = 0.5});
    dump(400, 0, 0, 10, "# D1", true);
    close_layout();
    // Chooses the columns of the data file. The order matters, because the checks below address
    // the cells by position.
    lucetra::lq_set({.output2 = "rs Gp2t gp2s tpp ipp"});
    lucetra::lq_trace(1, "gouy.txt");
  });
  const auto data = rows(child.file("gouy.txt"), "#");
  // A single row is expected: the dump asks for data output and the start segment is not written.
  ASSERT_EQ(data.size(), 1u) << child.file("gouy.txt");
  const double z0 = std::numbers::pi * 0.25 / lambda_mm;
  // Each plane contributes half of the Gouy phase of a round beam. For 400 mm and a z0 of 738 mm
  // the arc tangent is about 28.4 degrees, so each column should show about 14.2.
  const double gouy_deg = std::atan(400 / z0) / 2 * 180 / std::numbers::pi;
  EXPECT_TRUE(near_rel(std::stod(data[0][1]), gouy_deg)) << data[0][1];
  EXPECT_TRUE(near_rel(std::stod(data[0][2]), gouy_deg)) << data[0][2];
  // In air, with index 1, both path columns give the plain distance.
  EXPECT_TRUE(near_rel(std::stod(data[0][3]), 400)) << data[0][3];
  EXPECT_TRUE(near_rel(std::stod(data[0][4]), 400)) << data[0][4];
}

TEST(TraceBranch, LensFocusesToTheExpectedWaist) {
  test_support::run_layout_child("trace_lens", [] {
    start_run();
    add_beam({.w = 1.0});
    lens(100, 0, 0, 5, 100, 100, 1, 20, "# L1");
    dump(300, 0, 0, 20, "# D1");
    close_layout();
    lucetra::lq_trace();
    // The same thick lens with complex beam parameters: q = z + i z0.
    const double n = 1.5, r1 = 100, r2 = -100, t = 5;
    using C = std::complex<double>;
    // Applies a ray matrix with rows (a, b) and (c, d) to the beam parameter. The calls below must
    // follow the order in which the beam meets the elements.
    const auto abcd = [](C q, double a, double b, double c, double d) { return (a * q + b) / (c * q + d); };
    // The beam starts at its waist, so q is purely imaginary: i times about 2953 mm.
    C q(0.0, std::numbers::pi * 1.0 / lambda_mm);
    q = abcd(q, 1, 100, 0, 1);
    // Entry into the front face: c is (1 - 1.5) / (100 * 1.5) = -1/300, and d = 1/n carries the
    // change of index. The exit face below uses n the other way round, with the opposite sign of
    // radius.
    q = abcd(q, 1, 0, (1 - n) / (r1 * n), 1 / n);
    q = abcd(q, 1, t, 0, 1);
    q = abcd(q, 1, 0, (n - 1) / (r2 * 1), n);
    const auto& s = layout();
    require(s.rs(3).s2 == 3 && s.rs(3).cp == 0, "segment 3 runs in air to the dump");
    require(s.rs(2).cp == 1, "segment 2 runs in the lens");
    // After the lens the beam still converges, so z1 is negative: the waist lies ahead. Real and
    // imaginary parts of q correspond directly to z1 and z0.
    require_near(s.rs(3).z1[0], q.real(), "distance from the waist after the lens");
    require_near(s.rs(3).z0[0], q.imag(), "Rayleigh range after the lens");
    require_near(s.rs(3).w0[1], std::sqrt(q.imag() * lambda_mm / std::numbers::pi), "waist radius");
    // A guard against an error shared by both calculations: the lens-maker's formula gives a focal
    // length of about 100.8 mm for this lens.
    require(s.rs(3).z1[0] < -90 && s.rs(3).z1[0] > -110, "the waist lies near the focal length");
  });
}

TEST(TraceBranch, TiltedCurvedMirrorFocalLengths) {
  test_support::run_layout_child("trace_curved_mirror", [] {
    start_run();
    add_beam({.w = 1.0});
    const double theta = 30.0, r = 500.0;
    mirror(100, 0, -theta, 10, "# M1", r);
    // The mirror's normal points to -30 degrees, so the beam is turned to 180 - 60 = 120 degrees.
    // The dump is put 200 mm along that direction and faces it.
    const double a = radians(180 - 2 * theta);
    dump(100 + 200 * std::cos(a), 200 * std::sin(a), 180 - 2 * theta, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.rs(2).s2 == 2, "reaches the dump");
    const double ct = std::cos(radians(theta));
    // The jump in curvature at the mirror is the inverse focal length. At 30 degrees incidence a
    // radius of 500 mm gives about 216.5 mm in the tangential plane and 288.7 mm in the sagittal
    // one.
    require_near(1 / (s.rs(2).c1[0] - s.rs(1).c2[0]), r * ct / 2, "tangential focus");
    require_near(1 / (s.rs(2).c1[1] - s.rs(1).c2[1]), r / (2 * ct), "sagittal focus");
  });
}

TEST(TraceBranch, TiltedPlateShiftsTheBeam) {
  test_support::run_layout_child("trace_plate", [] {
    start_run();
    add_beam({});
    const double theta = 30.0, thick = 10.0, n = 1.5;
    const int c = add_component(1);
    add_surface({.comp = c, .x = 50, .y = 0, .normal = theta, .half_aperture = 20, .action = "t", .name = "# P1"});
    // The back face lies 10 mm from the front along the tilted normal, which keeps the two faces
    // parallel. Its own normal is turned by 180 degrees to point back into the plate, as at the
    // front.
    add_surface({.comp = c,
                 .x = 50 + thick * std::cos(radians(theta)),
                 .y = thick * std::sin(radians(theta)),
                 .normal = theta + 180,
                 .half_aperture = 20,
                 .action = "t",
                 .name = "# P2"});
    dump(200, 0, 0, 30, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    // The sine inside is 0.5 / 1.5 = 1/3, so the refracted ray makes 19.47 degrees with the
    // normal.
    const double tr = std::asin(std::sin(radians(theta)) / n);
    // The sideways offset is 10 sin(30 - 19.47) / cos(19.47), about 1.94 mm.
    const double shift = thick * std::sin(radians(theta) - tr) / std::cos(tr);
    require(s.rs(3).s2 == 3, "reaches the dump");
    // The ray's angle is counted from the x axis, not from the surface normal: 30 - 19.47 = 10.53
    // degrees.
    require_near(s.rs(2).ag, radians(theta) - tr, "Snell's law inside the plate");
    require(std::abs(s.rs(3).ag) < 1e-12, "leaves parallel");
    require_near(s.rs(3).y2, shift, "lateral shift");
  });
}

TEST(TraceBranch, TotalInternalReflection) {
  // Incidence is 45 degrees in glass of index 1.5, so sin^2 is 0.5 and (1/n)^2 is 4/9. This makes
  // q exactly 1/3, and the phases 2 atan(3/4) = 73.74 degrees for p and 2 atan(1/3) = 36.87
  // degrees for s.
  const double q = std::sqrt(0.5 - 4.0 / 9.0) / std::sqrt(0.5);
  const double deg = 180 / std::numbers::pi;
  const std::string text = "Total internal reflection at \"# H\" !  ph_p = " +
                           rtrim(qvutil::r2c(2 * std::atan(q / (4.0 / 9.0)) * deg)) +
                           ",  ph_s = " + rtrim(qvutil::r2c(2 * std::atan(q) * deg));
  test_support::run_layout_child(
      "trace_tir",
      [] {
        start_run();
        add_beam({});
        const int c = add_component(1);
        add_surface({.comp = c, .x = 10, .y = 0, .normal = 0, .action = "t", .name = "# E"});
        // The surface at 45 degrees asks for transmission, which is impossible beyond the critical
        // angle of 41.8 degrees. The beam is sent up to the surface T at y = 10 instead.
        add_surface({.comp = c, .x = 20, .y = 0, .normal = 135, .half_aperture = 5, .action = "t", .name = "# H"});
        add_surface({.comp = c, .x = 20, .y = 10, .normal = -90, .action = "t", .name = "# T"});
        dump(20, 30, 90, 10, "# D1");
        close_layout();
        lucetra::lq_trace();
        const auto& s = layout();
        require(s.rs(3).act.al == 'r', "the transmission became a reflection");
        require(std::abs(s.rs(3).ag - std::numbers::pi / 2) < 1e-12, "reflected upwards");
        // The complex amplitudes are compared, so the phase shifts named in the message are not
        // worked into the stored amplitude.
        require(std::abs(s.rs(3).a - s.rs(2).a) < 1e-15, "amplitude kept");
        require(s.rs(4).cp == 0 && s.rs(4).s2 == 4, "out of the block into the dump");
      },
      0, escaped(text).c_str());
}

// A grating at normal incidence with g lambda = 0.5 and reflection orders -2 .. 2.
void grating_layout(const std::string& action, double order_to) {
  start_run();
  add_beam({});
  const int c = add_component(-1);
  auto& s = layout();
  // The grating record must exist before its coefficients are set and before the surface refers to
  // it as number 1.
  s.gd = lucetra::alloc_gd(s.gd, 1);
  s.ngd = 1;
  s.gd(1).r.allocate(-2, 2, std::complex<double>(0.5, 0.0));
  // Order -1 gets a zero coefficient on purpose, for the message about vanishing reflectance. The
  // other orders keep 0.5, which is a quarter of the power.
  s.gd(1).r(-1) = 0.0;
  // Scaled by the layout's own wavelength, so that each order changes the sine by 0.5 whatever
  // that wavelength is.
  s.gd(1).gf = 0.5 / s.lambda_;
  add_surface({.comp = c, .x = 50, .y = 0, .normal = 0, .action = action, .name = "# G", .grating = 1});
  // The dump is set 100 mm away in the direction where the wanted order should leave, so reaching
  // it already confirms the angle.
  const double a = radians(order_to);
  dump(50 + 100 * std::cos(a), 100 * std::sin(a), order_to, 30, "# D1");
  close_layout();
}

TEST(TraceBranch, GratingEquationAndItsMessages) {
  auto child = test_support::run_layout_child("trace_grating", [] {
    grating_layout("r1", 150);
    layout().output[0] = lucetra::fixed_text("rs s2 Act ang pw", 128);
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.rs(2).s2 == 2, "order 1 reaches its dump");
    // Order 1 changes the sine from 0 to 0.5, and the reflected beam travels back towards -x: 150
    // degrees rather than 30.
    require_near(s.rs(2).ag, radians(150), "sin(theta2) = -g lambda");
    require_near(std::norm(s.rs(2).a), 0.25, "the order's coefficient");
  });
  // In "r+11" the first 1 is the diffraction order with its sign and the second the
  // incidence-angle index, which is 1 when the action does not give one.
  EXPECT_NE(child.out().find("  1   1 r+11       0.0  1.000E+0"), std::string::npos) << child.out();
  struct Case { const char* action; const char* message; };
  // Each action fails at a different check: r3 lies outside the orders -2 to 2, t1 needs
  // transmittances that were not given, r2 would need a sine of 1, r-1 has the zeroed coefficient,
  // and r12 asks for a second incidence-angle index.
  const Case cases[] = {
      {"r3", "No reflectance given for diffraction order 31 !  Beam stopped."},
      {"t1", "No transmittance given for diffraction order 11 !  Beam stopped."},
      {"r2", "There is no propagating diffraction order +2 for incidence angle 0.00deg!\n     Beam stopped."},
      {"r-1", "Reflectance is 0 for diffraction order -1 !"},
      {"r12", "No grating record for incidence-angle index 2 !  Beam stopped."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.action);
    const std::string action = c.action;
    test_support::run_layout_child(
        "trace_grating_error", [action] {
          grating_layout(action, 150);
          lucetra::lq_trace();
        },
        0, escaped(c.message).c_str());
  }
}

TEST(TraceBranch, PlainSurfaceWithLargeTransmissionStaysPlain) {
  test_support::run_layout_child("trace_plain_t", [] {
    start_run();
    add_beam({});
    const int c = add_component(-1);
    // An amplitude transmission above 1 must still be taken as a plain factor. The power becomes
    // 1.6^2 = 2.56 and the beam keeps its direction.
    add_surface({.comp = c, .x = 50, .y = 0, .normal = 0, .action = "t", .name = "# W", .t = 1.6});
    dump(150, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    require(s.rs(2).s2 == 2 && std::abs(s.rs(2).ag) < 1e-15, "straight through");
    require_near(std::norm(s.rs(2).a), 2.56, "T = |t|^2");
  });
}

TEST(TraceBranch, GrazingExitStopsTheBeam) {
  // A hit where the local normal of a curved surface turns a quarter turn away.
  test_support::run_layout_child(
      "trace_grazing",
      [] {
        start_run();
        add_beam({});
        const int c = add_component(-1);
        add_surface({.comp = c, .x = 50, .y = 0, .normal = 0, .curvature = 1.0, .action = "r", .name = "# C"});
        close_layout();
        auto& s = layout();
        // bparm is called here without a trace around it, so the values it works from are set by
        // hand, this wave factor among them.
        tracer().kh = std::numbers::pi / s.lambda_;
        lucetra::detail::trace_state t;
        // Set to a surface first, so that the check for 0 afterwards shows that bparm cleared it.
        t.isf = 1;
        s.rs(1).ag = 0.0;
        // A hit 1 mm off centre on a surface of curvature 1 per mm has a sine of 1, so the local
        // normal is turned by 90 degrees and the beam grazes the surface.
        s.rs(1).rd = 1.0;
        s.rs(1).w2 = {1, 1};
        s.rs(1).cp = 0;
        lucetra::detail::bparm(t, 1, 2, 0, {'r', 0, 0});
        require(t.istop == 1 && t.isf == 0, "the branch ends");
      },
      0, "No propagating beam at grazing incidence!  Beam stopped\\.");
}

TEST(TraceBranch, AbsorptionInAMedium) {
  auto child = test_support::run_layout_child("trace_absorption", [] {
    start_run();
    set_medium(1, 1.5, 0.01);
    add_beam({.power = 2.0});
    const int c = add_component(1);
    // Both block faces ask for data output and the dump does not, hence two rows. The second one,
    // for the segment through the block, carries the absorption.
    add_surface({.comp = c, .x = 10, .y = 0, .normal = 0, .action = "t", .name = "# A1", .data_out = true});
    add_surface({.comp = c, .x = 60, .y = 0, .normal = 180, .action = "t", .name = "# A2", .data_out = true});
    dump(100, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_set({.output2 = "rs pw pa ipp"});
    lucetra::lq_trace(1, "abs.txt");
  });
  const auto data = rows(child.file("abs.txt"), "#");
  ASSERT_EQ(data.size(), 2u) << child.file("abs.txt");
  // Over the 50 mm of the block, 2 W falls to 2 exp(-0.5), about 1.213 W, and the remaining 0.787
  // W must show up as absorbed power.
  const double p0 = 2.0, p = p0 * std::exp(-0.01 * 50);
  EXPECT_TRUE(near_rel(std::stod(data[1][1]), p)) << data[1][1];
  EXPECT_TRUE(near_rel(std::stod(data[1][2]), p0 - p)) << data[1][2];
  // The optical length of this segment alone, 75 mm; the 10 mm of air before the block do not
  // enter.
  EXPECT_TRUE(near_rel(std::stod(data[1][3]), 1.5 * 50)) << data[1][3];
}

// ------------------------------------------------------------------------- the search

TEST(TraceSearch, NoHitEndsTheBranch) {
  test_support::run_layout_child(
      "trace_no_hit",
      [] {
        start_run();
        add_beam({});
        dump(-100, 0, 180, 10, "# D1");
        close_layout();
        layout().bm(1).x = 1000;  // outside the layout, moving away from it
        lucetra::lq_trace();
        // Number 0 is taken by the start segment even though the beam gets nowhere, so the next
        // beam would start at 1.
        require(tracer().irn == 0 && layout().ir == 1, "no segment propagated");
      },
      0, "Ray segment 0 doesn't hit any target surface!");
}

TEST(TraceSearch, CornerOfABoxEndsWithTheWarning) {
  test_support::run_layout_child(
      "trace_corner",
      [] {
        start_run();
        // At 45 degrees from the origin the beam meets both surfaces at the point (10, 10). The
        // half apertures of 11 reach 1 mm past that corner, so neither surface is missed for its
        // size.
        add_beam({.angle = 45, .medium = 1});
        const int c = add_component(1);
        add_surface({.comp = c, .x = 10, .y = 0, .normal = 180, .half_aperture = 11, .action = "t", .name = "# R"});
        add_surface({.comp = c, .x = 0, .y = 10, .normal = -90, .half_aperture = 11, .action = "t", .name = "# T"});
        close_layout();
        lucetra::lq_trace();
      },
      0, "Ray segment 0 doesn't hit any target surface!");
}

TEST(TraceSearch, LeavingTheLayoutEndsOnTheOutsideFrame) {
  auto child = test_support::run_layout_child("trace_outside", [] {
    start_run();
    add_beam({});
    // Lies to the side of the beam, which runs along y = 0, so the dump is part of the layout
    // without being hit.
    dump(50, 50, 90, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    // The sides of the frame have negative surface numbers. In the terminal line this one appears
    // with the action d, like a dump.
    require(layout().rs(1).s2 == -1, "ends on the right side of the outside frame");
  });
  EXPECT_NE(child.out().find(" -1 d"), std::string::npos) << child.out();
  EXPECT_NE(child.out().find("@ right outside"), std::string::npos) << child.out();
}

TEST(TraceSearch, ApertureEdgeCountsAndCoincidentSurfacesTakeTurns) {
  test_support::run_layout_child("trace_edges", [] {
    start_run();
    // The beam runs at y = 10 and the half aperture of the dump is 10, so the hit falls exactly on
    // the rim.
    add_beam({.y = 10});
    dump(50, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    require(layout().rs(1).s2 == 1, "a hit at the aperture edge counts");
    lucetra::lq_exit();
  });
  test_support::run_layout_child("trace_coincident", [] {
    start_run();
    add_beam({});
    const double dz = 0.5 * 1e-3;  // half the search tolerance in millimetres
    const int a = add_component(-1);
    add_surface({.comp = a, .x = 100, .y = 0, .normal = 0, .action = "n", .name = "# A"});
    const int b = add_component(-1);
    add_surface({.comp = b, .x = 100 + dz, .y = 0, .normal = 0, .action = "n", .name = "# B"});
    dump(200, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    // One group: the higher surface first with the group's distance, then the other.
    require(s.rs(1).s2 == 2 && s.rs(2).s2 == 1 && s.rs(3).s2 == 3, "the group in turn");
    // Surface B really lies at 100.0005 mm, far outside this bound, so the check proves that the
    // distance of the nearer surface A is used for it.
    require(std::abs(s.rs(1).z2[0] - 100.0) < 1e-9, "the group's nearest distance");
    require(std::abs(s.rs(2).z2[0] - 100.0) < 1e-9, "the second member with no further length");
  });
}

TEST(TraceSearch, BeamStartingInsideABody) {
  test_support::run_layout_child("trace_inside", [] {
    start_run();
    add_beam({.w = 1.0, .medium = 1});
    const int c = add_component(1);
    // The body has an exit face and no entry face, because the beam already starts in its medium.
    add_surface({.comp = c, .x = 10, .y = 0, .normal = 180, .action = "t", .name = "# X"});
    dump(50, 0, 0, 10, "# D1");
    close_layout();
    const auto& s = layout();
    lucetra::lq_trace();
    // The start segment 0 still carries no component; the body is assigned to segment 1.
    require(s.rs(1).cp == c && s.rs(0).cp == 0, "the input medium is identified as the block");
    require(s.rs(2).cp == 0 && s.rs(2).s2 == 2, "out into the air");
    // A flat interface divides the complex beam parameter by the index.
    require_near(s.rs(2).z1[0], 10.0 / 1.5, "distance from the waist in air");
    // In the glass the Rayleigh range is 1.5 pi / lambda for a waist of 1 mm. Dividing by the
    // index leaves pi / lambda, the value for air.
    require_near(s.rs(2).z0[0], std::numbers::pi / lambda_mm, "Rayleigh range in air");
  });
}

TEST(TraceSearch, HiddenComponentIsPassedSilently) {
  test_support::run_layout_child("trace_hidden", [] {
    start_run();
    set_medium(2, 1.7);
    add_beam({});
    const int outer = add_component(1);
    add_surface({.comp = outer, .x = 20, .y = 0, .normal = 0, .action = "t", .name = "# O1"});
    add_surface({.comp = outer, .x = 40, .y = 0, .normal = 180, .action = "t", .name = "# O2"});
    // The two bodies overlap between x = 20 and 30. There the one added later wins, so the beam
    // stays in it until 30 and enters the outer body only then.
    const int inner = add_component(2);
    add_surface({.comp = inner, .x = 10, .y = 0, .normal = 0, .action = "t", .name = "# I1"});
    add_surface({.comp = inner, .x = 30, .y = 0, .normal = 180, .action = "t", .name = "# I2"});
    dump(60, 0, 0, 10, "# D1");
    close_layout();
    lucetra::lq_trace();
    const auto& s = layout();
    // Surface 1, the outer entry at x = 20, does not occur in the sequence: it makes no segment of
    // its own.
    require(s.rs(1).s2 == 3 && s.rs(2).s2 == 4 && s.rs(3).s2 == 2 && s.rs(4).s2 == 5, "the outer entry is passed");
    require(s.rs(2).cp == inner && s.rs(3).cp == outer && s.rs(4).cp == 0, "components along the way");
    require(std::abs(s.rs(2).x2 - 30) < 1e-9, "the inner segment ends on the inner exit");
  });
}

TEST(TraceBranch, RepeatedLastActionEndsAtTheLimit) {
  test_support::run_layout_child(
      "trace_repeat",
      [] {
        start_run();
        add_beam({});
        mirror(100, 0, 0, 10, "# A");
        mirror(-100, 0, 180, 10, "# B");
        close_layout();
        // Allows the last action of a surface to be repeated three times after its first
        // execution.
        lucetra::lq_set({.mnrp = 3});
        lucetra::lq_trace();
        // The odd segments 1, 3, 5, 7 and 9 end on A. Its action runs at the first four of them,
        // once plus three repeats, and segment 9 brings the hit that exceeds the limit.
        require(tracer().irn == 9, "four round trips, then the fifth hit on A ends the branch");
      },
      0, escaped("Maximum number of executions (3) of last action reached for surface 1 (\"# A\")!").c_str());
}

TEST(TraceBranch, DigitWhereAnActionIsExpectedIsFatal) {
  test_support::run_layout_child(
      "trace_illegal",
      [] {
        start_run();
        add_beam({});
        add_surface({.comp = add_component(-1), .x = 100, .y = 0, .normal = 0, .action = "d5", .name = "# D1"});
        close_layout();
        lucetra::lq_trace();
        // The first trace uses the "d". With no reset between them, the second one goes on in the
        // action string and finds the "5" where an action letter is expected.
        lucetra::lq_trace();
      },
      3, escaped("Illegal character \"5\" in action string at surface \"# D1\"!").c_str());
}

TEST(TraceEntry, NextBeamContinuesTheSegmentNumbers) {
  test_support::run_layout_child("trace_two_beams", [] {
    mirror_into_dump();
    add_beam({.y = 5});
    close_layout();
    lucetra::lq_trace(1);
    lucetra::lq_trace(2);
    const auto& s = layout();
    require(s.bm(1).seg[1] == 2, "first beam ends at 2");
    // The second beam takes three segments as well, its start segment being number 3.
    require(s.bm(2).seg[0] == 3 && s.bm(2).seg[1] == 5, "second beam 3 .. 5");
    require(tracer().ib_ == 2 && tracer().irn == 5 && s.ir == 6, "the current beam and the next start");
  });
}

TEST(TraceSearch, VolumeListStaysSorted) {
  test_support::run_layout_child("trace_volume", [] {
    start_run();
    auto& s = layout();
    auto& ts = tracer();
    // nov is the number of valid entries in the list, so it has to be set along with the
    // hand-written values.
    s.sb(0).vol(1) = 2, s.sb(0).vol(2) = 7;
    ts.nov = 2;
    lucetra::detail::trace_state t;
    lucetra::detail::upovs(t, 5, +1);
    require(ts.nov == 3 && s.sb(0).vol(1) == 2 && s.sb(0).vol(2) == 5 && s.sb(0).vol(3) == 7, "entered");
    lucetra::detail::upovs(t, 9, +1);
    // Insertion at the front shifts all present entries, after the 9 before it has tested the end
    // of the list. Together they bring the list to five entries.
    lucetra::detail::upovs(t, 1, +1);
    require(ts.nov == 5 && s.sb(0).vol(1) == 1 && s.sb(0).vol(5) == 9, "grown and sorted");
    lucetra::detail::upovs(t, 5, -1);
    // Removing 5 from 1, 2, 5, 7, 9 closes the gap: 7 moves to place 3 and the order is kept.
    require(ts.nov == 4 && s.sb(0).vol(2) == 2 && s.sb(0).vol(3) == 7, "left");
  });
}

// ------------------------------------------------------------------------- data file and requests

TEST(TraceOutput, SameNameAppendsOtherNamesReplace) {
  auto child = test_support::run_layout_child("trace_files", [] {
    mirror_into_dump();
    lucetra::lq_trace(1, "run.txt");
    lucetra::lq_reset();
    lucetra::lq_trace(1, "run.txt");
    lucetra::lq_reset();
    // The same letters in capitals count as another name, so a new file is begun instead of an
    // addition to the old one.
    lucetra::lq_trace(1, "RUN.TXT");
    // A long name must be compared and used in full; the second trace below has to be appended
    // just like that of the short name.
    const std::string long_name(40, 'a');
    lucetra::lq_reset();
    lucetra::lq_trace(1, long_name);
    lucetra::lq_reset();
    lucetra::lq_trace(1, long_name);
    lucetra::lq_reset();
    // An asterisk sends the data lines to standard output, and the blank name further down must be
    // accepted too.
    lucetra::lq_trace(1, "*");
    lucetra::lq_reset();
    lucetra::lq_trace(1, "   ");
  });
  const auto run = split_lines(child.file("run.txt"));
  // Four lines for each trace, the heading and three segments, with one separating line between
  // them. The separator holds a single blank.
  ASSERT_EQ(run.size(), 9u) << child.file("run.txt");
  EXPECT_EQ(run[0].substr(0, 3), "#rs");
  EXPECT_EQ(run[4], " ");
  EXPECT_EQ(run[5].substr(0, 3), "#rs");
  EXPECT_EQ(split_lines(child.file("RUN.TXT")).size(), 4u);
  EXPECT_EQ(split_lines(child.file(std::string(40, 'a'))).size(), 9u);
  // The leading "#" marks the data-file form of the heading; the terminal's own table does not
  // have it.
  EXPECT_NE(child.out().find("#rs  s2 a    rd[mm]"), std::string::npos);
}

TEST(TraceOutput, UnopenableFileTracesWithoutIt) {
  test_support::run_layout_child(
      "trace_bad_file",
      [] {
        mirror_into_dump();
        // The directory does not exist. The failure costs the data file and nothing else, so the
        // child ends with status 0.
        lucetra::lq_trace(1, "no/such/dir/x.txt");
        require(tracer().irn == 2, "traced all the same");
      },
      0, escaped("File \"no/such/dir/x.txt\" cannot be opened for writing!  No data file written.").c_str());
}

TEST(TraceOutput, OutputDataArray) {
  test_support::run_layout_child("trace_array", [] {
    mirror_into_dump();
    // Filled with x so that entries which the trace neither writes nor blanks would be noticed.
    // Five are provided although the trace yields three lines.
    std::vector<std::string> array(5, std::string(100, 'x'));
    lucetra::lq_trace(1, std::nullopt, &array);
    require(array.size() == 5, "count kept");
    for (const auto& a : array) require(a.size() == 100, "lengths kept");
    require(rtrim(array[0]).substr(0, 4) == "   0", "the first data line, no heading");
    require(rtrim(array[2]).find("D1") != std::string::npos, "the dump's line");
    require(rtrim(array[3]).empty() && rtrim(array[4]).empty(), "the rest blanked");
  });
}

TEST(TraceOutput, RequestList) {
  test_support::run_layout_child(
      "trace_requests",
      [] {
        start_run();
        add_beam({});
        mirror(100, 0, -45, 10, "M1");
        dump(100, 100, 90, 10, "S@a");
        close_layout();
        // Mixes blanks around the commas, a name that itself contains "@", a missing and a
        // non-numeric count, and a blank last entry that adds no request.
        lucetra::lq_trace(1, std::nullopt, nullptr, "M1@2, M3,S@a@3,M1@,M1@x , ");
        const auto& s = layout();
        require(s.nsr == 5, "five requests: " + std::to_string(s.nsr));
        // The number after the last "@" becomes nw, the hit that is wanted. Without a usable
        // number nw is the largest int, as for M3.
        require(rtrim(s.sr(1).nm) == "M1@2" && s.sr(1).nw == 2, "M1@2");
        require(rtrim(s.sr(2).nm) == "M3" && s.sr(2).nw == 2147483647, "M3");
        // Just the last "@" separates the number, so the surface searched for is "S@a", and its
        // one hit is found.
        require(rtrim(s.sr(3).nm) == "S@a@3" && s.sr(3).nw == 3 && s.sr(3).nf == 1, "S@a@3");
        require(s.sr(4).nw == 2147483647 && s.sr(5).nw == 2147483647, "no number");
        require(rtrim(s.sr(5).nm) == "M1@x", "an entry keeps its inner text");
        require(s.sr(1).nf == 1 && s.sr(1).irs == 1, "the mirror's segment saved");
      },
      0,
      (escaped("Only 1 hit(s) found at surface 'M1@2'!  Last one saved.") + "(.|\n)*" +
       escaped("No hit found at surface 'M3'!") + "(.|\n)*" +
       escaped("Only 1 hit(s) found at surface 'S@a@3'!  Last one saved."))
          .c_str());
}

// ------------------------------------------------------------------------- from component data

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  // The search resumes one character further on, so overlapping matches are counted as well.
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// A chain of 520 plates, each with a data-output front surface: the beam crosses 1040
// surfaces, so the four-digit segment numbers come in the trace's own lines; the file and the
// array get the front surfaces' lines, the odd segments.
TEST(TraceOutput, FourDigitSegmentNumbersInAChainOfPlates) {
  auto child = test_support::run_layout_child("trace_plate_chain", [] {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
    std::vector<std::string> lines{"b 0., 0., 0.3, p=1. # in"};
    for (int i = 1; i <= 520; ++i) {
      // The ">" at the end of the name asks for data output at the front face. The back face,
      // added by the "+" line, goes without it.
      lines.push_back("c t, " + std::to_string(10 * i) + "., 0., rd=10. # P" + std::to_string(i) + ">");
      lines.push_back("+ t, dx=2.");
    }
    lucetra::input_c(lines);
    lucetra::lq_set({.lambda = lambda_mm, .iprsd = 1});
    // More entries than the 520 front faces need, each wide enough for a whole line.
    std::vector<std::string> array(600, std::string(120, ' '));
    lucetra::lq_trace(1, "chain.txt", &array);
    for (const auto& a : array)
      if (a.rfind(" 999 ", 0) == 0 || a.rfind("1001 ", 0) == 0)
        std::printf("ARRAY[%s]\n", rtrim(a).substr(0, 11).c_str());
  });
  const std::string out = child.out(), file = child.file("chain.txt");
  // Plate i is entered by segment 2i - 1 and left by 2i, and surface numbers advance by 4 from
  // plate to plate. Plate 500 therefore gives segments 999 and 1000 at surfaces 1997 and 1998, and
  // plate 501 starts with 1001 at 2001.
  for (const char* line : {"\n999 1997 t ", "\n1000 1998 t ", "\n1001 2001 t ", "\n1040 2078 t "})
    EXPECT_NE(out.find(line), std::string::npos) << line;
  for (const char* line : {"\n999 1997 t ", "\n1001 2001 t ", "\n1039 2077 t "})
    EXPECT_NE(file.find(line), std::string::npos) << line;
  // A number cut to its last three digits would turn 1000 into 000 and 1001 into 001.
  EXPECT_EQ(out.find("\n000 "), std::string::npos);
  EXPECT_EQ(file.find("\n001 "), std::string::npos);
  EXPECT_NE(out.find("ARRAY[ 999 1997 t]\n"), std::string::npos) << out;
  EXPECT_NE(out.find("ARRAY[1001 2001 t]\n"), std::string::npos) << out;
}

// A curvature of 1e300 gives the light that leaves the mirror no beam radius that is a
// number: its branch ends there with a warning naming the segment.
TEST(TraceBranch, NonFiniteValuesEndTheBranch) {
  auto child = test_support::run_layout_child(
      "trace_non_finite",
      [] {
        lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
        lucetra::input_c(std::vector<std::string>{
            "b 0., 0., 0.3, p=1. # in",
            "c r, 50., 0., rd=10., ag=135., c=1e300 # M1>",
            "c r, 50., 50., rd=10., ag=-45. # M2>",
            "c d, 150., 50., rd=10., ag=180. # D>",
        });
        lucetra::lq_set({.lambda = lambda_mm, .iprsd = 1});
        lucetra::lq_trace(1, "curved.txt");
      },
      0, "Ray segment 2 has values that are not finite!  Beam stopped.");
  const std::string out = child.out(), file = child.file("curved.txt");
  // The segment up to the curved mirror is still sound and is printed as usual; the branch ends
  // with the one after it.
  EXPECT_NE(out.find("\n  1   1 r "), std::string::npos) << out;
  EXPECT_EQ(out.find("NaN"), std::string::npos) << out;
  // The second mirror is not reached, so its name must not occur in the output.
  EXPECT_EQ(out.find("# M2"), std::string::npos) << out;
  EXPECT_EQ(file.find("NaN"), std::string::npos) << file;
}

// Two facing mirrors that split at every hit double their branches at every round trip: the
// trace stops splitting at the limit, says so once, and traces the branches it has.
TEST(TraceBranch, SplitBranchesStopAtTheLimit) {
  auto child = test_support::run_layout_child("trace_split_limit", [] {
    // Anything still buffered has to go to the old stream before descriptor 2 is exchanged.
    std::fflush(stderr);
    // The warnings go to a file in the child's folder, because the test has to count them and not
    // merely find one.
    const int e = ::open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (e >= 0) ::dup2(e, 2);
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
    lucetra::input_c(std::vector<std::string>{
        "b 50., 0., 0.3, p=1. # in",
        "c {sr}, 0., 0., rd=10., ag=0., r=0.5, t=0.5 # A",
        "c {sr}, 100., 0., rd=10., ag=180., r=0.5, t=0.5 # B",
    });
    lucetra::lq_set({.lambda = lambda_mm, .iprsd = 1});
    lucetra::lq_trace();
    std::printf("SPLITS %d\n", layout().nsb);
    // Without a reset in between: the count of splits begins again, so the limit is reached and
    // reported a second time.
    lucetra::lq_trace();                 // a new trace splits again
    std::printf("SPLITS %d\n", layout().nsb);
  });
  const std::string limit = std::to_string(lucetra::detail::max_split_beams);
  // One warning for each of the two traces, however many further hits would have split after the
  // limit was reached.
  EXPECT_EQ(occurrences(child.file("stderr.txt"), "Number of split beams reaches the limit of " + limit +
                                         " at surface 1 (\"# A\"): no further splits!"),
            2u);
  EXPECT_EQ(occurrences(child.out(), "SPLITS " + limit + "\n"), 2u);
  // Every branch was traced: the heading comes again for each resumed one.
  EXPECT_EQ(occurrences(child.out(), "\n rs  s2 a "), 2 * (lucetra::detail::max_split_beams + 1u));
}

}  // namespace
