/*
 * Turns the text of one parsed parameter into a typed value, and a failed value into its message.
 * evaluate_param clears the result, looks up the key's kind and passes the text to the expression
 * evaluator, the free-format reader or the action reader. A step that fails leaves its reason in
 * the result and returns early, so the key table's check sees only values that were read. The
 * message functions work later from that same result and put the location at the end.
 */
#include "lucetra/reader/detail/values.hpp"

#include <array>

#include "lucetra/reader/detail/location.hpp"

namespace lucetra::detail {
namespace {

// The blank belongs to the set, so blanks inside or after an action string are not reported as
// illegal.
constexpr std::string_view action_letters = " +-cdhinrstv{}()[]0123456789";

// The action letters as a table by character code: one look per character.
constexpr std::array<bool, 256> action_letter_table = [] {
  std::array<bool, 256> t{};
  // Where char is signed, a byte above 127 would give a negative index; the cast maps it to
  // 128..255, which the 256 entries cover.
  for (const char c : action_letters) t[static_cast<unsigned char>(c)] = true;
  return t;
}();

// Position of the first character of s that is no action letter, or npos.
std::size_t first_non_action_letter(std::string_view s) {
  for (std::size_t i = 0; i < s.size(); ++i)
    if (!action_letter_table[static_cast<unsigned char>(s[i])]) return i;
  return std::string_view::npos;
}

// Evaluates a real expression into v; false on a fault.
bool real_value(std::string_view text, const ExpressionContext& ctx, std::size_t start, ParamValue& v,
                double& out, std::size_t* stop = nullptr) {
  const auto r = get_rval(text, ctx, start);
  if (!r.ok()) {
    v.fault = ValueFault::expression;
    v.real_fault = r;
    return false;
  }
  if (r.conversion_status > 0) {
    v.fault = ValueFault::conversion;
    return false;
  }
  out = r.value;
  // out and stop are written only on success, so after a fault the caller's values are unchanged.
  if (stop) *stop = r.stop;
  return true;
}

void action_value(std::string_view value, const ExpressionContext& ctx, const ActionLookup& actions,
                  ParamValue& v) {
  FreeItem item = read_free_item(value);
  if (item.status == FreeItemStatus::unreadable) {
    v.fault = ValueFault::conversion;
    return;
  }
  if (item.status == FreeItemStatus::absent) {
    v.text_read = false;
    return;
  }
  std::string& s = item.text;
  if (s.starts_with('@')) {
    // A name longer than action_name_length is cut here without a fault.
    const std::string_view name = std::string_view(s).substr(1, action_name_length);
    std::string key(rtrim(ctx.prefix));
    key += name;
    std::optional<std::string> bound;
    // A key that is too long is not looked up at all and ends as undefined_action, like one
    // without a binding.
    if (key.size() <= bound_key_length) bound = actions.action(key);
    if (!bound) {
      v.fault = ValueFault::undefined_action;
      v.action_key = std::move(key);
      return;
    }
    v.text = bound->substr(0, std::min(bound->size(), action_length));
    return;
  }
  // Trailing blanks do not count: 64 letters followed by blanks pass, 65 letters are a fault.
  if (rtrim(s).size() > action_length) {
    v.fault = ValueFault::action_too_long;
    return;
  }
  // Whatever lies beyond action_length is blank after the test above, so this cut loses no
  // letters.
  s.resize(std::min(s.size(), action_text_length));
  const std::size_t bad = first_non_action_letter(s);
  if (bad != std::string::npos) {
    v.illegal_action_character = s[bad];
    v.text_read = false;  // the surface line keeps its earlier text, or takes "a"
    return;
  }
  v.text = std::move(s);
}

std::string found(std::string_view text, std::string_view location) {
  std::string s(text);
  s += "\\\\Found";
  s += location;
  return s;
}

}  // namespace

FreeItem read_free_item(std::string_view value) {
  FreeItem item;
  std::size_t i = 0;
  while (i < value.size() && is_blank(value[i])) ++i;
  // The status is still absent here, so a leading comma or slash counts as no item rather than an
  // empty text.
  if (i >= value.size() || value[i] == ',' || value[i] == '/') return item;
  const char q = value[i];
  if (q == '\'' || q == '"') {
    // Up to the closing quote; a doubled quote stands for one. The value's
    // length bounds the loop.
    for (++i; i < value.size(); ++i) {
      // Only the opening kind of quote ends the item; the other kind is ordinary text. 'it''s'
      // gives it's, and characters after the closing quote are ignored.
      if (value[i] == q) {
        if (i + 1 < value.size() && value[i + 1] == q) {
          item.text += q;
          ++i;
          continue;
        }
        item.status = FreeItemStatus::read;
        // The cut waits for the closing quote, so an overlong quoted item is shortened but still
        // counts as read.
        if (item.text.size() > item_length) item.text.resize(item_length);
        return item;
      }
      item.text += value[i];
    }
    item.status = FreeItemStatus::unreadable;
    item.text.clear();
    return item;
  }
  std::size_t e = i;
  while (e < value.size() && !is_blank(value[e]) && value[e] != ',' && value[e] != '/') ++e;
  item.status = FreeItemStatus::read;
  item.text.assign(value.substr(i, std::min(e - i, item_length)));
  return item;
}

void evaluate_param(const ParsedLine& l, const ParsedParam& p, const ExpressionContext& ctx,
                    const ActionLookup& actions, ParamValue& v) {
  // v may hold the previous parameter's result, so stale values must go first; clear() on the
  // strings normally keeps their storage for reuse.
  v.kind = ValueKind::none;
  v.real = 0.0;
  v.integer = 0;
  v.phase.reset();
  v.text.clear();
  v.text_read = true;
  v.illegal_action_character = 0;
  v.fault = ValueFault::none;
  v.action_key.clear();
  if (l.type == LineType::parameters) return;  // bound as written, by the p line itself
  const KeyEntry& e = key_entry(l.type, p.key);
  v.kind = e.kind;
  const std::string_view value = l.value(p);
  switch (e.kind) {
    case ValueKind::real:
      if (!real_value(value, ctx, 0, v, v.real)) return;
      break;
    case ValueKind::integer: {
      const auto r = get_ival(value, ctx);
      if (!r.ok()) {
        v.fault = ValueFault::expression;
        v.integer_fault = r;
        return;
      }
      if (r.conversion_status > 0) {
        v.fault = ValueFault::conversion;
        return;
      }
      v.integer = r.value;
      break;
    }
    case ValueKind::reflectance: {
      std::size_t stop = 0;
      if (!real_value(value, ctx, 0, v, v.real, &stop)) return;
      // If the power in "0.9<45" stops at index 3, the phase is evaluated from index 4. Without a
      // "<" at the stop, phase stays empty.
      if (stop < value.size() && value[stop] == '<') {
        // A local takes the phase, so v.phase stays unset if its evaluation fails, although v.real
        // already holds the power.
        double phase = 0.0;
        if (!real_value(value, ctx, stop + 1, v, phase)) return;
        v.phase = phase;
      }
      break;
    }
    case ValueKind::text:
      v.text.assign(value.substr(0, std::min(value.size(), item_length)));
      break;
    case ValueKind::free_item: {
      FreeItem item = read_free_item(value);
      if (item.status == FreeItemStatus::unreadable) {
        v.fault = ValueFault::conversion;
        return;
      }
      v.text_read = item.status == FreeItemStatus::read;
      v.text = std::move(item.text);
      break;
    }
    // Returns past the final check, whose assignment would overwrite a fault set by action_value.
    case ValueKind::action: action_value(value, ctx, actions, v); return;
    case ValueKind::array:
    case ValueKind::rgb:
    case ValueKind::none: return;
  }
  // This assignment replaces v.fault, so each failing case must return before it. For integer and
  // text kinds v.real is still 0.0, so a nonzero-radius check on such a key would reject every
  // value.
  v.fault = check_value(e.check, l.type, v.real, ctx.length_factor);
}

ParamValue evaluate_param(const ParsedLine& l, const ParsedParam& p, const ExpressionContext& ctx,
                          const ActionLookup& actions) {
  ParamValue v;
  evaluate_param(l, p, ctx, actions, v);
  return v;
}

// l and p must be the ones v was evaluated from, because the conversion message takes the key's
// name from them.
std::string value_fault_message(const ParsedLine& l, const ParsedParam& p, const ParamValue& v,
                                std::string_view location, std::string_view prefix) {
  switch (v.fault) {
    case ValueFault::none: return {};
    case ValueFault::expression:
      // The kind tells which evaluation was filled; real and reflectance values share real_fault.
      return v.kind == ValueKind::integer ? expression_message(v.integer_fault, location, prefix)
                                          : expression_message(v.real_fault, location, prefix);
    case ValueFault::conversion: return conversion_message(key_entry(l.type, p.key).name, location);
    case ValueFault::wavefront_radius_zero:
      return found("Radius of wavefront curvature must not be zero!", location);
    case ValueFault::aperture_not_positive:
      return found("Radius of component surface must not be <= zero!", location);
    case ValueFault::reflectance_negative: return found("Power reflectance must not be negative!", location);
    case ValueFault::transmittance_negative:
      return found("Power transmittance must not be negative!", location);
    case ValueFault::surface_radius_zero: return found("Radius of surface curvature must not be zero!", location);
    case ValueFault::undefined_action: {
      std::string s = "Undefined key '";
      s += v.action_key;
      s += "' for bound action string!";
      return found(s, location);
    }
    case ValueFault::action_too_long: return found("Action string longer than 64 characters!", location);
  }
  return {};
}

std::string illegal_action_message(char c, std::string_view location, bool absorbs) {
  std::string s = "Illegal character '";
  s += c;
  s += "' in action string!";
  // Added before found() so that the location stays last in the message.
  if (absorbs) s += "  The surface absorbs ('a').";
  return found(s, location);
}

std::string unread_before_label_message(char c, std::string_view location) {
  std::string s = "Character '";
  s += c;
  s += "' right before the label's '#' is not read!";
  return found(s, location);
}

}  // namespace lucetra::detail
