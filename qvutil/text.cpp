// The small text helpers shared by the packages.
#include <algorithm>
#include <string>
#include <string_view>

#include "qvutil/qvutil.hpp"

namespace qvutil {

std::string_view trim_right(std::string_view s) {
  std::size_t n = s.find_last_not_of(' ');
  return n == std::string_view::npos ? std::string_view{} : s.substr(0, n + 1);
}

std::string pad_to(std::string_view s, std::size_t n) {
  std::string out(s.substr(0, std::min(s.size(), n)));
  out.resize(n, ' ');
  return out;
}

}  // namespace qvutil
