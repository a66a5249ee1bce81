// The PostScript output writer: pieces joined into lines of at most 80 characters.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "qvplot/detail/state.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace {

constexpr int line_max = 160;          // capacity of the line buffer
constexpr int join_max = 79;           // a piece joins the line while l_out + its length <= 79

std::size_t trimmed_length(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && s[n - 1] == ' ') --n;
  return n;
}

// Copies a piece into the line buffer. Short pieces (numbers, operators) are
// copied as two overlapping words of fixed size, which the compiler does inline;
// only the n characters of the piece are read.
inline void copy_chars(char* dst, const char* src, std::size_t n) {
  if (n >= 8 && n <= 16) {
    std::memcpy(dst, src, 8);
    std::memcpy(dst + n - 8, src + n - 8, 8);
  } else if (n >= 4 && n < 8) {
    std::memcpy(dst, src, 4);
    std::memcpy(dst + n - 4, src + n - 4, 4);
  } else if (n > 0 && n < 4) {
    dst[0] = src[0];
    dst[n / 2] = src[n / 2];
    dst[n - 1] = src[n - 1];
  } else if (n > 16) {
    std::memcpy(dst, src, n);
  }
}

// Writes `len` characters of the line buffer as one record. Without an open
// output unit the line is dropped: the package writes only while a document is open.
// A failed write ends the process with its message (qvutil's unit table).
void write_line(detail::DocumentState& s, int len) {
  s.line[static_cast<std::size_t>(len)] = '\n';  // the buffer keeps one place for the line end
  qvutil::write_chars(s.out_ps, std::string_view(s.line.data(), static_cast<std::size_t>(len) + 1));
}

// Adds one piece to the line of length len; a piece that does not fit starts a new line.
inline void concat(detail::DocumentState& s, int& len, std::string_view piece) {
  int t = static_cast<int>(trimmed_length(piece));
  if (len + t > join_max) {
    if (len > 0) write_line(s, len);
    int n = std::min(t, line_max);
    std::memcpy(s.line.data(), piece.data(), static_cast<std::size_t>(n));
    len = static_cast<int>(trimmed_length(std::string_view(s.line.data(), static_cast<std::size_t>(n))));
  } else if (len == 0) {
    copy_chars(s.line.data(), piece.data(), static_cast<std::size_t>(t));
    len = t;
  } else if (t > 0) {                  // a blank piece leaves the line as it is
    s.line[static_cast<std::size_t>(len)] = ' ';
    copy_chars(s.line.data() + len + 1, piece.data(), static_cast<std::size_t>(t));
    len += 1 + t;
  }
}

// Adds the pieces (at most 16), then ends the line when this call's switch says so.
template <class Pieces>
void put(const Pieces& pieces, std::optional<int> eor, std::optional<int> seteor) {
  auto& s = detail::state();
  int len = s.l_out;
  int k = 0;
  for (std::string_view p : pieces) {
    if (++k > 16) break;
    concat(s, len, p);
  }
  if (seteor) s.s_eor = *seteor;
  int sw = eor ? *eor : s.s_eor;
  if (sw != 0 && len > 0) {
    write_line(s, len);
    len = 0;
  }
  s.l_out = len;
}

}  // namespace

void ps_out(std::initializer_list<std::string_view> pieces, std::optional<int> eor, std::optional<int> seteor) {
  put(pieces, eor, seteor);
}

void ps_out(std::span<const std::string> pieces, std::optional<int> eor, std::optional<int> seteor) {
  put(pieces, eor, seteor);
}

namespace detail {

void end_ps_line() {
  auto& s = state();
  if (s.l_out > 0) {
    write_line(s, s.l_out);
    s.l_out = 0;
  }
}

void write_ps_line(std::string_view line) {
  end_ps_line();
  auto& s = state();
  qvutil::write_record(s.out_ps, line.substr(0, trimmed_length(line)));
}

}  // namespace detail
}  // namespace qvplot
