// Axes of a plot frame: the letters of a call, the placement of each axis, the box
// edges of a 3-D frame and the hand-over of the labelled values to ps_grid.
#include <cctype>
#include <cmath>
#include <numbers>
#include <string>

#include "qvplot/axes.hpp"
#include "qvplot/colours.hpp"
#include "qvplot/detail/axis.hpp"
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
  const double lw = a.lw.value_or(s.i_lwax);
  const int color = a.color.value_or(1);
  const int font = a.font.value_or(s.i_fiax);

  // Origin of the axes of this call, and the faces of the frame.
  if (a.xu && f.xlin == 0 && !(*a.xu >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (xu = " + detail::num(*a.xu) + ")");
    return;
  }
  if (a.yu && f.ylin == 0 && !(*a.yu >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (yu = " + detail::num(*a.yu) + ")");
    return;
  }
  double x0 = f.x0 + a.dx.value_or(0.0) * gsf + (a.xu ? u2p(n, *a.xu) : 0.0);
  double y0 = f.y0 + a.dy.value_or(0.0) * gsf + (a.yu ? u2p(n, std::nullopt, *a.yu) : 0.0);
  const double W = f.width - f.dxoff, H = f.height - f.dyoff;
  const double xa = x0, xb = x0 + f.dxoff, ya = y0, yb = y0 + f.dyoff;
  const double cut = f.cut;

  std::string letters;
  if (a.axes) {
    std::string_view l = *a.axes;
    l.remove_prefix(std::min(l.find_first_not_of(' '), l.size()));
    letters = std::string(l.substr(0, 8));
  } else {
    letters = a.dist ? "Aa" : "A";
  }
  letters = std::string(qvutil::trim_right(letters));
  const double d = a.dist.value_or(0.0) * gsf;
  const bool y_first = !letters.empty() && (letters[0] == 'y' || letters[0] == 'Y');
  const int an = a.an ? (y_first ? -*a.an : *a.an) : s.i_an;
  const int tm = a.tm ? (y_first ? -*a.tm : *a.tm) : s.i_tm;

  // Current axis values, passed on from letter to letter.
  double ang = reduce_angle(a.angle.value_or(0.0));
  std::optional<double> L, b, e;
  bool log = false;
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

    double sx = xb, sy = ya;
    int lan = an, ltm = tm;
    if (lc == 'x') {
      if (second) {
        sx = xa, sy = yb + H, lan = -an, ltm = -tm;
      } else {
        sx = xb - f.dxoff * cut, sy = ya + f.dyoff * cut;
      }
      ang = 0.0, L = W / gsf, b = f.xbeg, e = f.xend, log = f.xlin == 0;
    } else if (lc == 'y') {
      sx = second ? xa + W : xa, sy = yb;
      lan = second ? an : -an, ltm = second ? tm : -tm;
      ang = pi / 2, L = H / gsf, b = f.ybeg, e = f.yend, log = f.ylin == 0;
    } else if (lc == 'z') {
      if (f.zend == f.zcut) {
        detail::fatal("Frame " + detail::inum(n) + " has not been set up as 3D frame!");
        return;
      }
      sx = second ? xa + W : xa, sy = yb;
      lan = second ? -an : an, ltm = second ? -tm : tm;
      ang = f.dangle - pi / 2, L = f.depth * (1 - cut) / gsf, b = f.zend, e = f.zcut, log = false;
    } else if (c == 'a') {
      sx = xb - d * std::sin(ang), sy = ya + d * std::cos(ang);
      lan = 0, ltm = -tm;
    }
    if (c == 'x' || c == 'y' || c == 'z') lan = 0;
    if (a.log) log = *a.log != 0;
    if (a.beg) b = *a.beg;
    if (a.end) e = *a.end;
    if (a.len) L = *a.len;

    // A free axis before any frame axis needs its length and values from the call.
    if (!L || !b || !e) {
      detail::fatal("Length, begin and end values of a free axis are missing!");
      return;
    }
    if (!std::isfinite(*b) || !std::isfinite(*e) || *b == *e) {
      detail::fatal("Begin and end values of the axis must be different numbers!");
      return;
    }

    detail::CurrentAxis cur;
    cur.len = *L;
    cur.beg = *b;
    cur.end = *e;
    cur.log = log;
    cur.an = lan;
    cur.tm = ltm;
    cur.st = a.fs_at.value_or(std::min(0.15 * *L, s.i_fsat));
    cur.sl = a.fs_tl.value_or(std::min(0.15 * *L, s.i_fstl));
    if (lan != 0 && cur.sl > 0) {
      if (!a.tlpos) {
        cur.labels = detail::LabelMode::numeric;
      } else if (a.tltext && a.tltext->find_first_not_of(' ') != std::string::npos) {
        cur.labels = detail::LabelMode::texts;
      }
    }
    s.text_overflow = false;
    cur.theta = reduce_angle(a.a_tl.value_or(0.0) - ang);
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

    ps_out({"/my 0. def NP", detail::num(sx), detail::num(sy), "XL"});
    if (ang != 0) ps_out({detail::num(ang / (pi / 180), "F*6"), "RT"});
    ps_set({.color = color, .font = font, .fontname = a.fontname, .size = cur.sl, .lw = lw, .pattern = a.pattern});
    const std::optional<double> drawn = detail::axis(cur);
    ps_out({"GR"});
    if (!drawn) return;  // a fatal message was sent
    const double factor = *drawn;

    // Grid lines at the labelled values, when the caller asks for them.
    s.i = static_cast<int>(s.text.size());
    const bool grid = a.axes && a.glw.value_or(1.0) > detail::tiny && s.i > 0 && (a.gcolor || a.glw || a.gpat);
    if (grid && (c == 'X' || c == 'Y')) {
      if (s.text_overflow)
        ps_msg(1, c == 'X' ? "Too many grid lines in Y direction!" : "Too many grid lines in X direction!");
      std::string list = s.text.substr(0, static_cast<std::size_t>(s.i - 1));
      PsGridArgs g{.color = a.gcolor.value_or(14), .lw = a.glw.value_or(0.2), .pattern = a.gpat.value_or(0),
                   .vb = *b / factor, .ve = *e / factor};
      (c == 'X' ? g.x : g.y) = std::move(list);
      ps_grid(n, g);
    }
  }
}

}  // namespace qvplot
