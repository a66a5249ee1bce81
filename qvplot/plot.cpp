// Curve plots: polylines, smoothing splines, closed and filled curves and symbols
// through an array of points, with the automatic frame for a frame not yet set up.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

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
#include "qvplot/plot.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

namespace {

constexpr int block_max = 100;         // moves per block: at most 200 numbers on the operand stack
constexpr int piece_moves = 4;         // moves per piece
constexpr std::size_t piece_max = 120; // characters per piece
// Interpolated spline points of one call, in all: each takes two work values and one move of
// the page, so a larger nsp is lowered to keep the call's memory and page within bounds.
constexpr long long max_spline_points = 1000000;
// The longest symbol piece written whole: the writer keeps a piece of up to 160 characters on
// one line. A longer symbol string continues over lines.
constexpr std::size_t symbol_piece_max = 160;
// Characters of a long symbol string per line.
constexpr std::size_t symbol_line_max = 120;

std::string count_text(long long n) {
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, n);
  return std::string(buf, r.ptr);
}

void no_memory() { detail::fatal("Allocation of the work arrays of the curve plot failed!"); }

// Second derivatives M(1..m) of a natural cubic spline through row P (unit spacing
// of the point index); u is the work row of the forward sweep.
void spline_row(const std::vector<double>& P, std::vector<double>& M, std::vector<double>& u, int m,
                bool closed) {
  M[0] = 0.0, u[0] = 0.0;
  M[1] = 0.0, u[1] = 0.0;
  M[static_cast<std::size_t>(m)] = 0.0;
  const int j0 = closed ? 1 : 2;
  for (int j = j0; j <= m - 1; ++j) {
    auto k = static_cast<std::size_t>(j);
    M[k] = -1.0 / (M[k - 1] + 4.0);
    u[k] = M[k] * (u[k - 1] - 6.0 * (P[k + 1] - 2.0 * P[k] + P[k - 1]));
  }
  for (int j = m - 1; j >= j0; --j) {
    auto k = static_cast<std::size_t>(j);
    M[k] = M[k + 1] * M[k] + u[k];
  }
}

// A curve under construction: its points in drawing order (columns 0 to N + 1, paper units
// relative to the origin), the relative moves 1 to T (index 0 unused) and the origin, mm from
// the frame's lower left corner.
struct Curve {
  std::vector<double> px, py;
  std::vector<double> mx, my;
  double X = 0.0, Y = 0.0;
};

// A value of the call that is not finite refuses the whole call.
bool refused_values(int np, const PsPlotArgs& a) {
  const std::size_t used = static_cast<std::size_t>(np < 0 ? -static_cast<long long>(np) : np);
  const bool pairs = !a.xy.empty();  // the points, when given, are used instead of xv and yv
  detail::FiniteCheck check;
  check("x0", a.x0)("y0", a.y0)("dx", a.dx)("dy", a.dy)("lw", a.lw)("miter", a.miter);
  check("angle", a.angle)("shear", a.shear)("sx", a.sx)("sy", a.sy)("size", a.size)("slw", a.slw);
  if (pairs) check("xy", a.xy, used);
  else check("xv", a.xv, used)("yv", a.yv, used);
  return check.refused();
}

// A symbol size the page cannot show; a size of 0 or below leaves the current size.
bool refused_size(const PsPlotArgs& a) {
  return a.size && *a.size > 0 && detail::ScaleCheck{}("size", *a.size, detail::state().gsf).refused();
}

// Scales of the placement that the page cannot hold, for the curve's extent in paper units
// (and the symbols' size) with at least one paper unit.
bool refused_scales(long long N, const PsPlotArgs& a, bool symbols, const Curve& c) {
  const auto& s = detail::state();
  double extent = 1.0;
  for (long long j = 1; j <= N; ++j) {
    const auto k = static_cast<std::size_t>(j);
    extent = std::max({extent, std::fabs(c.px[k]), std::fabs(c.py[k])});
  }
  if (symbols) extent = std::max(extent, s.gsf * (a.size && *a.size > 0 ? *a.size : s.cfs));
  return detail::ScaleCheck{}("sx", a.sx, extent)("sy", a.sy, extent).refused();
}

// Spline points per segment: nsp when positive, lowered so that the call's segments hold at
// most max_spline_points in all.
int spline_points(std::optional<int> nsp, long long segments) {
  const int sp = std::max(nsp.value_or(0), 0);
  if (segments < 1 || sp <= max_spline_points / segments) return sp;
  const int taken = static_cast<int>(max_spline_points / segments);
  ps_msg(1, "Parameter nsp is too large: more than " + count_text(max_spline_points) +
                " spline points in one call!  nsp = " + count_text(taken) + " taken.");
  return taken;
}

