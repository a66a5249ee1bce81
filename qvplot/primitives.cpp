// Drawing primitives: ps_line, ps_arc, ps_quad, sharing the frame test and the path modes
// that join several calls into one connected figure.
#include "qvplot/primitives.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {

bool frame_skipped(int n) {
  const auto& st = state();
  if (n < 0) return true;
  return n <= st.nfr && st.fr.allocated() && st.fr(n).clip < 0;
}

bool require_frame(int n) {
  if (frame_set_up(n)) return true;
  fatal("A frame #" + inum(n) + " has not yet been set up!");
  return false;
}

std::string num(double x, std::optional<std::string_view> fmt) {
  return std::string(qvutil::trim_right(qvplot::r2c(x, fmt)));
}

std::string inum(int n) { return std::string(qvutil::trim_right(qvplot::i2c(n))); }

}  // namespace qvplot::detail

namespace qvplot {
namespace {

using detail::inum;
using detail::num;
using detail::state;

// The path-mode letter of one call: the letter in upper case followed by a blank, or "be"
// (a complete figure) when no letter is given.
struct PathMode {
  std::string m;
  bool given = false;
  bool ends() const { return m.find_first_of("eE") != std::string::npos; }
};

PathMode path_mode(const std::optional<std::string>& mode) {
  PathMode p;
  p.given = mode.has_value();
  if (!p.given) {
    p.m = "be";
  } else {
    char c = mode->empty() ? ' ' : (*mode)[0];
    p.m = std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c)))) + " ";
  }
  return p;
}

// Pending arrow-head clips, the figure's opening and its placement.
void open_figure(int n, const PathMode& p, XfArgs xa) {
  auto& st = state();
  detail::open_figure_path(p.given, p.m);
  xa.mode = p.m;
  xf(n, xa);
  ps_out({qvutil::trim_right(st.tross)});
}

// Closing, fill, stroke and the end of the figure, or the way back to the unplaced state.
void close_figure(const PathMode& p, bool close, std::optional<int> fill, const PsSetArgs& style,
                  bool styled) {
  auto& st = state();
  if (close) ps_out({"CL"});
  if (fill) {
    ps_out({"GS"});
    set_color(std::nullopt, *fill, 1);
    ps_out({"FI"});
  }
  const bool ends = p.ends();
  if ((ends && !fill) || styled) {
    ps_set(style);
    ps_out({ends ? "ST" : "MS"});
  }
  if (ends) {
    detail::end_figure();
  } else {
    ps_out({qvutil::trim_right(st.retross)});
  }
}

// A user length on a logarithmic axis counts in decades; nothing after a fatal message.
std::optional<double> log_length(double v, bool linear, const char* message) {
  if (linear) return v;
  if (v <= 0.0) {
    detail::fatal(message);
    return std::nullopt;
  }
  return std::log10(v);
}

// The placement parameters that ps_arc and ps_quad hand on under their own names.
template <class Args>
XfArgs placement(const Args& a) {
  XfArgs xa;
  detail::copy_placement(a, xa);
  xa.angle = a.angle;
  xa.clip = a.clip;
  return xa;
}

// The stroke style of ps_line and ps_arc.
template <class Args>
PsSetArgs stroke_style(const Args& a) {
  PsSetArgs s;
  s.color = a.color;
  s.lw = a.lw;
  s.pattern = a.pattern;
  s.cap = a.cap;
  s.join = a.join;
  s.miter = a.miter;
  return s;
}

}  // namespace

