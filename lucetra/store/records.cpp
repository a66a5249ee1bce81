// Text helpers of the records.
#include "lucetra/store/records.hpp"

namespace lucetra {

// Builds and compares blank-padded texts; only trailing blanks are ignored, so leading ones still
// count.
std::string blanks(std::size_t n) { return std::string(n, ' '); }

std::string fixed_text(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(s.size(), n)));
  // For "ab" and n = 4 this appends two blanks.
  t.resize(n, ' ');
  return t;
}

bool blank_equal(std::string_view a, std::string_view b) {
  return qvutil::trim_right(a) == qvutil::trim_right(b);
}

}  // namespace lucetra
