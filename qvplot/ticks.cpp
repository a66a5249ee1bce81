// Ticks and labels of one axis: the axis line, linear and logarithmic tick marks,
// numeric and text labels, long ticks, title, factor and unit text, and the list of
// labelled values that ps_axis hands to ps_grid.
#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string>

#include "qvplot/colours.hpp"
#include "qvplot/detail/axis.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/document.hpp"
#include "qvplot/text.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {
namespace {

constexpr std::size_t list_max = 256;  // characters of the list of labelled values

// Labelled intermediate ticks of a decade: column j stands for the mantissa j + 1.
constexpr const char* chitl[5] = {"        ", "2  5    ", "23 5 7  ", "234 6 8 ", "23456789"};
// Positions of the mantissas 1 to 9 within a decade, in decades.
constexpr double pitm[9] = {0.0, 0.30103, 0.477121, 0.60206, 0.69897, 0.778151, 0.845098, 0.90309, 0.954243};

// Most tick marks a linear axis may get; a smaller d_tm would write an endless axis.
constexpr double max_ticks = 1e6;

// First n characters of a number text, without trailing blanks.
std::string cut_trim(const std::string& s, std::size_t n) {
  return std::string(qvutil::trim_right(std::string_view(s).substr(0, std::min(n, s.size()))));
}

bool multiple_of(double i, double m) { return std::fmod(i, m) == 0.0; }

// Everything the tick passes share.
struct Ticks {
  const CurrentAxis& a;
  double gsf;
  double L, eps, ts;
  double lb, sc;
  double D, h;
  bool code_end = false, code_start = false;  // unit codes: no labels near the end, the start

