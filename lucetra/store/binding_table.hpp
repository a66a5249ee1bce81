// A binding table of the store: its entries in the order in which their keys were first bound,
// and beside them an index of the keys, so that finding a key does not grow with the table.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "lucetra/store/records.hpp"

namespace lucetra::detail {

// Entries 0 .. ub(), entry 0 the sentinel; no entries: not created. Entries are added only by
// append() and never move or go before the whole table is freed (entries emptied); the index
// follows both.
class BindingTable {
 public:
  std::vector<bound_variable> entries;
  int ub() const { return static_cast<int>(entries.size()) - 1; }  // mnba, mnbc, mnbr, mnbi
  bool exists() const { return !entries.empty(); }

  // The first of entries 1 .. ub() whose key equals key, trailing blanks ignored (so a key
  // longer than the stored 32 characters equals none); nullptr: none.
  const bound_variable* find(std::string_view key) const {
    const std::size_t i = position(key);
    return i == 0 ? nullptr : &entries[i];
  }
  bound_variable* find(std::string_view key) {
    const std::size_t i = position(key);
    return i == 0 ? nullptr : &entries[i];
  }
  // Appends entry, whose key is already cut or padded to its 32 characters, and returns it.
  // The entries grow geometrically; the index keeps the first entry of each key.
  bound_variable& append(bound_variable entry);

 private:
  struct KeyHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view k) const noexcept { return std::hash<std::string_view>{}(k); }
  };
  // The index of the first entry of key; 0 (the sentinel's, never found): none.
  std::size_t position(std::string_view key) const;

  // Key without trailing blanks -> index of its first entry (1 and above).
  std::unordered_map<std::string, std::size_t, KeyHash, std::equal_to<>> first_;
  std::size_t indexed_ = 0;  // entries the index has seen
};

}  // namespace lucetra::detail
