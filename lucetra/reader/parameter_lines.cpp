// The end of a parameter (p) line: its values bound under the reading's name
// prefix (as an integer, else a real, else the action text as written), then
// the option part of the include line read last applied to the names.
#include <string>
#include <string_view>

#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/bound_names.hpp"
#include "lucetra/reader/detail/free_format.hpp"
#include "lucetra/reader/detail/line_ends.hpp"
#include "lucetra/store/bindings.hpp"
#include "lucetra/store/messages.hpp"

namespace lucetra::detail {
namespace {

bool blank_or_line_end(char c) { return is_blank(c); }

// Without blanks at both ends.
std::string_view trim_both(std::string_view s) {
  while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
  return s;
}

// One value of the line: an integer item (a blank or null value binds 0), else
// a real item, else the text as written.
void bind_value(const std::string& key, std::string_view value) {
  if (const auto i = free_integer(value)) {
    bind_i(key, i->null ? 0 : i->value);
    return;
  }
  if (const auto x = free_real(value)) {
    bind_r(key, x->value);
    return;
  }
  bind_a(key, value);
}

// An option item re-binds a real or an integer name through its expression;
// a name not bound so far becomes an action string.
void bind_option(Reading& r, const std::string& key, std::string_view name, std::string_view value) {
  const StoreState& s = store_state();
  const BoundNames names(s);
  const std::string_view prefix = std::string_view(r.prefix).substr(0, r.prefix_length);
  const ExpressionContext ctx{names, prefix};
  if (s.bound_r.find(key) != nullptr) {
    const auto e = get_rval(value, ctx);
    if (!e.ok()) lq_fatal(expression_message(e, r.location(), prefix));
    if (e.conversion_status > 0) lq_fatal(conversion_message(name, r.location()));
    bind_r(key, e.value);
  } else if (s.bound_i.find(key) != nullptr) {
    const auto e = get_ival(value, ctx);
    if (!e.ok()) lq_fatal(expression_message(e, r.location(), prefix));
    if (e.conversion_status > 0) lq_fatal(conversion_message(name, r.location()));
    bind_i(key, e.value);
  } else {
    bind_a(key, rtrim(value));
  }
}

// The option part: items separated by commas, each "name=value" or a value for
// the name of the line's next keyword parameter.
void apply_options(Reading& r) {
  const std::string option = reader_state().pinco;  // a copy: the bindings below leave it alone
  const std::string_view o(option);
  // The line's parameters: a label part is a comment on p lines.
  const std::string_view line =
      std::string_view(r.line.text).substr(0, r.line.params_begin == ParsedLine::npos ? 0 : r.line.region_end);
  std::size_t line_cursor = r.line.type_pos + 1;
  const std::string prefix(r.prefix, 0, r.prefix_length);
  std::size_t at = 0;
  // Each pass takes one item and moves past its comma, so the option length bounds the loop.
  while (at < o.size()) {
    while (at < o.size() && blank_or_line_end(o[at])) ++at;
    if (at >= o.size()) break;
    std::size_t comma = o.find(',', at);
    if (comma == std::string_view::npos) comma = o.size();
    const std::string_view item = o.substr(at, comma - at);
    at = comma + 1;
    std::string name;
    std::string_view value;
    const std::size_t eq = item.find('=');
    if (eq != std::string_view::npos) {
      name = std::string(rtrim(item.substr(0, eq)));
      value = item.substr(eq + 1);
    } else {
      // Positional: the name of the line's next keyword parameter.
      const std::size_t line_eq = line_cursor < line.size() ? line.find('=', line_cursor) : std::string_view::npos;
      if (line_eq == std::string_view::npos) continue;  // the line has no further name: nothing to bind
      name = std::string(trim_both(line.substr(line_cursor, line_eq - line_cursor)));
      const std::size_t line_comma = line.find(',', line_eq);
      line_cursor = line_comma == std::string_view::npos ? line.size() : line_comma + 1;
      value = item;
    }
    bind_option(r, prefix + name, name, value);
  }
}

}  // namespace

void parameter_line_end(Reading& r, bool parameters_read) {
  if (parameters_read) {
    const ParsedLine& l = r.line;
    const std::string prefix(r.prefix, 0, r.prefix_length);
    for (const ParsedParam& p : l.params) bind_value(prefix + std::string(l.key(p)), l.value(p));
  }
  apply_options(r);
}

}  // namespace lucetra::detail