  // The unit code lets a label stand at pos.
  bool allowed(double pos) const {
    if (code_end && pos >= L - a.sl) return false;
    if (code_start && pos <= a.sl) return false;
    return true;
  }
  // A tick at pos reaching t across the axis.
  void tick(double pos, double t) const { ps_out({num(gsf * pos), num(gsf * t), "TM"}); }
  // A tick label at pos; size absent keeps the size of the axis.
  void label(const std::string& s, double pos, double y, std::optional<double> size) const {
    ps_text(0, {.text = s, .xu = pos, .yu = y, .align = "t", .size = size, .angle = a.theta});
  }
};

// The text of an illegal value in the messages of the axis.
std::string value_text(double v) { return std::string(qvutil::trim_right(r2c(v, "S.2"))); }

// A length whose rounding (a millionth of it) swallows the distances of tic marks and labels.
std::string length_problem(const CurrentAxis& a) {
  return "Axis length " + value_text(a.len) +
         " is too large for the distances of tic labels (d_tl) and tic marks (d_tm)!";
}

// Why the default distances of tic marks and labels do not fit the axis, when the call gave
// none of its own: a title or label size that no distance can come from, or the length.
std::string default_distance_problem(const CurrentAxis& a) {
  const bool from_labels = a.sl != 0, from_title = !from_labels && a.st != 0;
  if (from_labels || from_title) {
    const double size = from_labels ? a.sl : a.st;
    if (!(size >= smallest_scale))
      return std::string(from_labels ? "Size of the tic labels (fs_tl)" : "Size of the axis title (fs_at)") +
             " has the illegal value " + value_text(size) + " !";
  }
  return length_problem(a);
}

// Linear ticks and numeric labels; returns the factor exponent, nothing after a fatal message.
std::optional<int> linear_ticks(const Ticks& t, long long ex, double amax, double span, double dtl_u, double dtm_u,
                                double& factor) {
  const CurrentAxis& a = t.a;
  const bool numeric = a.labels == LabelMode::numeric;
  const bool long_ticks = a.ltics != nullptr;

  // Common factor: a power of ten when the labels would grow too long.
  int f = 0;
  int ea = static_cast<int>(std::ceil(std::log10(amax) - 1e-5));
  if (a.labels == LabelMode::texts || (1 - ex < ea && ea < ex)) {
    factor = 1.0;
  } else {
    f = ea - 1;
    factor = std::pow(10.0, f);
  }

  // Tick step 2, 5 or 10 times a power of ten; every nsub-th tick is a major one.
  double p = std::pow(10.0, std::floor(std::log10(dtm_u)));
  double r = dtm_u / p;
  double step;
  int nsub;
  if (r <= 2) {
    step = 2 * p, nsub = 5;
  } else if (r <= 5) {
    step = 5 * p, nsub = 2;
  } else {
    step = 10 * p, nsub = 5;
  }
  double nl = std::ceil(dtl_u / (nsub * step));
  if (nl > 2) nl = r <= 5 ? 5 : 4;
  nl *= nsub;

  // Label decimals from the label spacing; a spacing beyond the double range gives none.
  const double label_step = nl * step;
  int dec = 0;
  if (std::isfinite(label_step) && label_step > 0)
    dec = f - static_cast<int>(std::floor(std::log10(label_step) + 1e-6));
  std::string fmt = dec < 1 ? "F" : "F." + std::to_string(dec);

  int dir = span > 0 ? 1 : -1;
  double i = dir == 1 ? std::ceil((t.lb - t.eps / t.sc) / step) : std::floor((t.lb - t.eps / t.sc) / step);
  double pos = (i * step - t.lb) * t.sc;
  double g = step * std::fabs(t.sc);
  if (t.L / g > max_ticks) {
    detail::fatal(a.d_tm ? "Too many tic marks!  Distance of tic marks (d_tm) too small."
                         : "Too many tic marks!  " + default_distance_problem(a));
    return std::nullopt;
  }

  // Forward: labels and long ticks at the major ticks.
  while (pos <= t.L + t.eps) {
    if (multiple_of(i, nsub)) {
      if (numeric && multiple_of(i, nl) && t.allowed(pos)) {
        double v = (pos / t.sc + t.lb) / factor;
        std::string lab = cut_trim(r2c(v, fmt), 16);
        t.label(lab, pos, t.D, std::nullopt);
        add_list_entry(lab + ",");
      }
      if (!long_ticks) t.tick(pos, 2 * t.ts);
    }
    pos += g;
    i += dir;
  }
  if (g < 10 * a.lw) ps_set({.lw = a.lw / 2});
  // Backward: the short ticks (all ticks short when long-tick values are given).
  for (;;) {
    pos -= g;
    i -= dir;
    if (!(pos >= -t.eps)) break;
    if (!multiple_of(i, nsub) || long_ticks) t.tick(pos, t.ts);
  }
  return f;
}

// Logarithmic ticks with decade and intermediate labels.
void log_ticks(Ticks& t, long long ex, double amax, double span, double dtl_u, double dtm_u, double shift,
               double& Y0) {
  const CurrentAxis& a = t.a;
  const bool numeric = a.labels == LabelMode::numeric;
  const bool long_ticks = a.ltics != nullptr;

  if (ex <= static_cast<long long>(amax)) {  // some decades are labelled as powers
    t.D += shift;
    Y0 += shift;
  }
  double nl = std::ceil(dtl_u);
  double g = std::ceil(dtm_u) * std::fabs(t.sc);
  int nmin = 1, row = 0;
  if (dtm_u <= 0.05) {
    nmin = 9;
    row = dtl_u < 0.05 ? 4 : dtl_u < 0.1 ? 3 : dtl_u < 0.15 ? 2 : dtl_u < 0.3 ? 1 : 0;
  }
  int dir;
  double p0;
  if (span > 0) {
    dir = 1;
    p0 = (std::floor(t.lb) - t.lb) * t.sc - g;
  } else {
    dir = -1;
    p0 = (std::ceil(t.lb) - t.lb) * t.sc;
  }
  int k = 0;
  double cw = a.lw;
  for (;;) {
    char c = ' ';
    if (k == 0) {
      if (dir == 1) p0 += g;
      if (cw != a.lw) {
        cw = a.lw;
        ps_set({.lw = cw});
      }
    } else {
      c = chitl[row][k - 1];
      if (cw == a.lw && std::fabs(t.sc) < 100 * a.lw) {
        cw = a.lw / 2;
        ps_set({.lw = cw});
      }
    }
    double pos = pitm[k] * t.sc + p0;
    if (pos > -t.eps) {
      if (pos > t.L + t.eps) break;
      if (!long_ticks || k > 0) t.tick(pos, t.ts);
      if (numeric && t.allowed(pos)) {
        if (c != ' ') {
          double y = a.an < 0 ? t.D + 0.1 * t.h : t.D - 0.1 * t.h;
          t.label(std::string(1, c), pos, y, 0.8 * a.sl);
          int dex = static_cast<int>(std::floor(pos / t.sc + t.lb));
          add_list_entry((std::string(1, c) + "E" + inum(dex) + ",").substr(0, 16));
        } else if (k == 0) {
          long long m = std::llround(pos / t.sc + t.lb);
          if (multiple_of(static_cast<double>(m), nl)) {
            t.tick(pos, 2 * t.ts);
            std::string lab, entry;
            if (std::llabs(m) < ex) {
              lab = qvutil::trim_right(r2c(std::pow(10.0, static_cast<double>(m)), m < 0 ? "F*9" : "F"));
              entry = lab + ",";
            } else {
              lab = "10^{" + inum(static_cast<int>(m)) + "}";
              entry = "1E" + inum(static_cast<int>(m)) + ",";
            }
            t.label(lab, pos, t.D, a.sl);
            add_list_entry(entry.substr(0, 16));
          }
        }
      }
    }
    if (k == 0 && dir == -1) p0 += g;
    k = ((k + dir) % nmin + nmin) % nmin;
  }
}

}  // namespace

