// The four binding tables (bind_a, bind_c, bind_r, bind_i) and the index of keys beside each.
#include "lucetra/store/bindings.hpp"

#include <new>

#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

using detail::BindingTable;

const std::string sentinel_key(1, '\x7f');

// Warns of a key longer than the stored 32 characters.
void check_key(std::string_view key) {
  const std::string_view t = qvutil::trim_right(key);
  if (t.size() > bound_variable::key_len)
    lq_msg(1, "Key '" + std::string(t) + "' truncated after 32 characters!");
}

// A new entry for key; a table not yet created gets its sentinel first, unless this binding
// is the sentinel itself.
bound_variable& append(BindingTable& table, std::string_view key) {
  try {
    if (!table.exists() && qvutil::trim_right(key) != sentinel_key) {
      bound_variable sentinel;
      sentinel.key = fixed_text(sentinel_key, bound_variable::key_len);
      sentinel.action = blanks(bound_variable::action_len);
      table.append(std::move(sentinel));
    }
    bound_variable entry;
    entry.key = fixed_text(key, bound_variable::key_len);
    entry.action = blanks(bound_variable::action_len);
    return table.append(std::move(entry));
  } catch (const std::bad_alloc&) {
    lq_fatal("(Re)allocation of space for bound variables failed!");
  }
  return table.entries.back();
}

}  // namespace

namespace detail {

std::size_t BindingTable::position(std::string_view key) const {
  const auto it = first_.find(qvutil::trim_right(key));
  // An index ahead of the entries belongs to a table freed since: nothing is bound.
  if (it == first_.end() || it->second >= entries.size()) return 0;
  return it->second;
}

bound_variable& BindingTable::append(bound_variable entry) {
  if (indexed_ > entries.size()) {  // the table was freed since: a new index
    first_.clear();
    indexed_ = 0;
  }
  entries.push_back(std::move(entry));
  // Entry 0, the sentinel, is never found by its key; a later entry of a key already bound
  // is not found either, the first one is. indexed_ moves past an entry only once it is in
  // the index, so an entry whose indexing failed is taken up by the next append.
  for (; indexed_ < entries.size(); ++indexed_)
    if (indexed_ > 0) first_.try_emplace(std::string(qvutil::trim_right(entries[indexed_].key)), indexed_);
  return entries.back();
}

}  // namespace detail

void bind_a(std::string_view key, std::string_view action) {
  qvutil::TraceScope trace("LQ_BIND");
  if (qvutil::trim_right(action).size() > bound_variable::action_len) {
    lq_fatal("Bound action string (here '" + std::string(key) + "') must not be longer then" +
             std::string(qvutil::trim_right(qvutil::i2c(64))) + " characters!");
  }
  check_key(key);
  auto& table = detail::store_state().bound_a;
  bound_variable* e = table.find(key);
  if (!e) e = &append(table, key);
  e->action = fixed_text(action, bound_variable::action_len);
}

void bind_c(std::string_view key, const std::vector<std::string>& lines) {
  qvutil::TraceScope trace("LQ_BIND");
  for (const auto& line : lines) {
    if (line.size() != bound_lines::line_length) {
      lq_fatal("Bound character arrays (here '" + std::string(key) + "') must have a length of " +
               std::string(qvutil::trim_right(qvutil::i2c(128))) + " characters!");
    }
  }
  check_key(key);
  append(detail::store_state().bound_c, key).lines = bound_lines(&lines);
}

void bind_c(std::string_view key, std::span<const std::array<char, 128>> lines) {
  qvutil::TraceScope trace("LQ_BIND");
  check_key(key);
  const char* first = lines.empty() ? nullptr : lines.front().data();
  append(detail::store_state().bound_c, key).lines =
      bound_lines(first, static_cast<int>(lines.size()), static_cast<std::ptrdiff_t>(sizeof(lines[0])));
}

void bind_r(std::string_view key, double value) {
  qvutil::TraceScope trace("LQ_BIND");
  check_key(key);
  auto& table = detail::store_state().bound_r;
  bound_variable* e = table.find(key);
  if (!e) e = &append(table, key);
  e->real = value;
}

void bind_i(std::string_view key, int value) {
  qvutil::TraceScope trace("LQ_BIND");
  check_key(key);
  auto& table = detail::store_state().bound_i;
  bound_variable* e = table.find(key);
  if (!e) e = &append(table, key);
  e->integer = value;
}

}  // namespace lucetra
