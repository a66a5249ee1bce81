// Lens and cavity queries: pure lookups, no message, no call trace.
#include "lucetra/store/queries.hpp"

#include "lucetra/detail/state.hpp"

namespace lucetra {

// Scans the lens and cavity stores by name and returns an index or -1; only a strictly greater
// thickness or start segment replaces the best, so ties keep the lowest index.
int lq_lens(std::string_view name) {
  const auto& s = detail::store_state();
  if (!s.ls.exists()) return -1;
  int best = -1;
  for (int k = s.ls.lbound(); k <= s.ls.ubound(); ++k)
    if (blank_equal(s.ls(k).nm, name) && (best < 0 || s.ls(k).d[0] > s.ls(best).d[0])) best = k;
  return best;
}

int lq_cavity(std::string_view name) {
  const auto& s = detail::store_state();
  if (!s.ca.exists()) return -1;
  int best = -1;
  for (int k = s.ca.lbound(); k <= s.ca.ubound(); ++k) {
    const int irs = s.ca(k).irs;
    // A cavity record starts with irs 0, so one without a start segment is skipped here.
    if (irs < 1 || !s.rs.holds(irs)) continue;
    const int isf = s.rs(irs).s2;
    if (!s.sf.holds(isf)) continue;
    const std::string_view nm = s.sf(isf).nm;
    if (!blank_equal(nm.substr(std::min<std::size_t>(2, nm.size())), name)) continue;
    if (best < 0 || irs > s.ca(best).irs) best = k;
  }
  return best;
}

}  // namespace lucetra
