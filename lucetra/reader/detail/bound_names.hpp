// The reader's view of the binding tables: bound reals and integers for
// expressions, bound action strings for "@" actions. A key finds the first entry
// bound under it, trailing blanks insignificant, through the table's index.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lucetra/detail/store_state.hpp"
#include "lucetra/reader/detail/expression.hpp"
#include "lucetra/reader/detail/values.hpp"

namespace lucetra::detail {

inline const bound_variable* find_bound(const BindingTable& table, std::string_view key) { return table.find(key); }

class BoundNames final : public NameLookup, public ActionLookup {
 public:
  explicit BoundNames(const StoreState& s) : s_(s) {}
  std::optional<double> real(std::string_view key) const override {
    if (const bound_variable* b = find_bound(s_.bound_r, key)) return b->real;
    return std::nullopt;
  }
  std::optional<std::int32_t> integer(std::string_view key) const override {
    if (const bound_variable* b = find_bound(s_.bound_i, key)) return b->integer;
    return std::nullopt;
  }
  std::optional<std::string> action(std::string_view key) const override {
    if (const bound_variable* b = find_bound(s_.bound_a, key)) return b->action;
    return std::nullopt;
  }

 private:
  const StoreState& s_;
};

}  // namespace lucetra::detail
