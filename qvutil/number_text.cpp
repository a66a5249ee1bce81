// Number texts: reals and integers under the package's format language, and case conversion.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "qvutil/qvutil.hpp"

namespace qvutil {

namespace {

constexpr std::size_t result_length = 64;
constexpr std::size_t real_format_length = 12;
constexpr std::size_t integer_format_length = 8;

// A real counts as zero within this distance of zero (ten times the smallest normal double).
constexpr double zero_limit = 2.2250738585072014e-307;

// Format-reading status: a field that is not an integer, and one too large for an integer.
constexpr int status_bad_field = 5010;
constexpr int status_field_overflow = 5011;

// Fields read from a format are clamped to this size; anything larger gives the same text
// (the result is cut at 64 characters, longer digit strings are fatal anyway).
constexpr long long field_clamp = 999;

// More decimals than this can never fit into 64 characters.
constexpr int max_decimals = 99;

// ---------------------------------------------------------------- small text helpers

// A format text of at most 12 characters, kept without trailing blanks. Trivially destructible,
// so nothing runs at process end.
struct FormatText {
  char text[real_format_length];
  unsigned char len;

  std::string_view view() const { return {text, len}; }
  void set(std::string_view s) {
    s = trim_right(s);
    len = static_cast<unsigned char>(std::min(s.size(), sizeof text));
    if (len > 0) std::memcpy(text, s.data(), len);  // a blank default is kept blank
  }
};

// The saved default formats, each private to its routine.
constinit FormatText r2c_default{{'F', '.', '2'}, 3};
constinit FormatText i2c_default{{'I'}, 1};
constinit FormatText r2ch_default{{'F', '.', '2'}, 3};
constinit FormatText i2ch_default{{'I'}, 1};

// ---------------------------------------------------------------- messages

// r2c and i2c are on every hot path, so they push their trace name only when the usage
// collection counts calls; otherwise the name waits here and a message pushes it, so that
// every message is still headed by the routine and its callers.
const char* pending_trace_name = nullptr;

void message(int kind, std::string_view text) {
  if (pending_trace_name) {
    TraceScope trace(pending_trace_name);
    msg(kind, text);
  } else {
    msg(kind, text);
  }
}

// The trace entry of one call of r2c or i2c: pushed now while calls are counted, else pending.
class LazyTrace {
 public:
  explicit LazyTrace(const char* name) : saved_(pending_trace_name) {
    if (collecting()) {
      saft(name);
      pushed_ = true;
      pending_trace_name = nullptr;
    } else {
      pending_trace_name = name;
    }
  }
  ~LazyTrace() {
    if (pushed_) saft();
    pending_trace_name = saved_;
  }
  LazyTrace(const LazyTrace&) = delete;
  LazyTrace& operator=(const LazyTrace&) = delete;

 private:
  const char* saved_;
  bool pushed_ = false;
};

// ---------------------------------------------------------------- reading format fields

enum class Field { absent, ok, bad };

// Reads one integer field in free form: blanks around it, an optional sign, digits; a blank,
// comma or slash ends the number. A field of blanks only is absent.
Field read_field(std::string_view s, int& value, int& status) {
  std::size_t i = 0, n = s.size();
  while (i < n && s[i] == ' ') ++i;
  if (i == n) return Field::absent;
  bool negative = false;
  if (s[i] == '+' || s[i] == '-') negative = s[i++] == '-';
  std::size_t first = i;
  long long v = 0;
  bool overflow = false;
  while (i < n && s[i] >= '0' && s[i] <= '9') {
    if (v <= std::numeric_limits<int>::max()) v = v * 10 + (s[i] - '0');
    ++i;
  }
  if (i == first || (i < n && s[i] != ' ' && s[i] != ',' && s[i] != '/')) {
    status = status_bad_field;
    return Field::bad;
  }
  if (v > std::numeric_limits<int>::max()) overflow = true;
  if (overflow) status = status_field_overflow;
  v = std::min(v, field_clamp);
  value = static_cast<int>(negative ? -v : v);
  return Field::ok;
}

// ---------------------------------------------------------------- real formats

struct RealFormat {
  bool valid = false;      // a notation letter was found
  char letter = 'F';       // F, E or S
  bool markup = false;     // lower-case letter: the plot package's mark-up
  char sign_rule = 0;      // '+', '-' or 0
  int width = -1;          // positions before the point; -1: no width
  int decimals = 0;        // decimals, or significant digits in significant-digits mode
  bool point = false;      // "." or "*" given
  bool at_most = false;    // "*": trailing zeros of the decimals are dropped
  bool exponent = false;   // an exponent part is given
  bool exponent_plus = false;
  bool exponent_digits = false;  // the exponent part gives a digit count
  int x = 0;               // exponent digits (E, S) or the fixed power of ten (F)
  char exponent_text[real_format_length] = {};  // F: the format's text after the exponent letter
  unsigned char exponent_text_len = 0;
  int status = 0;          // status of the format reading

