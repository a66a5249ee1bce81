// Growable stores of layout records and their allocators.
//
// A store is an array of records indexed lb .. ub; a store that does not exist yet has
// no elements. Each allocator takes the current store (which may not exist), works out
// the new index range from the capacity variables of the layout state, keeps every
// record whose index lies in both ranges (its lists with it), gives the new indexes
// records that hold the record's fill values, and returns the store, which the caller
// puts in the old one's place:   s.sf = alloc_sf(s.sf);   The old one no longer exists.
// A store that cannot be allocated is the fatal message "(Re)allocation of space for
// ... failed!", which ends the layout run and the process.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

#include "lucetra/store/records.hpp"

namespace lucetra {

// A store keeps its records in blocks of a fixed count: growing adds blocks and moves
// no record, so that a store never needs its old and its new size at once, and a
// reference to a record stays valid while the store grows.
template <class T>
class Store {
  // Records per block: a power of two near 16 KiB of records.
  static constexpr std::size_t block_shift = [] {
    std::size_t k = 0;
    while ((std::size_t{2} << k) * sizeof(T) <= 16384) ++k;
    return k;
  }();
  static constexpr std::size_t block = std::size_t{1} << block_shift;

  template <class S, class R>
  class iterator_of {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = R*;
    using reference = R&;
    iterator_of() = default;
    iterator_of(S* store, int i) : store_(store), i_(i) {}
    R& operator*() const { return (*store_)(i_); }
    R* operator->() const { return &(*store_)(i_); }
    iterator_of& operator++() {
      ++i_;
      return *this;
    }
    iterator_of operator++(int) {
      iterator_of before = *this;
      ++i_;
      return before;
    }
    bool operator==(const iterator_of& o) const { return i_ == o.i_; }

   private:
    S* store_ = nullptr;
    int i_ = 0;
  };

 public:
  using iterator = iterator_of<Store, T>;
  using const_iterator = iterator_of<const Store, const T>;

  bool exists() const { return exists_; }
  int lbound() const { return lb_; }
  int ubound() const { return ub_; }
  int size() const { return ub_ >= lb_ ? ub_ - lb_ + 1 : 0; }
  bool holds(int i) const { return exists_ && i >= lb_ && i <= ub_; }
  T& operator()(int i) {
    const auto k = static_cast<std::size_t>(i - base_);
    return blocks_[k >> block_shift][k & (block - 1)];
  }
  const T& operator()(int i) const {
    const auto k = static_cast<std::size_t>(i - base_);
    return blocks_[k >> block_shift][k & (block - 1)];
  }
  iterator begin() { return {this, lb_}; }
  iterator end() { return {this, lb_ + size()}; }
  const_iterator begin() const { return {this, lb_}; }
  const_iterator end() const { return {this, lb_ + size()}; }
  // Releases the records with their lists; the store then does not exist.
  void release() {
    std::vector<std::vector<T>>().swap(blocks_);
    lb_ = base_ = 1;
    ub_ = 0;
    exists_ = false;
  }
  // Makes the store hold lb .. ub: a record whose index it held already stays where
  // it is, with its lists; the other indexes get fill records (throws std::bad_alloc
  // when memory is short).
  void resize(int lb, int ub) {
    if (!exists_ || ub < lb || ub_ < lb_ || ub < lb_ || lb > ub_) {
      // Nothing kept: fill records only.
      release();
      exists_ = true;
      lb_ = base_ = lb;
      ub_ = ub;
      if (ub >= lb) add_blocks(blocks_.end(), (static_cast<std::size_t>(ub - lb) >> block_shift) + 1);
      return;
    }
    // The records that go become fill records, so that every slot outside lb .. ub
    // holds one when it is taken into the range later.
    for (int i = lb_; i < lb; ++i) (*this)(i) = T{};
    for (int i = ub + 1; i <= ub_; ++i) (*this)(i) = T{};
    // Blocks in front for a lower first index, behind for a higher last one.
    if (lb < base_) {
      const std::size_t more = ((static_cast<std::size_t>(base_ - lb) - 1) >> block_shift) + 1;
      add_blocks(blocks_.begin(), more);
      base_ -= static_cast<int>(more * block);
    }
    const std::size_t last = static_cast<std::size_t>(ub - base_) >> block_shift;
    if (last >= blocks_.size()) add_blocks(blocks_.end(), last + 1 - blocks_.size());
    // Blocks wholly outside the range go.
    blocks_.resize(last + 1);
    const std::size_t first = static_cast<std::size_t>(lb - base_) >> block_shift;
    blocks_.erase(blocks_.begin(), blocks_.begin() + static_cast<std::ptrdiff_t>(first));
    base_ += static_cast<int>(first * block);
    lb_ = lb;
    ub_ = ub;
  }

 private:
  // n blocks of fill records before `at`.
  void add_blocks(typename std::vector<std::vector<T>>::iterator at, std::size_t n) {
    std::vector<std::vector<T>> added(n);
    for (std::vector<T>& b : added) b.resize(block);
    blocks_.insert(at, std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
  }

  std::vector<std::vector<T>> blocks_;  // slot k of the store is blocks_[k / block][k % block]
  int base_ = 1;                        // the index of slot 0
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
