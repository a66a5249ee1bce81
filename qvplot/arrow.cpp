// Arrow heads: ps_arrow, a head at a point or at an element of a curve, optionally with a
// shaft; inside connected figures a head leaves a clip procedure for the next primitive.
#include "qvplot/arrow.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>
#include <numbers>
#include <string>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/primitives.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace {

using detail::inum;
using detail::num;

// The head's path mode: its text for xf, the letter its shaft gets, and whether it writes a
// clip procedure for the next primitive.
struct HeadMode {
  std::string m;                       // "be" for a complete head, else a letter and a blank
  std::string shaft;                   // letter of the connecting line
  bool begins() const { return m.find_first_of("bB") != std::string::npos; }
  bool ends() const { return m.find_first_of("eE") != std::string::npos; }
};

// Sets the pending-procedure count as the head leaves it. Only a head that writes a clip
// procedure counts: a head that ends its figure writes none, so counting it would make the
// next primitive run more procedures than the operand stack holds.
HeadMode head_mode(const PsArrowArgs& a, int& noa) {
  HeadMode h;
  if (a.mode) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(a.mode->empty() ? ' ' : (*a.mode)[0])));
    if (c == 'B') {
      h.m = "B ";
      h.shaft.assign(1, 'C');
      noa = 1;
    } else {
      // With a shaft the head continues the figure; the shaft takes the letter.
      h.m = {a.ll ? 'C' : c, ' '};
      h.shaft = std::string(1, c);
      if (noa > 0 && !h.ends()) ++noa;
    }
  } else if (a.ll) {
    h.m = "B ";                        // the head begins a figure that its shaft ends
    h.shaft = "E";
    noa = 1;
  } else {
    h.m = "be";
  }
  return h;
}