  bool significant() const { return letter == 'E' && width >= 0 && width <= 2; }
};

RealFormat read_real_format(std::string_view f) {
  RealFormat r;
  std::size_t i = f.find_first_of("eEfFsS");
  if (i == std::string_view::npos) return r;
  r.valid = true;
  r.markup = f[i] >= 'a';
  r.letter = static_cast<char>(f[i] & ~0x20);
  std::size_t p = i + 1;
  if (p < f.size() && (f[p] == '+' || f[p] == '-')) r.sign_rule = f[p++];

  const std::size_t dot = f.find_first_of(".*", p);
  const std::size_t first_e = f.find_first_of("eE", p);
  const std::size_t width_end =
      dot != std::string_view::npos ? dot : (first_e != std::string_view::npos ? first_e : f.size());
  const std::size_t exp_pos = f.find_first_of("eE", width_end);

  int value = 0;
  if (read_field(f.substr(p, width_end - p), value, r.status) == Field::ok) r.width = value;
  if (r.width < 0) r.width = -1;

  if (dot != std::string_view::npos) {
    r.point = true;
    r.at_most = f[dot] == '*';
    std::size_t end = exp_pos != std::string_view::npos ? exp_pos : f.size();
    if (read_field(f.substr(dot + 1, end - dot - 1), value, r.status) == Field::ok) r.decimals = value;
  }

  if (exp_pos != std::string_view::npos) {
    r.exponent = true;
    std::string_view et = f.substr(exp_pos + 1);
    r.exponent_text_len = static_cast<unsigned char>(et.size());
    std::memcpy(r.exponent_text, et.data(), et.size());
    std::size_t plus = et.find('+');
    r.exponent_plus = plus != std::string_view::npos;
    if (r.exponent_plus) et = et.substr(plus + 1);
    if (read_field(et, value, r.status) == Field::ok) {
      r.x = value;
      r.exponent_digits = true;
    }
  }
  return r;
}

// The last few real formats and their parsed form: r2c is called with a handful of formats
// over and over (every PostScript coordinate), so each is read once.
struct CachedFormat {
  char key[real_format_length];
  unsigned char len;
  RealFormat format;
};
constexpr int cache_size = 4;
constinit CachedFormat format_cache[cache_size]{};
int cache_used = 0;
int cache_next = 0;

const RealFormat& real_format(std::string_view key) {
  for (int i = 0; i < cache_used; ++i) {
    const CachedFormat& c = format_cache[i];
    if (c.len != key.size()) continue;
    std::size_t k = 0;
    while (k < key.size() && c.key[k] == key[k]) ++k;
    if (k == key.size()) return c.format;
  }
  RealFormat f = read_real_format(key);
  if (!f.valid) message(3, "Illegal format '" + std::string(key) + "'!  Format for reals required.");
  CachedFormat& c = format_cache[cache_next];
  cache_next = (cache_next + 1) % cache_size;
  cache_used = std::min(cache_used + 1, cache_size);
  c.len = static_cast<unsigned char>(key.size());
  if (!key.empty()) std::memcpy(c.key, key.data(), key.size());
  c.format = f;
  return c.format;
}

// ---------------------------------------------------------------- decimal digits

// The double nearest to each power of ten and whether it lies below, on or above the exact
// power, so that floor(log10 a) is found exactly, also right at a power of ten.
struct PowerTable {
  static constexpr int low = -330, high = 310;
  double nearest[high - low + 1];
  signed char side[high - low + 1];  // -1 below, 0 equal, +1 above the exact power
};

[[gnu::noinline]] PowerTable make_power_table() {
  PowerTable t{};
  for (int e = PowerTable::low; e <= PowerTable::high; ++e) {
    char text[16] = "1e";
    auto end = std::to_chars(text + 2, text + sizeof text, e).ptr;
    double p = 0;
    std::from_chars(text, end, p);
    int i = e - PowerTable::low;
    t.nearest[i] = p;
    if (p == 0 || std::isinf(p)) {
      t.side[i] = p == 0 ? -1 : 1;
      continue;
    }
    char digits[128];
    auto r = std::to_chars(digits, digits + sizeof digits, p, std::chars_format::scientific, 100);
    std::string_view s(digits, static_cast<std::size_t>(r.ptr - digits));
    std::size_t epos = s.find('e');
    int exp = 0;
    std::from_chars(s.data() + epos + (s[epos + 1] == '+' ? 2 : 1), s.data() + s.size(), exp);
    if (exp != e) {
      t.side[i] = -1;
    } else {
      bool exact = s.substr(2, epos - 2).find_first_not_of('0') == std::string_view::npos;
      t.side[i] = exact ? 0 : 1;
    }
  }
  return t;
}

const PowerTable& power_table() {
  static const PowerTable table = make_power_table();
  return table;
}

// floor(log10 a) of a finite a > 0, exact.
int decimal_exponent(double a) {
  // a is normal: 2^b <= a < 2^(b+1) with b its unbiased binary exponent.
  const int b = static_cast<int>((std::bit_cast<std::uint64_t>(a) >> 52) & 0x7ff) - 1023;
  // e = floor(b log10 2) (exact for |b| <= 1650), so 10^e <= 2^b <= a and floor(log10 a) is e or e + 1.
  int e = (b * 78913) >> 18;
  const PowerTable& t = power_table();
  int i = e + 1 - PowerTable::low;
  if (i >= 0 && i < static_cast<int>(sizeof t.side) &&
      (a > t.nearest[i] || (a == t.nearest[i] && t.side[i] >= 0)))
    ++e;
  return e;
}

int floor_mod3(int n) { return ((n % 3) + 3) % 3; }

constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// a * 10^s rounded to the nearest integer, ties to even, decided on the exact binary value: the
// product or quotient is rounded once and its exact remainder (by fma) settles halfway cases.
// False when 10^s is not exact or the result would not stay far below 2^53.
bool scaled_round(double a, int s, std::uint64_t& n) {
  if (s > 22 || s < -22) return false;
  const double p = exact_powers[s < 0 ? -s : s];
  const double y = s >= 0 ? a * p : a / p;
  if (!(y < 0x1p49)) return false;
  // y is a multiple of its ulp (at most 1/16) and so is y - 0.5; off the halfway point the
  // rounding error of y cannot cross it.
  const auto w = static_cast<std::uint64_t>(y);  // y >= 0: truncation is the floor
  const double frac = y - static_cast<double>(w);
  bool up = frac > 0.5;
  if (frac == 0.5) {
    // The exact remainder: a p = y + r, or a = y p + r; its sign tells the side of the tie.
    const double r = s >= 0 ? std::fma(a, p, -y) : std::fma(-y, p, a);
    up = r > 0 || (r == 0 && (w & 1) != 0);
  }
  n = w + (up ? 1 : 0);
  return true;
}

// The first p significant digits of a > 0 (10^t <= a < 10^(t+1)), rounded, into out (room for
// p + 1 digits); returns the exponent of the first digit, t + 1 when rounding carried into the
// next power (the digits are then a one and zeros).
int significant_digits(double a, int t, int p, char* out) {
  std::uint64_t n = 0;
  if (p <= 15 && scaled_round(a, p - 1 - t, n)) {
    int count = static_cast<int>(std::to_chars(out, out + 24, n).ptr - out);
    return count > p ? t + 1 : t;
  }
  char s[160];
  auto r = std::to_chars(s, s + sizeof s, a, std::chars_format::scientific, p - 1);
  int count = 0;
  const char* c = s;
  for (; *c != 'e'; ++c)
    if (*c != '.') out[count++] = *c;
  ++c;
  const bool negative = *c++ == '-';
  int e = 0;
  for (; c < r.ptr; ++c) e = e * 10 + (*c - '0');
  return negative ? -e : e;
}

// The text under construction: a sign slot, then the mantissa (digits with their point), later
// the exponent.
struct Mantissa {
  char text[640];
  char* c = text + 1;  // the mantissa; text[0] takes the sign
  int n = 0;
  int point = -1;  // position of the point
  void put(char ch) { c[n++] = ch; }
  void put_point() {
    point = n;
    c[n++] = '.';
  }
  void zeros(int k) {
    std::memset(c + n, '0', static_cast<std::size_t>(k));
    n += k;
  }
  void put(std::string_view s) {
    std::memcpy(c + n, s.data(), s.size());
    n += static_cast<int>(s.size());
  }
  int digits() const { return point >= 0 ? n - 1 : n; }
  void drop_last() {
    if (--n == point) point = -1;
  }
  // Digits d[1..p] written at c + 1 become d[1..k] "." d[k+1..p].
  void point_after(int k, int p) {
    for (int i = 0; i < k; ++i) c[i] = c[i + 1];
    c[k] = '.';
    point = k;
    n = p + 1;
  }
};

// Fixed-point digits of a >= 0 with `decimals` decimals.
void fixed_digits(double a, int decimals, Mantissa& m) {
  std::uint64_t n = 0;
  if (decimals <= 22 && scaled_round(a, decimals, n)) {
    char d[24];
    int count = static_cast<int>(std::to_chars(d, d + sizeof d, n).ptr - d);
    if (count <= decimals) {
      m.put('0');
      m.put_point();
      m.zeros(decimals - count);
      m.put(std::string_view(d, static_cast<std::size_t>(count)));
    } else {
      m.put(std::string_view(d, static_cast<std::size_t>(count - decimals)));
      m.put_point();
      m.put(std::string_view(d + count - decimals, static_cast<std::size_t>(decimals)));
    }
    return;
  }
  auto r = std::to_chars(m.c, m.c + 600, a, std::chars_format::fixed, decimals);
  m.n = static_cast<int>(r.ptr - m.c);
  if (decimals == 0) m.put_point();
  else m.point = m.n - decimals - 1;
}

// Zero with `decimals` decimals.
void zero_digits(int decimals, Mantissa& m) {
  m.put('0');
  m.put_point();
  m.zeros(decimals);
}

// Scientific mantissa of a > 0 with `decimals` decimals; returns the exponent.
int scientific(double a, int decimals, Mantissa& m) {
  int e = significant_digits(a, decimal_exponent(a), decimals + 1, m.c + 1);
  m.point_after(1, decimals + 1);
  return e;
}

// Engineering mantissa of a > 0 (10^t <= a < 10^(t+1)) with `decimals` decimals: one to three
// digits before the point; returns the exponent, a multiple of 3.
int engineering(double a, int t, int decimals, Mantissa& m) {
  const int k = floor_mod3(t) + 1;  // digits before the point
  if (significant_digits(a, t, k + decimals, m.c + 1) == t) {
    m.point_after(k, k + decimals);
    return t - (k - 1);
  }
  // Rounding carried into the next power of ten: the value is a one followed by zeros.
  m.put('1');
  if (k < 3) {
    m.zeros(k);
    m.put_point();
    m.zeros(decimals);
    return t - (k - 1);
  }
  m.put_point();
  m.zeros(decimals);
  return t + 1;
}

[[noreturn]] void fatal(const char* text) {
  message(3, text);
  std::exit(3);  // not reached: a fatal message of this package ends the process
}

// Writes pad blanks (or mark-up blanks) and the text into the 64-character result, which is
// blank on entry.
void assemble(char* out, int blanks, bool markup, std::string_view text) {
  std::size_t n = 0;
  if (!markup) {
    n = std::min(static_cast<std::size_t>(blanks), result_length);
  } else {
    for (int i = 0; i < blanks && n < result_length; ++i) {
      out[n++] = '\\';
      if (n < result_length) out[n++] = '9';
    }
  }
  std::size_t k = std::min(text.size(), result_length - n);
  std::memcpy(out + n, text.data(), k);
}

// ---------------------------------------------------------------- real conversion

// The mantissa's place in the field.
struct Layout {
  int width = 0;       // digits before the point; negative: as many as the value needs
  int decimals = 0;    // digits after the point
  bool minus = false;  // a minus sign is shown
  int e = 0;           // exponent of E and S
};

// F: the fixed-point digits of x, scaled by the format's power of ten, into m; returns the
// layout with the sign that is shown. Fatal when the digits do not fit into the 64 characters.
Layout fixed_mantissa(double x, const RealFormat& f, Layout l, Mantissa& m) {
  double v = x;
  if (f.exponent && x != 0) v = x / std::pow(10.0, f.x);
  // A finite value that the power of ten carries past the range has too many digits.
  if (!std::isfinite(v)) fatal("Too many digits for fixed-point notation!");
  if (l.decimals > max_decimals) fatal("Too many digits for fixed-point notation!");
  fixed_digits(std::fabs(v), l.decimals, m);
  std::size_t length =
      (l.minus ? 1u : 0u) + static_cast<std::size_t>(m.n) + (f.exponent ? 1u + f.exponent_text_len : 0u);
  // The value's own decimal magnitude counts too: the double nearest 1e61 prints with 61 digits,
  // yet the number it stands for needs 62 before the point.
  if (length <= result_length && std::fabs(v) >= 1e15) {
    char sci[32];
    auto r = std::to_chars(sci, sci + sizeof sci, std::fabs(v), std::chars_format::scientific);  // shortest
    int magnitude = 0;
    const char* digits = std::find(sci, r.ptr, 'e') + 1;
    if (digits < r.ptr && *digits == '+') ++digits;
    std::from_chars(digits, r.ptr, magnitude);
    std::size_t decimal_length = (l.minus ? 1u : 0u) + static_cast<std::size_t>(magnitude) + 2u +
                                 static_cast<std::size_t>(l.decimals) +
                                 (f.exponent ? 1u + f.exponent_text_len : 0u);
    length = std::max(length, decimal_length);
  }
  if (length > result_length) fatal("Too many digits for fixed-point notation!");
  // No non-zero digit shown: a small negative value loses its minus sign unless "+" is given.
  if (l.minus && f.sign_rule != '+' &&
      std::find_if(m.c, m.c + m.n, [](char c) { return c > '0' && c <= '9'; }) == m.c + m.n)
    l.minus = false;
  return l;
}

// E with significant digits: the exponent letter stands in the same column for every value, so
// the digits before the point (one to three) take their width from the field and the rest are
// decimals. Returns the layout with that width, those decimals and the exponent.
Layout significant_mantissa(double a, bool zero, const RealFormat& f, Layout l, Mantissa& m) {
  int d = f.decimals;
  if (d < 1) {
    message(2, "Requested number of significant digits should be > 0 !");
    d = 1;
  }
  const int nsig = d;
  const int n = zero ? 0 : decimal_exponent(a);
  int k = floor_mod3(n) + 1;
  if (zero) zero_digits(std::max(d - k, 0), m);
  else l.e = engineering(a, n, std::max(d - k, 0), m);
  int digits = m.digits();
  if (digits > nsig && k < d) {  // rounding carried into a further digit before the point
    m.drop_last();
    ++k;
    digits = m.digits();
  }
  l.decimals = d - k;
  l.width = f.width + k;
  if (digits > nsig) {
    message(1, "Not enough room for significant digits!");
    l.width += digits - nsig;
  } else {
    const int j = m.point >= 0 ? m.point : m.n;
    if (j > k) {
      m.drop_last();
    } else if (j < k) {  // rounding moved to the next power
      m.zeros(nsig >= 3 ? 2 : (nsig == 2 ? 1 : 0));
    }
    l.width += j - k;
    l.decimals -= j - k;
  }
  return l;
}

// E and S: the mantissa of |x| (a) into m; returns the layout with its exponent.
Layout exponent_mantissa(double a, bool zero, const RealFormat& f, Layout l, Mantissa& m) {
  if (l.decimals > max_decimals) fatal("Too many digits!");
  if (f.letter == 'S') {
    if (zero) zero_digits(l.decimals, m);
    else l.e = scientific(a, l.decimals, m);
  } else if (!f.significant()) {
    if (zero) zero_digits(l.decimals, m);
    else l.e = engineering(a, decimal_exponent(a), l.decimals, m);
  } else {
    return significant_mantissa(a, zero, f, l, m);
  }
  return l;
}

// The exponent of E and S: at least max(x, 1) digits, a sign when negative or under "+".
struct ExponentField {
  char sign = 0;
  char digits[4];
  int count = 0;  // digits written
  int least = 0;  // digits shown at least
};

// The exponent field of e under the format into x; fatal when the whole text would pass 64
// characters.
void exponent_field(int e, const RealFormat& f, const Layout& l, const Mantissa& m, ExponentField& x) {
  x.least = f.exponent_digits ? std::max(f.x, 1) : 1;
  const unsigned ae = static_cast<unsigned>(e < 0 ? -e : e);
  x.count = static_cast<int>(std::to_chars(x.digits, x.digits + sizeof x.digits, ae).ptr - x.digits);
  x.sign = e < 0 ? '-' : (f.exponent_plus ? '+' : 0);
  const int shown = std::max(x.count, x.least);
  if (f.exponent_digits && shown > f.x) message(1, "Width of exponent field too small!");
  const std::size_t length = (l.minus ? 1u : 0u) + static_cast<std::size_t>(m.n) + 1u + (x.sign ? 1u : 0u) +
                             static_cast<std::size_t>(shown);
  if (length > result_length) fatal("Too many digits!");
}

// Shapes the mantissa as the format asks (no leading zero in a field of width 0, trailing zeros
// dropped under "*", no point without "."); returns the blanks that pad it to its field,
// negative when it does not fit.
int shape_mantissa(const RealFormat& f, const Layout& l, Mantissa& m) {
  if (l.width == 0 && m.n >= 2 && m.c[0] == '0' && m.point == 1) {  // 0.25 gives .25
    ++m.c;
    --m.n;
    m.point = 0;
  }
  const int pad = l.width >= 0 ? l.width + l.decimals + 1 - m.n : 0;
  if (f.at_most && m.point >= 0) {
    while (m.n > m.point + 1 && m.c[m.n - 1] == '0') --m.n;
  }
  if (!f.point && m.point >= 0) {
    for (int i = m.point; i + 1 < m.n; ++i) m.c[i] = m.c[i + 1];
    --m.n;
    m.point = -1;
  }
  return pad;
}

// The exponent after the mantissa: "E" or the mark-up "\cdot 10^{...}"; F copies the format's
// own exponent text.
void put_exponent(const RealFormat& f, const ExponentField& x, Mantissa& m) {
  if (f.markup) m.put(std::string_view("\\cdot 10^{"));
  else m.put('E');
  if (f.letter == 'F') {
    m.put(std::string_view(f.exponent_text, f.exponent_text_len));
  } else {
    if (x.sign) m.put(x.sign);
    if (x.least > x.count) m.zeros(x.least - x.count);
    m.put(std::string_view(x.digits, static_cast<std::size_t>(x.count)));
  }
  if (f.markup) m.put('}');
}

// Converts x into `out`, 64 characters that are blank on entry.
void convert_real(double x, const RealFormat& f, char* out) {
  if (!std::isfinite(x)) {
    assemble(out, 0, false, std::isnan(x) ? "NaN" : (x < 0 ? "-Inf" : "Inf"));
    return;
  }
  const bool negative = x < -zero_limit;
  const bool zero = !negative && !(x > zero_limit);
  Layout l{.width = f.width, .decimals = std::max(f.decimals, 0), .minus = negative};
  Mantissa m;
  l = f.letter == 'F' ? fixed_mantissa(x, f, l, m) : exponent_mantissa(std::fabs(x), zero, f, l, m);
  ExponentField ef;
  if (f.letter != 'F') exponent_field(l.e, f, l, m, ef);

  // Sign column: "+" signs positive values and gives zero a blank, "-" gives every value that is
  // not negative a blank.
  const char sign = l.minus ? '-' : (f.sign_rule == '+' && !negative && !zero ? '+' : 0);
  const bool extra = f.sign_rule == '+' ? (zero && !l.minus) : (f.sign_rule == '-' && !l.minus);

  int pad = shape_mantissa(f, l, m);
  if (f.letter != 'F' || f.exponent) put_exponent(f, ef, m);
  char* begin = m.c;
  if (sign) *--begin = sign;
  const std::string_view text(begin, static_cast<std::size_t>(m.c + m.n - begin));

  if (pad < 0) {
    message(1, "Field width too small for '" + std::string(text) + "'!");
    pad = 0;
  }
  assemble(out, pad + (extra ? 1 : 0), f.markup, text);
}

// ---------------------------------------------------------------- integer conversion

void convert_integer(int number, std::string_view format, char* out) {
  format = format.substr(0, integer_format_length);
  while (!format.empty() && format.front() == ' ') format.remove_prefix(1);
  format = trim_right(format);

  const char first = format.empty() ? ' ' : format.front();
  if (first != 'i' && first != 'I')
    message(1, "Illegal format '" + std::string(format) + "'!  Format for integers required.");
  const bool markup = first != 'I';

  int status = 0;
  std::size_t p = format.empty() ? 0 : 1;
  char sign_rule = 0;
  if (p < format.size() && (format[p] == '+' || format[p] == '-')) sign_rule = format[p++];
  const std::size_t dot = format.find('.', p);
  const std::size_t width_end = dot != std::string_view::npos ? dot : format.size();
  int width = -1, min_digits = 0, value = 0;
  if (read_field(format.substr(p, width_end - p), value, status) == Field::ok && value >= 0) width = value;
  if (dot != std::string_view::npos && read_field(format.substr(dot + 1), value, status) == Field::ok)
    min_digits = std::max(value, 0);
  rc = status;

  // Zero-filling to a digit count needs a width; without one the count is ignored.
  if (width < 0) min_digits = 0;
  if (width > 63) {
    message(1, "Requested field width too big!");
    width = 63;
  }
  if (width >= 0 && min_digits > width) {
    message(1, "Number of digits larger than field width!");
    min_digits = width;
  }

  // Magnitude in 64 bits, so that the most negative integer has one.
  const std::int64_t n = number;
  const std::uint64_t magnitude = static_cast<std::uint64_t>(n < 0 ? -n : n);
  char digits[24];
  const int count = static_cast<int>(std::to_chars(digits, digits + sizeof digits, magnitude).ptr - digits);
  const int filled = std::max(count, min_digits);

  char text[96];
  int tn = 0;
  if (n < 0) text[tn++] = '-';
  else if (sign_rule == '+') text[tn++] = '+';
  for (int i = count; i < filled; ++i) text[tn++] = '0';
  std::memcpy(text + tn, digits, static_cast<std::size_t>(count));
  tn += count;

  int pad = 0;
  if (width >= 0) {
    pad = width - filled;
    if (pad < 0) {
      message(1, "Field width too small!");
      pad = 0;
    }
  }
  if (sign_rule == '-' && n >= 0) ++pad;
  assemble(out, pad, markup, std::string_view(text, static_cast<std::size_t>(tn)));
}

}  // namespace

// ---------------------------------------------------------------- public routines

std::string r2c(double x, std::optional<std::string_view> fmt, std::optional<std::string_view> deffmt) {
  LazyTrace trace("R2C");
  if (deffmt) r2c_default.set(deffmt->substr(0, real_format_length));
  const std::string_view key = fmt ? trim_right(fmt->substr(0, real_format_length)) : r2c_default.view();
  const RealFormat& f = real_format(key);
  rc = f.status;
  std::string result(result_length, ' ');
  convert_real(x, f, result.data());
  return result;
}

std::string i2c(int n, std::optional<std::string_view> fmt, std::optional<std::string_view> deffmt) {
  LazyTrace trace("I2C");
  if (deffmt) i2c_default.set(deffmt->substr(0, integer_format_length));
  std::string result(result_length, ' ');
  convert_integer(n, fmt ? *fmt : i2c_default.view(), result.data());
  return result;
}

std::string r2ch(double x, std::optional<std::string_view> fmt, std::optional<std::string_view> deffmt) {
  TraceScope trace("N2C");
  if (deffmt) r2ch_default.set(deffmt->substr(0, real_format_length));
  return r2c(x, fmt ? *fmt : r2ch_default.view());
}

std::string i2ch(int n, std::optional<std::string_view> fmt, std::optional<std::string_view> deffmt) {
  TraceScope trace("N2C");
  if (deffmt) i2ch_default.set(deffmt->substr(0, integer_format_length));
  return i2c(n, fmt ? *fmt : i2ch_default.view());
}

std::string c2u(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

std::string c2l(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

}  // namespace qvutil
