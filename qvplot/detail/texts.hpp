// Text helpers of the plot package beside qvutil's trim_right and pad_to.
#pragma once

#include <charconv>
#include <string_view>
#include <system_error>

namespace qvplot::detail {

// The text without its leading blanks.
inline std::string_view trim_left(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : s.substr(b);
}

// A number that takes the whole text (std::from_chars rules); false leaves v unspecified.
template <class T>
bool parse_whole(std::string_view s, T& v) {
  const auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace qvplot::detail
