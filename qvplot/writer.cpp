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

// The outermost procedure of the document (a user object) is written as a sequence of pieces
// of at most this many elements: an interpreter holds a procedure being read on its operand
// stack, and arrays reach 65535 elements at most, so one procedure of a large layout would
// stop it. The pieces become one procedure again where the outermost one closes.
constexpr long max_procedure_elements = 50000;

using detail::OpenItem;
using detail::OpenStructure;

bool is_space(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0'; }

// An element of the outermost procedure begins.
inline void element(OpenStructure& o) {
  if (o.procedures == 1) ++o.elements;
}

bool token_is(const OpenStructure& o, std::string_view name) {
  return static_cast<std::size_t>(o.token_len) == name.size() &&
         std::string_view(o.token.data(), name.size()) == name;
}

// Removes the items down to the innermost one of this kind above the innermost procedure
// (that one included); nothing when there is none.
void close_item(OpenStructure& o, OpenItem::Kind kind) {
  for (std::size_t i = o.items.size(); i-- > 0;) {
    const OpenItem::Kind k = o.items[i].kind;
    if (k == OpenItem::Kind::procedure) return;
    if (k == kind) {
      o.items.resize(i);
      return;
    }
  }
}

// The end of a name or number: saved graphics states and saves that it opens or closes.
// GS, NP (a new path) and TB (a text box) save the graphics state; GR, FI (fill), GP and GM
// restore it.
void end_token(OpenStructure& o) {
  if (!o.in_token) return;
  o.in_token = false;
  if (o.literal) {
    if (o.token_len <= static_cast<int>(o.token.size())) o.last_literal.assign(o.token.data(), o.token_len);
    else o.last_literal.clear();
    return;
  }
  if (o.token_len <= 7) {
    if (token_is(o, "GS") || token_is(o, "NP") || token_is(o, "TB")) {
      o.items.push_back({OpenItem::Kind::gsave, 0, {}});
    } else if (token_is(o, "GR") || token_is(o, "FI") || token_is(o, "GP") || token_is(o, "GM")) {
      if (!o.items.empty() && o.items.back().kind == OpenItem::Kind::gsave) o.items.pop_back();
    } else if (token_is(o, "save")) {
      o.items.push_back({OpenItem::Kind::save, 0, o.last_literal.empty() ? "" : o.last_literal + " restore"});
    } else if (token_is(o, "restore")) {
      close_item(o, OpenItem::Kind::save);
    }
  }
  if (!o.last_literal.empty()) o.last_literal.clear();
}

// Reads the characters as an interpreter would. Returns how many were read: all of them, or
// those up to the brace that closes an outermost procedure written in pieces (set in
// `joined` to its number of pieces), after which the pieces must be joined.
std::size_t scan(OpenStructure& o, std::string_view text, int& joined) {
  joined = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (o.comment) {
      if (c == '\n' || c == '\r' || c == '\f') o.comment = false;
      continue;
    }
    if (o.string_depth > 0) {
      if (o.escape) o.escape = false;
      else if (c == '\\') o.escape = true;
      else if (c == '(') ++o.string_depth;
      else if (c == ')') --o.string_depth;
      continue;
    }
    if (o.angle) {
      o.angle = false;
      element(o);
      if (c == '<') continue;        // a dictionary begins
      o.hex = true;
    }
    if (o.hex) {
      if (c == '>') o.hex = false;
      continue;
    }
    if (is_space(c)) {
      end_token(o);
      continue;
    }
    switch (c) {
      case '(':
        end_token(o);
        element(o);
        o.string_depth = 1;
        break;
      case '<':
        end_token(o);
        o.angle = true;
        break;
      case ')': case '>': case '[': case ']':
        end_token(o);
        element(o);
        break;
      case '%':
        end_token(o);
        o.comment = true;
        break;
      case '{':
        end_token(o);
        element(o);
        o.items.push_back({OpenItem::Kind::procedure, 0, {}});
        if (++o.procedures == 1) o.elements = 0;
        break;
      case '}': {
        end_token(o);
        if (o.procedures == 0) break;
        std::size_t k = o.items.size();
        while (o.items[--k].kind != OpenItem::Kind::procedure) {}
        const int splits = o.items[k].splits;
        o.items.resize(k);
        if (--o.procedures == 0 && splits > 0) {
          joined = splits + 1;
          return i + 1;
        }
        break;
      }
      case '/':
        end_token(o);
        element(o);
        o.in_token = true;
        o.literal = true;
        o.token_len = 0;
        break;
      default:
        if (!o.in_token) {
          element(o);
          o.in_token = true;
          o.literal = false;
          o.token_len = 0;
        }
        if (o.token_len < static_cast<int>(o.token.size())) o.token[static_cast<std::size_t>(o.token_len)] = c;
        if (o.token_len <= static_cast<int>(o.token.size())) ++o.token_len;
        break;
    }
  }
  return text.size();
}

