// The unit words and the wavelength check that lq_init and lq_set share with the settings
// line of the component data (its uni and lam).
#pragma once

#include <cmath>
#include <optional>
#include <string_view>

#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

// What a unit word stands for: a length unit in metres, with its name and the name's
// significant characters, or an angle unit in radians, with its name.
struct UnitWord {
  enum class Kind { length, angle };
  Kind kind;
  double factor;                       // metres or radians per unit
  std::string_view name;               // "m ", "cm", "mm"; "deg", "rad"
  int name_length;                     // significant characters of name
};

inline constexpr UnitWord unit_word_table[] = {
    {UnitWord::Kind::length, 1, "m ", 1},
    {UnitWord::Kind::length, 0.01, "cm", 2},
    {UnitWord::Kind::length, 0.001, "mm", 2},
    {UnitWord::Kind::angle, qvutil::degree, "deg", 3},
    {UnitWord::Kind::angle, 1, "rad", 3},
};

// The unit that a word names, compared exactly (case and all); none for any other word.
inline std::optional<UnitWord> unit_word(std::string_view w) {
  for (const UnitWord& u : unit_word_table)
    if (w == u.name.substr(0, static_cast<std::size_t>(u.name_length))) return u;
  return std::nullopt;
}

// A wavelength that can be taken: above 0 and finite. The caller reports any other.
inline bool valid_wavelength(double lambda) { return lambda > 0.0 && std::isfinite(lambda); }

}  // namespace lucetra::detail
