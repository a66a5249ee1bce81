// Numeric tools: tolerant comparison, rounding, phase wrapping and unwrapping,
// the minimum search, spaced vectors and affine maps of point sets.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "qvutil/detail/state.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil {

double& s_rd = detail::state().s_rd;

namespace {

constexpr double near_zero = 2.2250738585072014e-307;  // below this a value counts as zero

std::string number(int n) { return std::string(trim_right(i2c(n))); }

}  // namespace

// ---------------------------------------------------------------- comparison

// Both compare against t * (|a| + |b|), so that the tolerance is never negative.
bool less(double a, double b, std::optional<double> rd, std::optional<double> set) {
  if (set) s_rd = *set / 2;
  double t = rd ? *rd / 2 : s_rd;
  return b - a > t * (std::fabs(a) + std::fabs(b));
}

bool equal(double a, double b, std::optional<double> rd, std::optional<double> set) {
  if (set) s_rd = *set / 2;
  double t = rd ? *rd / 2 : s_rd;
  return std::fabs(a - b) <= t * (std::fabs(a) + std::fabs(b));
}

// ---------------------------------------------------------------- rounding

namespace {

// Nearest integer (halves away from zero) of x * 10^e, divided by 10^e. A negative e
// divides by the exact power instead of multiplying by its inexact inverse.
double round_scaled(double x, std::int64_t e) {
  e = std::clamp<std::int64_t>(e, -400, 400);
  if (e >= 0) {
    double f = std::pow(10.0, static_cast<double>(e));
    double y = x * f;
    // Scaled this far the value has no fraction left to drop.
    if (!std::isfinite(y) || std::fabs(y) >= 0x1p52) return x;
    return std::round(y) / f;
  }
  double g = std::pow(10.0, static_cast<double>(-e));
  double q = std::round(x / g);
  return q == 0 ? q : q * g;
}

}  // namespace

double round(double x, std::optional<int> nsig, std::optional<int> ndec) {
  if (!std::isfinite(x) || std::fabs(x) <= near_zero || (!nsig && !ndec)) return x;
  if (nsig) {
    std::int64_t n = std::max(*nsig, 0);
    auto m = static_cast<std::int64_t>(std::ceil(std::log10(std::fabs(x))));
    return round_scaled(x, n - m);
  }
  return round_scaled(x, std::max(*ndec, 0));
}

// ---------------------------------------------------------------- wrapping

// A period of 0 leaves the value as it is.
double wrap_s(double x, std::optional<double> period, std::optional<double> centre) {
  double p = std::fabs(period.value_or(two_pi));
  if (p == 0) return x;
  double h = p / 2 - centre.value_or(0.0);
  double r = std::fmod(x + h, p);
  if (r < 0) r += p;
  if (r >= p) r = 0;  // a tiny negative remainder rounded up to p
  return r - h;
}

std::vector<double> wrap_v(const std::vector<double>& v, std::optional<double> period,
                           std::optional<double> centre) {
  std::vector<double> out(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) out[i] = wrap_s(v[i], period, centre);
  return out;
}

RealMatrix wrap_m(const RealMatrix& m, std::optional<double> period, std::optional<double> centre) {
  RealMatrix out;
  if (!m.allocated()) return out;
  out.allocate(m.lbound(1), m.ubound(1), m.lbound(2), m.ubound(2), 0.0);
  for (int j = m.lbound(2); j <= m.ubound(2); ++j)
    for (int i = m.lbound(1); i <= m.ubound(1); ++i) out(i, j) = wrap_s(m(i, j), period, centre);
  return out;
}

// ---------------------------------------------------------------- unwrapping

