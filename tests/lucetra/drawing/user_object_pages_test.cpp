// Pages of user objects that must render whatever happens in them, read from component data: a
// fatal message in the middle of an object, and a layout too large for one procedure.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/support.hpp"

namespace {

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) ++n;
  return n;
}

// A mirror whose curvature no arc can draw ends the run from inside the surfaces' object: the
// object and the saved state in it are closed, the object executed, and the page renders with
// the frame and the beam drawn before.
TEST(UserObjectPages, FatalMessageInsideTheSurfacesObject) {
  const auto child = test_support::run_layout_child(
      "object_fatal",
      [] {
        lucetra::lq_init({.units = "mm", .psout = "t"});
        lucetra::lq_frame(-100, -100, 100, 100, {.scale = 0.5});
        lucetra::input_c(std::vector<std::string>{"b 0., 0., 1., 0., 0. # In", "c r, 50., 0., rd=10., c=1e300 # M1"});
        lucetra::lq_trace();
        lucetra::lq_beam({.bw = 1.0});
        lucetra::lq_surf();
        lucetra::lq_exit();
      },
      3, "FATAL ERROR in PS_ARC called by LQ_SURF:.*\n     Radius of arc is <= 0\\.!");
  const std::string ps = child.file("t.ps");
  EXPECT_TRUE(ps.ends_with("%%EOF\n"));
  const std::size_t surfaces = ps.find("XO {GS/my 0. def");
  ASSERT_NE(surfaces, std::string::npos);
  EXPECT_NE(ps.find("GR } exec\nGS showpage GR\n%%Trailer", surfaces), std::string::npos) << ps.substr(surfaces);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// 8000 components of two surfaces each, a beam through the last few of them, and their surfaces: the reading's
// and the surfaces' objects are far larger than an interpreter reads as one procedure. Each is
// written in pieces, joined again where it closes, and the page renders; the small objects
// keep their plain form.
TEST(UserObjectPages, LargeLayoutIsWrittenInPiecesAndRenders) {
  const auto child = test_support::run_layout_child("object_large", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-500, -500, 500, 500, {.scale = 0.1});
    constexpr int n = 8000;
    std::vector<std::string> lines = {"b 486., 0.5, 0.1, 0., 0. # In"};
    for (int i = 0; i < n; ++i) {
      lines.push_back("c t, " + std::to_string(-490.0 + 980.0 * i / (n - 1)) + ", 0., rd=1.");
      lines.push_back("+ t, dx=0.3, da=180.");
    }
    lucetra::input_c(lines);
    lucetra::lq_trace();
    lucetra::lq_beam();
    lucetra::lq_surf();
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  EXPECT_TRUE(ps.ends_with("%%EOF\n"));
  EXPECT_GE(count_of(ps, "}{"), 8u);
  EXPECT_GE(count_of(ps, " array astore{exec}/forall load 3 array astore cvx"), 2u);
  EXPECT_NE(ps.find("}/QVpid DO QVpid XO {"), std::string::npos);  // a small object as it always was
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace
