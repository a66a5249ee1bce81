// Colour table, dash-pattern table and the graphics state.
#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/document.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

namespace {

constexpr int max_table = 65535;       // largest table size (indices 0 to 65534)
constexpr std::size_t pattern_line_length = 64;

using detail::inum;
using detail::num;

// Output only while a document is open: definitions made between documents reach the
// next document through its prolog.
bool document_open() { return detail::state().page > 0; }

// The smallest power of two above n, limited to the largest table size.
int size_above(int n) {
  const unsigned p = std::bit_floor(static_cast<unsigned>(n));
  return static_cast<int>(std::min<unsigned>(2u * p, max_table));
}

const std::array<std::array<double, 3>, 16> default_colours = {{
    {1, 1, 1},     {0, 0, 0},       {1, 0, 0},       {0, 1, 0},
    {0, 0, 1},     {1, 1, 0},       {1, 0, 1},       {0, 1, 1},
    {1, 0.6, 0},   {0.6, 0.1, 0.8}, {0.6, 1, 0.1},   {0.6, 0.3, 0.2},
    {0.5, 1, 0.8}, {0.5, 0.5, 0.5}, {0.8, 0.8, 0.8}, {1, 1, 1},
}};

const char* const default_patterns[8] = {"[]0.",          "[30 10]0.",      "[20]0.",
                                         "[7 13]0.",      "[6 7 6 11]0.",   "[20 7 6 7]0.",
                                         "[20 7 6 7 6 7]0.", "[20 7 6 7 6 7 6 7]0."};

// Grows the colour table: to the power of two above n when n is given, else doubled. False
// after a fatal message.
bool alloc_ct(std::optional<int> n) {
  auto& s = detail::state();
  const int wanted = n.value_or(s.ct_size);
  const int old_size = s.ct_size;
  if (n) {
    s.ct_size = n.value() >= 1 ? size_above(n.value()) : std::min(2 * s.ct_size, max_table);
  } else {
    s.ct_size = std::min(2 * s.ct_size, max_table);
  }
  if (wanted >= s.ct_size) {
    detail::fatal("Maximum size of color table exceeded!");
    s.ct_size = old_size;  // reached only while messages are suppressed: the table stays as it was
    return false;
  }
  if (document_open()) ps_out({inum(s.ct_size) + "/CT RA"});
  qvutil::BoundedVector<ct_entry> t;
  try {
    t.allocate(0, s.ct_size - 1, ct_entry{});
  } catch (const std::bad_alloc&) {
    detail::fatal("(Re)allocation of color table failed!");
    s.ct_size = old_size;
    return false;
  }
  for (int i = 0; i < old_size && s.ct.allocated(); ++i) t(i) = s.ct(i);
  s.ct = std::move(t);
  return true;
}

// Components limited to 0 to 1; a warning when one lies outside by more than the tolerance.
std::array<double, 3> check_rgb(const std::array<double, 3>& rgb) {
  bool bad = false;
  for (double c : rgb)
    if (!(c <= 1.000001 && c >= -1e-6)) bad = true;  // also catches values that are not numbers
  if (bad) ps_msg(1, "Illegal rgb value (< 0. or > 1.)!  Forced to 0. <= rgb <= 1.");
  std::array<double, 3> out{};
  for (int k = 0; k < 3; ++k) out[k] = std::isnan(rgb[k]) ? 0.0 : std::clamp(rgb[k], 0.0, 1.0) + 0.0;
  return out;
}

// Number of dash lengths between the opening "[" and the first "]" (or the end).
int dash_elements(const std::string& pattern) {
  std::size_t b = pattern.find('[');
  b = b == std::string::npos ? 0 : b + 1;
  std::size_t e = pattern.find(']', b);
  if (e == std::string::npos) e = pattern.size();
  int count = 0;
  bool in_word = false;
  for (std::size_t k = b; k < e; ++k) {
    const bool blank = pattern[k] == ' ' || pattern[k] == '\t';
    if (!blank && !in_word) ++count;
    in_word = !blank;
  }
  return count;
}

// One PostScript number at the start of t (sign, digits with at most one point, exponent),
// its length in len; nullopt when t does not start with one or it is beyond the doubles.
std::optional<double> leading_number(std::string_view t, std::size_t& len) {
  auto digit = [&t](std::size_t i) { return i < t.size() && std::isdigit(static_cast<unsigned char>(t[i])); };
  std::size_t i = 0, digits = 0;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  while (digit(i)) ++i, ++digits;
  if (i < t.size() && t[i] == '.') ++i;
  while (digit(i)) ++i, ++digits;
  if (digits == 0) return std::nullopt;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t j = i + 1;
    if (j < t.size() && (t[j] == '+' || t[j] == '-')) ++j;
    if (!digit(j)) return std::nullopt;
    while (digit(j)) ++j;
    i = j;
  }
  const std::string_view number = t.substr(t[0] == '+' ? 1 : 0, t[0] == '+' ? i - 1 : i);
  double v = 0.0;
  const auto r = std::from_chars(number.data(), number.data() + number.size(), v);
  if (r.ec != std::errc() || r.ptr != number.data() + number.size()) return std::nullopt;
  len = i;
  return v;
}