namespace {

enum class Turn { none, up, down };

// One point of an unwrapping pass: the value so far, the reference it must stay near,
// the trend of the pass, the correction carried along and the turn of the point before.
struct PassState {
  double ref = 0.0;
  double trend = 0.0;
  double corr = 0.0;
  Turn turn = Turn::none;
};

// Brings `value` (already corrected) into the window around the reference by whole periods.
// Returns false when the point needed a correction in the same direction as the point before.
bool correct_point(double& value, PassState& s, double p) {
  double d = value - s.ref;
  double lo = std::min(s.trend, 0.0) - p / 2;
  double hi = std::max(s.trend, 0.0) + p / 2;
  Turn turn = Turn::none;
  bool ok = true;
  // The periods are counted at once, so that a far-off or infinite value cannot stall the pass.
  if (std::isfinite(d) && d < lo) {
    double k = std::ceil((lo - d) / p);
    value += k * p;
    s.corr += k * p;
    turn = Turn::up;
  } else if (std::isfinite(d) && d > hi) {
    double k = std::ceil((d - hi) / p);
    value -= k * p;
    s.corr -= k * p;
    turn = Turn::down;
  }
  if (turn != Turn::none && turn == s.turn) ok = false;
  s.turn = turn;
  s.trend = value - s.ref;
  s.ref = value;
  return ok;
}

double period_of(std::optional<double> period) { return std::fabs(period.value_or(two_pi)); }

}  // namespace

std::vector<double> unwrap_v(const std::vector<double>& v, const UnwrapVArgs& a) {
  TraceScope trace("UNWRAP_V");
  double p = period_of(a.period);
  double offset = a.offset.value_or(0.0);
  int n = static_cast<int>(v.size());
  int start = a.start.value_or(1);
  if (n == 0) return {};
  if (start < 1 || start > n)
    msg(3, "Start point for unwrapping is outside the data (start=" + number(start) + ")!");
  LogVector* mask = a.mask && a.mask->allocated() ? a.mask : nullptr;
  if (mask && mask->size() < n)
    msg(3, "Mask for unwrapping is smaller than the data (n=" + number(n) + ")!");
  // Element i of the mask, counted from its own lower bound.
  auto valid = [&](int i) -> bool { return !mask || (*mask)(mask->lbound() + i - 1); };
  if (!valid(start)) msg(3, "Start point for unwrapping is an invalid point!");
  std::vector<double> out(v.size());
  auto at = [&](int i) -> double& { return out[static_cast<std::size_t>(i - 1)]; };
  if (p == 0) return v;

  bool failed = false;
  PassState s;
  auto step = [&](int i) {
    if (!valid(i)) {
      at(i) = s.ref;
      s.turn = Turn::none;
      s.trend = 0.0;
      return;
    }
    at(i) = v[static_cast<std::size_t>(i - 1)] + s.corr;
    if (!correct_point(at(i), s, p)) {
      failed = true;
      if (mask) (*mask)(mask->lbound() + i - 1) = false;
    }
  };

  s.ref = v[static_cast<std::size_t>(start - 1)] + offset;
  s.corr = offset;
  for (int i = start; i <= n; ++i) step(i);
  s.ref = at(start);
  s.trend = at(start) - at(std::min(start + 1, n));
  s.corr = offset;
  s.turn = Turn::none;
  for (int i = start - 1; i >= 1; --i) step(i);

  if (failed) msg(2, "Unwrapping failed!  Point density too low.");
  return out;
}

