#include "lucetra/reader/detail/line.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

#include "lucetra/reader/detail/expression.hpp"
#include "lucetra/reader/detail/location.hpp"

namespace lucetra::detail {
namespace {

constexpr std::size_t max_line_length = std::numeric_limits<ParsedParam::Offset>::max() - 1;

constexpr bool is_digit(char c) { return c >= '0' && c <= '9'; }
constexpr bool is_sign_or_digit(char c) { return c == '+' || c == '-' || is_digit(c); }

bool all_blank(std::string_view s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return is_blank(c); });
}

// Position of c in text[from, to), or to.
std::size_t find_in(std::string_view text, char c, std::size_t from, std::size_t to) {
  if (from >= to) return to;
  const std::size_t p = text.substr(from, to - from).find(c);
  return p == std::string_view::npos ? to : from + p;
}

void stop(ParsedLine& line, LineFault reason, int position, std::string key = {},
          bool index_was_zero = false) {
  line.fault = {reason, position, std::move(key), index_was_zero};
}

// The key part of a keyword parameter: left-adjusted, cut to 16 characters, the
// order suffix read and removed. False when the parse must stop.
bool read_key(ParsedLine& line, ParsedParam& p, std::size_t begin, std::size_t eq) {
  const std::string_view t = line.text;
  while (begin < eq && is_blank(t[begin])) ++begin;
  std::size_t end = std::min(eq, begin + key_length);
  while (end > begin && is_blank(t[end - 1])) --end;
  p.key_begin = begin;
  p.key_end = end;
  p.key_full_end = end;
  if (begin < end && is_sign_or_digit(t[begin])) {
    stop(line, LineFault::missing_comma_after, p.position);
    return false;
  }
  std::size_t s = begin + 1;
  while (s < end && !is_sign_or_digit(t[s])) ++s;
  if (s >= end) return true;
  // The order: an optional sign and one digit; the index: the digit after it.
  std::size_t d = s;
  int sign = 1;
  if (t[d] == '+' || t[d] == '-') {
    sign = t[d] == '-' ? -1 : 1;
    ++d;
  }
  if (d >= end || !is_digit(t[d])) {
    stop(line, LineFault::suffix_unreadable, p.position, std::string(t.substr(begin, end - begin)));
    return false;
  }
  p.suffix = true;
  p.order = sign * (t[d] - '0');
  p.index = 1;
  if (d + 1 < end && is_digit(t[d + 1])) {
    p.index = t[d + 1] - '0';
    if (p.index == 0) {
      p.index = 1;
      p.index_was_zero = true;
    }
  }
  p.key_end = s;
  return true;
}

// An array value: opens at the first "[" or "/" of the parameter, closes
// before the next "/" or "]" of the region. Sets the end of the parameter.
bool read_array(ParsedLine& line, ParsedParam& p, std::size_t& param_end) {
  const std::string& t = line.text;
  std::size_t open = p.value_begin;
  while (open < param_end && t[open] != '[' && t[open] != '/') ++open;
  const bool has_opener = open < param_end;
  const std::size_t first = has_opener ? open + 1 : p.value_begin;
  std::size_t close = first;
  while (close < line.region_end && t[close] != '/' && t[close] != ']') ++close;
  if (close >= line.region_end || all_blank(std::string_view(t).substr(first, close - first))) {
    stop(line, LineFault::not_an_array, p.position, std::string(key_entry(line.type, p.key).name));
    return false;
  }
  p.items_begin = first;
  p.items_end = close;
  const auto commas = std::count(t.begin() + first, t.begin() + close, ',');
  p.items = static_cast<int>(std::min<long>(commas + 1, max_array_items));
  // The text after the closer up to the next comma must pass the token check.
  param_end = find_in(t, ',', close + 1, line.region_end);
  if (!check(std::string_view(t).substr(close + 1, param_end - std::min(param_end, close + 1)))) {
    stop(line, LineFault::tokens_not_joined, p.position);
    return false;
  }
  p.value_end = param_end;
  return true;
}

// Three numbers: from the first character of the value that is not a blank,
// "[", "(" or "/", over the next two commas, up to the first "]" after them
// or the third comma.
void read_rgb(ParsedLine& line, ParsedParam& p, std::size_t& param_end) {
  const std::string& t = line.text;
  const std::size_t to = line.region_end;
  std::size_t b = p.value_begin;
  while (b < to && (is_blank(t[b]) || t[b] == '[' || t[b] == '(' || t[b] == '/')) ++b;
  std::size_t c1 = find_in(t, ',', b, to);
  std::size_t c2 = c1 < to ? find_in(t, ',', c1 + 1, to) : to;
  std::size_t end = to;
  if (c2 < to) end = std::min(find_in(t, ']', c2 + 1, to), find_in(t, ',', c2 + 1, to));
  p.items_begin = b;
  p.items_end = end;
  p.items = 3;
  p.value_end = end;
  param_end = find_in(t, ',', end, to);
}

