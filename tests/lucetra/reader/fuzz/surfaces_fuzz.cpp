#include "surfaces_fuzz.hpp"

#include <cstdlib>
#include <string_view>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_reading.hpp"

namespace surfaces_fuzz {
namespace {

// The outline and the link table of the layout stay inside their stores.
void check_layout(const lucetra::detail::Reading& r) {
  const auto& s = lucetra::detail::store_state();
  if (s.ns < 0 || !s.sf.holds(s.ns)) std::abort();
  if (r.open.n < 0 || r.open.n > s.ns) std::abort();
  for (const auto& e : r.links)
    if (e.first < 0 || e.first > s.ns || e.second < 0 || e.second > s.ns) std::abort();
}

}  // namespace

int run_one(std::string_view data) {
  int completed = 0;
  static const bool started = [] {
    lucetra::lq_init({.plot = 0, .units = "mm", .psout = "surfaces_fuzz", .prt = "-"});
    return true;
  }();
  (void)started;
  {
    test_support::TestReading t;
    t.avoid_fatal = true;
    // Lines are cut at line feeds; the data's own length bounds the loop.
    while (!data.empty()) {
      const std::size_t nl = data.find('\n');
      const std::string_view line = data.substr(0, nl);
      data = nl == std::string_view::npos ? std::string_view{} : data.substr(nl + 1);
      if (t.line(line)) ++completed;
      check_layout(t.reading());
    }
    t.close();
    check_layout(t.reading());
  }
  lucetra::lq_reset(2);
  return completed;
}

}  // namespace surfaces_fuzz
