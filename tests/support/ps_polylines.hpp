// Test helper of the plot package: the polylines that ps_plot calls wrote, read back from
// their PostScript tokens.
#pragma once

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

namespace test_support {

using PsPolyline = std::vector<std::array<double, 2>>;

// Page coordinates (paper units) of every polyline: the origin of the placement
// ("X Y XL"), the first point ("x y M") and the relative moves of the blocks, each block
// written last move first before its count and PL.
inline std::vector<PsPolyline> ps_polylines(const std::vector<std::string>& t) {
  auto number = [](const std::string& s) { return std::strtod(s.c_str(), nullptr); };
  auto is_number = [](const std::string& s) {
    char* end = nullptr;
    std::strtod(s.c_str(), &end);
    return !s.empty() && end == s.c_str() + s.size();
  };
  std::vector<PsPolyline> out;
  double ox = 0, oy = 0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    if (t[i] == "XL" && i >= 2) ox = number(t[i - 2]), oy = number(t[i - 1]);
    if (t[i] != "M" || i < 2) continue;
    PsPolyline line{{ox + number(t[i - 2]), oy + number(t[i - 1])}};
    std::size_t j = i + 1;
    for (;;) {
      std::vector<double> nums;
      std::size_t k = j;
      while (k < t.size() && is_number(t[k])) nums.push_back(number(t[k++]));
      if (k >= t.size() || t[k] != "PL" || nums.empty()) break;
      const auto count = static_cast<std::size_t>(nums.back());
      if (nums.size() < 2 * count + 1) break;
      for (std::size_t m = 0; m < count; ++m) {
        const std::size_t at = nums.size() - 1 - 2 * (m + 1);
        line.push_back({line.back()[0] + nums[at], line.back()[1] + nums[at + 1]});
      }
      j = k + 1;
    }
    out.push_back(line);
    i = j - 1;
  }
  return out;
}

}  // namespace test_support
