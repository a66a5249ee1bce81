// The optical media of the layout: set_om, and the medium a number stands for.
#include "lucetra/store/media.hpp"

#include <algorithm>

#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/stores.hpp"

namespace lucetra {

void set_om(int k, const std::optional<std::vector<double>>& n, const std::optional<std::vector<double>>& a,
            const std::optional<std::vector<double>>& t) {
  auto& s = detail::store_state();
  const auto take = [&](const std::optional<std::vector<double>>& list, double medium::*field) {
    if (!list || list->empty()) return;
    const long long last = static_cast<long long>(k) + static_cast<long long>(list->size()) - 1;
    if (last > s.mnom || !s.om.exists()) {
      // Capped one above the largest store, so that such a count ends as a failed allocation.
      s.mnom = static_cast<int>(std::min(std::max<long long>(last, s.mnom), max_store_records + 1));
      s.om = alloc_om(s.om, s.mnom);
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
      const long long m = static_cast<long long>(k) + static_cast<long long>(i);
      if (m >= 0) s.om(static_cast<int>(m)).*field = (*list)[i];  // media below 0 do not exist
    }
  };
  take(n, &medium::n);
  take(a, &medium::abs);
  take(t, &medium::tlc);
}

namespace detail {

medium medium_of(const StoreState& s, int m) {
  return m >= 0 && s.om.holds(m) ? s.om(m) : medium{1.0, 0.0, 0.0};  // media below 0 do not exist
}

double refractive_index(const StoreState& s, int m) { return medium_of(s, m).n; }

}  // namespace detail

}  // namespace lucetra
