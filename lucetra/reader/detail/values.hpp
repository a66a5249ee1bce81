// The value of one parsed parameter by its key's kind: the expression
// evaluated, the number-conversion status tested and the key table's checks
// made, with the fault as a reason. Pure: the reader stores the value into
// the line's records (factors applied there) and sends the message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/reader/detail/expression.hpp"
#include "lucetra/reader/detail/keys.hpp"
#include "lucetra/reader/detail/line.hpp"

namespace lucetra::detail {

// Longest action string; the text read for it keeps 66 characters.
inline constexpr std::size_t action_length = 64;
inline constexpr std::size_t action_text_length = 66;
// Longest bound action name after "@".
inline constexpr std::size_t action_name_length = 31;
// Longest text as written and free-format item.
inline constexpr std::size_t item_length = 160;

// Bound action strings by key (prefix and name, at most 32 characters).
class ActionLookup {
 public:
  virtual std::optional<std::string> action(std::string_view key) const = 0;

 protected:
  ~ActionLookup() = default;
};

enum class FreeItemStatus : std::uint8_t {
  read,        // text holds the item
  absent,      // blank value, a null value or a slash: the target keeps its text
  unreadable,  // a quoted item without its closing quote
};

struct FreeItem {
  FreeItemStatus status = FreeItemStatus::absent;
  std::string text;  // the item, quotes removed (a doubled quote stands for one)
};

// One item of the standard free format: a text in apostrophes or double
// quotes, or else the text up to the first blank, comma or slash.
FreeItem read_free_item(std::string_view value);

enum class ValueFault : std::uint8_t {
  none,
  expression,              // see the evaluation in the result
  conversion,              // a number or free-format item not readable
  wavefront_radius_zero,   // rc, rct, rcs of a b line
  aperture_not_positive,   // rd of a component line at most 0
  reflectance_negative,
  transmittance_negative,
  surface_radius_zero,     // rc, rct, rcs of a surface line
  undefined_action,        // "@name" without a bound action
  action_too_long,         // more than 64 characters
};

struct ParamValue {
  ValueKind kind = ValueKind::none;
  double real = 0.0;                // real and reflectance keys (the power)
  std::int32_t integer = 0;         // integer keys
  std::optional<double> phase{};    // reflectance keys: the value after "<"
  std::string text;                 // text as written, free-format item, action string
  bool text_read = true;            // false: a free-format item was absent
  char illegal_action_character = 0;  // the first character no action letter (error, kind 2)
  ValueFault fault = ValueFault::none;
  Evaluation<double> real_fault{};      // fault == expression on a real or reflectance value
  Evaluation<std::int32_t> integer_fault{};  // fault == expression on an integer value
  std::string action_key;           // undefined_action: prefix and name as written
};

// The value of parameter p of line l. Arrays and three numbers are left to
// the settings line (their texts are ParsedLine::items); nop is not read; a
// p line's values are bound as written (kind none here).
ParamValue evaluate_param(const ParsedLine& l, const ParsedParam& p, const ExpressionContext& ctx,
                          const ActionLookup& actions);
// The same into v, reusing its storage (real_fault and integer_fault are set
// only with their fault).
void evaluate_param(const ParsedLine& l, const ParsedParam& p, const ExpressionContext& ctx,
                    const ActionLookup& actions, ParamValue& v);

// The key table's check of a real value (none when it passes); a half
// aperture is checked as the layout length it becomes, x times the reading's
// length factor.
inline ValueFault check_value(KeyCheck check, LineType type, double x, double length_factor) {
  if (check == KeyCheck::none) return ValueFault::none;  // most keys
  switch (check) {
    case KeyCheck::wavefront_radius_nonzero:
      if (x == 0.0) return ValueFault::wavefront_radius_zero;
      break;
    case KeyCheck::aperture_positive:
      if (is_component_line(type) && x * length_factor <= 0.0) return ValueFault::aperture_not_positive;
      break;
    case KeyCheck::reflectance_nonnegative:
      if (x < 0.0) return ValueFault::reflectance_negative;
      break;
    case KeyCheck::transmittance_nonnegative:
      if (x < 0.0) return ValueFault::transmittance_negative;
      break;
    case KeyCheck::surface_radius_nonzero:
      if (x == 0.0) return ValueFault::surface_radius_zero;
      break;
    default: break;
  }
  return ValueFault::none;
}

// The message of a fault (kind 3) and of an illegal action character (kind 2).
std::string value_fault_message(const ParsedLine& l, const ParsedParam& p, const ParamValue& v,
                                std::string_view location, std::string_view prefix);
// absorbs: the line had no earlier action text, so the surface takes "a" (the error says so).
std::string illegal_action_message(char c, std::string_view location, bool absorbs);
// Warning: the character right before a label's "#" is not read.
std::string unread_before_label_message(char c, std::string_view location);

}  // namespace lucetra::detail
