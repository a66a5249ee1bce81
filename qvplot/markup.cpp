// Text mark-up interpreter: one pass over a text in the package's mark-up language, written
// as strings with a show operator, font and size changes, moves, groups and scripts.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/markup.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/detail/texts.hpp"
#include "qvplot/document.hpp"
#include "qvplot/text.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {
namespace {

// Kinds of control sequences.
enum Kind {
  k_latin1 = 2,      // a character of the package's Latin-1 encoding
  k_symbol = 3,      // a character of the Symbol font, optionally scaled
  k_index = 4,       // ci, fi: colour or font index
  k_medium = 5,      // regular weight
  k_bold = 6,        // bold weight
  k_upright = 7,
  k_italic = 8,
  k_hspace = 9,
  k_vspace = 10,
  k_space = 11,      // ps (phantom), 9, ",", "!"
  k_overprint = 12,
  k_doubled = 13,    // ll, gg
  k_cdot = 14,
  k_fontname = 15,
  k_odot = 16,
  k_fontsize = 17,
  k_user = 18,
  k_date = 19,
  k_time = 20,
  k_file = 21,
  k_verbatim = 22,
};

struct ControlSequence {
  Kind kind;         // what the sequence does
  const char* name;  // at most 9 characters
  const char* code;  // 3 octal digits, "" when the kind needs none
};

// The order decides which row an abbreviation selects.
const std::vector<ControlSequence> kTable = {
    {k_index, "ci", ""}, {k_index, "fi", ""}, {k_medium, "mf", ""}, {k_bold, "bf", ""}, {k_upright, "nf", ""},
    {k_upright, "up", ""}, {k_italic, "it", ""}, {k_italic, "sl", ""}, {k_hspace, "hs", ""}, {k_vspace, "vs", ""},
    {k_space, "ps", ""}, {k_space, "9", ""}, {k_space, ",", ""}, {k_space, "!", ""}, {k_overprint, "ov", ""},
    {k_fontname, "fn", ""}, {k_fontsize, "fs", ""}, {k_user, "user", ""}, {k_date, "date", ""}, {k_time, "time", ""},
    {k_file, "file", ""}, {k_verbatim, "vt", ""}, {k_latin1, "dag", "210"}, {k_latin1, "ddag", "200"},
    {k_latin1, "flq", "201"}, {k_latin1, "frq", "211"}, {k_latin1, "glqq", "214"}, {k_latin1, "grqq", "202"},
    {k_latin1, "lqq", "202"}, {k_latin1, "rqq", "212"}, {k_latin1, "endash", "215"}, {k_latin1, "emdash", "205"},
    {k_latin1, "bullet", "203"}, {k_odot, "odot", "203"}, {k_latin1, "prime", "213"}, {k_latin1, "circ", "260"},
    {k_latin1, "degree", "260"}, {k_latin1, "pm", "261"}, {k_symbol, "euro", "240"}, {k_latin1, "pounds", "243"},
    {k_latin1, "Y", "245"}, {k_latin1, "yen", "245"}, {k_latin1, "florin", "240"}, {k_latin1, "P", "266"},
    {k_latin1, "S", "247"}, {k_latin1, "x", "327"}, {k_latin1, "times", "327"}, {k_cdot, "cdot", "203"},
    {k_symbol, "*", "052"}, {k_symbol, "Re", "302"}, {k_symbol, "Im", "301"}, {k_symbol, "sqrt", "326"},
    {k_symbol, "sum", "345"}, {k_symbol, "int", "362"}, {k_symbol, "prod", "325"}, {k_symbol, "partial", "266"},
    {k_symbol, "nabla", "321"}, {k_symbol, "infty", "245"}, {k_symbol, "approx", "273"}, {k_symbol, "neq", "271"},
    {k_symbol, "leq", "243"}, {k_symbol, "geq", "263"}, {k_doubled, "ll", "074"}, {k_doubled, "gg", "076"},
    {k_symbol, "alpha", "141"}, {k_symbol, "beta", "142"}, {k_symbol, "gamma", "147"}, {k_symbol, "delta", "144"},
    {k_symbol, "epsilon", "145"}, {k_symbol, "zeta", "172"}, {k_symbol, "eta", "150"}, {k_symbol, "theta", "161"},
    {k_symbol, "vartheta", "112"}, {k_symbol, "iota", "151"}, {k_symbol, "kappa", "153"}, {k_symbol, "lambda", "154"},
    {k_symbol, "mu", "155"}, {k_symbol, "nu", "156"}, {k_symbol, "xi", "170"}, {k_symbol, "pi", "160"},
    {k_symbol, "rho", "162"}, {k_symbol, "sigma", "163"}, {k_symbol, "varsigma", "126"}, {k_symbol, "tau", "164"},
    {k_symbol, "upsilon", "165"}, {k_symbol, "phi", "146"}, {k_symbol, "varphi", "152"}, {k_symbol, "chi", "143"},
    {k_symbol, "psi", "171"}, {k_symbol, "omega", "167"}, {k_symbol, "Gamma", "107"}, {k_symbol, "Delta", "104"},
    {k_symbol, "Theta", "121"}, {k_symbol, "Lambda", "114"}, {k_symbol, "Xi", "130"}, {k_symbol, "Pi", "120"},
    {k_symbol, "Sigma", "123"}, {k_symbol, "Upsilon", "241"}, {k_symbol, "Phi", "106"}, {k_symbol, "Psi", "131"},
    {k_symbol, "Omega", "127"},
};

struct Umlaut {
  const char* letter;
  const char* code;
};
const Umlaut kUmlauts[] = {{"A", "304"}, {"O", "326"}, {"U", "334"}, {"a", "344"}, {"o", "366"},
                           {"u", "374"}, {"s", "337"}, {"e", "353"}, {"E", "313"}, {"i", "357"},
                           {"I", "317"}, {"y", "377"}, {"<", "253"}, {">", "273"}};

constexpr std::size_t kRunMax = 120;     // string content held before it is written

// Font index of the Symbol font in the font table, taken by symbol characters.
constexpr const char* symbol_font = "34";
// A superscript rises by half the size of the level below, a subscript drops by 0.3 of it.
constexpr double script_rise = 0.5, script_drop = 0.3;
constexpr char kNone = ' ';
constexpr char kOverprint = 'o', kPhantom = 'p', kRadical = 'r';

bool is_special(char c) {
  return c == '"' || c == '\\' || c == '{' || c == '}' || c == '_' || c == '^' || c == '(' || c == ')';
}
bool is_octal(char c) { return c >= '0' && c <= '7'; }

// Parentheses and backslashes of a text that must print as they stand.
std::string escape_ps(std::string_view s) {
  std::string r;
  for (char c : s) {
    if (c == '(' || c == ')' || c == '\\') r += '\\';
    r += c;
  }
  return r;
}

void select_font(int font, double size) {
  PsSetArgs set;
  set.font = font;
  set.size = size;
  ps_set(set);
}

// One pass of the interpreter.
class Pass {
 public:
  Pass(std::string_view text, const std::string& op) : text_(text), caller_op_(op), op_(op) {
    auto& st = state();
    // Every level rises by one character of the text, so no pass goes deeper than its length:
    // the arrays need no more entries than that, whatever gnmax is.
    const std::size_t levels = std::min(static_cast<std::size_t>(std::max(st.gnmax, 0)), text.size()) + 1;
    st.gfi.assign(levels, st.cfi);
    st.gfs.assign(levels, st.cfs);
    st.gscript.assign(levels, kNone);
    st.gmark.assign(levels, kNone);
    st.glevel = 0;
  }