RealMatrix unwrap_m(const RealMatrix& m, const UnwrapMArgs& a) {
  TraceScope trace("UNWRAP_M");
  RealMatrix out;
  if (!m.allocated()) return out;
  double p = period_of(a.period);
  double offset = a.offset.value_or(0.0);
  int nr = m.extent(1), nc = m.extent(2);
  out.allocate(m.lbound(1), m.ubound(1), m.lbound(2), m.ubound(2), 0.0);
  if (nr == 0 || nc == 0) return out;
  int i0 = a.i0.value_or(1), j0 = a.j0.value_or(1);
  if (i0 < 1 || i0 > nr || j0 < 1 || j0 > nc)
    msg(3, "Start point for unwrapping is outside the data (i0=" + number(i0) + ", j0=" + number(j0) + ")!");
  LogMatrix* mask = a.mask && a.mask->allocated() ? a.mask : nullptr;
  if (mask && (mask->extent(1) < nr || mask->extent(2) < nc))
    msg(3, "Mask for unwrapping is smaller than the data (nr=" + number(nr) + ", nc=" + number(nc) + ")!");

  // Elements counted from 1 in each dimension, whatever the bounds of the arrays.
  auto in = [&](int i, int j) { return m(m.lbound(1) + i - 1, m.lbound(2) + j - 1); };
  auto at = [&](int i, int j) -> double& { return out(out.lbound(1) + i - 1, out.lbound(2) + j - 1); };
  auto valid = [&](int i, int j) -> bool {
    return !mask || (*mask)(mask->lbound(1) + i - 1, mask->lbound(2) + j - 1);
  };
  if (!valid(i0, j0)) msg(3, "Start point for unwrapping is an invalid point!");
  if (p == 0) {
    for (int j = 1; j <= nc; ++j)
      for (int i = 1; i <= nr; ++i) at(i, j) = in(i, j);
    return out;
  }

  bool failed = false;
  std::vector<double> corr_i0(static_cast<std::size_t>(nc) + 1, offset);  // correction at row i0 per column

  // One point of a row pass in column j; `prev_row` is the row taken before it in the pass
  // (0 for row i0) and `prev_col` the neighbour column the column was entered from (0 for j0).
  auto step = [&](int i, int j, int prev_row, int prev_col, PassState& s) {
    if (!valid(i, j)) {
      // A masked point borrows a value: the reference at row i0; elsewhere the row before
      // unless that is masked too and the neighbour column has a valid point in this row.
      if (prev_row == 0 || prev_col == 0 || valid(prev_row, j) || !valid(i, prev_col))
        at(i, j) = s.ref;
      else
        at(i, j) = at(i, prev_col);
      s.ref = at(i, j);
      s.turn = Turn::none;
      s.trend = 0.0;
      return;
    }
    at(i, j) = in(i, j) + s.corr;
    if (!correct_point(at(i, j), s, p)) {
      failed = true;
      if (mask) (*mask)(mask->lbound(1) + i - 1, mask->lbound(2) + j - 1) = false;
    }
  };

  // Column j entered from prev_col (0 for the start column), whose own neighbour is prev2.
  auto column = [&](int j, int prev_col, int prev2) {
    PassState s;
    if (prev_col == 0) {
      s.ref = in(i0, j0) + offset;
      s.trend = 0.0;
      s.corr = offset;
    } else {
      s.ref = at(i0, prev_col);
      s.trend = prev2 == 0 ? 0.0 : at(i0, prev_col) - at(i0, prev2);
      s.corr = corr_i0[static_cast<std::size_t>(prev_col)];
    }
    step(i0, j, 0, prev_col, s);
    corr_i0[static_cast<std::size_t>(j)] = s.corr;
    s.trend = 0.0;
    for (int i = i0 + 1; i <= nr; ++i) step(i, j, i - 1, prev_col, s);

    PassState b;
    b.ref = at(i0, j);
    b.trend = at(i0, j) - at(std::min(i0 + 1, nr), j);
    b.corr = corr_i0[static_cast<std::size_t>(j)];
    for (int i = i0 - 1; i >= 1; --i) step(i, j, i + 1, prev_col, b);
  };

  column(j0, 0, 0);
  for (int j = j0 + 1; j <= nc; ++j) column(j, j - 1, j - 1 == j0 ? 0 : j - 2);
  for (int j = j0 - 1; j >= 1; --j) column(j, j + 1, std::min(j + 2, nc));

  if (failed) msg(2, "Unwrapping failed!  Point density too low.");
  return out;
}

// ---------------------------------------------------------------- minimum search

