// The tables one FINESSE export builds while it walks along the segments: members of the
// walk, made empty for each export and released when it ends.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace lucetra::detail {

// One component written to the FINESSE file.
struct KatComponent {
  int sf = 0;                          // surface number
  int kind = 0;                        // 2 mirror, 4 beam splitter; negated when first reached from side 3 or 4
  int seg = 0;                         // the segment whose arrival created it
  std::array<bool, 4> used{};          // ports 1 to 4 taken
};

// A beam-splitter port a cavity line waits at: the surface, the port, the cavity line.
struct KatSplitterRecord {
  int sf = 0;
  int port = 0;
  int line = 0;
};

// The cavity lines of one export and the state the walk's hooks keep for them.
struct KatCavities {
  std::vector<std::string> lines;      // line k at index k - 1
  int open = 0;                        // line waiting for its closing component; 0: none
  int restarts = 0;                    // lines started at beam splitters that have not come back
  int splitter = 0;                    // 0 nothing; 1 a splitting beam splitter passed with a line open;
                                       // 2 that line closed since; 3 a second line copied from it is open
  std::vector<KatSplitterRecord> records;
  std::size_t matched = 0;             // records matched so far, in order
};

}  // namespace lucetra::detail
