// File units that the library reuses once closed.
#include "lucetra/detail/units.hpp"

#include "lucetra/detail/state.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

int reusable_unit() {
  auto& units = store_state().file_units;
  for (const int u : units)
    if (!qvutil::unit_open(u)) return u;
  const int u = qvutil::gun();
  units.push_back(u);
  return u;
}

}  // namespace lucetra::detail