void add_list_entry(const std::string& entry) {
  auto& s = state();
  if (s.text.size() + entry.size() <= list_max) {
    s.text += entry;
  } else {
    s.text_overflow = true;
  }
}

std::vector<std::string> split_label_texts(const std::string& s) {
  std::vector<std::string> texts;
  std::string cur;
  for (std::size_t k = 0; k < s.size(); ++k) {
    if (s[k] == ';' && (k == 0 || s[k - 1] != '\\')) {
      texts.emplace_back(qvutil::trim_right(cur));
      cur.clear();
    } else {
      cur += s[k];
    }
  }
  texts.emplace_back(qvutil::trim_right(cur));
  return texts;
}

std::optional<double> axis(const CurrentAxis& a) {
  auto& s = state();
  const double L = a.len;
  if (!(L > 1e-6) || !std::isfinite(L)) {
    detail::fatal("Axis length has the illegal value " + value_text(L) + " !");
    return std::nullopt;
  }

  double factor = 1.0;
  int f = 0;
  s.text.clear();
  s.text_overflow = false;
  const double eps = 1e-6 * L;

  // Default tick length and distances from the label size, the title size or the length.
  double T, dtm;
  if (a.sl != 0) {
    T = 0.4 * a.sl, dtm = 0.5 * a.sl;
  } else if (a.st != 0) {
    T = 0.32 * a.st, dtm = 0.4 * a.st;
  } else {
    T = 0.03 * L, dtm = 0.015 * L;
  }
  if (a.log) dtm *= 0.5;
  double dtl = std::max(std::min(10 * dtm, 0.2 * L), 2 * a.sl);

  Ticks t{a, s.gsf, L, eps, a.tmlen.value_or(T) * a.tm, 0.0, 0.0, 0.0, 0.0};
  dtm = a.d_tm.value_or(dtm) - eps;
  dtl = a.d_tl.value_or(dtl) - eps;
  if (!(dtl >= detail::tiny) || !(dtm >= detail::tiny)) {
    // A distance of the call's own that is not positive is named as such; any other failure
    // comes from the defaults, and the message names the value they came from.
    const bool own = (a.d_tl && !(*a.d_tl >= detail::tiny)) || (a.d_tm && !(*a.d_tm >= detail::tiny));
    const bool defaults = (!(dtl >= detail::tiny) && !a.d_tl) || (!(dtm >= detail::tiny) && !a.d_tm);
    detail::fatal(own        ? std::string("Distance of tic labels (d_tl) and tic marks (d_tm) must be positive!")
                  : defaults ? default_distance_problem(a)
                             : length_problem(a));
    return std::nullopt;
  }

  long long ex;  // wide enough for a limit at the ends of int, and for 1 - ex
  double le;
  if (a.log) {
    if (a.beg < detail::tiny || a.end < detail::tiny) {
      detail::fatal("Log scale has start or end value <= 0. !");
      return std::nullopt;
    }
    ex = a.ex_tl.value_or(s.ex_tlg);
    t.lb = std::log10(a.beg);
    le = std::log10(a.end);
  } else {
    ex = a.ex_tl.value_or(s.ex_tln) + 1LL;
    t.lb = a.beg;
    le = a.end;
  }
  const double span = le - t.lb;
  const double amax = std::max(std::fabs(t.lb), std::fabs(le));
  t.sc = L / span;
  // A range too wide or too narrow for numbers gives no scale, and no tick would ever end.
  if (!std::isfinite(span) || !std::isfinite(t.sc) || t.sc == 0.0) {
    detail::fatal("Begin and end values of the axis give no scale on its length!");
    return std::nullopt;
  }
  double Y0 = a.an < 0 ? -1.5 * a.st : 0.8 * a.st;

  // The unit parameter: a code that keeps labels off the ends, or the unit text.
  std::string unit_text;
  if (a.unit) {
    std::string u(qvutil::trim_right(*a.unit));
    if (u == "1" || u == "3") t.code_end = true;
    if (u == "2" || u == "3") t.code_start = true;
    if (!t.code_end && !t.code_start) unit_text = a.unit->substr(0, std::min<std::size_t>(20, a.unit->size()));
  }

  ps_out({num(s.gsf * L), "AX"});

  if (a.tm != 0) {
    // Across the axis: D for the tick labels, Y0 for the title, shift for power labels.
    bool labelled = a.labels != LabelMode::none;
    t.h = labelled ? 0.5 * a.sl * std::fabs(std::cos(a.theta)) : 0.0;
    t.D = labelled ? 0.5 * a.sl + std::fabs(t.ts) + t.h : std::fabs(t.ts);
    double e0 = 0.2 * a.sl * std::cos(a.theta);
    double shift;
    if (a.an < 0) {
      t.D = -t.D + t.ts;
      Y0 += t.D - t.h;
      shift = -std::max(e0, 0.0);
    } else {
      t.D = t.D + t.ts;
      Y0 += t.D + t.h;
      shift = std::max(-e0, 0.0);
    }
    double dtl_u = dtl / std::fabs(t.sc);
    double dtm_u = dtm / std::fabs(t.sc);

    if (a.log) {
      log_ticks(t, ex, amax, span, dtl_u, dtm_u, shift, Y0);
    } else {
      const std::optional<int> exponent = linear_ticks(t, ex, amax, span, dtl_u, dtm_u, factor);
      if (!exponent) return std::nullopt;
      f = *exponent;
    }

    // Long ticks at given values.
    auto pos_of = [&](double v) { return ((a.log ? std::log10(v) : v) - t.lb) * t.sc; };
    const double vmin = std::min(a.beg, a.end), vmax = std::max(a.beg, a.end);
    if (a.ltics) {
      ps_set({.lw = a.lw});
      for (double v : *a.ltics)
        if (vmin <= v && v <= vmax) t.tick(pos_of(v), 2 * t.ts);
    }
    // Labels from the given texts, one for each position.
    if (a.labels == LabelMode::texts && a.tlpos) {
      std::vector<std::string> texts = split_label_texts(*a.tltext);
      for (std::size_t k = 0; k < a.tlpos->size(); ++k) {
        double v = (*a.tlpos)[k];
        if (!(vmin <= v && v <= vmax)) continue;
        t.label(k < texts.size() ? texts[k] : std::string(), pos_of(v), t.D, std::nullopt);
        add_list_entry(cut_trim(r2c(v, "S*6"), 16) + ",");
      }
    }
  }

  // Title, factor and unit text.
  if (a.an != 0 && (a.st > 0 || a.sl > 0)) {
    ps_out({"0. my XL"});
    if (a.title && a.st > 0)
      ps_text(0, {.text = std::string(qvutil::trim_right(*a.title)), .xu = L / 2, .yu = Y0, .align = "c",
                  .size = a.st});
    if (f != 0 && a.sl > 0) {
      std::string ft = "\\* 10^{" + inum(f) + "}  " + qvutil::pad_to(unit_text, 20);
      ps_text(0, {.text = cut_trim(ft, 20), .xu = L, .yu = Y0, .align = "r", .size = a.sl});
    } else if (!qvutil::trim_right(unit_text).empty()) {
      ps_text(0, {.text = std::string(qvutil::trim_right(unit_text)), .xu = L, .yu = Y0, .align = "r", .size = a.sl});
    }
  }
  return factor;
}