bool minimum(double& x, double f, const MinimumArgs& a) {
  TraceScope trace("MINIMUM");
  auto& s = detail::state().minimum;
  int maxit = a.maxit.value_or(100);
  bool restart = false;

  if (s.iter == 0) {
    s.tol = a.tol.value_or(1e-6);
    s.xl = a.xl.value_or(x / 2);
    s.xu = a.xu.value_or(2 * x);
    if (s.xl > s.xu) std::swap(s.xl, s.xu);
    s.status = 0;
    s.extended = false;
    restart = true;
  } else if (s.extended) {
    s.extended = false;
    restart = true;
  }

  if (restart) {
    s.a = s.xl;
    s.b = s.xu;
    if (x < s.xl || x > s.xu) msg(1, "'x' should be inside the intervall [xl,xu] !");
    s.y = s.w = s.v = x;
    s.fy = s.fw = s.fv = f;
    s.e = 0.0;
    s.d = 0.0;
  } else {
    // f is the value at u, the point handed out last time.
    double u = s.u;
    if (f > s.fy) {
      if (u < s.y)
        s.a = u;
      else
        s.b = u;
      if (f <= s.fw || s.w == s.y) {
        s.v = s.w;
        s.fv = s.fw;
        s.w = u;
        s.fw = f;
      } else if (f <= s.fv || s.v == s.y || s.v == s.w) {
        s.v = u;
        s.fv = f;
      }
    } else {
      if (u >= s.y)
        s.a = s.y;
      else
        s.b = s.y;
      s.v = s.w;
      s.fv = s.fw;
      s.w = s.y;
      s.fw = s.fy;
      s.y = u;
      s.fy = f;
    }
  }

  s.ym = (s.a + s.b) / 2;
  double tol1 = std::fabs(s.y) * s.tol + 2.220446049250313e-19;
  double tol2 = 2 * tol1;
  bool over = false;

  if (std::fabs(s.y - s.ym) <= tol2 - (s.b - s.a) / 2) {
    x = s.y;
    over = true;
    bool at_xl = std::fabs(s.y - s.xl) <= 2 * s.tol * std::fabs(s.xl);
    bool at_xu = !at_xl && std::fabs(s.y - s.xu) <= 2 * s.tol * std::fabs(s.xu);
    // The bounds extend geometrically, which needs two bounds of one sign; otherwise
    // the minimum is reported as not found.
    bool can_extend = maxit <= 0 && s.xl * s.xu > 0;
    if (at_xl || at_xu) {
      if (can_extend) {
        double xl = s.xl, xu = s.xu;
        int status = s.status;
        if (at_xl) {
          s.xl = xl * xl / xu;
          s.xu = xl + 2 * s.tol * std::fabs(xl);
          s.status = -1;
          if (status == 0) msg(1, "Search extended to values beyond 'xl'");
        } else {
          s.xl = xu - 2 * s.tol * std::fabs(xu);
          s.xu = xu * xu / xl;
          s.status = -2;
          if (status == 0) msg(1, "Search extended to values beyond 'xu'");
        }
        s.extended = true;
        over = false;
      } else if (at_xl) {
        s.status = 1;
        msg(2, "Minimum not found!  Probably below 'xl'");
      } else {
        s.status = 2;
        msg(2, "Minimum not found!  Probably above 'xu'");
      }
    }
  } else {
    double d = 0.0;
    bool golden = std::fabs(s.e) <= tol1;
    if (!golden) {
      // Parabola through the three best points.
      double r = (s.y - s.w) * (s.fy - s.fv);
      double q = (s.y - s.v) * (s.fy - s.fw);
      double p = (s.y - s.v) * q - (s.y - s.w) * r;
      q = 2 * (q - r);
      if (q > 0) p = -p;
      q = std::fabs(q);
      double e_old = s.e;
      s.e = s.d;
      if (std::fabs(p) >= std::fabs(q * e_old / 2) || p <= q * (s.a - s.y) || p >= q * (s.b - s.y)) {
        golden = true;
      } else {
        d = p / q;
        double u = s.y + d;
        if (u - s.a < tol2 || s.b - u < tol2) d = std::copysign(tol1, s.ym - s.y);
      }
    }
    if (golden) {
      s.e = (s.y >= s.ym ? s.a : s.b) - s.y;
      d = 0.381966 * s.e;
    }
    s.d = d;
    s.u = s.y + (std::fabs(d) >= tol1 ? d : std::copysign(tol1, d));
    x = s.u;
  }

  if (!over) {
    int limit = maxit < 0 ? -maxit : maxit;
    if (s.iter > limit) {
      s.status = 3;
      msg(2, "Maximum number of " + number(limit) + " iterations exceeded!");
      over = true;
    } else {
      ++s.iter;
    }
  }
  if (over) {
    s.iter = 0;
    s.extended = false;
  }
  if (a.rc) *a.rc = s.status;
  return over;
}

