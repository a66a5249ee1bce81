// Layout frames: lq_frame.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/drawing/detail/frame_texts.hpp"
#include "lucetra/drawing/detail/paper.hpp"
#include "lucetra/drawing/detail/user_objects.hpp"
#include "lucetra/drawing/drawing.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/stores.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

// Paper millimetres per layout unit below this give no drawable frame.
constexpr double smallest_mpu = 2.220446049250313e-16;
// Grid lines closer than this on paper (mm) are refused.
constexpr double closest_grid_lines = 1.0;

// v in scientific notation: sign always written, one digit before the point, `digits`
// after it, "E" and a signed exponent of at least two digits.
std::string scientific(double v, int digits) {
  char buf[40];
  const auto r = std::to_chars(buf, buf + sizeof buf, v + 0.0, std::chars_format::scientific, digits);
  std::string t(buf, r.ptr);
  if (t[0] != '-') t.insert(0, 1, '+');
  for (char& c : t)
    if (c == 'e') c = 'E';
  return t;
}

std::string real_text(double v) { return std::string(qvutil::trim_right(qvutil::r2c(v, "S*6"))); }

// The error that refuses a frame which cannot be drawn, or nothing: a window corner that
// is not a number, a scale that puts the frame beyond the paper lengths of a drawing or below
// what its axes can divide, a position off the paper, or tick distances that the axes cannot
// take. Checked before anything is written.
std::optional<std::string> refused_frame(double x1, double y1, double x2, double y2, double mpu,
                                         const LqFrameArgs& a) {
  const std::pair<const char*, double> corners[] = {{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}};
  for (const auto& [name, v] : corners)
    if (!std::isfinite(v)) return "Window corner '" + std::string(name) + "' is not a finite number!  Frame skipped.";
  const double scale = a.scale.value_or(1.0);
  // A scale too small is the fatal message that follows.
  if (!(mpu >= smallest_mpu)) return std::nullopt;
  const double width = std::abs(x2 - x1) * mpu, height = std::abs(y2 - y1) * mpu;
  if (!detail::fits_on_paper(width) || !detail::fits_on_paper(height))
    return "'scale' = " + real_text(scale) + " makes the frame " + real_text(std::max(width, height)) +
           " mm large, too large to be drawn!  Frame skipped.";
  // A side of the window of no length is the plot package's own error.
  for (double side : {width, height})
    if (side > 0 && !(side > qvplot::detail::smallest_scale))
      return "'scale' = " + real_text(scale) + " makes the frame " + real_text(side) +
             " mm small, too small to be drawn!  Frame skipped.";
  const std::pair<const char*, std::optional<double>> places[] = {{"xp", a.xp}, {"yp", a.yp}};
  for (const auto& [name, v] : places)
    if (v && !detail::fits_on_paper(*v))
      return "Position '" + std::string(name) + "' = " + real_text(*v) + " mm cannot be drawn!  Frame skipped.";
  // The axes take a tick distance above a millionth of their length.
  const double least = qvplot::detail::smallest_scale * std::max(1.0, 2 * std::max(width, height));
  const std::pair<const char*, std::optional<double>> distances[] = {{"d_tl", a.d_tl}, {"d_tm", a.d_tm}};
  for (const auto& [name, v] : distances)
    if (v && !(*v >= least && detail::fits_on_paper(*v)))
      return "Distance '" + std::string(name) + "' = " + real_text(*v) +
             " mm cannot be drawn on the frame's axes!  Frame skipped.";
  return std::nullopt;
}

bool holds_letter(const std::optional<std::string>& text, char axis) {
  return text && (text->find(axis) != std::string::npos || text->find(axis - 'a' + 'A') != std::string::npos);
}

}  // namespace

namespace detail {

std::string grid_value_list(double smallest, double spacing) {
  // The multiple is taken in double precision: a window far from the origin would carry
  // it beyond a 32-bit integer.
  const double start = spacing * std::floor(smallest / spacing);
  return qvutil::pad_to(scientific(start, 5) + ":" + scientific(spacing, 3), 24);
}

std::string axis_letters(std::string_view letters, char axis) {
  const std::string_view t = qvutil::trim_right(letters);
  std::string taken;
  std::size_t last = std::string_view::npos;  // position of the character taken last
  for (std::size_t i = t.size(); i-- > 0;) {
    const char c = t[i];
    const bool letter = c == axis || c == axis - 'a' + 'A';
    if (letter || (c == '.' && last == i + 1)) {
      taken.insert(0, 1, c);
      last = i;
    }
  }
  return qvutil::pad_to(taken, 2);
}

}  // namespace detail

