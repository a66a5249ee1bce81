// Print formats: the column key table, outform and the heading lines.
#include <algorithm>
#include <charconv>
#include <cmath>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

using U = ColumnKey::Unit;
using C = ColumnClass;

// The position of an entry is its column code, the number outform stores in iout, so reordering or
// inserting entries changes every later code and the code_ constants below must move with them.
// Entry 0 stands for an unknown key. Keys are case-sensitive: "ang" is 17, "Ang" is 18.
constexpr ColumnKey keys[column_codes] = {
    {"", "", U::none, C::none},          {"lb", "label", U::none, C::label},
    {"rs", " rs", U::none, C::integer},  {"s1", "s1", U::none, C::integer},
    {"s2", "s2", U::none, C::integer},   {"act", "a", U::none, C::action},
    {"Act", "asoi", U::none, C::action}, {"med", "md", U::none, C::medium},
    {"md", "md", U::none, C::medium},    {"cp", "cp", U::none, C::integer},
    {"rd", "rd", U::length, C::number},  {"w0t", "w0t", U::length, C::number},
    {"w1t", "w1t", U::length, C::number}, {"w2t", "w2t", U::length, C::number},
    {"z0t", "z0t", U::length, C::number}, {"z1t", "z1t", U::length, C::number},
    {"z2t", "z2t", U::length, C::number}, {"ang", "ang", U::angle, C::number},
    {"Ang", "Ang", U::angle, C::number}, {"C1t", "C1t", U::per_length, C::number},
    {"C2t", "C2t", U::per_length, C::number}, {"R1t", "R1t", U::length, C::number},
    {"R2t", "R2t", U::length, C::number}, {"pw", "power[W]", U::none, C::number},
    {"pd", "pd", U::per_area, C::number}, {"ph", "phas", U::angle, C::number},
    {"w0s", "w0s", U::length, C::number}, {"w1s", "w1s", U::length, C::number},
    {"w2s", "w2s", U::length, C::number}, {"z0s", "z0s", U::length, C::number},
    {"z1s", "z1s", U::length, C::number}, {"z2s", "z2s", U::length, C::number},
    {"C1s", "C1s", U::per_length, C::number}, {"C2s", "C2s", U::per_length, C::number},
    {"R1s", "R1s", U::length, C::number}, {"R2s", "R2s", U::length, C::number},
    {"tpp", "tpp", U::length, C::number}, {"ipp", "ipp", U::length, C::number},
    {"x1", "x1", U::length, C::number},  {"y1", "y1", U::length, C::number},
    {"x2", "x2", U::length, C::number},  {"y2", "y2", U::length, C::number},
    {"pa", "p_abs[W]", U::none, C::number}, {"tlt", "f_tlt", U::length, C::number},
    {"tls", "f_tls", U::length, C::number}, {"dx", "dx", U::length, C::number},
    {"dy", "dy", U::length, C::number},  {"an1", "an1", U::angle, C::number},
    {"an2", "an2", U::angle, C::number}, {"Gp1", "Gp1", U::angle, C::number},
    {"Gp2", "Gp2", U::angle, C::number}, {"Gp1t", "Gp1t", U::angle, C::number},
    {"Gp1s", "Gp1s", U::angle, C::number}, {"Gp2t", "Gp2t", U::angle, C::number},
    {"Gp2s", "Gp2s", U::angle, C::number}, {"gp1t", "gp1t", U::angle, C::number},
    {"gp1s", "gp1s", U::angle, C::number}, {"gp2t", "gp2t", U::angle, C::number},
    {"gp2s", "gp2s", U::angle, C::number},
};

// Positions in keys of the columns that outform treats differently from the rest of their class.
constexpr int code_rs = 2, code_cp = 9, code_Ang = 18;
constexpr int default_digits = 4, min_digits = 3, default_label = 16, min_label = 12, max_label = 32;

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == ','; }

// The number after "_": below 3 it is 3; without a readable integer, the default.
int digits_after_underscore(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  // std::from_chars accepts a minus sign but no plus sign, so a leading plus is dropped first.
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int n = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
  // The whole rest must be one integer: "5x", an empty rest or a number too large for int gives 4
  // digits.
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return default_digits;
  return std::max(n, min_digits);
}

// Integer columns of surface or component numbers: the digits of max(count, 200) plus 1.
int count_width(int count) {
  // A count of 50 is raised to 200, whose log10 has the floor 2, giving width 4; a count of 1000
  // gives 5. The floor of 200 keeps the width the same for all small setups.
  return static_cast<int>(std::floor(std::log10(std::max(static_cast<double>(count), 200.0)))) + 2;
}