// True when the pattern text is what the interpreter takes as a dash pattern: "[", lengths
// separated by blanks, "]", optionally an offset. The lengths are not negative and not all zero,
// and every number lies within the page's reach; anything else would stop the document where
// the pattern is selected.
bool dash_pattern(std::string_view t) {
  auto blanks = [&t](std::size_t i) {
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    return i;
  };
  auto in_reach = [](double v) { return std::fabs(v) <= detail::largest_page_value; };
  std::size_t i = blanks(0);
  if (i >= t.size() || t[i] != '[') return false;
  i = blanks(i + 1);
  bool any = false, nonzero = false;
  while (i < t.size() && t[i] != ']') {
    std::size_t len = 0;
    const std::optional<double> v = leading_number(t.substr(i), len);
    if (!v || *v < 0 || !in_reach(*v)) return false;
    any = true;
    nonzero = nonzero || *v > 0;
    i += len;
    if (i < t.size() && t[i] != ']' && t[i] != ' ' && t[i] != '\t') return false;
    i = blanks(i);
  }
  if (i >= t.size() || (any && !nonzero)) return false;
  i = blanks(i + 1);
  if (i < t.size()) {
    std::size_t len = 0;
    const std::optional<double> offset = leading_number(t.substr(i), len);
    if (!offset || !in_reach(*offset)) return false;
    i = blanks(i + len);
  }
  return i == t.size();
}

// Grows or shrinks the pattern table to slots 0 to size-1, keeping its contents.
void resize_patterns(int size) {
  auto& s = detail::state();
  s.pt = qvutil::alloc_lv(s.pt, size - 1, 0, false);
  s.pt_str = qvutil::alloc_ca(s.pt_str, size - 1, 0, "");
}

}  // namespace