// The N points in drawing order, a frame from the data when frame n is not set up, the origin,
// and the points in paper units relative to it. False when the curve cannot be drawn.
bool place_points(int n, int np, long long N, const PsPlotArgs& a, Curve& c) {
  auto& s = detail::state();
  // Points, in the order in which they are drawn.
  const bool from_xy = !a.xy.empty();
  if (!from_xy && (a.xv.empty() || a.yv.empty())) {
    detail::fatal("Array of points to be plotted missing!");
    return false;
  }
  const std::size_t given = from_xy ? a.xy.size() : std::min(a.xv.size(), a.yv.size());
  if (given < static_cast<unsigned long long>(N)) {
    detail::fatal("Array of points to be plotted holds fewer than " + count_text(N) + " points!");
    return false;
  }
  try {
    c.px.resize(static_cast<std::size_t>(N) + 2);
    c.py.resize(static_cast<std::size_t>(N) + 2);
  } catch (const std::exception&) {
    no_memory();
    return false;
  }
  for (long long j = 1; j <= N; ++j) {
    auto in = static_cast<std::size_t>(np >= 1 ? j - 1 : N - j);
    auto k = static_cast<std::size_t>(j);
    c.px[k] = from_xy ? a.xy[in][0] : a.xv[in];
    c.py[k] = from_xy ? a.xy[in][1] : a.yv[in];
  }

  // A frame not yet set up: frame and axes from the data.
  if (!detail::frame_set_up(n)) {
    ps_msg(1, "A frame #" + detail::inum(n) + " has not yet been set up!  It will be generated automatically.");
    auto rx = detail::defax(std::span<const double>(c.px).subspan(1, static_cast<std::size_t>(N)));
    auto ry = detail::defax(std::span<const double>(c.py).subspan(1, static_cast<std::size_t>(N)));
    ps_frame(n, rx.beg, ry.beg, rx.end, ry.end, {.logx = rx.log, .logy = ry.log});
    ps_axis({.n = n, .axes = "XxYy"});
    // A frame that its set-up refused has no scale; ps_frame has said so.
    if (!detail::frame_set_up(n) || s.fr(n).clip < 0) return false;
  }

  // Origin, and the points in paper units relative to it.
  const frame_rec& f = s.fr(n);
  const bool xlin = f.xlin == 1, ylin = f.ylin == 1;
  const double xo = a.x0.value_or(xlin ? 0.0 : 1.0);
  const double yo = a.y0.value_or(ylin ? 0.0 : 1.0);
  if (!xlin && !(xo >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (x0 = " + detail::num(xo) + ")");
    return false;
  }
  if (!ylin && !(yo >= detail::tiny)) {
    detail::fatal("With log scale user coordinates must be positive! (y0 = " + detail::num(yo) + ")");
    return false;
  }
  c.X = u2p(n, xo) / s.gsf + a.dx.value_or(0.0);
  c.Y = u2p(n, std::nullopt, yo) / s.gsf + a.dy.value_or(0.0);
  auto to_log = [&](std::vector<double>& v, const char* message) {
    bool bad = false;
    for (long long j = 1; j <= N; ++j) {
      double& x = v[static_cast<std::size_t>(j)];
      if (!(x >= detail::smallest_log_value)) bad = true;
      x = std::log10(x > detail::tiny ? x : detail::tiny);
    }
    if (bad) ps_msg(2, message);
  };
  if (!xlin) to_log(c.px, "Non-positive X value in log scale!");
  if (!ylin) to_log(c.py, "Non-positive Y value in log scale!");
  for (long long j = 1; j <= N; ++j) {
    c.px[static_cast<std::size_t>(j)] *= f.xsc;
    c.py[static_cast<std::size_t>(j)] *= f.ysc;
  }
  // Numbers the page can hold: the origin, and points within half the limit, so that the
  // moves between them fit too.
  detail::PageCheck page;
  page("x0", u2p(n, xo), 1.0)("dx", a.dx, s.gsf)("x0", c.X, s.gsf);
  page("y0", u2p(n, std::nullopt, yo), 1.0)("dy", a.dy, s.gsf)("y0", c.Y, s.gsf);
  for (long long j = 1; j <= N; ++j) {
    page(from_xy ? "xy" : "xv", c.px[static_cast<std::size_t>(j)], 2.0);
    page(from_xy ? "xy" : "yv", c.py[static_cast<std::size_t>(j)], 2.0);
  }
  if (page.refused()) return false;
  c.px[0] = c.px[static_cast<std::size_t>(N)], c.py[0] = c.py[static_cast<std::size_t>(N)];
  c.px[static_cast<std::size_t>(N) + 1] = c.px[1], c.py[static_cast<std::size_t>(N) + 1] = c.py[1];

  return true;
}

// The smoothing spline (sp points per segment) and the relative moves between consecutive
// curve points. False after a fatal message.
bool curve_moves(long long N, int sp, bool closed, Curve& c) {
  // Smoothing spline and the relative moves between consecutive curve points.
  const int m = static_cast<int>(closed ? N + 1 : N);
  std::vector<double> Mx, My, u;
  try {
    if (sp > 0) {
      Mx.assign(static_cast<std::size_t>(m) + 2, 0.0);
      My.assign(static_cast<std::size_t>(m) + 2, 0.0);
      u.assign(static_cast<std::size_t>(m) + 2, 0.0);
    }
    c.mx.resize(static_cast<std::size_t>((m - 1) * (sp + 1LL)) + 1);
    c.my.resize(c.mx.size());
  } catch (const std::exception&) {
    no_memory();
    return false;
  }
  if (sp > 0) {
    spline_row(c.px, Mx, u, m, closed);
    spline_row(c.py, My, u, m, closed);
    Mx[static_cast<std::size_t>(m)] = Mx[1];
    My[static_cast<std::size_t>(m)] = My[1];
  }
  double cx = c.px[1], cy = c.py[1], t = 1.0;
  const double h = 1.0 / (sp + 1);
  std::size_t k = 0;
  for (int g = 2; g <= m; ++g) {
    for (int r = 0; r < sp; ++r) {
      t += h;
      auto j = static_cast<std::size_t>(g - 1);  // floor(t): t stays within the segment
      double bb = t - static_cast<double>(j), aa = 1.0 - bb;
      double ca = aa * aa * aa - aa, cb = bb * bb * bb - bb;
      double qx = (Mx[j + 1] * cb + Mx[j] * ca) / 6.0 + c.px[j] * aa + c.px[j + 1] * bb;
      double qy = (My[j + 1] * cb + My[j] * ca) / 6.0 + c.py[j] * aa + c.py[j + 1] * bb;
      ++k;
      c.mx[k] = qx - cx, c.my[k] = qy - cy;
      cx = qx, cy = qy;
    }
    auto gg = static_cast<std::size_t>(g);
    ++k;
    c.mx[k] = c.px[gg] - cx, c.my[k] = c.py[gg] - cy;
    cx = c.px[gg], cy = c.py[gg];
    t = g;
  }
  return true;
}

// The path-mode letters of the call: "be" (a complete figure) without a letter, "b " for s.
std::string mode_text(const PsPlotArgs& a) {
  if (!a.mode) return "be";
  char c0 = a.mode->empty() ? ' ' : (*a.mode)[0];
  return c0 == 's' ? "b " : std::string(1, static_cast<char>(std::toupper(static_cast<unsigned char>(c0)))) + " ";
}

// The symbol drawn at every point instead of a line; returns the operator of the move blocks.
std::string set_up_symbol(const PsPlotArgs& a) {
  auto& s = detail::state();
  ps_set({.color = a.color, .font = a.sfont.value_or(35), .fontname = a.fontname, .size = a.size, .lw = a.slw});
  std::string cmd;
  if (a.fill) {
    cmd = detail::inum(set_color(std::nullopt, a.fill)) + " OF";
  } else if (a.slw || a.pattern) {
    cmd = "OS";
  } else {
    cmd = "S";
  }
  const std::string_view symbol = qvutil::trim_right(*a.symbol);
  std::string tail = "){";
  tail += cmd + "}" + detail::num(s.cfs);
  std::string shown = "(";
  shown += detail::escaped_string(symbol);
  shown += tail;
  if (shown.size() <= symbol_piece_max) {
    ps_out({shown});
  } else {
    // One string still, continued over lines: a backslash before the line end joins them.
    shown = "(";
    detail::string_units(symbol, symbol_line_max, [&shown](std::string_view unit) {
      if (shown.size() + unit.size() > symbol_line_max) {
        ps_out({shown + "\\"}, 1);
        shown.clear();
      }
      shown += unit;
    });
    ps_out({shown + tail});
  }
  ps_out({"CS 0. 0. 1 PC"});
  return "PC";
}

// The moves 1 to T in blocks of at most 100, each written backwards in pieces of up to four
// moves, so that the operators take them from the first to the last.
void write_moves(const Curve& c, long long T, const std::string& block_cmd) {
  std::string piece, move;
  for (long long first = 1; first <= T; first += block_max) {
    const long long last = std::min(first + block_max - 1, T);
    for (long long top = last; top >= first; top -= piece_moves) {
      piece.clear();
      for (long long j = top; j > top - piece_moves && j >= first; --j) {
        move.assign(1, ' ');
        move += detail::num(c.mx[static_cast<std::size_t>(j)]);
        move += ' ';
        move += detail::num(c.my[static_cast<std::size_t>(j)]);
        // A piece never cuts a move: an overlong one goes out before the move.
        if (!piece.empty() && piece.size() + move.size() > piece_max) {
          ps_out({piece});
          piece.clear();
        }
        piece += move;
      }
      ps_out({piece});
    }
    ps_out({detail::inum(static_cast<int>(last - first + 1)), block_cmd});
  }
}

// Closing, fill and stroke of a curve.
void stroke_curve(const PsPlotArgs& a, bool closed, bool ends) {
  if (closed) ps_out({"CL"});
  if (a.fill) {
    ps_out({"GS"});
    set_color(std::nullopt, a.fill, 1);
    ps_out({"FI"});
  }
  if ((ends && !a.fill) || a.color || a.lw || a.pattern || a.cap || a.join || a.miter) {
    ps_set({.color = a.color, .lw = a.lw, .pattern = a.pattern, .cap = a.cap, .join = a.join, .miter = a.miter});
    ps_out({ends ? "ST" : "MS"});
  }
}

}  // namespace

