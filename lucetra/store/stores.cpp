// The allocators of the layout stores.
#include <algorithm>
#include <new>
#include <stdexcept>

#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/stores.hpp"

namespace lucetra {
namespace {

// The store lb .. ub with the records of `old` kept at their indexes; `old` then does
// not exist. A range beyond max_store_records or a failed allocation is fatal with the
// store's words; the fatal message ends the process.
template <class T>
Store<T> regrow(Store<T>& old, int lb, int ub, std::string_view words) {
  const long long count = static_cast<long long>(ub) - lb + 1;
  Store<T> grown;
  std::swap(grown, old);
  bool ok = count <= max_store_records;
  if (ok) {
    try {
      grown.resize(lb, ub);
    } catch (const std::bad_alloc&) {
      ok = false;
    } catch (const std::length_error&) {
      ok = false;
    }
  }
  if (!ok) {
    lq_fatal("(Re)allocation of space for " + std::string(words) + " failed!");
  }
  return grown;
}

detail::StoreState& st() { return detail::store_state(); }

}  // namespace

Store<component> alloc_cp(Store<component>& old) {
  auto& s = st();
  const int old_ub = old.exists() ? old.ubound() : -2;
  if (old.exists()) s.mncp *= 2;
  Store<component> cp = regrow(old, -1, s.mncp, "components buffer");
  // Every new component gets its two empty thermal-lens lists.
  for (int i = old_ub + 1; i <= s.mncp; ++i) {
    cp(i).tls.allocate(1, 0, 1, 0, 0);
    cp(i).tlp.allocate(1, 0, 1, 2, 0.0);
  }
  return cp;
}

Store<surface> alloc_sf(Store<surface>& old, std::optional<bool> lower) {
  auto& s = st();
  if (lower) {
    s.nfos -= 4;
  } else if (old.exists()) {
    s.mnsf *= 2;
  } else {
    s.nfos = -4;
  }
  return regrow(old, s.nfos, s.mnsf, "surface buffer");
}

Store<input_beam> alloc_bm(Store<input_beam>& old) {
  auto& s = st();
  s.mnib += 1;
  return regrow(old, 1, s.mnib, "input-beam buffer");
}

Store<ray_segment> alloc_rs(Store<ray_segment>& old, std::optional<bool> lower) {
  auto& s = st();
  if (old.exists()) {
    if (lower)
      s.lnrs -= 4;
    else
      s.mnrs *= 2;
  }
  return regrow(old, s.lnrs, s.mnrs, "ray-segment buffer");
}

Store<saved_segment> alloc_sr(Store<saved_segment>& old, int n) {
  return regrow(old, 1, n, "saved ray segments");
}

Store<split_beam> alloc_sb(Store<split_beam>& old) {
  auto& s = st();
  if (old.exists()) s.mnsb *= 2;
  return regrow(old, 0, s.mnsb, "split beams buffer");
}

Store<nested_cavity> alloc_nc(Store<nested_cavity>& old) {
  auto& s = st();
  s.mncl += 1;
  return regrow(old, 0, s.mncl, "nested-cavity buffer");
}

// Many surfaces at one spot add a coincident hit each: the store doubles, so that filling
// it costs a copy per record at most.
Store<coincident_hit> alloc_is(Store<coincident_hit>& old) {
  auto& s = st();
  s.mnis = std::max(2 * s.mnis + 1, s.mnis + 1);
  return regrow(old, 0, s.mnis, "isotopic surface buffer");
}

Store<pending_interference> alloc_in(Store<pending_interference>& old) {
  auto& s = st();
  s.mnin += 1;
  return regrow(old, 0, s.mnin, "pending interference buffer");
}

Store<layout_frame> alloc_fr(Store<layout_frame>& old) {
  auto& s = st();
  s.mnfr += 1;
  return regrow(old, 1, s.mnfr, "frame buffer");
}

Store<lens> alloc_ls(Store<lens>& old) {
  auto& s = st();
  s.mnls += 1;
  return regrow(old, 0, s.mnls, "lens buffer");
}

Store<cavity_data> alloc_ca(Store<cavity_data>& old) { return regrow(old, 0, st().mnca, "cavity buffer"); }

Store<medium> alloc_om(Store<medium>& old, int n) { return regrow(old, 0, n, "optical media"); }

Store<grating> alloc_gd(Store<grating>& old, int n) {
  const int old_ub = old.exists() ? old.ubound() : -1;
  Store<grating> gd = regrow(old, 0, n, "grating data");
  // Every new record gets coefficient lists of one order, 0, holding 0.
  for (int i = old_ub + 1; i <= n; ++i) {
    gd(i).r.allocate(0, 0, complex{});
    gd(i).t.allocate(0, 0, complex{});
  }
  return gd;
}

}  // namespace lucetra