int set_color(std::optional<std::array<double, 3>> rgb, std::optional<int> index, std::optional<int> use) {
  qvutil::TraceScope trace("PS_COLOR");
  auto& s = detail::state();
  detail::ensure_colour_table();
  int i = -1;
  if (rgb) {
    if (index) {
      i = *index;
      if (*index >= s.ct_size && !alloc_ct(*index)) return -1;
    }
    if (i < 0) {
      int free_entry = -1;
      for (int k = 0; k < s.ct_size; ++k)
        if (s.ct(k).def == 0) {
          free_entry = k;
          break;
        }
      if (free_entry <= 0) {
        i = s.ct_size;
        if (!alloc_ct(std::nullopt)) return -1;
      } else {
        i = free_entry;
      }
    }
    const auto c = check_rgb(*rgb);
    s.ct(i).rgb = c;
    s.ct(i).def = 1;
    if (document_open())
      ps_out({"CT", inum(i), "[", num(c[0], "F*3"), num(c[1], "F*3"), num(c[2], "F*3"), "] put"});
  } else if (index) {
    i = *index;
    if (i < 0 || i >= s.ct_size) {
      ps_msg(2, "Color index " + inum(i) + " outside current range of color table!  Set to 0 .");
      i = 0;
    } else if (!use || *use != 0) {
      if (s.ct(i).def == 0) {
        ps_msg(2, "Color for index " + inum(i) + " undefined!");
        i = 0;
      }
    } else {
      s.ct(i).def = 0;
    }
  }
  if (use && *use != 0) {
    detail::default_ps_init();
    if (document_open()) ps_out({inum(i), "SC"});
  }
  return i;
}

void get_color(std::array<double, 3>& rgb, int index) {
  auto& s = detail::state();
  if (!s.ct.allocated()) set_color();
  qvutil::TraceScope trace("PS_COLOR");
  rgb = {0.0, 0.0, 0.0};
  if (index < 0 || index >= s.ct_size) {
    ps_msg(2, "Illegal color index " + inum(index) + " !");
  } else if (s.ct(index).def == 0) {
    ps_msg(2, "Color of index " + inum(index) + " not set!");
  } else {
    rgb = s.ct(index).rgb;
  }
}

int ps_pattern(std::optional<std::string> pattern, std::optional<int> index, std::optional<int> use) {
  qvutil::TraceScope trace("PS_PATTERN");
  detail::default_ps_init();
  auto& s = detail::state();
  if (!s.pt.allocated()) {  // freed with the last document: a fresh table of eight slots
    s.pt_size = 8;
    detail::create_pattern_table();
  }
  int i = 0;
  if (!pattern) {
    if (!index) {
      ps_msg(1, "Missing argument(s)!");
    } else if (*index < 0 || *index >= s.pt_size) {
      ps_msg(2, "Pattern index " + inum(*index) + " outside current range of pattern table!  Set to 0 .");
    } else if (s.pt(*index)) {
      i = *index;
    } else {
      ps_msg(2, "Pattern for index " + inum(*index) + " undefined!");
    }
  } else {
    const std::string text(qvutil::trim_right(*pattern));
    if (!dash_pattern(text)) {
      ps_msg(2, "Parameter pattern is not a dash pattern (lengths in brackets and an offset)!  Ignored.");
      if (use && *use != 0 && document_open()) ps_out({"0 LP"});
      return 0;
    }
    if (dash_elements(text) > 11) ps_msg(2, "Maximum number (11) of elements in dash pattern exceeded!  Ignored.");

    // The slot, and the table size it needs.
    int size = s.pt_size;
    if (!index) {
      int free_slot = -1;
      for (int k = 0; k < s.pt_size; ++k)
        if (!s.pt(k)) {
          free_slot = k;
          break;
        }
      if (free_slot <= 0) {
        if (s.pt_size >= max_table) {
          detail::fatal("Maximum size of pattern table exceeded!");
          return -1;
        }
        i = s.pt_size;
        size = std::min(2 * s.pt_size, max_table);
      } else {
        i = free_slot;
      }
    } else {
      i = *index;
      if (i < 0) {
        ps_msg(2, "Illegal pattern index " + inum(i) + " !  Ignored.");
        return i;
      }
      if (i >= max_table) {
        detail::fatal("Maximum size of pattern table exceeded!");
        return -1;
      }
      if (i >= s.pt_size) size = size_above(i);
    }

    // The definition line; one that the table cannot hold whole is refused rather than
    // cut into an unclosed array.
    const std::size_t close = text.find(']');
    const bool bare = close == std::string::npos || text.find_first_not_of(' ', close + 1) == std::string::npos;
    const std::string line = "PT " + inum(i) + " [" + text + (bare ? "0.] put" : "] put");
    if (line.size() > pattern_line_length) {
      ps_msg(1, "Dash pattern definition longer than 64 characters!  Ignored.");
      i = 0;
    } else {
      if (size != s.pt_size) {
        s.pt_size = size;
        resize_patterns(size);
        if (document_open()) ps_out({inum(size) + "/PT RA"});
      }
      s.pt(i) = true;
      s.pt_str(i) = qvutil::pad_to(line, pattern_line_length);
      if (document_open()) ps_out({line});
    }
  }
  if (use && *use != 0 && document_open()) ps_out({inum(i), "LP"});
  return i;
}