// The range of an automatic frame axis, beside the axes that draw it.
AutoRange defax(std::span<const double> v) {
  // Smallest and largest value; values that are not finite numbers take no part.
  double a = HUGE_VAL, b = -HUGE_VAL;
  for (double x : v)
    if (std::isfinite(x)) a = std::min(a, x), b = std::max(b, x);
  if (a > b) a = b = 0.0;
  const double N = static_cast<double>(v.size());
  const double g = std::max(std::sqrt(std::fabs(a * b)), 0.1 * std::fabs(b));
  double c = 0;
  for (double x : v)
    if (x < g) ++c;

  AutoRange r;
  if (a > 0 && b > 0 && 0.2 * b > g && c > 0.3 * N && N - c > 0.1 * N) {
    // 1, 2 or 5 times a power of ten at or below the smallest, at or above the largest.
    r.log = 1;
    double l = std::log10(a);
    r.beg = std::pow(10.0, std::floor(l + std::fabs(l) * 1e-5));
    if (a / r.beg >= 5) {
      r.beg *= 5;
    } else if (a / r.beg >= 2) {
      r.beg *= 2;
    }
    l = std::log10(b);
    r.end = std::pow(10.0, std::ceil(l - std::fabs(l) * 1e-5));
    if (b / r.end < 0.2) {
      r.end *= 0.2;
    } else if (b / r.end < 0.5) {
      r.end *= 0.5;
    }
    return r;
  }
  // Linear: whole multiples of a power of ten around the values.
  const double t = std::min(0.5 * (std::fabs(a) + std::fabs(b)), std::fabs(b - a));
  const double big = std::max(std::fabs(a), std::fabs(b));
  if (big > 0) {
    double e = std::log10(big) - 3;
    if (t > 0) e = std::max(std::log10(t) - 0.7, e);
    const double p = std::pow(10.0, std::floor(e));
    r.beg = std::floor(a / p + 1e-5) * p;
    r.end = std::ceil(b / p - 1e-5) * p;
  }
  // Values that are all equal (or all zero) get a range of one power of ten to
  // either side of the value, so that the frame has a scale.
  if (!(r.end > r.beg)) {
    const double mid = 0.5 * (a + b);
    const double p = mid != 0 ? std::pow(10.0, std::floor(std::log10(std::fabs(mid)))) : 1.0;
    r.beg = mid - p;
    r.end = mid + p;
  }
  return r;
}

}  // namespace qvplot::detail
