/*
 * Builds the line opener's messages by appending the location directly after "Found", as location
 * texts begin with a blank; the location goes in as passed, so any trailing padding stays at the
 * message's end.
 */
#include "lucetra/reader/detail/opening.hpp"

namespace lucetra::detail {

std::string primary_surface_missing_message(std::string_view location) {
  std::string s = "Specification of primary surface missing!\\\\Found";
  s += location;
  return s;
}

std::string too_many_surfaces_message(std::string_view location) {
  std::string s = "More than 2 surfaces for component type \"d\" or \"h\"! Surface ignored.\\\\Found";
  s += location;
  return s;
}

std::string one_surface_message(char component_type, std::string_view component_location) {
  std::string s = "Component of type '";
  s += component_type;
  s += "' has only one surface!\\\\Found";
  s += component_location;
  return s;
}

}  // namespace lucetra::detail