void ps_set(const PsSetArgs& a) {
  qvutil::TraceScope trace("PS_SET");
  if (detail::FiniteCheck{}("size", a.size)("lw", a.lw)("miter", a.miter).refused("Ignored.")) return;
  detail::default_ps_init(a.prt ? std::optional<std::string_view>(*a.prt) : std::nullopt);
  auto& s = detail::state();
  if (detail::PageCheck{}("size", a.size, s.gsf)("lw", a.lw, s.gsf).refused("Ignored.")) return;
  // A size of 0 or below leaves the font size; a positive one must be large enough to show.
  if (a.size && *a.size > 0 && detail::ScaleCheck{}("size", *a.size, s.gsf).refused("Ignored.")) return;
  const bool out = document_open();

  if (a.color) set_color(std::nullopt, *a.color, 1);

  if (a.sr && !a.sr->empty()) {
    const char c = (*a.sr)[0];
    if (c == 's' || c == 'S') {
      s.scfi_s = s.cfi;
      s.scfs_s = s.cfs;
    } else if (c == 'r' || c == 'R') {
      if (s.scfi_s != 0) s.cfi = s.scfi_s;
      if (s.scfs_s != 0) s.cfs = s.scfs_s;
      s.scfi_s = 0;
      s.scfs_s = 0.0;
    }
  }

  int f = a.font.value_or(0);
  if (a.fontname) f = detail::font_by_name(*a.fontname);
  const bool size_given = a.size && *a.size > 0;
  if (f < 1) {
    if (size_given && *a.size != s.cfs && out) ps_out({inum(s.cfi), detail::size_num(s.gsf * *a.size), "SF"});
    if (size_given) s.cfs = *a.size;
  } else if (f > s.nopf) {
    ps_msg(2, "Illegal font index " + inum(f) + " !");
  } else {
    s.cfi = f;
    if (s.fnt.allocated() && f >= s.fnt.lbound() && f <= s.fnt.ubound() && s.fnt(f).reenc != 1) {
      if (out) ps_out({inum(f), "RE"});
      s.fnt(f).reenc = 1;
    }
    if (size_given) s.cfs = *a.size;
    if (out) ps_out({inum(f), detail::size_num(s.gsf * s.cfs), "SF"});
  }

  if (a.prt) s.prt_ = qvutil::pad_to(qvutil::c2l(*a.prt), 3);

  if (a.lw) {
    s.clw = *a.lw;
    if (out) ps_out({num(s.gsf * *a.lw), "LW"});
  }
  // Caps and joins beyond the three the interpreter knows would stop the document.
  auto line_style = [out](const char* name, const std::optional<int>& v, const char* op) {
    if (!v) return;
    if (*v < 0 || *v > 2)
      ps_msg(2, std::string("Parameter ") + name + " is not 0, 1 or 2!  Ignored.");
    else if (out)
      ps_out({inum(*v), op});
  };
  line_style("cap", a.cap, "LC");
  line_style("join", a.join, "LJ");
  if (a.miter && out) ps_out({num(1.0 / std::max(std::abs(std::sin(*a.miter / 2.0)), 1e-6)), "ML"});

  if (a.pattern) {
    const int p = *a.pattern;
    if (p < 0 || p >= s.pt_size) {
      ps_msg(2, "Pattern index " + inum(p) + " outside current range of pattern table!  Ignored.");
    } else if (s.pt.allocated() && p <= s.pt.ubound() && s.pt(p)) {
      if (out) ps_out({inum(p), "LP"});
    } else {
      ps_msg(2, "Pattern for index " + inum(p) + " undefined!");
    }
  }
}