// Whether text[b, e) holds a " " after a character other than " " and before
// another one. Without it the token check cannot fail: the part is one token.
bool has_gap(std::string_view t, std::size_t b, std::size_t e) {
  while (b < e && t[b] == ' ') ++b;
  while (e > b && t[e - 1] == ' ') --e;
  for (; b < e; ++b)
    if (t[b] == ' ') return true;
  return false;
}

// The end of a part: the first of the stop characters from b on (or the region
// end), and whether a " " follows the part's first character other than " ".
// Only then can the part hold two tokens.
template <char Stop1, char Stop2>
std::size_t part_end(std::string_view t, std::size_t b, std::size_t region_end, bool& blank_inside) {
  while (b < region_end && t[b] == ' ') ++b;
  bool space = false;
  for (; b < region_end; ++b) {
    const char c = t[b];
    if (c == Stop1 || c == Stop2) break;
    space |= c == ' ';
  }
  blank_inside = space;
  return b;
}

// Reads the parameters of the region in turn until an empty one, the end of
// the region or a fault.
void read_parameters(ParsedLine& line) {
  const std::string_view t = line.text;  // a view: the parameter list grows, the text does not
  const std::size_t table = table_number(line.type);
  const std::size_t region_end = line.region_end;
  const bool p_line = line.type == LineType::parameters;
  bool keyword_seen = false;
  int count = 0;
  std::size_t pos = line.params_begin;
  // Each parameter ends at a comma that the next one starts after, so the
  // region length bounds the loop.
  while (pos < region_end) {
    // The key part ends at the first "," or "="; a keyword parameter's value
    // part at the next ",". Only a part with a blank between two other
    // characters can hold two tokens and needs the token check.
    bool key_blank = false, value_blank = false;
    std::size_t end = part_end<',', '='>(t, pos, region_end, key_blank);
    std::size_t eq = ParsedLine::npos;
    if (end < region_end && t[end] == '=') {
      eq = end;
      end = part_end<',', ','>(t, eq + 1, region_end, value_blank);
    } else {
      std::size_t first = pos;
      while (first < end && is_blank(t[first])) ++first;
      if (first >= end) break;  // an empty parameter ends the reading
      eq = end;                 // the whole parameter is its value
      value_blank = key_blank;
    }
    // Filled in place; a parameter that stops the parse is taken off again.
    ParsedParam& p = line.params.emplace_back();
    p.position = ++count;
    if (eq < end) {
      if (key_blank && has_gap(t, pos, eq) && !check(t.substr(pos, eq - pos))) {
        stop(line, LineFault::tokens_not_joined, p.position);
        line.params.pop_back();
        return;
      }
      keyword_seen = true;
      p.keyword = true;
      if (!read_key(line, p, pos, eq)) {
        line.params.pop_back();
        return;
      }
      p.value_begin = eq + 1;
    } else {
      if (keyword_seen) {
        stop(line, LineFault::keyword_missing, p.position);
        line.params.pop_back();
        return;
      }
      p.value_begin = pos;
    }
    p.value_end = end;
    if (value_blank && has_gap(t, p.value_begin, end) && !check(line.value(p))) {
      stop(line, LineFault::tokens_not_joined, p.position, {}, p.index_was_zero);
      line.params.pop_back();
      return;
    }
    if (p_line) {
      // A p line binds keys, it has no table; a value without a key is refused.
      if (!p.keyword) {
        stop(line, LineFault::illegal_key, p.position);
        line.params.pop_back();
        return;
      }
    } else {
      const auto k = p.keyword ? find_key_in(table, line.key(p)) : positional_key(line.type, p.position);
      if (!k) {
        stop(line, LineFault::illegal_key, p.position, p.keyword ? key3(line.key(p)) : std::string(),
             p.index_was_zero);
        line.params.pop_back();
        return;
      }
      p.key = *k;
      // Only settings lines have keys of arrays and of three numbers.
      const ValueKind kind = line.type == LineType::settings ? key_tables[table].keys[p.key].kind : ValueKind::real;
      if (kind == ValueKind::array) {
        if (!read_array(line, p, end)) {
          line.fault.index_was_zero = p.index_was_zero;
          line.params.pop_back();
          return;
        }
      } else if (kind == ValueKind::rgb) {
        read_rgb(line, p, end);
      }
    }
    if (end >= region_end) break;
    pos = end + 1;
  }
}

// What a raw line holds before its end: its first "!", whether a control
// character (a tab or carriage return among them) comes before it, and the
// first "#" before it (npos: none).
struct LineMarks {
  std::size_t bang;
  bool control;
  std::size_t hash;
};

LineMarks find_marks(std::string_view raw) {
  const std::size_t bang = raw.find('!');
  const std::string_view before = raw.substr(0, bang);
  bool control = false;
  for (const char c : before) control |= static_cast<unsigned char>(c) < 0x20;
  return {bang == std::string_view::npos ? raw.size() : bang, control, before.find('#')};
}

}  // namespace

std::string_view ParsedLine::label() const {
  if (label_pos == npos) return {};
  return std::string_view(text).substr(label_pos, text_end - label_pos);
}

