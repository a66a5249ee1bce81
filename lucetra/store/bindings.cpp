// The four binding tables: bind_a, bind_c, bind_r, bind_i.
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

// The entry of key among entries 1 .. ub (the key as passed, trailing blanks ignored).
bound_variable* find(BindingTable& table, std::string_view key) {
  for (std::size_t i = 1; i < table.entries.size(); ++i)
    if (blank_equal(table.entries[i].key, key)) return &table.entries[i];
  return nullptr;
}

// A new entry for key: the table grows by exactly one; a table not yet created gets its
// sentinel first, unless this binding is the sentinel itself.
bound_variable& append(BindingTable& table, std::string_view key) {
  try {
    if (!table.exists() && qvutil::trim_right(key) != sentinel_key) {
      table.entries.reserve(2);
      bound_variable sentinel;
      sentinel.key = fixed_text(sentinel_key, bound_variable::key_len);
      sentinel.action = blanks(bound_variable::action_len);
      table.entries.push_back(std::move(sentinel));
    }
    table.entries.reserve(table.entries.size() + 1);
    bound_variable entry;
    entry.key = fixed_text(key, bound_variable::key_len);
    entry.action = blanks(bound_variable::action_len);
    table.entries.push_back(std::move(entry));
  } catch (const std::bad_alloc&) {
    lq_fatal("(Re)allocation of space for bound variables failed!");
  }
  return table.entries.back();
}

}  // namespace

void bind_a(std::string_view key, std::string_view action) {
  qvutil::TraceScope trace("LQ_BIND");
  if (qvutil::trim_right(action).size() > bound_variable::action_len) {
    lq_fatal("Bound action string (here '" + std::string(key) + "') must not be longer then" +
             std::string(qvutil::trim_right(qvutil::i2c(64))) + " characters!");
  }
  check_key(key);
  auto& table = detail::store_state().bound_a;
  bound_variable* e = find(table, key);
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
  bound_variable* e = find(table, key);
  if (!e) e = &append(table, key);
  e->real = value;
}

void bind_i(std::string_view key, int value) {
  qvutil::TraceScope trace("LQ_BIND");
  check_key(key);
  auto& table = detail::store_state().bound_i;
  bound_variable* e = find(table, key);
  if (!e) e = &append(table, key);
  e->integer = value;
}

}  // namespace lucetra
