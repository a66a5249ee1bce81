#include "lucetra/reader/detail/expression.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <vector>

#include "lucetra/reader/detail/location.hpp"

namespace lucetra::detail {
namespace {

enum class Op : std::uint8_t { none, plus, minus, times, divide, power };

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
constexpr bool is_operator(char c) { return c == '+' || c == '-' || c == '*' || c == '/'; }

// The arithmetic of one evaluator: real in double precision, integer in 32
// bits with every result wrapped as 32-bit arithmetic gives it.
struct RealArithmetic {
  using T = double;
  static constexpr bool real = true;
  static bool is_end(char c) { return c == ',' || c == '#' || c == '<'; }
  static bool ends_name(char c) { return c == '<'; }
  static bool begins_number(char c) { return is_digit(c) || c == '.'; }
  static T negate(T a) { return -a; }
  static T add(T a, T b) { return a + b; }
  static T subtract(T a, T b) { return a - b; }
  static T multiply(T a, T b) { return a * b; }
  static std::optional<T> divide(T a, T b, ExpressionFault& fault) {
    if (std::fabs(b) < smallest_divisor) {
      fault = ExpressionFault::denominator_close_to_zero;
      return std::nullopt;
    }
    return a / b;
  }
  static std::optional<T> power(T a, T b, ExpressionFault&) { return std::pow(a, b); }
};

struct IntegerArithmetic {
  using T = std::int32_t;
  static constexpr bool real = false;
  static bool is_end(char c) { return c == ',' || c == '#'; }
  static bool ends_name(char) { return false; }
  static bool begins_number(char c) { return is_digit(c); }
  static T wrap(std::int64_t v) { return static_cast<T>(static_cast<std::uint32_t>(v)); }
  static T negate(T a) { return wrap(-static_cast<std::int64_t>(a)); }
  static T add(T a, T b) { return wrap(static_cast<std::int64_t>(a) + b); }
  static T subtract(T a, T b) { return wrap(static_cast<std::int64_t>(a) - b); }
  static T multiply(T a, T b) { return wrap(static_cast<std::int64_t>(a) * b); }
  static std::optional<T> divide(T a, T b, ExpressionFault& fault) {
    if (b == 0) {
      fault = ExpressionFault::denominator_zero;
      return std::nullopt;
    }
    return wrap(static_cast<std::int64_t>(a) / b);  // truncates toward zero
  }
  static std::optional<T> power(T a, T b, ExpressionFault& fault) {
    if (b == 0) return 1;
    if (b < 0) {
      if (a == 0) {  // 1 / 0**|b|
        fault = ExpressionFault::denominator_zero;
        return std::nullopt;
      }
      if (a == 1) return 1;
      if (a == -1) return (b % 2 != 0) ? -1 : 1;
      return 0;
    }
    // The repeated product, wrapped: squaring modulo 2**32 gives the same.
    std::uint32_t result = 1, base = static_cast<std::uint32_t>(a);
    for (std::uint32_t e = static_cast<std::uint32_t>(b); e != 0; e >>= 1) {
      if (e & 1u) result *= base;
      base *= base;
    }
    return static_cast<T>(result);
  }
};

// Free-format conversion of a real number text: digits with at most one
// point, at least one digit, an optional exponent of e, E, d or D with an
// optional sign and digits.
std::optional<double> convert_real(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0, mantissa_digits = 0, points = 0;
  for (; i < s.size() && (is_digit(s[i]) || s[i] == '.'); ++i) {
    if (s[i] == '.') ++points; else ++mantissa_digits;
  }
  if (mantissa_digits == 0 || points > 1) return std::nullopt;
  std::size_t letter = std::string_view::npos;
  if (i < s.size()) {
    const char e = s[i];
    if (e != 'e' && e != 'E' && e != 'd' && e != 'D') return std::nullopt;
    letter = i++;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t first = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == first || i != s.size()) return std::nullopt;
  }
  double v = 0;
  std::from_chars_result res{};
  if (letter != std::string_view::npos && (s[letter] == 'd' || s[letter] == 'D')) {
    // The conversion knows only "e" as the exponent letter.
    std::string t(s);
    t[letter] = 'e';
    res = std::from_chars(t.data(), t.data() + t.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return std::nullopt;
    return v;
  }
  res = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  if (res.ec != std::errc() || res.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

// The end of the number text that starts at pos: digits and points, then an
// exponent letter with everything up to its digits.
std::size_t real_number_end(std::string_view text, std::size_t pos) {
  const std::size_t n = text.size();
  std::size_t end = pos;
  while (end < n && (is_digit(text[end]) || text[end] == '.')) ++end;
  if (end < n) {
    const char e = text[end];
    if (e == 'd' || e == 'e' || e == 'D' || e == 'E') {
      std::size_t k = end + 1;
      while (k < n && !is_digit(text[k])) ++k;
      if (k < n) {
        end = k;
        while (end < n && is_digit(text[end])) ++end;
      }
    }
  }
  return end;
}

// The state of one expression or group being evaluated.
template <class T>
struct Level {
  std::size_t term_begin = 0;  // its first finished term in the shared term list
  T term{};                    // the term being built
  bool negative = false;       // the term is subtracted
  bool have_operand = false;
  Op op = Op::none;            // the last operator of the run since the last operand
};

// Scratch lists of the evaluator, kept between evaluations so that a value
// costs no allocation; an evaluation never starts another one while it runs.
template <class T>
std::vector<T>& scratch_terms() {
  thread_local std::vector<T> v;
  return v;
}
template <class T>
std::vector<Level<T>>& scratch_levels() {
  thread_local std::vector<Level<T>> v;
  return v;
}

template <class A>
class Evaluator {
 public:
  using T = typename A::T;

  // The evaluation goes into result, which starts as a fresh Evaluation.
  Evaluator(std::string_view text, const ExpressionContext& ctx, Evaluation<T>& result)
      : text_(text), ctx_(ctx), result_(result) {}

  void run(std::size_t pos) {
    // The enclosing levels of the current group, taken up with the first group:
    // a value of one term needs neither scratch list.
    std::vector<Level<T>>* levels = nullptr;
    const auto open = [&]() -> std::vector<Level<T>>& {
      if (levels == nullptr) {
        levels = &scratch_levels<T>();
        levels->clear();
      }
      return *levels;
    };
    Level<T> cur;
    const std::size_t n = text_.size();
    // Every pass consumes at least one character, so the text length bounds the loop.
    while (true) {
      while (pos < n && is_blank(text_[pos])) ++pos;
      if (pos >= n || A::is_end(text_[pos])) break;
      const char c = text_[pos];
      if (c == ')') {
        ++pos;
        if (levels == nullptr || levels->empty()) break;  // closes no group: taken, the rest is ignored
        const T v = close(cur);
        cur = levels->back();
        levels->pop_back();
        if (!operand(cur, v)) return fail();
        continue;
      }
      if (is_operator(c)) {
        if (pos + 1 < n && text_[pos + 1] == '*') {
          cur.op = Op::power;
          pos += 2;
        } else {
          cur.op = c == '+' ? Op::plus : c == '-' ? Op::minus : c == '*' ? Op::times : Op::divide;
          ++pos;
        }
        continue;
      }
      if (c == '(') {
        ++pos;
        open().push_back(cur);
        cur = Level<T>{};
        cur.term_begin = terms().size();
        continue;
      }
      T v{};
      if (A::begins_number(c)) {
        v = number(pos);
      } else if (is_letter(c) || c == '_') {
        const auto bound = name(pos);
        if (!bound) return fail();
        v = *bound;
      } else {
        result_.fault = ExpressionFault::illegal_character;
        result_.bad_character = c;
        return fail();
      }
      if (!operand(cur, v)) return fail();
    }
    // The end closes every group still open.
    T v = close(cur);
    while (levels != nullptr && !levels->empty()) {
      cur = levels->back();
      levels->pop_back();
      if (!operand(cur, v)) return fail();
      v = close(cur);
    }
    result_.value = v;
    result_.stop = pos;
  }

 private:
  void fail() {
    result_.value = T{};
  }

  // Takes an operand into a level under the operator before it.
  bool operand(Level<T>& l, T v) {
    ExpressionFault& fault = result_.fault;
    if (!l.have_operand) {
      l.have_operand = true;
      switch (l.op) {
        case Op::none:
        case Op::plus: l.term = v; break;
        case Op::minus: l.term = A::negate(v); break;  // sign of this operand alone
        case Op::times: l.term = A::multiply(T{}, v); break;
        case Op::divide: {
          const auto q = A::divide(T{}, v, fault);
          if (!q) return false;
          l.term = *q;
          break;
        }
        case Op::power: {
          const auto p = A::power(T{}, v, fault);
          if (!p) return false;
          l.term = *p;
          break;
        }
      }
      l.op = Op::none;
      return true;
    }
    switch (l.op) {
      case Op::none:
        result_.fault = ExpressionFault::operator_missing;
        return false;
      case Op::plus:
      case Op::minus:
        terms().push_back(l.negative ? A::negate(l.term) : l.term);
        l.term = v;
        l.negative = l.op == Op::minus;
        break;
      case Op::times: l.term = A::multiply(l.term, v); break;
      case Op::divide: {
        const auto q = A::divide(l.term, v, fault);
        if (!q) return false;
        l.term = *q;
        break;
      }
      case Op::power: {
        const auto p = A::power(l.term, v, fault);
        if (!p) return false;
        l.term = *p;
        break;
      }
    }
    l.op = Op::none;
    return true;
  }

  // The value of a level: its terms summed from the last one backwards.
  T close(const Level<T>& l) {
    if (terms_ == nullptr) return !l.have_operand ? T{} : l.negative ? A::negate(l.term) : l.term;
    std::vector<T>& terms = *terms_;
    if (!l.have_operand) {
      terms.resize(l.term_begin);
      return T{};
    }
    T sum = l.negative ? A::negate(l.term) : l.term;
    for (std::size_t i = terms.size(); i > l.term_begin; --i) sum = A::add(terms[i - 1], sum);
    terms.resize(l.term_begin);
    return sum;
  }

  T number(std::size_t& pos) {
    const std::size_t n = text_.size();
    std::size_t end = pos;
    if constexpr (A::real) {
      // An exact number in the one pass; anything else through the general conversion.
      if (double exact = 0.0; exact_decimal(text_, pos, exact)) return exact;
      end = real_number_end(text_, pos);
      const auto v = convert_real(text_.substr(pos, end - pos));
      pos = end;
      if (!v) {
        result_.conversion_status = 1;
        return T{};
      }
      return *v;
    } else {
      std::int64_t v = 0;
      bool overflow = false;
      while (end < n && is_digit(text_[end])) {
        if (!overflow) {
          v = v * 10 + (text_[end] - '0');
          overflow = v > INT32_MAX;
        }
        ++end;
      }
      pos = end;
      if (overflow) {
        result_.conversion_status = 1;
        return T{};
      }
      return static_cast<T>(v);
    }
  }

  std::optional<T> name(std::size_t& pos) {
    const std::size_t n = text_.size();
    std::size_t end = pos;
    while (end < n) {
      const char c = text_[end];
      if (is_operator(c) || c == ',' || c == ')' || is_blank(c) || A::ends_name(c)) break;
      ++end;
    }
    const std::string_view written = text_.substr(pos, end - pos);
    pos = end;
    const std::string_view prefix = rtrim(ctx_.prefix);
    const std::string_view cut = written.substr(0, std::min(written.size(), bound_key_length));
    std::optional<T> v;
    if (prefix.size() + cut.size() <= bound_key_length) {
      char key[bound_key_length];
      std::copy(prefix.begin(), prefix.end(), key);
      std::copy(cut.begin(), cut.end(), key + prefix.size());
      const std::string_view k(key, prefix.size() + cut.size());
      if constexpr (A::real) v = ctx_.names.real(k);
      else v = ctx_.names.integer(k);
    }
    if (!v) {
      result_.fault = ExpressionFault::undefined_name;
      result_.name = std::string(written);
    }
    return v;
  }

  std::string_view text_;
  const ExpressionContext& ctx_;
  Evaluation<T>& result_;
  // The finished terms of the open levels, taken up with the first of them.
  std::vector<T>& terms() {
    if (terms_ == nullptr) {
      terms_ = &scratch_terms<T>();
      terms_->clear();
    }
    return *terms_;
  }

  std::vector<T>* terms_ = nullptr;
};

template <class T>
std::string message(const Evaluation<T>& e, std::string_view location, std::string_view prefix,
                    const char* table) {
  std::string s;
  switch (e.fault) {
    case ExpressionFault::none: break;
    case ExpressionFault::illegal_character:
      s = "Occured";
      s += trimmed_location(location);
      s += "  Illegal character '";
      s += e.bad_character;
      s += "'?";
      break;
    case ExpressionFault::undefined_name:
      s = "Undefined name '";
      s += rtrim(prefix);
      s += e.name;
      s += "' for bound ";
      s += table;
      s += " variable!\\\\Found";
      s += location;
      break;
    case ExpressionFault::denominator_close_to_zero:
      s = "Occured";
      s += short_location(location);
      s += ".  Denominator is close to zero!";
      break;
    case ExpressionFault::denominator_zero:
      s = "Occured";
      s += short_location(location);
      s += ".  Denominator is zero!";
      break;
    case ExpressionFault::operator_missing:
      s = "Operator missing";
      s += short_location(location);
      s += "!";
      break;
  }
  return s;
}

// The first blank at or after pos outside quoted sections; the end of the
// text when there is none or a quote is not closed.
std::size_t blank_outside_quotes(std::string_view s, std::size_t pos) {
  while (pos < s.size()) {
    const char c = s[pos];
    if (c == ' ') return pos;
    if (c == '\'' || c == '"') {
      const std::size_t close = s.find(c, pos + 1);
      if (close == std::string_view::npos) return s.size();
      pos = close + 1;
      continue;
    }
    ++pos;
  }
  return s.size();
}

// A result that is not finite is refused like an unconvertible number.
void refuse_non_finite(Evaluation<double>& r) {
  if (r.ok() && !std::isfinite(r.value)) {
    r.value = 0.0;
    r.conversion_status = 1;
  }
}

}  // namespace

bool exact_decimal(std::string_view text, std::size_t& pos, double& value) {
  constexpr std::uint64_t limit = std::uint64_t{1} << 53;
  // Powers of ten that a double holds exactly.
  static constexpr double powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                      1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
  const std::size_t n = text.size();
  std::size_t i = pos;
  std::uint64_t m = 0;
  int exponent = 0, digits = 0;
  bool point = false;
  for (; i < n; ++i) {
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
    if (d <= 9) {
      m = m * 10 + d;
      if (m >= limit) return false;
      ++digits;
      exponent -= point;
    } else if (text[i] == '.' && !point) {
      point = true;
    } else {
      break;
    }
  }
  if (digits == 0 || (i < n && text[i] == '.')) return false;
  if (i < n && (text[i] == 'e' || text[i] == 'E' || text[i] == 'd' || text[i] == 'D')) {
    ++i;
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // At most three digits, counted before they are summed: longer exponents
    // go to the general conversion.
    int e = 0, k = 0;
    for (; i < n && is_digit(text[i]); ++i) {
      if (++k > 3) return false;
      e = e * 10 + (text[i] - '0');
    }
    if (k == 0) return false;
    exponent += negative ? -e : e;
  }
  if (exponent < -22 || exponent > 22) return false;
  pos = i;
  const double d = static_cast<double>(m);
  value = exponent >= 0 ? d * powers[exponent] : d / powers[-exponent];
  return true;
}

Evaluation<double> get_rval(std::string_view text, const ExpressionContext& ctx, std::size_t start) {
  Evaluation<double> r;
  Evaluator<RealArithmetic>(text, ctx, r).run(start);
  refuse_non_finite(r);
  return r;
}

Evaluation<std::int32_t> get_ival(std::string_view text, const ExpressionContext& ctx,
                                  std::size_t start) {
  // One unsigned number that fits: the evaluator's result without its machinery.
  std::size_t pos = start;
  const std::size_t n = text.size();
  while (pos < n && is_blank(text[pos])) ++pos;
  std::int64_t v = 0;
  const std::size_t first = pos;
  for (; pos < n && is_digit(text[pos]) && v <= INT32_MAX; ++pos) v = v * 10 + (text[pos] - '0');
  if (pos > first && v <= INT32_MAX) {
    while (pos < n && is_blank(text[pos])) ++pos;
    if (pos >= n || IntegerArithmetic::is_end(text[pos])) {
      Evaluation<std::int32_t> r;
      r.value = static_cast<std::int32_t>(v);
      r.stop = pos;
      return r;
    }
  }
  Evaluation<std::int32_t> r;
  Evaluator<IntegerArithmetic>(text, ctx, r).run(start);
  return r;
}

bool check(std::string_view text) {
  // Trailing blanks are insignificant; each pass starts a token further on, so
  // the text length bounds the loop.
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  const std::size_t n = text.size();
  std::size_t i = 0;
  // Most texts are one token: without a blank after the leading ones there is nothing to join.
  while (i < n && (text[i] == '(' || text[i] == '[' || is_blank(text[i]))) ++i;
  std::size_t b = i;  // texts are short: a plain loop beats the library search
  while (b < n && text[b] != ' ') ++b;
  if (b >= n) return true;
  while (true) {
    while (i < n && (text[i] == '(' || text[i] == '[' || is_blank(text[i]))) ++i;
    if (i >= n) return true;
    const std::size_t end = blank_outside_quotes(text, i);
    if (end >= n) return true;
    const std::size_t last = end - 1;
    std::size_t k = end;
    while (k < n && (text[k] == ')' || text[k] == ']' || is_blank(text[k]))) ++k;
    if (k >= n) return true;
    bool joined = false;
    for (std::size_t j = last; j <= k && !joined; ++j) joined = is_operator(text[j]) || text[j] == '<';
    if (!joined) return false;
    i = k;
  }
}

std::string expression_message(const Evaluation<double>& e, std::string_view location,
                               std::string_view prefix) {
  return message(e, location, prefix, "real");
}

std::string expression_message(const Evaluation<std::int32_t>& e, std::string_view location,
                               std::string_view prefix) {
  return message(e, location, prefix, "integer");
}

std::string check_message(int position, std::string_view location) {
  std::string s = "Occured";
  s += short_location(location);
  s += " at parameter #";
  s += int_text(position);
  s += ".  Missing comma?";
  return s;
}

}  // namespace lucetra::detail