// Ends one heading piece of format k.
void finish_heading_piece(trace_state& t, int k, std::string& line, bool first, bool last) {
  // Format 1 only collects its pieces, which show_heading sends once outform has read the whole
  // format. The other formats write each piece to the file at once, or drop it when no file is
  // named or the unit is negative.
  if (k == 1) {
    trace_stores().hdline.push_back(line);
    t.nhdl = static_cast<int>(trace_stores().hdline.size());
    return;
  }
  if (!t.file_named || t.unit < 0) return;
  // The mark replaces whatever stands in position 1. With "rs" as first column that is the leading
  // blank of its stem " rs".
  if (first) line[0] = '#';
  qvutil::write_record(t.unit, qvutil::trim_right(line), last);
}

}  // namespace

// A code outside the table yields entry 0, whose class none makes outform reject the column, so
// callers need no range check.
const ColumnKey& column_key(int code) { return keys[code >= 0 && code < column_codes ? code : 0]; }

// Returns 0 for an empty or unknown key; the search starts at 1 because entry 0 has an empty key.
int column_code(std::string_view key) {
  if (key.empty()) return 0;
  for (int c = 1; c < column_codes; ++c)
    if (key == keys[c].key) return c;
  return 0;
}

// Builds the heading from the stem and the unit in brackets, with ul as length unit and ua as
// angle unit.
std::string column_heading(int code, std::string_view ul, std::string_view ua) {
  const ColumnKey& k = column_key(code);
  std::string h = k.stem;
  const auto unit = [&h](std::string_view open, std::string_view name, std::string_view close) {
    h.append(open).append(name).append(close);
  };
  switch (k.unit) {
    case U::none: break;
    case U::length: unit("[", ul, "]"); break;
    case U::angle: unit("[", ua, "]"); break;
    case U::per_length: unit("[1/", ul, "]"); break;
    case U::per_area: unit("[W/", ul, "^2]"); break;
  }
  // Headings hold at most 10 characters. With "mm", "pd[W/mm^2]" just fits; a longer unit name
  // loses its closing characters.
  return h.substr(0, std::min<std::size_t>(h.size(), 10));
}

// Writes text from the 1-based position pos and blanks everything after it, so a line must be
// filled from left to right.
void put_text(std::string& line, int pos, std::string_view text) {
  line.resize(line_length, ' ');
  if (pos < 1) {
    // Characters that would fall left of position 1 are cut off: at pos -1 the first two go and
    // the rest starts at 1.
    const std::size_t cut = static_cast<std::size_t>(1 - pos);
    text = cut >= text.size() ? std::string_view() : text.substr(cut);
    pos = 1;
  }
  if (pos > line_length) return;
  const std::size_t at = static_cast<std::size_t>(pos - 1);
  const std::size_t n = std::min(text.size(), line.size() - at);
  line.replace(at, line.size() - at, std::string(line.size() - at, ' '));
  line.replace(at, n, text.substr(0, n));
}

// The result is a 1-based position, and 1 for a blank line.
int after_last_nonblank(std::string_view line) {
  return static_cast<int>(qvutil::trim_right(line).size()) + 1;
}

// Right-justifies n in w positions. A number that needs more room widens the field instead of
// being cut: 12345 with w = 3 takes 5 positions, and a negative w counts as 0.
std::string integer_field(int n, int w) {
  char buf[16];
  const auto end = std::to_chars(buf, buf + sizeof buf, n).ptr;  // room for every int
  const std::size_t len = static_cast<std::size_t>(end - buf);
  const std::size_t width = std::max(len, static_cast<std::size_t>(std::max(w, 0)));
  return std::string(width - len, ' ') + std::string(buf, len);
}

