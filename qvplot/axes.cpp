// Axes of a plot frame: the letters of a call, the placement of each axis, the box
// edges of a 3-D frame and the hand-over of the labelled values to ps_grid.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "qvplot/axes.hpp"
#include "qvplot/colours.hpp"
#include "qvplot/detail/axis.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/primitives.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

const std::string& text = detail::state().text;
const int& i = detail::state().i;

namespace {

constexpr double pi = std::numbers::pi;

// Remainder after division by 2 pi, keeping the sign of the angle.
double reduce_angle(double a) { return std::fmod(a, 2 * pi); }


// Letter of a data axis mapped to the drawn axis of a 3-D frame by its quadrant.
char map_letter(char c, int quadrant) {
  bool upper = std::isupper(static_cast<unsigned char>(c)) != 0;
  char l = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  char m = l;
  if (l == 'z') {
    m = 'y';
  } else if (quadrant == 0 || quadrant == 2) {
    if (l == 'y') m = 'z';
  } else {
    if (l == 'x') m = 'z';
    if (l == 'y') m = 'x';
  }
  return upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(m))) : m;
}

// Box edges of a 3-D frame; B draws the top face and the right back edge as well.
void draw_box(int n, const frame_rec& f, bool full, const PsAxisArgs& a, double gsf) {
  const double c = f.cut;
  const double dxm = f.dxoff / gsf, dym = f.dyoff / gsf;
  const double Wm = (f.width - f.dxoff) / gsf, Hm = (f.height - f.dyoff) / gsf;
  const double wm = f.width / gsf, hm = f.height / gsf;
  auto edge = [&](double x1, double y1, double x2, double y2) {
    ps_line(n, {.xm1 = x1, .ym1 = y1, .xm2 = x2, .ym2 = y2, .color = a.color, .lw = a.lw, .pattern = a.pattern});
  };
  auto face = [&](double x, double y) {
    ps_quad(n, {.xl = x, .yb = y, .w = Wm, .h = (1 - c) * dym, .shear = f.dangle, .color = a.color, .lw = a.lw,
                .pattern = a.pattern});
  };
  edge((1 - c) * dxm, Hm + c * dym, (1 - c) * dxm, c * dym);
  edge(wm - c * dxm, Hm + c * dym, wm - c * dxm, c * dym);
  face((1 - c) * dxm, c * dym);
  if (full) {
    face((1 - c) * dxm, Hm + c * dym);
    edge(Wm, dym, Wm, hm);
  }
}

// The frame's corners for the axes of this call: its front face from (xa, ya) to (xa + W, ya + H),
// the back face moved by the frame's depth offsets to (xb, yb).
struct Corners {
  double xa = 0, xb = 0, ya = 0, yb = 0;
  double W = 0, H = 0;
};

