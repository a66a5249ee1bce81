// Growable stores of layout records and their allocators.
//
// A store is an array of records indexed lb .. ub; a store that does not exist yet has
// no elements. Each allocator takes the current store (which may not exist), works out
// the new index range from the capacity variables of the layout state, makes a store
// whose elements hold the record's fill values, moves every record whose index lies in
// both ranges (its lists with it) and returns the new store, which the caller puts in
// the old one's place:   s.sf = alloc_sf(s.sf);
// A store that cannot be allocated is the fatal message "(Re)allocation of space for
// ... failed!", which ends the layout run and the process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include "lucetra/store/records.hpp"

namespace lucetra {

template <class T>
class Store {
 public:
  bool exists() const { return exists_; }
  int lbound() const { return lb_; }
  int ubound() const { return ub_; }
  int size() const { return ub_ >= lb_ ? ub_ - lb_ + 1 : 0; }
  bool holds(int i) const { return exists_ && i >= lb_ && i <= ub_; }
  T& operator()(int i) { return data_[static_cast<std::size_t>(i - lb_)]; }
  const T& operator()(int i) const { return data_[static_cast<std::size_t>(i - lb_)]; }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }
  // Releases the records with their lists; the store then does not exist.
  void release() {
    std::vector<T>().swap(data_);
    lb_ = 1;
    ub_ = 0;
    exists_ = false;
  }
  // A store lb .. ub of fill records (throws std::bad_alloc when memory is short).
  static Store filled(int lb, int ub) {
    Store s;
    s.data_.resize(ub >= lb ? static_cast<std::size_t>(ub - lb) + 1 : 0);
    s.lb_ = lb;
    s.ub_ = ub;
    s.exists_ = true;
    return s;
  }
  // Moves every record of `old` whose index this store also holds.
  void take_overlap(Store& old) {
    if (!old.exists_) return;
    for (int i = std::max(lb_, old.lb_); i <= std::min(ub_, old.ub_); ++i) (*this)(i) = std::move(old(i));
  }

 private:
  std::vector<T> data_;
  int lb_ = 1, ub_ = 0;
  bool exists_ = false;
};

// A store's records from index 1 on, as lenses(k) and cavities(k) read them.
template <class T>
class RecordView {
 public:
  RecordView() = default;
  explicit RecordView(const Store<T>* store) : store_(store) {}
  int size() const { return store_ && store_->exists() ? std::max(store_->ubound(), 0) : 0; }
  const T& operator()(int k) const { return (*store_)(k); }

 private:
  const Store<T>* store_ = nullptr;
};

// A store's growth is refused beyond this many records: layouts and traces stay far
// below it, and a runaway count ends with the allocation message instead of exhausting
// the machine.
inline constexpr long long max_store_records = 1LL << 24;

Store<component> alloc_cp(Store<component>& old);     // -1 .. mncp; mncp doubled when the store exists
// -4 .. mnsf when new; nfos .. mnsf with mnsf doubled; with `lower` (its presence counts) nfos lowered by 4
Store<surface> alloc_sf(Store<surface>& old, std::optional<bool> lower = std::nullopt);
Store<input_beam> alloc_bm(Store<input_beam>& old);   // 1 .. mnib, mnib raised by 1
// lnrs .. mnrs; when the store exists mnrs doubled, or with `lower` lnrs lowered by 4
Store<ray_segment> alloc_rs(Store<ray_segment>& old, std::optional<bool> lower = std::nullopt);
Store<saved_segment> alloc_sr(Store<saved_segment>& old, int n);  // 1 .. n
Store<split_beam> alloc_sb(Store<split_beam>& old);   // 0 .. mnsb; mnsb doubled when the store exists
Store<nested_cavity> alloc_nc(Store<nested_cavity>& old);  // 0 .. mncl, mncl raised by 1
Store<coincident_hit> alloc_is(Store<coincident_hit>& old);  // 0 .. mnis, its size doubled
Store<pending_interference> alloc_in(Store<pending_interference>& old);  // 0 .. mnin, mnin raised by 1
Store<layout_frame> alloc_fr(Store<layout_frame>& old);  // 1 .. mnfr, mnfr raised by 1
Store<lens> alloc_ls(Store<lens>& old);               // 0 .. mnls, mnls raised by 1
Store<cavity_data> alloc_ca(Store<cavity_data>& old); // 0 .. mnca (the caller raises mnca first)
Store<medium> alloc_om(Store<medium>& old, int n);    // 0 .. n
Store<grating> alloc_gd(Store<grating>& old, int n);  // 0 .. n

// Lens and cavity records from index 1 on; the reader and the tracer re-point them.
extern const RecordView<lens>& lenses;
extern const RecordView<cavity_data>& cavities;

}  // namespace lucetra
