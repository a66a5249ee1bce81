/*
 * Turns plain values into the text of a FINESSE input file and reads a few short records back.
 * Numbers become trimmed texts, surface numbers become keys, and keys become component and node
 * names; the line functions then join these ready words with blanks, and with_comment can set a
 * comment behind a finished line. On the reading side, kat_build and katini_lambda return an empty
 * optional for input they do not accept. No function keeps state, so the caller carries a cavity
 * line from one call to the next.
 */
#include "lucetra/export/detail/kat_lines.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>

#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

namespace {

bool is_control(char c) {
  // Where char is signed, a byte from 128 up is negative and would count as below 32; the cast
  // keeps such bytes out of the controls.
  const auto u = static_cast<unsigned char>(c);
  return u < 32 || u == 127;
}

// Words joined by single blanks.
std::string joined(std::initializer_list<std::string_view> words) {
  std::string s;
  for (auto w : words) {
    // An empty first word leaves no leading blank, but an empty later word still adds its
    // separator, so callers pass non-empty words.
    if (!s.empty()) s += ' ';
    s += w;
  }
  return s;
}

}  // namespace

char mirror_letter(int port) { return port == 2 ? 'b' : 'f'; }

char splitter_letter(int port) {
  static constexpr char letters[] = {'w', 'n', 'e', 's'};
  // The clamp keeps the index inside the array: port 0 gives 'w' and port 7 gives 's'.
  return letters[std::clamp(port, 1, 4) - 1];
}

std::string kat_real(double x) {
  std::string t(qvutil::trim_right(qvutil::r2c(x)));
  // The zero texts of the E formats (".E0", "0.E0", "-.E0") carry no digit other than
  // zeros before the exponent; FINESSE gets a plain "0".
  const std::size_t e = t.find_first_of("Ee");
  const std::string_view mantissa = std::string_view(t).substr(0, e);
  // Only the mantissa is searched, since exponent digits say nothing about zero. A nonzero x that
  // the format rounds to zeros alone also becomes "0".
  if (x == 0.0 || mantissa.find_first_of("123456789") == std::string_view::npos) return "0";
  return t;
}

std::string kat_index(double n) { return std::string(qvutil::trim_right(qvutil::r2c(n, "F*6"))); }

std::string kat_int(int n) { return std::string(qvutil::trim_right(lucetra::i2c(n))); }

std::string without_controls(std::string_view s, std::optional<char> replacement) {
  std::string out;
  out.reserve(s.size());
  for (char c : s) {
    if (!is_control(c))
      out += c;
    else if (replacement)
      out += *replacement;
  }
  return out;
}

std::string with_comment(std::string_view code, std::string_view comment) {
  std::string line(qvutil::trim_right(code));
  const std::size_t n = line.size();
  // Columns count from 1. The integer division rounds n + 2 up to a multiple of 8: n = 38 gives
  // 40, n = 39 gives 48. As c is at least n + 2, the resize below never cuts the code and leaves
  // at least one blank before the comment.
  const std::size_t c = std::max<std::size_t>(40, 8 * ((n + 2 + 7) / 8));
  line.resize(c - 1, ' ');
  line += comment;
  return std::string(qvutil::trim_right(std::string_view(line).substr(0, kat_line_length)));
}

std::string kat_file_name(std::string_view file, std::string_view psout, int ib) {
  std::string stem;
  const std::size_t first = file.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    stem = (std::string(qvutil::trim_right(psout)) + "_" + kat_int(ib)).substr(0, kat_file_length);
  } else {
    stem = file.substr(first, kat_file_length);
    const std::size_t dot = stem.rfind('.');
    // Only a last extension of exactly ".kat", in lower case, is dropped, with blanks allowed
    // after it: "run.kat  " gives "run", while "a.kat.b" stays whole. This keeps the ending from
    // being doubled below.
    if (dot != std::string::npos && stem.compare(dot, 4, ".kat") == 0 &&
        stem.find_first_not_of(' ', dot + 4) == std::string::npos)
      stem.resize(dot);
  }
  return without_controls((std::string(qvutil::trim_right(stem)) + ".kat").substr(0, kat_file_length), '_');
}

std::string component_key(int sf, int reuse) {
  std::string key = kat_int(sf).substr(0, kat_node_length);
  // Reuse 1 gives code 65, 'A', so surface 12 yields "12A". The cap at 63 holds the code at 127,
  // the largest a signed char can take.
  if (reuse > 0) key += static_cast<char>(64 + std::min(reuse, 63));
  return key.substr(0, kat_node_length);
}

std::string component_name(std::string_view key) { return "sf" + std::string(key); }

