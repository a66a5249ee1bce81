// Helpers shared by the drawing primitives and the text routines.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "qvplot/frames.hpp"

namespace qvplot::detail {

// A negative frame number, or an existing frame whose clip mode is negative: the drawing
// routine returns at once, silently and without a trace entry.
bool frame_skipped(int n);
// A frame above the table or not set up on this page: fatal "A frame #<n> has not yet been set up!"
// and false; the caller returns.
[[nodiscard]] bool require_frame(int n);

// The caller's names of the placement members xu, xl, xc, xr, yu, yb, ym, yt, for messages.
using PlacementNames = std::array<const char*, 8>;
inline constexpr PlacementNames placement_names = {"xu", "xl", "xc", "xr", "yu", "yb", "ym", "yt"};

// True, with the error of a parameter too large to be written on the page, when the
// reference point of the placement in frame n cannot be written; the caller draws nothing.
[[nodiscard]] bool placement_refused(int n, const XfArgs& a, const PlacementNames& names = placement_names);

// Number texts without their trailing blanks, in the package's default formats unless named:
// the one trimmed number text of the package.
std::string num(double x, std::optional<std::string_view> fmt = std::nullopt);
std::string inum(int n);

// The placement members that the drawing routines hand on to xf under the same names.
template <class Args>
void copy_placement(const Args& a, XfArgs& xa) {
  xa.xu = a.xu;
  xa.xl = a.xl;
  xa.xc = a.xc;
  xa.xr = a.xr;
  xa.yu = a.yu;
  xa.yb = a.yb;
  xa.ym = a.ym;
  xa.yt = a.yt;
  xa.dx = a.dx;
  xa.dy = a.dy;
  xa.shear = a.shear;
}

}  // namespace qvplot::detail
