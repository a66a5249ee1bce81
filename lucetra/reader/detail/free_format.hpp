// Numbers of the standard free format, as p lines bind them and as the media
// arrays and the rgb key of x lines read them: an item ends at a blank, comma
// or slash, and r*c stands for r copies of c (r* for r null values).
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace lucetra::detail {

// One value of a list read in the free format; null: the item gave no value.
template <class T>
struct FreeValue {
  bool null = true;
  T value{};
};

// The first item of text as one integer (an optional sign and digits) or as
// one real (a decimal number with or without point and exponent letter e, E,
// d or D). Nothing when the item does not read as that kind; a blank text or
// a null item reads as a null value.
std::optional<FreeValue<std::int32_t>> free_integer(std::string_view text);
std::optional<FreeValue<double>> free_real(std::string_view text);

// The first count real values of a list of items separated by commas or
// blanks; values after them are ignored, and values missing at the end (also
// after a slash, which ends the list) are null. Nothing when an item does not
// read as a number.
std::optional<std::vector<FreeValue<double>>> free_reals(std::string_view text, int count);

}  // namespace lucetra::detail
