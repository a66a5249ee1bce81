// Expressions of component-data values: the real and the integer evaluator and
// the token check that the line parser runs on every key and value. Pure: bound
// names come through a lookup passed in, failures come back as a reason, and
// the reader turns a reason into its fatal message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/detail/limits.hpp"
#include "lucetra/reader/detail/location.hpp"

namespace lucetra::detail {

// Longest key of a binding table; a longer prefix-and-name key matches nothing.
inline constexpr std::size_t bound_key_length = 32;

// Values bound to names. The key is the reading's name prefix (without trailing
// blanks) followed by the name, at most 32 characters; the lookup compares it
// exactly with the table's keys, trailing blanks insignificant, from entry 1 up.
class NameLookup {
 public:
  virtual std::optional<double> real(std::string_view key) const = 0;
  virtual std::optional<std::int32_t> integer(std::string_view key) const = 0;

 protected:
  ~NameLookup() = default;
};

// A lookup with nothing bound.
class NoNames final : public NameLookup {
 public:
  std::optional<double> real(std::string_view) const override { return std::nullopt; }
  std::optional<std::int32_t> integer(std::string_view) const override { return std::nullopt; }
};

// What an evaluation needs of the reading.
struct ExpressionContext {
  const NameLookup& names;
  std::string_view prefix = {};   // the reading's name prefix (blank at the top level)
  double length_factor = 1.0;     // the reading's length factor: checks of lengths are made on
                                  // the layout length the value becomes
};

enum class ExpressionFault : std::uint8_t {
  none,
  illegal_character,        // a character that begins no item
  undefined_name,           // a name without a binding
  denominator_close_to_zero,// real divisor below smallest_divisor
  denominator_zero,         // integer divisor 0, or 0 to a negative power
  operator_missing,         // two operands with nothing but blanks between them
};

template <class T>
struct Evaluation {
  T value{};                       // the value (0 after a fault)
  std::size_t stop = 0;            // where the evaluation stopped (0-based)
  int conversion_status = 0;       // above 0 when a number could not be converted
  ExpressionFault fault = ExpressionFault::none;
  char bad_character = ' ';        // for illegal_character
  std::string name;                // for undefined_name: the name as written
  bool ok() const { return fault == ExpressionFault::none; }
};

// Evaluates the real expression of text from position start (0-based). It ends
// at "," "#" "<", at a ")" that closes no group (which is taken), or at the end.
// A value that is not finite (an overflow to +-Inf, or NaN) counts as a number
// that could not be converted, as a literal out of range does: conversion
// status 1 and the value 0.
Evaluation<double> get_rval(std::string_view text, const ExpressionContext& ctx,
                            std::size_t start = 0);

// Powers of ten that a double holds exactly.
inline constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The quick form of get_rval for the common value: one number, optionally
// signed, that converts exactly. True with its value and stop; false when
// get_rval must evaluate the text (which then gives the same result or fault).
// Its value is always finite: digits below 2**53 times a power of ten within
// +-22.
// Inline: the reader tries it for most values.
inline bool plain_rval(std::string_view text, std::size_t pos, double& value, std::size_t& stop) {
  // One pass over the number: what get_rval reads as a number and converts
  // exactly; anything else goes to get_rval.
  constexpr std::uint64_t limit = std::uint64_t{1} << 53;
  const char* const t = text.data();
  const std::size_t n = text.size();
  while (pos < n && is_blank(t[pos])) ++pos;
  bool negative = false;
  if (pos < n && (t[pos] == '-' || t[pos] == '+')) {
    negative = t[pos] == '-';
    ++pos;
    while (pos < n && is_blank(t[pos])) ++pos;
  }
  std::uint64_t m = 0;
  int exponent = 0, digits = 0;
  bool point = false;
  for (; pos < n; ++pos) {
    // Digits first: most characters of a number are digits.
    const unsigned d = static_cast<unsigned>(static_cast<unsigned char>(t[pos])) - '0';
    if (d <= 9) {
      m = m * 10 + d;
      if (m >= limit) return false;
      ++digits;
      exponent -= point;
      continue;
    }
    if (t[pos] != '.') break;
    if (point) return false;
    point = true;
  }
  if (digits == 0) return false;
  if (pos < n && (t[pos] == 'e' || t[pos] == 'E' || t[pos] == 'd' || t[pos] == 'D')) {
    ++pos;
    bool minus = false;
    if (pos < n && (t[pos] == '+' || t[pos] == '-')) minus = t[pos++] == '-';
    // At most three exponent digits, counted before they are summed: a longer
    // exponent goes to get_rval, and the sum never leaves the int.
    int x = 0, k = 0;
    for (; pos < n && (t[pos] >= '0' && t[pos] <= '9'); ++pos) {
      if (++k > 3) return false;
      x = x * 10 + (t[pos] - '0');
    }
    if (k == 0) return false;
    exponent += minus ? -x : x;
  }
  while (pos < n && is_blank(t[pos])) ++pos;
  if (pos < n && t[pos] != ',' && t[pos] != '#' && t[pos] != '<') return false;
  if (exponent < -22 || exponent > 22) return false;
  const double d = static_cast<double>(m);
  const double v = exponent >= 0 ? d * exact_powers[exponent] : d / exact_powers[-exponent];
  value = negative ? -v : v;
  stop = pos;
  return true;
}

// Evaluates the integer expression of text from position start; it ends at ","
// "#", an unmatched ")" or the end. Arithmetic wraps to 32 bits; 0 to a
// negative power is refused like a zero divisor.
Evaluation<std::int32_t> get_ival(std::string_view text, const ExpressionContext& ctx,
                                  std::size_t start = 0);

// The token check: false when two blank-separated tokens are not joined by one
// of "+" "-" "*" "/" "<".
bool check(std::string_view text);

// The fatal message text of a fault. location is the 80-character location
// text of the line; prefix the reading's name prefix; real_name tells which
// table an undefined name was looked up in.
std::string expression_message(const Evaluation<double>& e, std::string_view location,
                               std::string_view prefix);
std::string expression_message(const Evaluation<std::int32_t>& e, std::string_view location,
                               std::string_view prefix);

// The fatal message of a failed token check at parameter #position.
std::string check_message(int position, std::string_view location);

}  // namespace lucetra::detail