// ---------------------------------------------------------------- spaced vectors

void vector(std::span<double> v, int npt, double beg, const VectorArgs& a) {
  TraceScope trace("VECTOR");
  if (npt < 1) msg(3, "Number of points less then 1 (npt=" + number(npt) + ")!");
  if (v.size() < static_cast<std::size_t>(npt))
    msg(3, "Output vector is shorter than the number of points (npt=" + number(npt) + ")!");
  int exp = a.exp.value_or(0);
  double st = a.step ? *a.step : (a.exp ? static_cast<double>(exp) : 1.0);
  auto n = static_cast<std::size_t>(npt);
  std::size_t k = std::min<std::size_t>(n, 16);

  if (exp == 0) {
    bool mid = a.mid.value_or(0) != 0;
    if (a.end) st = (*a.end - beg) / (mid ? npt : std::max(npt - 1, 1));
    v[0] = mid ? beg + st / 2 : beg;
    for (std::size_t i = 1; i < k; ++i) v[i] = v[i - 1] + st;
    // Then whole blocks: the first k values shifted by k steps, k doubling each time.
    double inc = static_cast<double>(k) * st;
    while (k < n) {
      std::size_t top = std::min(2 * k, n);
      for (std::size_t i = k; i < top; ++i) v[i] = v[i - k] + inc;
      k = top;
      inc *= 2;
    }
  } else {
    if (a.end) {
      if (std::fabs(beg) <= near_zero)
        msg(3, "For exponential spacing and 'end' being present 'beg' must not be zero!");
      if (*a.end / beg < 0) msg(3, "For exponential spacing 'beg' and 'end' must not have opposite signs!");
      st = std::pow(*a.end / beg, 1.0 / std::max(npt - 1, 1));
    }
    v[0] = beg;
    for (std::size_t i = 1; i < k; ++i) v[i] = v[i - 1] * st;
    double fac = std::pow(st, static_cast<double>(k));
    while (k < n) {
      std::size_t top = std::min(2 * k, n);
      for (std::size_t i = k; i < top; ++i) v[i] = v[i - k] * fac;
      k = top;
      fac *= fac;
    }
  }
  if (a.end && a.step) *a.step = st;
}

// ---------------------------------------------------------------- affine maps

void affine(std::span<std::array<double, 2>> out, int npt, std::span<const std::array<double, 2>> in,
            const AffineArgs& a) {
  TraceScope trace("AFFINE");
  if (npt < 1) msg(3, "Number of points less then 1 (npt=" + number(npt) + ")!");
  auto n = static_cast<std::size_t>(npt);
  if (out.size() < n || in.size() < n)
    msg(3, "Point arrays are shorter than the number of points (npt=" + number(npt) + ")!");
  double sx = a.sx.value_or(1.0);
  double sy = a.sy.value_or(sx);
  double angle = a.angle.value_or(0.0);
  double dx = a.dx.value_or(0.0), dy = a.dy.value_or(0.0);
  double c = std::cos(angle), s = std::sin(angle);
  for (std::size_t i = 0; i < n; ++i) {
    // Read both coordinates first: out may be the same array as in.
    double x = in[i][0], y = in[i][1];
    out[i] = {sx * c * x - sy * s * y + dx, sx * s * x + sy * c * y + dy};
  }
}

}  // namespace qvutil