// Paper offsets of a user point; a logarithmic axis takes only positive values.
std::optional<double> paper_x(int n, double x) {
  if (detail::state().fr(n).xlin == 0 && !(x >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (x = " + num(x) + ")");
    return std::nullopt;
  }
  return u2p(n, x);
}
std::optional<double> paper_y(int n, double y) {
  if (detail::state().fr(n).ylin == 0 && !(y >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (y = " + num(y) + ")");
    return std::nullopt;
  }
  return u2p(n, std::nullopt, y);
}

// Element numbers are integers: a longer array counts as this many points.
int point_count(std::size_t size) {
  return static_cast<int>(std::min<std::size_t>(size, std::numeric_limits<int>::max() - 1));
}

// The point of the head and the direction from its neighbour, in paper units and radians.
struct Aim {
  double px = 0.0, py = 0.0, theta = 0.0;
};

// From element k of a curve of `count` points (xat, yat give element i, 1-based). A
// neighbour outside the curve gives the warning and the direction 0, as for a lone point.
template <class XAt, class YAt>
std::optional<Aim> aim_on_curve(int n, int count, int k, long long k2, XAt xat, YAt yat) {
  if (k < 1 || k > count) {
    ps_msg(2, "Point k = " + inum(k) + " is outside the array!  Skipped.");
    return std::nullopt;
  }
  const auto px = paper_x(n, xat(k));
  const auto py = px ? paper_y(n, yat(k)) : std::nullopt;
  if (!py) return std::nullopt;
  Aim aim{*px, *py, 0.0};
  if (k2 < 1 || k2 > count) {
    ps_msg(1, "2nd point to determine angle is outside the array! Try reversing the sign of 'lh'.");
  } else {
    const int k2i = static_cast<int>(k2);
    const auto px2 = paper_x(n, xat(k2i));
    const auto py2 = px2 ? paper_y(n, yat(k2i)) : std::nullopt;
    if (!py2) return std::nullopt;
    aim.theta = std::atan2(aim.py - *py2, aim.px - *px2);
  }
  return aim;
}

// True, with the error, when the head's sizes cannot be drawn: its length, shaft and line
// width beyond the page, its width (a fraction of the length; 0 draws a line) below the
// smallest size, as the tip extension divides by it.
bool head_refused(double lh, const PsArrowArgs& a, double gsf) {
  detail::PageCheck page;
  page("lh", lh, gsf)("ll", a.ll, gsf)("lw", a.lw, gsf)("sg", a.sg, std::abs(lh) * gsf);
  if (page.refused()) return true;
  return a.wd && *a.wd != 0.0 && detail::ScaleCheck{}("wd", a.wd, std::abs(lh) * gsf).refused();
}

// The arrow in frame n, which is set up, with the call trace pushed.
void draw_arrow(int n, double lh, const PsArrowArgs& a) {
  detail::FiniteCheck check;
  check("lh", lh)("x", a.x)("y", a.y)("angle", a.angle)("wd", a.wd)("sg", a.sg)("ll", a.ll)("lw", a.lw);
  const std::size_t k_points = a.k && *a.k > 0 ? static_cast<std::size_t>(*a.k) + 1 : 0;
  check("xy", a.xy, k_points)("xv", a.xv, k_points)("yv", a.yv, k_points);
  if (check.refused()) return;
  auto& st = detail::state();
  const double gsf = st.gsf;
  if (head_refused(lh, a, gsf)) return;

  // Sizes in drawing units: head length, half line width, half width, indentation and the
  // tip extension that puts the tip of a stroked outline on the point.
  const bool styled = a.color || a.lw || a.pattern;
  const double len = std::abs(lh) * gsf;
  const double hl = a.lw.value_or(st.clw) * gsf / 2.0;
  const double w = a.wd.value_or(st.wd_ar) * len / 2.0;
  const double s = a.sg.value_or(st.sg_ar) * len;
  const double t = ((a.fill && !styled) || w <= 0.0) ? 0.0 : hl * std::sqrt((len / w) * (len / w) + 1.0);

  // The neighbour lies behind the point for a positive length, ahead of it for a negative one.
  // The neighbour's number is taken wider than int: k at either end of the int range has one.
  const int k = a.k.value_or(0);
  const long long k2 = std::signbit(lh) ? static_cast<long long>(k) + 1 : static_cast<long long>(k) - 1;
  std::optional<Aim> aim;
  if (!a.xy.empty()) {
    aim = aim_on_curve(n, point_count(a.xy.size()), k, k2,
                       [&](int i) { return a.xy[static_cast<std::size_t>(i - 1)][0]; },
                       [&](int i) { return a.xy[static_cast<std::size_t>(i - 1)][1]; });
  } else if (!a.xv.empty() && !a.yv.empty()) {
    aim = aim_on_curve(n, point_count(std::min(a.xv.size(), a.yv.size())), k, k2,
                       [&](int i) { return a.xv[static_cast<std::size_t>(i - 1)]; },
                       [&](int i) { return a.yv[static_cast<std::size_t>(i - 1)]; });
  } else if (a.x && a.y) {
    const auto px = paper_x(n, *a.x);
    const auto py = px ? paper_y(n, *a.y) : std::nullopt;
    if (py) aim = Aim{*px, *py, 0.0};
  } else {
    detail::fatal("Specification of position misssing!");
    return;
  }
  if (!aim) return;
  // The point must lie where the page can hold it: the head and its shaft start there.
  const char* xname = !a.xy.empty() ? "xy" : !a.xv.empty() && !a.yv.empty() ? "xv" : "x";
  const char* yname = !a.xy.empty() ? "xy" : !a.xv.empty() && !a.yv.empty() ? "yv" : "y";
  const frame_rec& f = st.fr(n);
  if (detail::PageCheck{}(xname, f.x0 + aim->px, 1.0)(yname, f.y0 + aim->py, 1.0).refused()) return;
  const double dir = std::fmod(a.angle.value_or(0.0) + aim->theta, 2.0 * std::numbers::pi);

  const HeadMode h = head_mode(a, st.noa);
  if (h.begins()) detail::begin_figure(h.m);
  XfArgs xa;
  xa.xl = aim->px / gsf;
  xa.yb = aim->py / gsf;
  xa.angle = dir;
  xa.clip = a.clip;
  xa.mode = h.m;
  xf(n, xa);
  const std::string tross(qvutil::trim_right(st.tross));
  ps_out({tross});
  ps_out({num(len), num(w), num(s), num(t), "AH"});

  if (a.fill) {
    ps_out({"GS"});
    set_color(std::nullopt, *a.fill, 1);
    ps_out({"FI"});
  }
  if (!a.fill || styled) {
    PsSetArgs style;
    style.color = a.color;
    style.lw = a.lw;
    style.pattern = a.pattern;
    style.cap = 0;
    style.join = 0;
    style.miter = 0.1;
    ps_set(style);
    ps_out({h.ends() ? "ST" : "MS"});
  }

  if (h.ends()) {
    detail::end_figure();
  } else {
    const std::string retross(qvutil::trim_right(st.retross));
    ps_out({retross});
    if (st.noa > 0) {
      // The head's area with a margin in front of the tip, cut out of the next primitive.
      const double g = 0.2 / st.i_unit;
      ps_out({"{" + tross, num(len + t + g), num(w + hl), num(s), num(g), "AB", retross + "}"});
    }
  }

  if (a.ll) {
    PsLineArgs line;
    line.xm1 = aim->px / gsf;
    line.ym1 = aim->py / gsf;
    line.len = -*a.ll;
    line.angle = dir;
    line.color = a.color;
    line.lw = a.lw;
    line.pattern = a.pattern;
    line.clip = a.clip;
    line.fill = a.fill;
    line.mode = h.shaft;
    ps_line(n, line);
  }
}

}  // namespace

void ps_arrow(int n, double lh, const PsArrowArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_ARROW");
  if (!detail::require_frame(n)) return;
  // The arrow's share in a figure, head and shaft together.
  const detail::FigureCall figure(a.mode ? std::string_view(*a.mode).substr(0, 1) : std::string_view("be"));
  if (!figure.dropped()) draw_arrow(n, lh, a);
}

}  // namespace qvplot