  // Whether anything was shown with the caller's operator (a phantom group shows nothing).
  bool shown() const { return shown_; }

  void run() {
    const std::size_t n = text_.size();
    std::size_t i = 0;
    for (;;) {
      if (arg_ == Arg::done) {
        flush();
        arg_ = Arg::none;
        end_script(false, i);
      }
      std::size_t j = i;
      while (j < n && !is_special(text_[j])) ++j;
      for (std::size_t k = i; k < j; ++k) add(std::string(1, text_[k]));
      if (j >= n) {
        if (!run_.empty() && run_.back() == ' ') run_.pop_back();  // the blank the drawing pass adds
        flush();
        return;
      }
      const bool cs_argument = arg_ == Arg::control;
      i = act(j);
      if (cs_argument && arg_ == Arg::control) arg_ = Arg::done;
    }
  }

 private:
  enum class Arg { none, control, done };

  std::string_view text_;
  std::string caller_op_, op_;
  std::string run_;
  Arg arg_ = Arg::none;
  bool shown_ = false;

  const std::string& show() {
    if (op_ == caller_op_) shown_ = true;
    return op_;
  }

  static int cap(int level) { return std::clamp(level, 0, std::max(state().gnmax, 0)); }
  int lv() const { return cap(state().glevel); }
  double size_pu() const { return state().gfs[lv()] * state().gsf; }