void lq_frame(double x1, double y1, double x2, double y2, const LqFrameArgs& a) {
  auto& s = detail::store_state();
  if (s.plot_ != 1) return;
  qvutil::TraceScope trace("LQ_FRAME");
  detail::require_run();
  auto& d = detail::drawing_state();
  const double mpu = a.scale.value_or(1.0) * s.unit_ * 1000;
  if (const auto refused = refused_frame(x1, y1, x2, y2, mpu, a)) {
    lq_msg(2, *refused);
    return;
  }
  if (!(mpu >= smallest_mpu)) {
    detail::fatal_without_exit_routine("'scale' must be larger than 0.!  Aborted.");
    return;
  }
  detail::open_user_object();

  s.nfrm += 1;
  if (s.nfrm > s.mnfr) s.fr = alloc_fr(s.fr);
  const int k = s.nfrm;
  if (a.nfr != nullptr) *a.nfr = k;

  const int clip = a.clip.value_or(1);
  const double width = std::abs(x2 - x1) * mpu, height = std::abs(y2 - y1) * mpu;
  if (a.d_tl) d.dtl = *a.d_tl;
  if (a.d_tm) d.dtm = *a.d_tm;
  qvplot::ps_frame(k, x1, y1, x2, y2,
                   {.xbl = a.xp.value_or(25.0),
                    .ybl = a.yp.value_or(25.0),
                    .xlen = width,
                    .ylen = height,
                    .clip = clip,
                    .bgcolor = a.bgcolor});

  auto& f = s.fr(k);
  f.bg = a.bgcolor.value_or(0);
  f.clip = clip;
  // A window with equal ends (which the plot package refuses) keeps 0 here, not 0/0.
  f.upx = width != 0 ? (x2 - x1) / width : 0.0;
  f.upy = height != 0 ? (y2 - y1) / height : 0.0;
  f.mpu = mpu;
  f.xmn = std::min(x1, x2), f.xmx = std::max(x1, x2);
  f.ymn = std::min(y1, y2), f.ymx = std::max(y1, y2);

  s.sf = alloc_sf(s.sf, true);
  dfos(s.nfos);

  double glw = a.glw.value_or(0.2);
  const double spacing = a.grid.value_or(0.0);
  if (spacing > detail::tolerance) {  // a spacing up to the tolerance (or negative) means no grid
    const double on_paper = spacing * mpu;
    if (on_paper < closest_grid_lines) {
      lq_msg(3, "The grid-line density has the nonsensical small value of " +
                    std::string(qvutil::trim_right(qvutil::r2c(on_paper))) + " mm !");
      return;
    }
    qvplot::ps_grid(k, {.x = detail::grid_value_list(f.xmn, spacing),
                        .y = detail::grid_value_list(f.ymn, spacing),
                        .color = a.gcolor,
                        .lw = glw,
                        .pattern = a.gpat});
    glw = 0;
  } else if (!a.gcolor && !a.gpat) {
    glw = a.glw.value_or(0.0);
  }

  const int ex_tl = a.ex_tl.value_or(5);
  const std::string unit(qvutil::trim_right(s.ul));
  const std::string letters_x = a.axes ? detail::axis_letters(*a.axes, 'x') : "Xx";
  const std::string letters_y = a.axes ? detail::axis_letters(*a.axes, 'y') : "Yy";
  const auto axis = [&](double beg, double end, bool labelled, const std::string& letters) {
    qvplot::PsAxisArgs ax;
    ax.n = k;
    ax.beg = beg;
    ax.end = end;
    ax.ex_tl = ex_tl;
    ax.d_tl = d.dtl;
    ax.d_tm = d.dtm;
    ax.unit = labelled ? unit : std::string();
    ax.axes = letters;
    ax.gcolor = a.gcolor;
    ax.glw = glw;
    ax.gpat = a.gpat;
    qvplot::ps_axis(ax);
  };
  axis(x1, x2, holds_letter(a.units, 'x'), letters_x);
  axis(y1, y2, holds_letter(a.units, 'y'), letters_y);

  s.xmmn = std::min(s.xmmn, f.xmn), s.ymmn = std::min(s.ymmn, f.ymn);
  s.xmmx = std::max(s.xmmx, f.xmx), s.ymmx = std::max(s.ymmx, f.ymx);
  dfos(-4);
}

}  // namespace lucetra
