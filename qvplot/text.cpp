// Text placement: ps_text, and the argument readers and name lookup of the text mark-up.
#include "qvplot/text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/markup.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/stored_points.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/detail/texts.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace {

using detail::inum;
using detail::num;
using detail::state;

bool ends_word(char c) {
  return c == ' ' || c == '"' || c == '\\' || c == '{' || c == '}' || c == '_' || c == '^' || c == '(' ||
         c == ')';
}

using detail::trim_left;

// A number of an optional sign, digits and at most one point, as a free-format read takes it.
// 0 read, 1 malformed, -1 nothing to read.
int read_real(std::string_view t, double& v) {
  v = 0.0;
  bool negative = false;
  if (!t.empty() && (t[0] == '+' || t[0] == '-')) {
    negative = t[0] == '-';
    t.remove_prefix(1);
  }
  if (t.empty()) return -1;
  if (std::count(t.begin(), t.end(), '.') > 1 || t.find_first_of("0123456789") == std::string_view::npos)
    return 1;
  if (!detail::parse_whole(t, v)) {
    v = 0.0;
    return 1;
  }
  if (negative) v = -v;
  return 0;
}

// Splits a placement after the translation that ends with the token " XL".
void split_placement(std::string_view tr, std::string& head, std::string& tail) {
  std::size_t p = 0;
  for (;;) {
    p = tr.find(" XL", p);
    if (p == std::string_view::npos || p + 3 == tr.size() || tr[p + 3] == ' ') break;
    ++p;
  }
  if (p == std::string_view::npos) {
    head = std::string(tr);
    tail.clear();
    return;
  }
  head = std::string(tr.substr(0, p + 3));
  tail = std::string(trim_left(tr.substr(p + 3)));
}

}  // namespace

std::string read_str(std::string_view s, int& j, std::size_t len) {
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && s[i] == ' ') ++i;
  if (i < n && s[i] == '=') {
    ++i;
    while (i < n && s[i] == ' ') ++i;
  }
  std::string_view arg;
  std::size_t used;
  if (i < n && s[i] == '{') {
    const std::size_t c = s.find('}', i + 1);
    if (c == std::string_view::npos) {
      used = i;  // no closing brace: empty argument, the brace stays text
    } else {
      arg = s.substr(i + 1, c - i - 1);
      used = c + 1;
    }
  } else {
    std::size_t e = i;
    while (e < n && !ends_word(s[e])) ++e;
    arg = s.substr(i, e - i);
    used = e;
    if (e > i && e < n && (s[e] == ' ' || s[e] == '}')) ++used;
  }
  j = static_cast<int>(used);
  return qvutil::pad_to(arg, len);
}

double read_num(std::string_view s, int& j) {
  auto& st = state();
  const std::size_t n = s.size();
  std::size_t i = 0;
  while (i < n && (s[i] == ' ' || s[i] == '=')) ++i;
  std::size_t close = 0;  // characters up to and including a closing brace
  if (i < n && s[i] == '{') {
    ++i;
    while (i < n && s[i] == ' ') ++i;
    const std::size_t c = s.find('}', i);
    if (c != std::string_view::npos) close = c + 1;
  }
  const std::size_t b = i;
  if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
  while (i < n && (std::isdigit(static_cast<unsigned char>(s[i])) || s[i] == '.')) ++i;
  double v = 0.0;
  st.ios = read_real(s.substr(b, i - b), v);
  if (st.ios < 0) {
    // No number at all: the value 0, and the argument ends before the word.
    j = static_cast<int>(std::max(b, close));
    return 0.0;
  }
  std::size_t end = i;
  if (n - i >= 2) {
    const std::string unit = qvutil::c2u(s.substr(i, 2));
    double f = 0.0;
    if (unit == "BP") f = st.bp;
    if (unit == "CM") f = st.cm;
    if (unit == "IN") f = st.in;
    if (unit == "MM") f = st.mm;
    if (unit == "FS") {
      const int lv = std::clamp(st.glevel, 0, std::max(st.gnmax, 0));
      f = lv < static_cast<int>(st.gfs.size()) ? st.gfs[lv] : st.cfs;
    }
    if (unit == "BP" || unit == "CM" || unit == "IN" || unit == "MM" || unit == "FS") {
      v *= f;
      end = i + 2;
    }
  }
  if (end < n && s[end] == ' ') ++end;
  j = static_cast<int>(std::max(end, close));
  return v;
}

int cs_index(const std::vector<std::string>& names, std::string_view s, int& m, int length) {
  std::string_view word = s.substr(0, std::min(s.find(' '), s.size()));
  word = word.substr(0, static_cast<std::size_t>(std::max(length, 0)));
  int found = 0;
  std::size_t matched = 0;
  for (std::size_t l = 1; l <= word.size(); ++l) {
    int row = 0;
    for (std::size_t r = 0; r < names.size(); ++r) {
      const std::string_view name = qvutil::trim_right(names[r]);
      if (name.size() >= l && name.substr(0, l) == word.substr(0, l)) {
        row = static_cast<int>(r) + 1;
        break;
      }
    }
    if (row == 0) break;
    found = row;
    matched = l;
  }
  m = static_cast<int>(matched) + 1;
  return found;
}