  // Appends one unit of string content, writing the run out first when it would not fit.
  void add(const std::string& unit) {
    if (!run_.empty() && run_.size() + unit.size() > kRunMax) flush();
    run_ += unit;
  }
  void flush() {
    if (run_.empty()) return;
    ps_out({"(" + run_ + ")" + show()});
    run_.clear();
  }
  void skip_blank(std::size_t& i) const {
    if (i < text_.size() && text_[i] == ' ') ++i;
  }

  void argument_error(const ControlSequence& cs) const;
  void check_argument(const ControlSequence& cs) const {
    if (read_status() > 0) argument_error(cs);
  }

  // Acts on the special character at j; returns where the text goes on.
  std::size_t act(std::size_t j) {
    const std::size_t n = text_.size();
    const char c = text_[j];
    if (c == '(' || c == ')') {
      add(std::string("\\") + c);
      return j + 1;
    }
    if (c == '"') {
      int m = 0;
      const int row = j + 1 < n ? cs_index(umlaut_letters(), text_.substr(j + 1), m, 1) : 0;
      if (row > 0) {
        add(std::string("\\") + kUmlauts[row - 1].code);
        return j + 2;
      }
      add("\"");
      return j + 1;
    }
    if (c == '\\') return backslash(j);
    flush();
    if (c == '{') {
      open_group();
      return j + 1;
    }
    if (c == '}') return close_group(j + 1);
    return script(j);
  }

  std::size_t backslash(std::size_t j) {
    const std::size_t n = text_.size();
    if (j + 1 >= n) return n;  // a lone backslash at the end stands for nothing
    std::size_t k = j + 1;
    if (is_octal(text_[k])) {
      std::size_t e = k;
      while (e < n && e < k + 3 && is_octal(text_[e])) ++e;
      std::string code = "\\";
      code.append(text_.substr(k, e - k));
      add(code);
      skip_blank(e);
      return e;
    }
    int m = 0;
    const int row = cs_index(cs_names(), text_.substr(k), m, 9);
    if (row == 0) {
      // An escape: the next character stands for itself.
      const char e = text_[k];
      if (e == '\\')
        add("\\\\");
      else if (e == '(' || e == ')')
        add(std::string("\\") + e);
      else
        add(std::string(1, e));
      return j + 2;
    }
    const ControlSequence& cs = kTable[row - 1];
    std::size_t p = k + static_cast<std::size_t>(m - 1);  // first character after the name
    if (cs.kind == k_latin1) {
      add(std::string("\\") + cs.code);
      skip_blank(p);
      return p;
    }
    flush();
    return control(cs, p);
  }

  // One control sequence, whose name ended before p: each kind is a member of its own.
  std::size_t control(const ControlSequence& cs, std::size_t p) {
    switch (cs.kind) {
      case k_symbol:
        return symbol(cs, p);
      case k_index:
        return index_argument(cs, p);
      case k_medium:
      case k_bold:
      case k_upright:
      case k_italic:
        return font_variant(cs, p);
      case k_hspace:
      case k_vspace:
        return move_point(cs, p);
      case k_space:
        return space(cs, p);
      case k_overprint:
        return overprint(p);
      case k_doubled:
        return doubled(cs, p);
      case k_cdot:
        return cdot(p);
      case k_fontname:
        return font_name(p);
      case k_odot:
        return odot(p);
      case k_fontsize:
        return font_size(cs, p);
      case k_user:
      case k_date:
      case k_time:
      case k_file:
        return document_value(cs, p);
      case k_verbatim:
        return verbatim_argument(p);
      default:
        return p;
    }
  }