void ps_plot(int n, int np, const PsPlotArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_PLOT");
  const std::string mtext = mode_text(a);
  const detail::FigureCall figure(mtext);
  if (figure.dropped()) return;
  if (refused_values(np, a)) return;
  auto& s = detail::state();
  const long long N = np < 0 ? -static_cast<long long>(np) : np;

  const bool closed = a.closed && *a.closed != 0;
  const bool symbols = a.symbol && a.symbol->find_first_not_of(' ') != std::string::npos;
  if (symbols && refused_size(a)) return;
  const int sp = spline_points(a.nsp, closed ? N : N - 1);
  // Moves written: a closed curve's last move, back to point 1, is left to the closing.
  const long long T = N < 1 ? 0 : closed ? N * (sp + 1LL) - 1 : (N - 1) * (sp + 1LL);

  Curve c;
  if (N >= 1 && (!place_points(n, np, N, a, c) || refused_scales(N, a, symbols, c) || !curve_moves(N, sp, closed, c)))
    return;

  // Path mode and placement.
  const bool begins = mtext.find_first_of("bB") != std::string::npos;
  const bool ends = mtext.find_first_of("eE") != std::string::npos;
  detail::open_figure_path(a.mode.has_value(), mtext);
  if (N >= 1) {
    xf(n, {.xl = c.X, .yb = c.Y, .angle = a.angle, .shear = a.shear, .clip = a.clip, .sx = a.sx, .sy = a.sy,
           .mode = mtext});
    ps_out({qvutil::trim_right(s.tross)});
    ps_out({detail::num(c.px[1]), detail::num(c.py[1]), "M"});
  } else {
    // No points: a begin letter still writes the openings (clip, connected figure), so that
    // a later end letter finds them; only a frame that is set up can be clipped to.
    if (begins) {
      const bool set_up = detail::frame_set_up(n);
      xf(n, {.clip = set_up ? a.clip : std::optional<int>(0), .mode = mtext});
    }
    s.retross.clear();
  }

  const std::string block_cmd = symbols && N >= 1 ? set_up_symbol(a) : "PL";
  write_moves(c, T, block_cmd);
  std::vector<double>().swap(c.mx);
  std::vector<double>().swap(c.my);
  if (!symbols) stroke_curve(a, closed, ends);

  // End of the figure, or back to the unplaced coordinates.
  if (ends) {
    detail::end_figure();
  } else if (!qvutil::trim_right(s.retross).empty()) {
    ps_out({qvutil::trim_right(s.retross)});
  }
}

}  // namespace qvplot