// The corners about the origin of this call: the frame's origin moved by dx, dy and by the user
// coordinates xu, yu. Nothing after the fatal message for a value that a logarithmic scale
// cannot take.
std::optional<Corners> call_corners(int n, const frame_rec& f, const PsAxisArgs& a, double gsf) {
  if (a.xu && f.xlin == 0 && !(*a.xu >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (xu = " + detail::num(*a.xu) + ")");
    return std::nullopt;
  }
  if (a.yu && f.ylin == 0 && !(*a.yu >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (yu = " + detail::num(*a.yu) + ")");
    return std::nullopt;
  }
  const double x0 = f.x0 + a.dx.value_or(0.0) * gsf + (a.xu ? u2p(n, *a.xu) : 0.0);
  const double y0 = f.y0 + a.dy.value_or(0.0) * gsf + (a.yu ? u2p(n, std::nullopt, *a.yu) : 0.0);
  return Corners{.xa = x0, .xb = x0 + f.dxoff, .ya = y0, .yb = y0 + f.dyoff, .W = f.width - f.dxoff,
                 .H = f.height - f.dyoff};
}

// The axis letters of the call: at most 8, without blanks around them; "A" (and "Aa" with a
// distance) when none are given.
std::string axis_letters(const PsAxisArgs& a) {
  std::string letters;
  if (a.axes) {
    std::string_view l = *a.axes;
    l.remove_prefix(std::min(l.find_first_not_of(' '), l.size()));
    letters = std::string(l.substr(0, 8));
  } else {
    letters = a.dist ? "Aa" : "A";
  }
  return std::string(qvutil::trim_right(letters));
}

// The values of the current axis, passed on from letter to letter.
struct AxisValues {
  double ang = 0.0;  // direction on the page
  std::optional<double> L{}, b{}, e{};  // length, begin and end values
  bool log = false;
};

// Where one axis starts, and the sides of its labels and tick marks.
struct Placement {
  double sx = 0, sy = 0;
  int an = 0, tm = 0;
};

// The placement of the axis of letter c (lc its lower case; second: the frame's other side)
// and, for a frame axis, its values. an and tm are the call's sides; d the distance of an
// "a" axis. Nothing after the fatal message for a z axis of a frame that is not 3-D.
std::optional<Placement> place_axis(char c, char lc, bool second, int n, const frame_rec& f, const Corners& k,
                                    int an, int tm, double d, double gsf, AxisValues& v) {
  const double cut = f.cut;
  Placement p{.sx = k.xb, .sy = k.ya, .an = an, .tm = tm};
  if (lc == 'x') {
    if (second) {
      p = {k.xa, k.yb + k.H, -an, -tm};
    } else {
      p.sx = k.xb - f.dxoff * cut, p.sy = k.ya + f.dyoff * cut;
    }
    v.ang = 0.0, v.L = k.W / gsf, v.b = f.xbeg, v.e = f.xend, v.log = f.xlin == 0;
  } else if (lc == 'y') {
    p.sx = second ? k.xa + k.W : k.xa, p.sy = k.yb;
    p.an = second ? an : -an, p.tm = second ? tm : -tm;
    v.ang = pi / 2, v.L = k.H / gsf, v.b = f.ybeg, v.e = f.yend, v.log = f.ylin == 0;
  } else if (lc == 'z') {
    if (f.zend == f.zcut) {
      detail::fatal("Frame " + detail::inum(n) + " has not been set up as 3D frame!");
      return std::nullopt;
    }
    p.sx = second ? k.xa + k.W : k.xa, p.sy = k.yb;
    p.an = second ? -an : an, p.tm = second ? -tm : tm;
    v.ang = f.dangle - pi / 2, v.L = f.depth * (1 - cut) / gsf, v.b = f.zend, v.e = f.zcut, v.log = false;
  } else if (c == 'a') {
    p.sx = k.xb - d * std::sin(v.ang), p.sy = k.ya + d * std::cos(v.ang);
    p.an = 0, p.tm = -tm;
  }
  if (c == 'x' || c == 'y' || c == 'z') p.an = 0;
  return p;
}

// The length, begin and end values of an axis that has them all.
struct Span {
  double L = 0, b = 0, e = 0;
};

// The call's own scale, length, begin and end values override the frame's. The axis's span when
// it has all of them, with different finite begin and end values; else nothing, after the fatal
// message.
std::optional<Span> complete_values(const PsAxisArgs& a, AxisValues& v) {
  if (a.log) v.log = *a.log != 0;
  if (a.beg) v.b = *a.beg;
  if (a.end) v.e = *a.end;
  if (a.len) v.L = *a.len;
  // A free axis before any frame axis needs its length and values from the call.
  if (!v.L || !v.b || !v.e) {
    detail::fatal("Length, begin and end values of a free axis are missing!");
    return std::nullopt;
  }
  if (!std::isfinite(*v.b) || !std::isfinite(*v.e) || *v.b == *v.e) {
    detail::fatal("Begin and end values of the axis must be different numbers!");
    return std::nullopt;
  }
  return Span{*v.L, *v.b, *v.e};
}

// The axis that detail::axis draws, from the call, its values and placement; fs_at and fs_tl are
// the default title and label sizes.
detail::CurrentAxis current_axis(const PsAxisArgs& a, const AxisValues& v, const Span& w, const Placement& p,
                                 double lw, double fs_at, double fs_tl) {
  detail::CurrentAxis cur;
  cur.len = w.L;
  cur.beg = w.b;
  cur.end = w.e;
  cur.log = v.log;
  cur.an = p.an;
  cur.tm = p.tm;
  cur.st = a.fs_at.value_or(std::min(0.15 * w.L, fs_at));
  cur.sl = a.fs_tl.value_or(std::min(0.15 * w.L, fs_tl));
  if (p.an != 0 && cur.sl > 0) {
    if (!a.tlpos) {
      cur.labels = detail::LabelMode::numeric;
    } else if (a.tltext && a.tltext->find_first_not_of(' ') != std::string::npos) {
      cur.labels = detail::LabelMode::texts;
    }
  }
  cur.theta = reduce_angle(a.a_tl.value_or(0.0) - v.ang);
  cur.lw = lw;
  cur.ex_tl = a.ex_tl;
  cur.d_tl = a.d_tl;
  cur.d_tm = a.d_tm;
  cur.tmlen = a.tmlen;
  cur.tltext = a.tltext ? &*a.tltext : nullptr;
  cur.tlpos = a.tlpos ? &*a.tlpos : nullptr;
  cur.ltics = a.ltics ? &*a.ltics : nullptr;
  cur.title = a.title ? &*a.title : nullptr;
  cur.unit = a.unit ? &*a.unit : nullptr;
  return cur;
}

// Grid lines at the labelled values of an "X" or "Y" axis, when the caller asks for them;
// factor is the common factor of the labels.
void grid_lines(int n, char c, const PsAxisArgs& a, const Span& w, double factor) {
  auto& s = detail::state();
  s.i = static_cast<int>(s.text.size());
  const bool grid = a.axes && a.glw.value_or(1.0) > detail::tiny && s.i > 0 && (a.gcolor || a.glw || a.gpat);
  if (!grid || (c != 'X' && c != 'Y')) return;
  if (s.text_overflow)
    ps_msg(1, c == 'X' ? "Too many grid lines in Y direction!" : "Too many grid lines in X direction!");
  std::string list = s.text.substr(0, static_cast<std::size_t>(s.i - 1));
  PsGridArgs g{.color = a.gcolor.value_or(14), .lw = a.glw.value_or(0.2), .pattern = a.gpat.value_or(0),
               .vb = w.b / factor, .ve = w.e / factor};
  (c == 'X' ? g.x : g.y) = std::move(list);
  ps_grid(n, g);
}

// True, with the error of the first value that cannot be drawn, when the call's numbers
// cannot give an axis on the page: a value that is not finite, an offset, origin, length,
// distance or tick length beyond what the page holds, and a title or label size (0 turns it off) or a tick
// length below the smallest size.
bool axis_refused(int n, const frame_rec& f, const PsAxisArgs& a, double gsf) {
  detail::FiniteCheck check;
  check("dx", a.dx)("dy", a.dy)("angle", a.angle)("fs_at", a.fs_at)("fs_tl", a.fs_tl)("dist", a.dist);
  check("d_tl", a.d_tl)("a_tl", a.a_tl)("d_tm", a.d_tm)("tmlen", a.tmlen)("xu", a.xu)("yu", a.yu)("lw", a.lw);
  check("glw", a.glw);
  if (check.refused()) return true;
  detail::PageCheck page;
  page("dx", a.dx, gsf)("dy", a.dy, gsf)("dist", a.dist, gsf)("lw", a.lw, gsf)("glw", a.glw, gsf);
  // A length that is not a number, or not positive, is the axis's own fatal message.
  if (a.len && std::isfinite(*a.len)) page("len", a.len, gsf);
  // The origin's user values as their offsets from the frame's corner; a value that a
  // logarithmic axis cannot take is left to the fatal message of the corners.
  if (a.xu && (f.xlin != 0 || *a.xu >= detail::tiny)) page("xu", u2p(n, *a.xu), 1.0);
  if (a.yu && (f.ylin != 0 || *a.yu >= detail::tiny)) page("yu", u2p(n, std::nullopt, *a.yu), 1.0);
  if (page.refused()) return true;
  detail::ScaleCheck sizes;
  const auto size = [&sizes, gsf](const char* name, const std::optional<double>& v) {
    if (v && *v != 0.0) sizes(name, std::fabs(*v), gsf);
  };
  size("fs_at", a.fs_at);
  size("fs_tl", a.fs_tl);
  size("tmlen", a.tmlen);
  return sizes.refused();
}

// A side and factor of the call (labels an, ticks tm) that can be negated: INT_MIN is taken
// as -INT_MAX.
std::optional<int> side(const std::optional<int>& v) {
  if (!v) return std::nullopt;
  return std::max(*v, -INT_MAX);
}

}  // namespace

void ps_axis(const PsAxisArgs& a) {
  auto& s = detail::state();
  const int n = a.n.value_or(0);
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_AXIS");
  if (!detail::require_frame(n)) return;
  detail::StyleGuard keep_style;  // font index, size and line width come back on every return

  const frame_rec f = s.fr(n);
  const double gsf = s.gsf;
  if (axis_refused(n, f, a, gsf)) return;
  const double lw = a.lw.value_or(s.i_lwax);
  const int color = a.color.value_or(1);
  const int font = a.font.value_or(s.i_fiax);

  const std::optional<Corners> corners = call_corners(n, f, a, gsf);
  if (!corners) return;
  const std::string letters = axis_letters(a);
  const double d = a.dist.value_or(0.0) * gsf;
  const bool y_first = !letters.empty() && (letters[0] == 'y' || letters[0] == 'Y');
  const std::optional<int> an_given = side(a.an), tm_given = side(a.tm);
  const int an = an_given ? (y_first ? -*an_given : *an_given) : std::max(s.i_an, -INT_MAX);
  const int tm = tm_given ? (y_first ? -*tm_given : *tm_given) : std::max(s.i_tm, -INT_MAX);

  AxisValues v;
  v.ang = reduce_angle(a.angle.value_or(0.0));
  bool seen_x = false, seen_y = false, seen_z = false;
  for (std::size_t k = 0; k < letters.size(); ++k) {
    char c = letters[k];
    if (c == ' ' || c == '.') continue;
    if (f.depth != 0) c = map_letter(c, f.quadrant);
    const char lc = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lc == 'b') {
      draw_box(n, f, c == 'B', a, gsf);
      return;
    }
    bool* seen = lc == 'x' ? &seen_x : lc == 'y' ? &seen_y : lc == 'z' ? &seen_z : nullptr;
    const bool second = (seen && *seen) || (k > 0 && letters[k - 1] == '.');
    if (seen) *seen = true;

    const std::optional<Placement> p = place_axis(c, lc, second, n, f, *corners, an, tm, d, gsf, v);
    if (!p) return;
    const std::optional<Span> w = complete_values(a, v);
    if (!w) return;
    const detail::CurrentAxis cur = current_axis(a, v, *w, *p, lw, s.i_fsat, s.i_fstl);
    s.text_overflow = false;

    ps_out({"/my 0. def NP", detail::num(p->sx), detail::num(p->sy), "XL"});
    if (v.ang != 0) ps_out({detail::num(v.ang / qvutil::degree, "F*6"), "RT"});
    ps_set({.color = color, .font = font, .fontname = a.fontname, .size = cur.sl, .lw = lw, .pattern = a.pattern});
    const std::optional<double> drawn = detail::axis(cur);
    ps_out({"GR"});
    if (!drawn) return;  // a fatal message was sent
    grid_lines(n, c, a, *w, *drawn);
  }
}

}  // namespace qvplot