  // A character of the Symbol font, optionally scaled by a factor; a radical keeps its bar start.
  std::size_t symbol(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const std::size_t n = text_.size();
    const double size = size_pu();
    double f = 1.0;
    std::size_t e = p;
    while (e < n && (std::isdigit(static_cast<unsigned char>(text_[e])) || text_[e] == '.')) ++e;
    if (e > p && !read_factor(text_.substr(p, e - p), f)) {
      argument_error(cs);
      f = 1.0;
    }
    ps_out(
        {std::string("GS ") + symbol_font, size_num(size * f), std::string("SF(\\") + cs.code + ")" + show() + " GM"});
    if (std::string_view(cs.name) == "sqrt" && op_ != "P") {
      st.gmark[lv()] = kRadical;
      ps_out({"/sr" + inum(lv()), "CP", num(size), "3 array astore BD"});  // named by its mark's slot
    }
    skip_blank(e);
    return e;
  }

  // ci, fi: a colour or font index.
  std::size_t index_argument(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const std::string_view rest = text_.substr(p);
    int j = 0;
    const double v = read_num(rest, j);
    check_argument(cs);
    // A number beyond the int range (or not a number) is held at an end of that range,
    // which the index checks then refuse.
    constexpr double lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    const int k = static_cast<int>(std::isnan(v) ? lo : std::clamp(std::trunc(v), lo, hi));
    if (cs.name[0] == 'c') {
      set_color(std::nullopt, k, 1);
    } else {
      select_font(k, st.gfs[lv()]);
      st.gfi[lv()] = k;
    }
    return p + static_cast<std::size_t>(j);
  }

  // mf, bf, nf, up, it, sl: the same family in another weight or slant.
  std::size_t font_variant(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const long long f = st.gfi[lv()];  // wide enough for any index a level may hold
    long long g = 0;
    if (cs.kind == k_medium) g = ((f - 1) / 2) * 2 + 1;
    if (cs.kind == k_bold) g = ((f - 1) / 2 + 1) * 2;
    if (cs.kind == k_upright) g = ((f - 1) % 2) + ((f - 1) / 4) * 4 + 1;
    if (cs.kind == k_italic) g = ((f - 1) % 2) + ((f - 1) / 4) * 4 + 3;
    if (g <= 32) {
      st.gfi[lv()] = static_cast<int>(g);
      select_font(static_cast<int>(g), st.gfs[lv()]);
    }
    skip_blank(p);
    return p;
  }

  // hs, vs: a horizontal or vertical move of the current point.
  std::size_t move_point(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const std::string_view rest = text_.substr(p);
    int j = 0;
    const double v = read_num(rest, j);
    check_argument(cs);
    if (cs.kind == k_hspace)
      ps_out({num(v * st.gsf), "0. RM"});
    else
      ps_out({"0.", num(v * st.gsf), "RM"});
    return p + static_cast<std::size_t>(j);
  }

  // ps hides the group that follows; 9, "," and "!" are spaces.
  std::size_t space(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const std::string_view name = cs.name;
    if (name == "9") {
      ps_out({"(9)P"});
    } else if (name == ",") {
      ps_out({".5 HS"});
    } else if (name == "!") {
      ps_out({"-.5 HS"});
    } else {
      const std::size_t b = text_.find('{', p);
      if (b == std::string_view::npos) return p;  // no group follows: nothing to hide
      st.gmark[lv()] = kPhantom;
      op_ = "P";
      return b;
    }
    return p;
  }

  // ov: the group that follows is written over the character before it.
  std::size_t overprint(std::size_t p) {
    auto& st = state();
    const std::size_t b = text_.find('{', p);
    if (b == std::string_view::npos) return p;
    st.gmark[lv()] = kOverprint;
    return b;
  }

  // ll, gg: a doubled character pushed together.
  std::size_t doubled(const ControlSequence& cs, std::size_t p) {
    const double size = size_pu();
    const std::string sign = std::string("(\\") + cs.code + ")" + show();
    ps_out({sign, num(-0.4 * size), "0. RM" + sign});
    skip_blank(p);
    return p;
  }