void ps_line(int n, const PsLineArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_LINE");
  if (!detail::require_frame(n)) return;
  const PathMode p = path_mode(a.mode);
  const detail::FigureCall figure(p.m);
  if (figure.dropped()) return;
  detail::FiniteCheck check;
  check("x1", a.x1)("y1", a.y1)("x2", a.x2)("y2", a.y2)("xm1", a.xm1)("ym1", a.ym1)("xm2", a.xm2)("ym2", a.ym2);
  check("dx", a.dx)("dy", a.dy)("len", a.len)("angle", a.angle)("shear", a.shear)("sx", a.sx)("sy", a.sy)("lw", a.lw);
  check("miter", a.miter);
  if (check.refused()) return;
  const double gsf = state().gsf;
  // The end point on a logarithmic axis is checked as xf checks the start point.
  const frame_rec& f = state().fr(n);
  if (f.xlin == 0 && a.x2 && !(*a.x2 >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (x2 = " + num(*a.x2) + ")");
    return;
  }
  if (f.ylin == 0 && a.y2 && !(*a.y2 >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (y2 = " + num(*a.y2) + ")");
    return;
  }

  // The segment's vector in mm.
  double vx = 0.0, vy = 0.0;
  if (a.len) {
    vx = *a.len;
  } else {
    if (a.xm2 || a.x2) {
      vx = a.xm2.value_or(0.0) - a.xm1.value_or(0.0);
      if (a.x2) vx += u2p(n, *a.x2) / gsf;
      if (a.x1) vx -= u2p(n, *a.x1) / gsf;
    }
    if (a.ym2 || a.y2) {
      vy = a.ym2.value_or(0.0) - a.ym1.value_or(0.0);
      if (a.y2) vy += u2p(n, std::nullopt, *a.y2) / gsf;
      if (a.y1) vy -= u2p(n, std::nullopt, *a.y1) / gsf;
    }
  }

  XfArgs xa;
  xa.xu = a.x1;
  xa.xl = a.xm1;
  xa.yu = a.y1;
  xa.yb = a.ym1;
  xa.dx = a.dx;
  xa.dy = a.dy;
  xa.angle = a.angle;
  xa.shear = a.shear;
  xa.clip = a.clip;
  xa.sx = a.sx;
  xa.sy = a.sy;
  detail::PageCheck page;
  page(a.len ? "len" : a.x2 ? "x2" : "xm2", vx, gsf)(a.y2 ? "y2" : "ym2", vy, gsf)("lw", a.lw, gsf);
  detail::ScaleCheck scale;
  const double extent = std::max({1.0, std::fabs(gsf * vx), std::fabs(gsf * vy)});
  scale("sx", a.sx, extent)("sy", a.sy, extent);
  // The start point first: a far start also makes the line's vector long.
  if (detail::placement_refused(n, xa, {"x1", "xm1", "xc", "xr", "y1", "ym1", "ym", "yt"}) || page.refused() ||
      scale.refused())
    return;
  open_figure(n, p, xa);
  ps_out({"H", num(gsf * vx), num(gsf * vy), "L"});
  const bool styled = a.color || a.lw || a.pattern || a.cap || a.join || a.miter;
  close_figure(p, a.closed.value_or(0) != 0, a.fill, stroke_style(a), styled);
}

void ps_arc(int n, const PsArcArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_ARC");
  if (!detail::require_frame(n)) return;
  const PathMode p = path_mode(a.mode);
  const detail::FigureCall figure(p.m);
  if (figure.dropped()) return;
  detail::FiniteCheck check;
  check("xu", a.xu)("yu", a.yu)("rux", a.rux)("a1", a.a1)("a2", a.a2)("xl", a.xl)("xc", a.xc)("xr", a.xr)("dx", a.dx);
  check("yb", a.yb)("ym", a.ym)("yt", a.yt)("dy", a.dy)("r", a.r)("ruy", a.ruy)("angle", a.angle)("shear", a.shear);
  check("fx", a.fx)("fy", a.fy)("lw", a.lw)("miter", a.miter);
  if (check.refused()) return;
  auto& st = state();
  const frame_rec& f = st.fr(n);

  // Radius in drawing units; the frame's scales make an ellipse of a circle in user units.
  double fx = a.fx.value_or(1.0);
  double fy = a.fy.value_or(fx);
  std::optional<double> rux = a.rux, ruy = a.ruy;
  if (rux && !(rux = log_length(*rux, f.xlin != 0, "Logarithmic x scale but rux <= 0. !"))) return;
  if (ruy && !(ruy = log_length(*ruy, f.ylin != 0, "Logarithmic y scale but ruy <= 0. !"))) return;
  double radius;
  if (rux && ruy) {
    radius = std::abs(f.xsc) * *rux;
    if (radius > detail::tiny) fy = fy * *ruy * std::abs(f.ysc) / radius;
  } else if (rux) {
    radius = std::abs(f.xsc) * *rux;
    if (f.xsc != 0.0) fy = fy * std::abs(f.ysc / f.xsc);
  } else if (ruy) {
    radius = std::abs(f.ysc) * *ruy;
    if (f.ysc != 0.0) fx = fx * std::abs(f.xsc / f.ysc);
  } else {
    radius = st.gsf * a.r.value_or(0.0);
  }
  if (radius <= detail::tiny) {
    detail::fatal("Radius of arc is <= 0.!");
    return;
  }

  XfArgs xa = placement(a);
  xa.sx = fx;
  xa.sy = fy;
  detail::PageCheck page;
  page(a.rux ? "rux" : a.ruy ? "ruy" : "r", radius, 1.0)("lw", a.lw, st.gsf);
  // The factors scale the radius; with both radii given, the y factor also holds their ratio.
  detail::ScaleCheck scale;
  scale("fx", a.fx, radius)("fy", a.fy, radius)("fx", fx, radius)(a.rux && a.ruy ? "ruy" : "fy", fy, radius);
  if (page.refused() || scale.refused() || detail::placement_refused(n, xa)) return;
  open_figure(n, p, xa);
  if (a.closed.value_or(0) == 2) ps_out({"H"});  // a sector starts at the centre

  const double a1 = a.a1.value_or(0.0);
  const double a2 = a.a2.value_or(2.0 * std::numbers::pi);
  const double h = (a2 - a1) / 2.0;
  const double sag = radius * h * h / 2.0;  // height of the arc over its chord
  if (sag > 0.2 / st.i_unit || std::abs(h) > 0.1) {
    const double d1 = a1 / qvutil::degree, d2 = a2 / qvutil::degree;
    ps_out({"0. 0.", num(radius), num(d1, "F*6"), num(d2, "F*6"), d2 >= d1 ? "arc" : "arcn"});
    if (p.m.find('B') != std::string::npos) ps_out({"M2L"});
  } else {
    // Flat arcs become two segments through the arc's middle, in a system turned to it.
    const std::string c = num((a1 + h) / qvutil::degree, "F*6");
    ps_out({c, "RT", num(radius * h), num(radius - sag), "1 I N M", num(sag), "D 2 I RL N X RL"});
    st.retross = c + " N RT " + std::string(qvutil::trim_right(st.retross));  // kept whole, as xf keeps it
  }
  const bool styled = a.color || a.lw || a.pattern || a.cap || a.join || a.miter;
  close_figure(p, a.closed.value_or(0) != 0, a.fill, stroke_style(a), styled);
}

void ps_quad(int n, const PsQuadArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_QUAD");
  if (!detail::require_frame(n)) return;
  const PathMode p = path_mode(a.mode);
  const detail::FigureCall figure(p.m);
  if (figure.dropped()) return;
  detail::FiniteCheck check;
  check("xu", a.xu)("yu", a.yu)("wu", a.wu)("hu", a.hu)("rc", a.rc)("xl", a.xl)("xc", a.xc)("xr", a.xr)("dx", a.dx);
  check("yb", a.yb)("ym", a.ym)("yt", a.yt)("dy", a.dy)("w", a.w)("h", a.h)("xu2", a.xu2)("yu2", a.yu2);
  check("angle", a.angle)("shear", a.shear)("sx", a.sx)("sy", a.sy)("lw", a.lw)("miter", a.miter);
  check("ref", a.ref ? std::span<const double>(*a.ref) : std::span<const double>(), 2);
  if (check.refused()) return;
  const auto& st = state();
  const frame_rec& f = st.fr(n);

  // Size in drawing units.
  double w, h;
  if (a.xu && a.yu && a.xu2 && a.yu2) {
    // Two corners: the box spans them in the rotated and sheared system.
    const double ang = std::fmod(a.angle.value_or(0.0), 2.0 * std::numbers::pi);
    const double ddx = u2p(n, *a.xu2) - u2p(n, *a.xu);
    const double ddy = u2p(n, std::nullopt, *a.yu2) - u2p(n, std::nullopt, *a.yu);
    h = ddy * std::cos(ang) - ddx * std::sin(ang);
    w = ddx * std::cos(ang) + ddy * std::sin(ang) + std::tan(a.shear.value_or(0.0)) * h;
  } else {
    // One given side makes a square: the other side takes the same length.
    double spare_h, spare_w;
    if (a.wu) {
      const std::optional<double> decades = log_length(*a.wu, f.xlin != 0, "Logarithmic x scale but wu <= 0. !");
      if (!decades) return;
      const double v = *decades;
      w = v * f.xsc;
      spare_h = v * f.ysc;
    } else {
      w = st.gsf * a.w.value_or(0.0);
      spare_h = w;
    }
    if (a.hu) {
      const std::optional<double> decades = log_length(*a.hu, f.ylin != 0, "Logarithmic y scale but hu <= 0. !");
      if (!decades) return;
      const double v = *decades;
      h = v * f.ysc;
      spare_w = v * f.xsc;
    } else {
      h = st.gsf * a.h.value_or(0.0);
      spare_w = h;
    }
    if (w == 0.0)
      w = spare_w;
    else if (h == 0.0)
      h = spare_h;
  }

  XfArgs xa = placement(a);
  xa.sx = a.sx;
  xa.sy = a.sy;
  detail::PageCheck page;
  page(a.xu2 ? "xu2" : a.wu ? "wu" : "w", w, 1.0)(a.yu2 ? "yu2" : a.hu ? "hu" : "h", h, 1.0);
  page("rc", a.rc, st.gsf)("lw", a.lw, st.gsf);
  detail::ScaleCheck scale;
  const double extent = std::max({1.0, std::fabs(w), std::fabs(h)});
  scale("sx", a.sx, extent)("sy", a.sy, extent);
  if (page.refused() || scale.refused() || detail::placement_refused(n, xa)) return;
  open_figure(n, p, xa);
  if (a.ref) ps_out({num(-w * (*a.ref)[0]), num(-h * (*a.ref)[1]), "XL"});
  const double rc = a.rc.value_or(0.0);
  // A box with a side that is zero as written has no corners to round: it is drawn square.
  const std::string ws = num(w), hs = num(h);
  if (rc > 1e-6 && std::strtod(ws.c_str(), nullptr) != 0.0 && std::strtod(hs.c_str(), nullptr) != 0.0)
    ps_out({ws, hs, num(st.gsf * rc), "QR"});
  else
    ps_out({ws, hs, "QA"});
  const bool styled = a.color || a.lw || a.pattern || a.join || a.miter;
  PsSetArgs style;
  style.color = a.color;
  style.lw = a.lw;
  style.pattern = a.pattern;
  style.join = a.join;
  style.miter = a.miter;
  close_figure(p, false, a.fill, style, styled);
}

}  // namespace qvplot
