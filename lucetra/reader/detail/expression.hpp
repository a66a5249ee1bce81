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

// The number text at pos (no sign) when it converts exactly: digits making an
// integer below 2**53 with at most one point, and an optional exponent (e, E,
// d or D, a sign, one to three digits), the decimal exponent within +-22. Its
// value is one multiplication or division of two exact doubles, so correctly
// rounded as the general conversion gives it, and pos moves past the text.
// False, value and pos unchanged, for any other number text: the general
// conversion reads it.
bool exact_decimal(std::string_view text, std::size_t& pos, double& value);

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