// Key "12A" with letter 'f' gives "n12Af". The key may have at most six characters, or the cut to
// eight drops the letter that tells the ports of one component apart.
std::string node_name(std::string_view key, char letter) {
  std::string node(1, 'n');
  node.append(key);
  node += letter;
  return node.substr(0, kat_node_length);
}

std::string laser_node(int parent) {
  // No port letter follows, so the laser's "n7" differs from a component node such as "n7f".
  std::string node(1, 'n');
  node += kat_int(parent);
  return node.substr(0, kat_node_length);
}

std::string surface_label(std::string_view name) {
  // The first character is left out because it is the mark surface_suffix reads. The size test
  // also guards substr, which throws for an empty name.
  return name.size() > 1 ? without_controls(qvutil::trim_right(name.substr(1)), std::nullopt) : "";
}

std::string surface_suffix(std::string_view name) {
  return !name.empty() && (name[0] == '+' || name[0] == '-') ? "{s}" : "{p}";
}

std::string labelled(std::string_view label, std::string_view suffix) {
  std::string c = " #" + std::string(label);
  // An empty label gives " # {p}", while "M1" gives " #M1{p}".
  if (c.back() == '#') c += ' ';
  return c + std::string(suffix);
}

std::string space_comment(std::string_view s0_name, std::string_view s_name, bool s_not_negative) {
  std::string c = labelled(surface_label(s0_name), surface_suffix(s0_name)) + " ->";
  c += surface_label(s_name);
  if (s_not_negative) {
    // The same rule as in labelled, for the arrow: with no target label the text ends in "-> {p}",
    // otherwise in "->M2{p}".
    if (c.back() == '>') c += ' ';
    c += surface_suffix(s_name);
  }
  return c;
}

std::string component_comment(std::string_view s_name, bool s_not_negative) {
  if (!s_not_negative) return " #" + surface_label(s_name);
  return labelled(surface_label(s_name), surface_suffix(s_name));
}

std::string beam_comment(std::string_view beam_name) {
  std::string_view rest = beam_name.size() > 1 ? beam_name.substr(1) : std::string_view();
  // Blanks and ">" are stripped from the end in any mix, so "*HeNe > >" gives "HeNe"; a ">" inside
  // the name stays. Nothing left gives a bare " #".
  const std::size_t last = rest.find_last_not_of(" >");
  rest = last == std::string_view::npos ? std::string_view() : rest.substr(0, last + 1);
  return " #" + without_controls(rest, std::nullopt);
}

std::string laser_line(std::string_view power, std::string_view node) {
  // The input name i1 is fixed here and repeated in gauss_line; the two must stay equal for the
  // beam parameters to refer to this laser.
  return joined({"l i1", power, "0", node});
}

std::string gauss_line(std::string_view node, std::string_view w0t, std::string_view z1t, std::string_view w0s,
                       std::string_view z1s) {
  return joined({"gauss g1 i1", node, w0t, z1t, w0s, z1s});
}

std::string space_line(int seg, std::string_view length, std::string_view index, std::string_view from,
                       std::string_view to) {
  return joined({"s rs" + kat_int(seg), length, index, from, to});
}

std::string mirror_line(std::string_view name, std::string_view r, std::string_view t, std::string_view phase,
                        std::string_view node1, std::string_view node2) {
  return joined({"m", name, r, t, phase, node1, node2});
}

std::string dump_line(std::string_view name, std::string_view node) {
  // A mirror line in the word order of mirror_line: the one text "0 0 0" fills r, t and phase, and
  // "dump" stands in place of the second node.
  return joined({"m", name, "0 0 0", node, "dump"});
}

std::string splitter_line(std::string_view name, std::string_view r, std::string_view t, std::string_view angle,
                          std::string_view n1, std::string_view n2, std::string_view n3, std::string_view n4) {
  // The fixed "0" sits where mirror_line has its phase; the angle comes after it.
  return joined({"bs", name, r, t, "0", angle, n1, n2, n3, n4});
}

std::string radius_line(std::string_view name, std::string_view rcx, std::string_view rcy) {
  return joined({"attr", name, "Rcx", rcx, "Rcy", rcy});
}

std::string lambda_line(std::string_view value) { return joined({"lambda", value}); }

std::string cavity_line(std::string_view id, std::string_view component, std::string_view node) {
  return joined({"cav cavity" + std::string(id), component, node}).substr(0, kat_cavity_length);
}

std::string cavity_append(std::string_view line, std::string_view component, std::string_view node) {
  // Trimming first keeps a single blank at the joint. A line already 80 characters long comes back
  // unchanged.
  return joined({qvutil::trim_right(line), component, node}).substr(0, kat_cavity_length);
}

