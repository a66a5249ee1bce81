/*
 * Builds names, numbers, labels and comment columns for a generated Fortran program, and computes
 * a surface tilt and a round-trip count from plain values. vq_stem gives a text that
 * vq_program_name can turn into an identifier, and vq_sflab gives the padded label that
 * vq_label_text trims for comments. Nothing is kept between calls.
 */
#include "lucetra/export/detail/vq_lines.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "lucetra/export/detail/kat_lines.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

std::string vq_real(double x) { return std::string(qvutil::trim_right(qvutil::r2c(x))); }
std::string vq_int(int n) { return std::string(qvutil::trim_right(lucetra::i2c(n))); }
std::string vq_int32(int n) { return qvutil::pad_to(lucetra::i2c(n), 32); }

// The clamp comes before the cast, as a negative n would become a huge size.
std::string vq_indent(int n) { return std::string(static_cast<std::size_t>(std::clamp(n, 0, vq_max_indent)), ' '); }

std::string vq_commented(std::string_view code, std::string_view comment, int min_column) {
  std::string line(qvutil::trim_right(code.substr(0, vq_line_length)));
  const std::size_t n = line.size();
  const std::size_t c = std::max<std::size_t>(static_cast<std::size_t>(min_column), 8 * ((n + 2 + 7) / 8));
  // Code of 158 characters still gets column 160; from 159 on the column would be 168, and the
  // code is returned alone.
  if (c > vq_line_length) return line;
  line.resize(c - 1, ' ');
  line += comment;
  return std::string(qvutil::trim_right(std::string_view(line).substr(0, vq_line_length)));
}

std::string vq_note(std::string_view comment) {
  const std::string line = std::string(vq_note_column - 1, ' ') + std::string(comment);
  return std::string(qvutil::trim_right(std::string_view(line).substr(0, vq_line_length)));
}

std::string vq_stem(std::string_view file, std::string_view arg0, int ib) {
  std::string stem;
  const std::size_t first = file.find_first_not_of(' ');
  if (first == std::string_view::npos) {
    std::string_view name = qvutil::trim_right(arg0);
    const std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
    const std::string base(qvutil::trim_right(name.substr(0, vq_stem_length)));
    // For "/usr/bin/tool" and beam 2 the stem is "tool_2_vq".
    stem = (base + "_" + vq_int(ib) + "_vq").substr(0, vq_stem_length);
  } else {
    stem = file.substr(first, vq_stem_length);
    const std::size_t dot = stem.rfind('.');
    if (dot != std::string::npos && stem.compare(dot, 4, ".f90") == 0 &&
        stem.find_first_not_of(' ', dot + 4) == std::string::npos)
      stem.resize(dot);
  }
  return without_controls(qvutil::trim_right(stem), '_');
}

std::string vq_program_name(std::string_view stem) {
  std::string name = qvutil::c2u(stem);
  for (char& c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')) c = '_';
  // Fortran names begin with a letter: "2-lens" becomes "P2_LENS", and an empty stem becomes "P".
  if (name.empty() || name[0] < 'A' || name[0] > 'Z') name.insert(0, 1, 'P');
  return name;
}

std::string vq_sflab(std::string_view name, int number) {
  if (qvutil::trim_right(name).size() >= 2) return qvutil::pad_to(name, 32);
  return qvutil::pad_to("sf" + vq_int(number), 32);
}

std::string vq_label_text(std::string_view sflab) { return without_controls(qvutil::trim_right(sflab), std::nullopt); }

double vq_tilt(double ct, double h, double direction, double normal, double limit) {
  constexpr double quarter = std::numbers::pi / 2;
  double a0 = std::asin(ct * h);
  // Written as a negated test so that the NaN of asin for |ct * h| > 1 also becomes 0.
  if (!(std::abs(a0) > 1e-9)) a0 = 0;
  double ti = a0 + (direction - normal);
  // The remainder keeps its sign: 3.1466 loses two quarters and leaves about 0.005, which a limit
  // of 0.01 lets through.
  ti -= quarter * std::trunc(ti / quarter);
  if (!std::isfinite(ti) || std::abs(ti) > limit) ti = 0;
  return ti;
}

int vq_round_trips(double finesse) {
  const double n = std::ceil(2 * finesse);
  // The negated test also catches NaN. Both bounds are checked first because casting a double
  // outside the int range is undefined.
  if (!(n <= static_cast<double>(std::numeric_limits<int>::max()))) return std::numeric_limits<int>::max();
  if (n < static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
  return static_cast<int>(n);
}

}  // namespace lucetra::detail