void ps_text(int n, const PsTextArgs& a) {
  if (detail::frame_skipped(n)) return;
  qvutil::TraceScope trace("PS_TEXT");
  if (!detail::require_frame(n)) return;
  detail::FiniteCheck check;
  check("xu", a.xu)("yu", a.yu)("xl", a.xl)("xc", a.xc)("xr", a.xr)("dx", a.dx)("yb", a.yb)("ym", a.ym)("yt", a.yt);
  check("dy", a.dy)("size", a.size)("angle", a.angle)("shear", a.shear)("sx", a.sx)("sy", a.sy)("lw", a.lw);
  check("box", a.box)("box_lw", a.box_lw);
  if (check.refused()) return;
  auto& st = state();
  // Sizes and the reference point must be numbers the page can hold: one such text is
  // skipped, not the document.
  const double size = a.size.value_or(st.cfs);
  detail::PageCheck page;
  page("size", a.size, st.gsf)("lw", a.lw, st.gsf)("box_lw", a.box_lw, st.gsf)("box", a.box, st.gsf * size);
  if (page.refused()) return;
  // A size that ps_set takes (a positive one) and the scale factors must stay above the
  // smallest size: the interpreter divides by them.
  detail::ScaleCheck scales;
  if (a.size && *a.size > 0) scales("size", a.size, st.gsf);
  if (scales("sx", a.sx, 1.0)("sy", a.sy, 1.0).refused()) return;

  // The stored point after the text: its name and whether it is the end or the origin.
  std::string point = "sp" + inum(n);
  std::string where = "CP";
  if (a.name) {
    const std::string_view nm = trim_left(*a.name).substr(0, 16);
    if (!nm.empty() && (nm[0] == '<' || nm[0] == '>')) {
      if (nm[0] == '<') where = "0. 0.";
      const std::string_view rest = qvutil::trim_right(nm.substr(1));
      if (!rest.empty()) point = std::string("@").append(rest);
    } else {
      point = std::string("@").append(qvutil::trim_right(nm.substr(0, 15)));
    }
  }
  // A stored-point name becomes a PostScript name: a delimiter or blank in it would break the file.
  const std::string reference = detail::point_name(n, a.pname);
  if (!detail::stored_point_name_ok(point) || !detail::stored_point_name_ok(reference)) return;

  const char align = a.align && !a.align->empty() ? (*a.align)[0] : ' ';
  const bool tick = align == 't' || align == 'T';
  const bool aligned = tick || align == 'c' || align == 'C' || align == 'r' || align == 'R';
  const int t = std::max(a.mode.value_or(0), 0);
  double tick_angle = 0.0;
  XfArgs xa;
  detail::copy_placement(a, xa);
  xa.sx = a.sx;
  xa.sy = a.sy;
  xa.pname = a.pname;
  if (tick) {
    // Tick labels carry no rotation in the placement; the label procedure turns them.
    tick_angle = std::fmod(a.angle.value_or(0.0), 2.0 * std::numbers::pi) / qvutil::degree;
    xa.clip = t;
  } else {
    xa.angle = a.angle;
    xa.clip = t % 2;
  }
  // The reference point must be one that a call stored: an unknown name stops the interpreter.
  if (detail::placement_refused(n, xa) || !detail::stored_point_defined(reference, "Nothing drawn.")) return;
  ps_out({"GS"});
  xf(n, xa);
  std::string head, tail;
  split_placement(qvutil::trim_right(st.tross), head, tail);
  ps_out({head, "H"});

  const std::string text = a.text.value_or(std::string());
  if (!qvutil::trim_right(text).empty()) {
    const int save_fi = st.cfi;
    const double save_fs = st.cfs;
    const int save_nomsg = st.nomsg;
    PsSetArgs style;
    style.color = a.color;
    style.font = a.font;
    style.fontname = a.fontname;
    style.size = a.size;
    style.lw = a.lw;
    style.pattern = a.pattern;
    ps_set(style);

    std::string op = "S";
    if (a.fill)
      op = inum(set_color(std::nullopt, *a.fill)) + " OF";
    else if (t >= 2)
      op = "OC";
    else if (a.lw || a.pattern)
      op = "OS";

    // Measures the text and moves to where its drawing begins.
    auto alignment_pass = [&] {
      detail::parse_text("{" + text + "}", "P");
      if (align == 'c' || align == 'C') {
        ps_out({"CX -.5 mul 0. M"});
      } else if (align == 'r' || align == 'R') {
        ps_out({"CX N 0. M"});
      } else {
        const double size = st.cfs * st.gsf;
        ps_out({num(tick_angle), num(a.yu.value_or(0.0) < 0.0 ? -size : size), "TL"});
      }
    };

    if (!a.box) {
      if (!tail.empty()) ps_out({tail});
    } else {
      const double margin = *a.box;
      if (aligned) alignment_pass();
      ps_out({"/fs", detail::size_num(st.cfs * st.gsf), "def", "/yt -1E30 def/yb 1E30 def"});
      ps_out({"/tx", num(std::abs(margin) * st.gsf * st.cfs), "def"});
      const bool gathered = detail::parse_text("{" + text + "}", "TA");
      if (!tail.empty()) ps_out({tail});
      // A text that shows no character has no extent to put a box around.
      if (gathered) {
        // The box fill index is checked like any colour, so that a bad one cannot break the page.
        const std::string fill = inum(set_color(std::nullopt, a.box_fill.value_or(0)));
        ps_out({margin > 0.0 ? "TB tx QR GS" : "TB QA GS", fill, "SC FI"});
        if (a.box_lw) {
          PsSetArgs outline;
          outline.color = a.box_color.value_or(1);
          outline.lw = *a.box_lw;
          ps_set(outline);
          ps_out({"ST"});
        }
        ps_out({"GR"});
      }
    }

    if (aligned) {
      alignment_pass();
      st.nomsg = 1;  // the drawing pass repeats what the first pass reported
    }
    detail::parse_text(text + " ", op);
    st.cfi = save_fi;
    st.cfs = save_fs;
    st.nomsg = save_nomsg;
  }

  ps_out({"/" + point, where, "GP"});
  detail::note_stored_point(point);
}

}  // namespace qvplot
