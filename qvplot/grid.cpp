// Grid lines across a plot frame at the values of a list with runs.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

#include "qvplot/axes.hpp"
#include "qvplot/colours.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/texts.hpp"
#include "qvplot/document.hpp"
#include "qvplot/primitives.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace {

// A run stops after this many lines, so that a factor of -1 or a tiny step ends; the values
// that it passes before it reaches the frame are bounded as well.
constexpr int max_run = 10000;
constexpr long max_run_values = 10000000;

// What ps_grid prepares for the lines of one list.
struct GridAxis {
  int n;
  int k;                    // 1: x list (vertical lines), 2: y list
  bool linear;
  double s, vb, B;          // list value v stands for the frame value B + s (v - vb)
  double lower, upper;      // the frame's range of this axis
  double fixed1, fixed2;    // the other coordinate of both end points
};

// A real in decimal notation: optional sign, digits with an optional point, an
// optional exponent; at most 99 characters. Anything else is not a number.
std::optional<double> read_value(std::string_view t) {
  if (t.empty() || t.size() > 99) return std::nullopt;
  std::size_t p = 0;
  bool neg = false;
  if (t[p] == '+' || t[p] == '-') neg = t[p++] == '-';
  std::size_t mant = p, digits = 0;
  while (p < t.size() && (std::isdigit(static_cast<unsigned char>(t[p])) || t[p] == '.')) {
    if (t[p] != '.') ++digits;
    ++p;
  }
  if (digits == 0 || std::count(t.begin() + static_cast<long>(mant), t.begin() + static_cast<long>(p), '.') > 1)
    return std::nullopt;
  if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < t.size() && (t[q] == '+' || t[q] == '-')) ++q;
    std::size_t expd = q;
    while (q < t.size() && std::isdigit(static_cast<unsigned char>(t[q]))) ++q;
    if (q == expd) return std::nullopt;
    p = q;
  }
  if (p != t.size()) return std::nullopt;
  std::string_view body = t.substr(mant);
  double v = 0.0;
  if (!detail::parse_whole(body, v)) return std::nullopt;  // also out of range
  return neg ? -v : v;
}

void skipped_item(std::string_view item) {
  ps_msg(1, "Grid value \"" + std::string(item) + "\" cannot be read!  Skipped.");
}

// Draws the lines of one value list.
void grid(const GridAxis& g, std::string_view list) {
  std::string items;
  for (char c : list)
    if (c != ' ') items += c;
  double lo, hi;
  if (g.linear) {
    double e = (g.upper - g.lower) * 1e-4;
    lo = g.lower + e, hi = g.upper - e;
  } else {
    double f = std::pow(10.0, 1e-4 * std::log10(g.upper / g.lower));
    lo = g.lower * f, hi = g.upper / f;
  }
  auto line = [&](double p) {
    if (!(lo < p && p < hi)) return false;
    if (g.k == 1) {
      ps_line(g.n, {.x1 = p, .y1 = g.fixed1, .x2 = p, .y2 = g.fixed2});
    } else {
      ps_line(g.n, {.x1 = g.fixed1, .y1 = p, .x2 = g.fixed2, .y2 = p});
    }
    return true;
  };

  std::size_t i = 0;
  while (i <= items.size()) {
    std::size_t j = std::min(items.find(',', i), items.size());
    std::string_view item = std::string_view(items).substr(i, j - i);
    i = j + 1;
    if (item.empty()) continue;

    std::size_t c = item.find(':');
    std::optional<double> v;
    double d = 0.0, f = 1.0;
    bool run = c != std::string_view::npos;
    if (run) {
      std::optional<double> step = c + 2 <= item.size() ? read_value(item.substr(c + 2)) : std::nullopt;
      v = read_value(item.substr(0, c));
      if (!step || !v) {
        skipped_item(item);
        continue;
      }
      d = *step;
      switch (item[c + 1]) {
        case '-': d = -d; break;
        case '*': f = d, d = 0.0; break;
        case '/': f = 1.0 / d, d = 0.0; break;
        default: break;            // "+" and any other character add the step
      }
    } else {
      v = read_value(item);
      if (!v) {
        skipped_item(item);
        continue;
      }
    }

    double p = g.B + g.s * (*v - g.vb);
    line(p);
    if (!run) continue;
    // The run goes on while it moves and has not passed the margin in its direction;
    // it ends when a value comes back or after max_run lines.
    double before = p;
    int drawn = 1;
    for (long count = 1; drawn < max_run && count < max_run_values; ++count) {
      double q = p;
      p = p * f + d;
      if (!((p > q && p < hi) || (p < q && p > lo))) break;
      if (p == before) break;
      if (line(p)) ++drawn;
      before = q;
    }
  }
}

}  // namespace

void ps_grid(int n, const PsGridArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_GRID");
  if (!detail::require_frame(n)) return;
  auto& s = detail::state();
  const frame_rec& f = s.fr(n);

  ps_out({"GS RC" + detail::inum(n)});
  ps_set({.color = a.color, .lw = a.lw, .pattern = a.pattern});
  if (a.x) {
    double vb = a.vb.value_or(f.xbeg), ve = a.ve.value_or(f.xend);
    GridAxis g{n, 1, f.xlin != 0, (f.xend - f.xbeg) / (ve - vb), vb, f.xbeg,
               std::min(f.xbeg, f.xend), std::max(f.xbeg, f.xend), f.ybeg, f.yend};
    grid(g, *a.x);
  }
  if (a.y) {
    double vb = a.vb.value_or(f.ybeg), ve = a.ve.value_or(f.yend);
    GridAxis g{n, 2, f.ylin != 0, (f.yend - f.ybeg) / (ve - vb), vb, f.ybeg,
               std::min(f.ybeg, f.yend), std::max(f.ybeg, f.yend), f.xbeg, f.xend};
    grid(g, *a.y);
  }
  ps_out({"GR"});
}

}  // namespace qvplot