// Writes `len` characters of the line buffer as one record. Without an open output unit the
// line is dropped: the package writes only while a document is open. A failed write ends
// the process with its message (qvutil's unit table). A comment ends with its line.
void write_line(detail::DocumentState& s, int len) {
  s.line[static_cast<std::size_t>(len)] = '\n';  // the buffer keeps one place for the line end
  qvutil::write_chars(s.out_ps, std::string_view(s.line.data(), static_cast<std::size_t>(len) + 1));
  end_token(s.open);
  s.open.comment = false;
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

// The text that joins the pieces of an outermost procedure, left on the operand stack by its
// split, into one procedure that executes them in their order.
std::string joining_text(int pieces) {
  return std::to_string(pieces) + " array astore{exec}/forall load 3 array astore cvx";
}

// Adds one piece and reads what it writes. Before it, the outermost procedure is split when
// it holds its largest number of elements and nothing else is open inside it: "}{" ends one
// piece of it and begins the next.
void add_piece(detail::DocumentState& s, int& len, std::string_view piece) {
  OpenStructure& o = s.open;
  if (o.procedures == 1 && o.elements >= max_procedure_elements && o.string_depth == 0 && !o.hex && !o.angle &&
      !o.comment) {
    concat(s, len, "}{");
    for (std::size_t k = o.items.size(); k-- > 0;)
      if (o.items[k].kind == OpenItem::Kind::procedure) {
        o.items[k].splits += 1;
        break;
      }
    o.elements = 0;
  }
  while (true) {
    const int t = static_cast<int>(trimmed_length(piece));
    if (t == 0) {                      // a blank piece writes only a pending line that is too long
      concat(s, len, piece);
      return;
    }
    if (len > 0 && len + t > join_max) {
      write_line(s, len);
      len = 0;
    }
    const std::size_t n = static_cast<std::size_t>(std::min(t, line_max));
    int joined = 0;
    const std::size_t read = scan(o, piece.substr(0, n), joined);
    if (joined == 0) {
      end_token(o);                    // a blank or a line end follows every piece
      concat(s, len, piece);
      return;
    }
    concat(s, len, piece.substr(0, read));
    add_piece(s, len, joining_text(joined));
    piece = piece.substr(read);
  }
}

// Adds the pieces (at most 16), then ends the line when this call's switch says so. Nothing is
// written while no document is open.
template <class Pieces>
void put(const Pieces& pieces, std::optional<int> eor, std::optional<int> seteor) {
  auto& s = detail::state();
  if (seteor) s.s_eor = *seteor;
  if (s.page == 0) return;
  int len = s.l_out;
  int k = 0;
  for (std::string_view p : pieces) {
    if (++k > 16) break;
    add_piece(s, len, p);
  }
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

void close_open_structure(bool page_level) {
  auto& s = state();
  OpenStructure& o = s.open;
  const bool open = o.comment || o.string_depth > 0 || o.hex || o.angle ||
                    (page_level ? !o.items.empty() : o.procedures > 0);
  if (s.page == 0 || !open) return;    // a document that closes keeps its bytes
  if (o.comment) end_ps_line();
  if (o.string_depth > 0) ps_out({std::string(static_cast<std::size_t>(o.string_depth), ')'), "pop"}, 0);
  if (o.hex || o.angle) ps_out({">", "pop"}, 0);
  while (!o.items.empty() && (page_level || o.procedures > 0)) {
    const OpenItem top = o.items.back();
    if (top.kind == OpenItem::Kind::procedure) {
      ps_out({"}", "exec"}, 0);
    } else if (top.kind == OpenItem::Kind::gsave) {
      ps_out({"GR"}, 0);
    } else if (!top.restore.empty()) {
      ps_out({top.restore}, 0);
    } else {
      o.items.pop_back();              // a save without a name to restore it by
    }
  }
  end_ps_line();
}

void reset_open_structure() { state().open = OpenStructure{}; }

void write_ps_line(std::string_view line) {
  end_ps_line();
  auto& s = state();
  qvutil::write_record(s.out_ps, line.substr(0, trimmed_length(line)));
}

}  // namespace detail
}  // namespace qvplot