// Translates format k (counted from 1) into iout and its heading pieces. The first column_slots
// entries of iout take the column codes, ended by a 0, and the entries from column_slots on take
// the widths at the same offsets.
void outform(trace_state& t, int k, std::string_view ul) {
  auto& ts = trace_stores();
  const auto& s = store_state();
  const std::string& text = s.output[static_cast<std::size_t>(k - 1)];
  auto& iout = ts.iout[static_cast<std::size_t>(k - 1)];
  const std::string ua = std::string(qvutil::trim_right(s.ua));

  std::string line(line_length, ' ');
  int i = 0;
  std::size_t j = 0;
  int p = 1;
  bool first_piece = true;
  ts.hdline.clear();
  t.nhdl = 0;

  // Each pass reads one token; the text has at most 128 characters, so the loop ends.
  for (;;) {
    // i is the 1-based number of the column being read. It is raised before the token is judged,
    // so an illegal token has to give its number back.
    ++i;
    int w = 0, n = default_digits;
    bool underscore = false;
    while (j < text.size() && is_separator(text[j])) ++j;
    const bool ended = j >= text.size();
    std::size_t e = j;
    while (e < text.size() && !is_separator(text[e])) ++e;
    // Only 10 characters of a token count, but e marks its real end, so the remainder is skipped
    // and not read as another column.
    std::string token = ended ? std::string() : text.substr(j, std::min<std::size_t>(e - j, 10));
    // A token that opens a quote the rest of the format never closes cannot be read as text.
    if (!ended && (text[j] == '\'' || text[j] == '"') && text.find(text[j], j + 1) == std::string::npos) {
      lq_fatal(k == 1 ? "It occured while parsing 'print'!" : "It occured while parsing 'write'!");
      return;
    }
    // The limit is tested before a column is placed, so a heading that starts within it may still
    // run past. The end of the text also closes a piece, which gives even an empty format one
    // blank heading.
    if (p > piece_limit || ended) {
      finish_heading_piece(t, k, line, first_piece, ended);
      first_piece = false;
      line.assign(line_length, ' ');
      p = 2;
    }
    if (ended) break;

    const std::size_t u = token.find('_');
    if (u != std::string::npos) {
      underscore = true;
      n = digits_after_underscore(std::string_view(token).substr(u + 1));
      token.resize(u);
      // Only the label column uses w: "lb_5" gives 12, "lb_20" gives 20 and "lb_40" gives 32.
      w = std::clamp(n, min_label, max_label);
    }
    int code = column_code(token);
    if (code != 0 && i > max_columns) code = 0;  // no slot left for a further column
    const std::string heading = column_heading(code, ul, ua);
    const int h = static_cast<int>(heading.size()) + 1;
    iout[static_cast<std::size_t>(i - 1)] = code;
    int& width = iout[static_cast<std::size_t>(column_slots + i - 1)];

    // Moves p past the column first and then sets the heading so that one blank remains before p.
    // A heading wider than its column reaches back to the left: with p = 1 and an advance of 9,
    // "pd[W/mm^2]" would start at -1 and shows as "[W/mm^2]".
    const auto right = [&](int advance) {
      p += advance;
      put_text(line, p - h, heading);
    };
    switch (column_key(code).cls) {
      case C::none:
        lq_msg(1, "Illegal print format '" + std::string(qvutil::trim_right(token)) + "' specified! Ignored.");
        iout[static_cast<std::size_t>(i - 1)] = 0;
        width = 0;
        // The next token reuses this slot, so the codes stay without gaps; a 0 between them would
        // read as the end of the list.
        --i;
        break;
      case C::label:
        if (!underscore) w = default_label;
        width = w;
        put_text(line, p, heading);
        p += std::max(h, w + 1);
        break;
      case C::integer:
        // For "rs" the number after the underscore sets the width: "rs_5" gives 6, capped at
        // max_integer_width. The other integer columns ignore it and follow the surface or
        // component count.
        if (code == code_rs)
          width = underscore ? std::min(n + 1, max_integer_width) : 4;
        else
          width = count_width(code == code_cp ? s.noc : s.ns);
        right(width);
        break;
      case C::action:
        width = 0;
        put_text(line, p, heading);
        p += std::max(h, 1);
        break;
      case C::medium:
        width = 3;  // data lines give the medium number 3 positions, so the heading does too
        put_text(line, p, heading);
        p += 3;
        break;
      case C::number:
        width = n;
        // A number with n digits takes n + 6 positions, 10 by default; "Ang" takes one more.
        right(n + 6 + (code == code_Ang ? 1 : 0));
        break;
    }
    j = e;
  }
  // The pass that met the end of the text had already raised i, so this is the slot after the last
  // column. With max_columns columns it is index max_columns, so column_slots must be larger than
  // that.
  iout[static_cast<std::size_t>(i - 1)] = 0;

  if (k != 1) return;
  const std::string_view name = s.bm(ts.ib_).nm;
  // Drops the first character of the beam name and any trailing blanks and ">": "xabc> " becomes
  // "abc". A name with nothing beyond its first character gives an empty part.
  std::size_t m = name.find_last_not_of("> ");
  const std::string part = m == std::string::npos || m < 1 ? std::string() : std::string(name.substr(1, m));
  std::string title = "Beam # " + num(ts.ib_) + ": " + part;
  title = title.substr(0, std::min<std::size_t>(title.size(), line_length));
  lq_msg(0, "\\\\" + std::string(qvutil::trim_right(title)));
  show_heading(t);
}

void show_heading(const trace_state& t) {
  const auto& h = trace_stores().hdline;
  // nhdl belongs to the trace state, which thermal_prepass copies back, while hdline lives in the
  // stores; the smaller count keeps the index inside hdline.
  const int n = std::min(t.nhdl, static_cast<int>(h.size()));
  for (int i = 0; i < n; ++i) {
    const std::string_view piece = qvutil::trim_right(h[static_cast<std::size_t>(i)]);
    if (i + 1 < n)
      lq_msg(0, piece, std::nullopt, "no");
    else
      lq_msg(0, piece);
  }
}

}  // namespace lucetra::detail