namespace detail {

void ensure_colour_table() {
  auto& s = state();
  if (s.ct.allocated()) return;
  s.ct_size = 16;
  s.ct.allocate(0, s.ct_size - 1, ct_entry{});
  for (int k = 0; k < 16; ++k) s.ct(k) = ct_entry{default_colours[k], 1};
  s.lg2 = std::log10(2.0);
}

std::string colour_line(int i) {
  auto& s = state();
  std::string line = "CT ";
  const std::string idx = inum(i);
  if (idx.size() < 3) line.append(3 - idx.size(), ' ');
  line += idx + " [";
  for (double c : s.ct(i).rgb) {
    char buf[32];
    auto r = std::to_chars(buf, buf + sizeof buf, c + 0.0, std::chars_format::fixed, 3);
    std::string v(buf, r.ptr);
    if (v.size() < 6) line.append(6 - v.size(), ' ');
    line += v;
  }
  return line + "] put";
}

int write_prolog_colours() {
  auto& s = state();
  ensure_colour_table();
  int highest = 0;
  for (int i = 1; i < s.ct_size; ++i)
    if (s.ct(i).def != 0) {
      ps_out({colour_line(i)});
      highest = i;
    }
  return highest > 0 ? highest + 1 : s.ct_size;
}

void create_pattern_table() { resize_patterns(state().pt_size); }

void define_default_patterns() {
  auto& s = state();
  for (int k = 0; k < 8; ++k) ps_pattern(default_patterns[k], k);
  // Patterns kept from an earlier file of this process: the new prolog's array holds
  // only the defaults, so the kept definitions are sent again.
  for (int k = 8; k < s.pt_size && s.pt.allocated(); ++k)
    if (s.pt(k)) ps_out({std::string(qvutil::trim_right(s.pt_str(k)))});
}

void write_page_additions(int ncsp) {
  auto& s = state();
  if (s.ct.allocated()) {
    if (s.ct_size > 16) ps_out({inum(s.ct_size) + "/CT RA"});
    for (int i = std::max(ncsp, 0); i < s.ct_size; ++i)
      if (s.ct(i).def != 0) ps_out({colour_line(i)});
  }
  if (s.pt.allocated()) {
    if (s.pt_size > 8) ps_out({inum(s.pt_size) + "/PT RA"});
    for (int i = 8; i < s.pt_size; ++i)
      if (s.pt(i)) ps_out({std::string(qvutil::trim_right(s.pt_str(i)))});
  }
}

void free_tables() {
  auto& s = state();
  s.pt.release();
  s.pt_str.release();
  s.fr.release();
  s.ct.release();
  s.ct_size = 0;
}

int font_by_name(std::string_view name) {
  auto& s = state();
  std::string t(name);
  const std::size_t first = t.find_first_not_of(' ');
  t = first == std::string::npos ? std::string() : qvutil::c2u(qvutil::trim_right(t.substr(first)));
  int best = 1;
  std::size_t best_pos = 0;
  if (!s.fnt.allocated()) return best;
  for (int k = s.fnt.lbound(); k <= s.fnt.ubound(); ++k) {
    const std::string abbr = qvutil::pad_to(s.fnt(k).abbr, 4);
    const std::size_t at = abbr.find(t);
    const std::size_t pos = at == std::string::npos ? 0 : at + 1;
    if (pos > best_pos) {
      best_pos = pos;
      best = k;
    }
  }
  return best;
}

}  // namespace detail
}  // namespace qvplot