std::string cavity_restart(std::string_view line, std::string_view component, std::string_view node) {
  // "cav cavity" fills indexes 0 to 9, so the search starts at the id and finds the blank behind
  // it, whatever the id's length: "cav cavity12 sf3 n3b" keeps "cav cavity12". Without such a
  // blank the whole line is the head.
  const std::size_t b = line.size() > 10 ? line.find(' ', 10) : std::string_view::npos;
  const std::string head(line.substr(0, b == std::string_view::npos ? line.size() : b));
  return joined({head, component, node}).substr(0, kat_cavity_length);
}

std::string cavity_first_pair(std::string_view line) {
  // The words after "cav" and the cavity name, each with its one leading blank.
  std::string out;
  std::size_t i = 0;
  int word = 0;
  while (i < line.size() && word < 4) {
    const std::size_t b = line.find_first_not_of(' ', i);
    if (b == std::string_view::npos) break;
    std::size_t e = line.find(' ', b);
    if (e == std::string_view::npos) e = line.size();
    // Words 0 and 1 are "cav" and the name; words 2 and 3 are kept, so "cav cavity1 sf3 n3b sf5
    // n5f" gives " sf3 n3b". A line with only a component gives that word alone.
    if (word >= 2) {
      out += ' ';
      out.append(line.substr(b, e - b));
    }
    ++word;
    i = e;
  }
  return out;
}

bool is_eod(std::string_view record) {
  if (record.size() < 3) return false;
  if (std::toupper(static_cast<unsigned char>(record[0])) != 'E' ||
      std::toupper(static_cast<unsigned char>(record[1])) != 'O' ||
      std::toupper(static_cast<unsigned char>(record[2])) != 'D')
    return false;
  // Only blanks may follow: a tab or a letter after "EOD" makes it an ordinary record.
  return record.find_first_not_of(' ', 3) == std::string_view::npos;
}

std::optional<int> kat_build(std::string_view version_line) {
  const std::size_t open = version_line.find('(');
  const std::size_t close = version_line.find(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close <= open) return std::nullopt;
  // Six characters hold at most 999999, so atoi below cannot overflow. "(1234567)" therefore reads
  // as 123456, and "()" gives an empty field and no number.
  std::string field(version_line.substr(open + 1, std::min<std::size_t>(close - open - 1, 6)));
  // An integer field: blanks around the digits are allowed, nothing else.
  const std::size_t b = field.find_first_not_of(' ');
  if (b == std::string::npos) return std::nullopt;
  const std::size_t e = field.find_last_not_of(' ');
  field = field.substr(b, e - b + 1);
  std::size_t start = (field[0] == '+' || field[0] == '-') ? 1 : 0;
  if (start == field.size()) return std::nullopt;
  for (std::size_t i = start; i < field.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(field[i]))) return std::nullopt;
  return std::atoi(field.c_str());
}

std::optional<double> katini_lambda(std::string_view record) {
  const std::size_t first = record.find_first_not_of(" \t\n\r");
  if (first == std::string_view::npos || record[first] == '#') return std::nullopt;
  const std::size_t at = record.find("lambda");
  if (at == std::string_view::npos) return std::nullopt;
  std::string_view rest = record.substr(at + 6);
  // Without a "#" find returns npos and substr keeps the whole rest.
  rest = rest.substr(0, rest.find('#'));
  // The first item of a free-form read: separators before it skipped, the item read whole.
  const std::size_t b = rest.find_first_not_of(" \t\n\r,");
  if (b == std::string_view::npos) return std::nullopt;
  std::size_t e = rest.find_first_of(" \t\n\r,", b);
  if (e == std::string_view::npos) e = rest.size();
  std::string item(rest.substr(b, e - b));
  // A "d" exponent, as free-form input allows, reads as "e".
  std::replace(item.begin(), item.end(), 'd', 'e');
  std::replace(item.begin(), item.end(), 'D', 'e');
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it, so an old ERANGE would reject a good
  // number.
  errno = 0;
  const double v = std::strtod(item.c_str(), &end);
  // The whole item must be a number: "1.064d-6" is taken, "1064nm" is not. strtod also accepts
  // "inf" and "nan", which isfinite turns away.
  if (end != item.c_str() + item.size() || errno == ERANGE || !std::isfinite(v)) return std::nullopt;
  return v;
}

std::vector<std::string> option_words(std::string_view opts) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < opts.size()) {
    const std::size_t b = opts.find_first_not_of(" \t", i);
    if (b == std::string_view::npos) break;
    std::size_t e = opts.find_first_of(" \t", b);
    if (e == std::string_view::npos) e = opts.size();
    // Each word is copied, so the result does not depend on the life of opts. Quotes have no
    // meaning here: a quoted text with a blank becomes two words.
    words.emplace_back(opts.substr(b, e - b));
    i = e;
  }
  return words;
}

}  // namespace lucetra::detail