  // cdot: a raised, smaller bullet.
  std::size_t cdot(std::size_t p) {
    const double size = size_pu();
    ps_out({"GS 0. " + num(0.15 * size) + " RM .7 FR (\\203)" + show() + " CX 0. GR M"});
    skip_blank(p);
    return p;
  }

  // fn: a font by its abbreviation.
  std::size_t font_name(std::size_t p) {
    auto& st = state();
    const std::string_view rest = text_.substr(p);
    int j = 0;
    const std::string name = qvutil::c2u(qvutil::trim_right(trim_left(read_str(rest, j, 4))));
    PsSetArgs set;
    set.fontname = name;
    set.size = st.gfs[lv()];
    ps_set(set);
    st.gfi[lv()] = st.cfi;
    return p + static_cast<std::size_t>(j);
  }

  // odot: a circle with a bullet in it.
  std::size_t odot(std::size_t p) {
    const double size = size_pu();
    ps_out({"GS 9", size_num(size), "SF GS", num(0.25 * size), "0. RM(\\203)" + show(), "GR(O)" + show() + " GM"});
    skip_blank(p);
    return p;
  }

  // fs: a font size.
  std::size_t font_size(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    const std::string_view rest = text_.substr(p);
    int j = 0;
    const double v = read_num(rest, j);
    check_argument(cs);
    // A size that no font can have (no number at all, 0, a negative one, one below the
    // smallest size or beyond the page) is ignored: the level keeps its size.
    if (!(v >= smallest_scale && v * st.gsf <= largest_page_value)) {
      ps_msg(2, std::string("Size of the control sequence \\") + cs.name + " cannot be drawn!  Ignored.\\\\" +
                    "Found in text string\\\\" + std::string(text_));
      return p + static_cast<std::size_t>(j);
    }
    st.gfs[lv()] = v;
    select_font(st.gfi[lv()], v);
    return p + static_cast<std::size_t>(j);
  }

  // user, date, time, file: a value of the document, shown as strings of at most one line.
  std::size_t document_value(const ControlSequence& cs, std::size_t p) {
    auto& st = state();
    std::string value;
    if (cs.kind == k_user) {
      value = qvutil::trim_right(st.user);
    } else if (cs.kind == k_date) {
      value = st.datizo.substr(0, 11);
    } else if (cs.kind == k_time) {
      value = st.datizo.size() > 13 ? st.datizo.substr(13, 8) : std::string();
    } else {
      std::string_view name = qvutil::trim_right(st.psfn);
      if (name.substr(0, 2) == "./") name.remove_prefix(2);
      value = std::string(name) + std::string(qvutil::trim_right(st.ext));
    }
    // One string as a rule; a value too long for one output line (a long file path)
    // is shown as several, so that no string is cut open.
    value = std::string(qvutil::trim_right(value));
    std::string piece;
    for (std::size_t k = 0; k <= value.size(); ++k) {
      const std::string unit = k < value.size() ? escape_ps(std::string_view(value).substr(k, 1)) : "";
      if (k == value.size() || piece.size() + unit.size() > kRunMax) {
        ps_out({"(" + piece + ")" + show()});
        piece.clear();
        if (k == value.size()) break;
      }
      piece += unit;
    }
    skip_blank(p);
    return p;
  }

  // vt: text between two delimiters, shown as it stands.
  std::size_t verbatim_argument(std::size_t p) {
    const std::size_t n = text_.size();
    if (p >= n) return n;
    const char delim = text_[p];
    std::size_t e = text_.find(delim, p + 1);
    if (e == std::string_view::npos) e = n;  // no closing delimiter: the rest is verbatim
    verbatim(text_.substr(p + 1, e - p - 1));
    return e < n ? e + 1 : n;
  }


  // A size factor of digits and points: exactly one point at most and at least one digit.
  static bool read_factor(std::string_view s, double& f) {
    if (std::count(s.begin(), s.end(), '.') > 1 || s.find_first_of("0123456789") == std::string_view::npos)
      return false;
    return parse_whole(s, f);
  }

  // Verbatim text keeps its bytes; it is added in units that keep every written string
  // well formed (the package's minimal escaping).
  void verbatim(std::string_view v) {
    string_units(v, kRunMax, [this](std::string_view piece) { add(std::string(piece)); });
  }