std::string_view ParsedLine::option() const {
  if (option_pos == npos) return {};
  const std::size_t b = option_pos + 2;
  const std::size_t e = label_pos == npos ? text_end : label_pos;
  if (b >= e) return {};
  return std::string_view(text).substr(b, e - b);
}

void parse_line(std::string_view raw, ParsedLine& line) {
  line.kind = LineKind::comment;
  line.type_char = ' ';
  line.type = LineType::end;
  line.label_pos = line.option_pos = line.params_begin = ParsedLine::npos;
  line.region_end = line.type_pos = 0;
  line.params.clear();
  line.fault.reason = LineFault::none;  // field by field: the key keeps its storage
  line.fault.position = 0;
  line.fault.key.clear();
  line.fault.index_was_zero = false;

  // A "!" ends the line; tabs and carriage returns are blanks. Positions are
  // kept in 32 bits: a longer line is read up to that length.
  raw = raw.substr(0, std::min(raw.size(), max_line_length));
  const LineMarks marks = find_marks(raw);
  const std::size_t cut = marks.bang;
  const bool control = marks.control;
  raw = raw.substr(0, cut);
  line.text.assign(raw);
  if (control)
    for (char& c : line.text)
      if (c == '\t' || c == '\r') c = ' ';
  const std::string& t = line.text;
  std::size_t e = t.size();
  while (e > 0 && is_blank(t[e - 1])) --e;
  line.text_end = e;

  std::size_t first = 0;
  while (first < e && is_blank(t[first])) ++first;
  if (first >= e || t[first] == '#') return;  // comment line

  line.kind = LineKind::data;
  line.type_pos = first;
  line.type_char = t[first];
  // The first "#" lies after the first character other than a blank, as it is no blank.
  if (marks.hash < e) line.label_pos = marks.hash;
  const auto type = line_type(line.type_char);
  if (!type) {
    stop(line, LineFault::illegal_component_code, 0);
    return;
  }
  line.type = *type;
  if (line.type == LineType::end) return;

  // The parameters start at the first character after the type that is not a
  // comma or blank, searched to the end of the line (the label part included).
  std::size_t b = first + 1;
  while (b < e && (t[b] == ',' || is_blank(t[b]))) ++b;
  if (b >= e) {
    if (needs_parameter(line.type)) stop(line, LineFault::incomplete, 0);
    return;
  }
  line.params_begin = b;
  // The character before "#" (and "%") is not read.
  std::size_t region_end = e;
  if (line.label_pos != ParsedLine::npos) region_end = line.label_pos - 1;
  if (is_include_line(line.type)) {
    const std::size_t to = line.label_pos == ParsedLine::npos ? e : line.label_pos;
    const std::size_t pct = find_in(t, '%', b, to);
    if (pct < to) {
      line.option_pos = pct;
      region_end = std::min(region_end, pct == 0 ? 0 : pct - 1);
    }
  }
  line.region_end = std::max(region_end, b);
  read_parameters(line);
}

ParsedLine parse_line(std::string_view line) {
  ParsedLine out;
  parse_line(line, out);
  return out;
}

std::string key3(std::string_view key) {
  key = key.substr(0, std::min<std::size_t>(3, key.size()));
  while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
  return std::string(key);
}

int line_fault_kind(LineFault reason) { return reason == LineFault::incomplete ? 2 : 3; }

std::string line_fault_message(const ParsedLine& line, std::string_view location) {
  const LineFaultInfo& f = line.fault;
  std::string s;
  switch (f.reason) {
    case LineFault::none: break;
    case LineFault::illegal_component_code:
      s = "Illegal component code '";
      s += line.type_char;
      s += "'!\\\\Found";
      s += location;
      break;
    case LineFault::incomplete:
      s = "Incomplete";
      s += trimmed_location(location);
      s += "  Ignored!";
      break;
    case LineFault::missing_comma_after:
      s = "Occured";
      s += short_location(location);
      s += " after parameter #";
      s += int_text(f.position);
      s += ".  Missing comma?";
      break;
    case LineFault::suffix_unreadable:
      s = "Occured";
      s += location;
      s += "\\\\Diffraction order in key \"";
      s += f.key;
      s += "\" must be a digit!";
      break;
    case LineFault::keyword_missing:
      s = "Keyword missing";
      s += location;
      break;
    case LineFault::illegal_key:
      s = "Illegal key \"";
      s += f.key;
      s += '"';
      s += location;
      break;
    case LineFault::tokens_not_joined: s = check_message(f.position, location); break;
    case LineFault::not_an_array:
      s.assign(1, '\'');
      s += f.key;
      s += "' must be an array!  Found";
      s += location;
      break;
  }
  return s;
}

std::string index_zero_message(std::string_view location) {
  std::string s = "Occured";
  s += location;
  s += "\\\\Index of incidence angle must not be 0.  Changed to 1.";
  return s;
}

std::string conversion_message(std::string_view key, std::string_view location) {
  std::string s = "Occured";
  s += short_location(location);
  s += " at or before parameter \"";
  s += key3(key);
  s += '"';
  return s;
}

}  // namespace lucetra::detail
