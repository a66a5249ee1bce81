// Mutations of component-data lines for the robustness tests: runs of inserted, deleted,
// replaced and duplicated characters.
#pragma once

#include <algorithm>
#include <cstddef>
#include <random>
#include <string>
#include <string_view>

namespace test_support {

struct Mutation {
  std::string_view alphabet;           // characters inserted or written over
  int min_edits = 0, max_edits = 4;    // edits per line, chosen evenly between these
  std::size_t stretch = 8;             // longest stretch a duplication copies
};

inline std::string mutate_line(std::string s, std::mt19937& rng, const Mutation& m) {
  std::uniform_int_distribution<int> op(0, 3), count(m.min_edits, m.max_edits);
  for (int k = count(rng); k > 0; --k) {
    const std::size_t at = s.empty() ? 0 : std::uniform_int_distribution<std::size_t>(0, s.size() - 1)(rng);
    const char c = m.alphabet[std::uniform_int_distribution<std::size_t>(0, m.alphabet.size() - 1)(rng)];
    switch (op(rng)) {
      case 0: s.insert(s.begin() + static_cast<long>(std::min(at, s.size())), c); break;
      case 1: if (!s.empty()) s.erase(at, 1); break;
      case 2: if (!s.empty()) s[at] = c; break;
      case 3: if (!s.empty()) s.insert(at, s.substr(at, m.stretch)); break;
    }
  }
  return s;
}

}  // namespace test_support