  void open_group() {
    auto& st = state();
    const int below = lv();
    ++st.glevel;
    st.gfi[lv()] = st.gfi[below];
    st.gfs[lv()] = st.gfs[below];
    st.gscript[lv()] = kNone;
    ps_out({"GS"});
  }

  std::size_t close_group(std::size_t next) {
    auto& st = state();
    if (st.glevel == 0) return next;  // a brace without partner closes nothing
    const int closed = lv();
    --st.glevel;
    if (st.gscript[closed] != kNone) {
      end_script(true, next);
    } else {
      char& mark = st.gmark[lv()];
      if (mark == kOverprint) {
        ps_out({"GR"});
        mark = kNone;
      } else {
        ps_out({"CX 0. GR M"});
      }
      if (mark == kPhantom) {
        op_ = caller_op_;
        mark = kNone;
      } else if (mark == kRadical) {
        ps_out({"sr" + inum(lv()), "SR"});
        mark = kNone;
      }
    }
    st.cfi = st.gfi[lv()];
    st.cfs = st.gfs[lv()];
    return next;
  }

  // A superscript (^) or subscript (_) at j.
  std::size_t script(std::size_t j) {
    auto& st = state();
    const std::size_t n = text_.size();
    const char sign = text_[j];
    std::size_t k = j + 1;
    while (k < n && text_[k] == ' ') ++k;
    const int below = lv();
    ++st.glevel;
    const int here = lv();
    const double shift = (sign == '^' ? script_rise : -script_drop) * st.gfs[below] * st.gsf;
    const std::string ssrf = num(st.ssrf, "S*4");
    if (st.gscript[here] == kNone) {
      ps_out({sign == '^' ? "GS/x_" : "GS/x^", "CX def", ssrf, "FR 0.", num(shift), "RM"});
    } else {
      ps_out({"GS", ssrf, sign == '^' ? "FR x^" : "FR x_", "CY", num(shift), "A M"});
    }
    st.gfi[here] = st.gfi[below];
    st.gfs[here] = st.gfs[below] * st.ssrf;
    st.gscript[here] = sign;

    if (k < n && text_[k] == '{') return k + 1;  // the group is the argument; its brace ends the script
    if (k < n && text_[k] == '\\') {
      arg_ = Arg::control;
      return k;
    }
    if (k >= n || text_[k] == '}') {
      // No argument: the script ends empty, and a closing brace still closes its group.
      end_script(false, k);
      return k;
    }
    const char c = text_[k];
    const std::string s = (c == '(' || c == ')') ? std::string("\\") + c : std::string(1, c);
    ps_out({"(" + s + ")" + show()});
    end_script(false, k + 1);
    return k + 1;
  }

  // End of a script whose argument ended before `next`; after a group argument the closing
  // brace has already lowered the level.
  void end_script(bool after_group, std::size_t next) {
    auto& st = state();
    const int level = after_group ? st.glevel + 1 : st.glevel;
    char& mark = st.gscript[cap(level)];
    ps_out({mark == '_' ? "/x_ CX def GR" : "/x^ CX def GR"});
    if (next >= text_.size() || (text_[next] != '^' && text_[next] != '_')) {
      mark = kNone;
      ps_out({"MX"});
    }
    if (!after_group) st.glevel = std::max(st.glevel - 1, 0);
  }
};

void Pass::argument_error(const ControlSequence& cs) const {
  detail::fatal(std::string("Occured while reading the argument of the control sequence \\") + cs.name +
                " in text string\\\\" + std::string(text_));
  // Returns only while messages are suppressed (the repeated pass, whose first run already
  // stopped here): the pass goes on with what it read, so that its groups stay balanced.
}

}  // namespace

const std::vector<std::string>& cs_names() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> v;
    for (const auto& c : kTable) v.emplace_back(c.name);
    return v;
  }();
  return names;
}

const std::vector<std::string>& umlaut_letters() {
  static const std::vector<std::string> letters = [] {
    std::vector<std::string> v;
    for (const auto& u : kUmlauts) v.emplace_back(u.letter);
    return v;
  }();
  return letters;
}

int read_status() { return state().ios; }

bool parse_text(std::string_view text, const std::string& op) {
  Pass pass(text, op);
  pass.run();
  return pass.shown();
}

}  // namespace qvplot::detail
