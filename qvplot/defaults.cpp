// The plot defaults file: groups "&defaults key = value ... /" that set the package's defaults.
#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/detail/texts.hpp"
#include "qvplot/document.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {

namespace {

// Working values of every key, copied from the settings before the file is read.
struct Working {
  int an = 0, bkgd = 0, clip = 0, ex_tln = 0, ex_tlg = 0, fi = 0, fi_ax = 0, frac = 0, gnmax = 0;
  int nfrm = 0, rot90 = 0, tm = 0, u_norm = 0, u_werm = 0;
  std::array<double, 4> bbox{};
  std::array<double, 2> psize{};
  double fs = 0, fs_at = 0, fs_tl = 0, ps_unit = 0, lw = 0, lw_ax = 0, wd_ar = 0, sg_ar = 0, ssrf = 0;
  double punit = 0, xbl = 0, xlen = 0, ybl = 0, ylen = 0;
  std::string fileout, for_, pform, fn, pid;
};

// One key of the file and the working value it sets: integers, reals (count elements from
// the pointer on) or a text of a fixed length.
struct Key {
  const char* name;
  std::variant<int*, double*, std::string*> target;
  int count = 1;                       // number of elements (1 for a scalar)
  std::size_t length = 0;              // text keys: their length
};

std::vector<Key> key_table(Working& w) {
  return {
      {"an", &w.an}, {"bbox", w.bbox.data(), 4}, {"bkgd", &w.bkgd}, {"clip", &w.clip}, {"ex_tln", &w.ex_tln},
      {"ex_tlg", &w.ex_tlg}, {"fi", &w.fi}, {"fi_ax", &w.fi_ax}, {"fileout", &w.fileout, 1, 32},
      {"for", &w.for_, 1, 72}, {"pform", &w.pform, 1, 16}, {"fn", &w.fn, 1, 4}, {"frac", &w.frac}, {"fs", &w.fs},
      {"fs_at", &w.fs_at}, {"fs_tl", &w.fs_tl}, {"gnmax", &w.gnmax}, {"ps_unit", &w.ps_unit}, {"lw", &w.lw},
      {"lw_ax", &w.lw_ax}, {"wd_ar", &w.wd_ar}, {"sg_ar", &w.sg_ar}, {"nfrm", &w.nfrm}, {"rot90", &w.rot90},
      {"psize", w.psize.data(), 2}, {"pid", &w.pid, 1, 72}, {"ssrf", &w.ssrf}, {"tm", &w.tm}, {"punit", &w.punit},
      {"xbl", &w.xbl}, {"xlen", &w.xlen}, {"ybl", &w.ybl}, {"ylen", &w.ylen}, {"u_norm", &w.u_norm},
      {"u_werm", &w.u_werm},
  };
}

std::string lower(std::string_view s) { return qvutil::c2l(s); }

std::string without_leading_blanks(const std::string& s) { return std::string(trim_left(s)); }

// Read status of one group, as the page set-up keeps it in ios.
constexpr int read_ok = 0, read_end = -1, read_error = 1;

// Reads the groups of one text one after the other.
class GroupReader {
 public:
  explicit GroupReader(std::string text) : s_(std::move(text)) {}

  // Reads the next group "defaults" into w: read_ok, read_end when no further group
  // follows, read_error on any fault of the group's syntax, keys or values.
  int next(Working& w) {
    for (;;) {
      if (!find_group_start()) return read_end;
      std::string name = read_word();
      if (lower(name) == "defaults") return read_group(w);
      if (!skip_group()) return read_end;
    }
  }

 private:
  // Blanks, tabs, line ends and commas separate; "!" starts a comment to the end of the line.
  void skip_separators() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '!') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',') {
        ++p_;
      } else {
        return;
      }
    }
  }

  // Moves past the next "&" that opens a group: one that starts a word and is followed
  // directly by a letter. Any other "&" is text outside the groups ("Smith & Jones",
  // "R&D"). False at the end of the text.
  bool find_group_start() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '!') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (c == '&' && (p_ == 0 || std::strchr(" \t\r\n,/", s_[p_ - 1])) && p_ + 1 < s_.size() &&
                 std::isalpha(static_cast<unsigned char>(s_[p_ + 1]))) {
        ++p_;
        return true;
      } else {
        ++p_;
      }
    }
    return false;
  }

  // Skips a group of another name up to its "/" (outside texts and comments).
  bool skip_group() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '!') {
        while (p_ < s_.size() && s_[p_] != '\n') ++p_;
      } else if (c == '\'' || c == '"') {
        std::string ignored;
        if (!read_text(ignored)) return false;
      } else {
        ++p_;
        if (c == '/') return true;
      }
    }
    return false;
  }

  static bool word_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

  std::string read_word() {
    const std::size_t b = p_;
    while (p_ < s_.size() && word_char(s_[p_])) ++p_;
    return s_.substr(b, p_ - b);
  }

  // A text in apostrophes or double quotes; a doubled delimiter stands for itself.
  bool read_text(std::string& out) {
    const char q = s_[p_++];
    out.clear();
    while (p_ < s_.size()) {
      const char c = s_[p_++];
      if (c != q) {
        out += c;
      } else if (p_ < s_.size() && s_[p_] == q) {
        out += q;
        ++p_;
      } else {
        return true;
      }
    }
    return false;
  }

  // A number token: sign, digits, point, exponent (e, E, d or D).
  std::string read_number() {
    const std::size_t b = p_;
    auto digits = [&] {
      while (p_ < s_.size() && std::isdigit(static_cast<unsigned char>(s_[p_]))) ++p_;
    };
    if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
    digits();
    if (p_ < s_.size() && s_[p_] == '.') ++p_, digits();
    if (p_ < s_.size() && std::strchr("eEdD", s_[p_]) != nullptr) {
      ++p_;
      if (p_ < s_.size() && (s_[p_] == '+' || s_[p_] == '-')) ++p_;
      digits();
    }
    return s_.substr(b, p_ - b);
  }

  static bool parse_int(const std::string& t, int& v) {
    std::string_view sv(t);
    if (!sv.empty() && sv[0] == '+') sv.remove_prefix(1);
    if (sv.empty()) return false;
    return parse_whole(sv, v);
  }

  static bool parse_real(std::string t, double& v) {
    std::replace(t.begin(), t.end(), 'd', 'e');
    std::replace(t.begin(), t.end(), 'D', 'e');
    std::string_view sv(t);
    if (!sv.empty() && sv[0] == '+') sv.remove_prefix(1);
    if (sv.empty() || sv[0] == '+') return false;
    return parse_whole(sv, v);
  }

  // Is the next item a key: a word followed by "=" or "("?
  bool key_follows() {
    const std::size_t save = p_;
    bool key = false;
    if (p_ < s_.size() && std::isalpha(static_cast<unsigned char>(s_[p_]))) {
      read_word();
      while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
      key = p_ < s_.size() && (s_[p_] == '=' || s_[p_] == '(');
    }
    p_ = save;
    return key;
  }

  int read_group(Working& w) {
    const std::vector<Key> keys = key_table(w);
    for (;;) {
      skip_separators();
      if (p_ >= s_.size()) return read_error;  // the group is not closed
      if (s_[p_] == '/') {
        ++p_;
        return read_ok;
      }
      if (!std::isalpha(static_cast<unsigned char>(s_[p_]))) return read_error;
      const std::string name = lower(read_word());
      const auto key = std::find_if(keys.begin(), keys.end(), [&](const Key& k) { return name == k.name; });
      if (key == keys.end()) return read_error;

      // Optional element index "(i)" right after the key.
      int first = 1;
      if (p_ < s_.size() && s_[p_] == '(') {
        ++p_;
        const std::size_t close = s_.find(')', p_);
        if (close == std::string::npos) return read_error;
        std::string idx = s_.substr(p_, close - p_);
        idx.erase(std::remove(idx.begin(), idx.end(), ' '), idx.end());
        if (!parse_int(idx, first) || first < 1 || first > key->count || key->count == 1) return read_error;
        p_ = close + 1;
      }
      while (p_ < s_.size() && (s_[p_] == ' ' || s_[p_] == '\t')) ++p_;
      if (p_ >= s_.size() || s_[p_] != '=') return read_error;
      ++p_;

      // Values up to the next key or the end of the group; none leaves the key unchanged.
      int element = first - 1;
      for (;;) {
        skip_separators();
        if (p_ >= s_.size()) return read_error;
        const char c = s_[p_];
        if (c == '/' || key_follows()) break;
        if (element >= key->count) return read_error;  // more values than elements
        if (auto* text = std::get_if<std::string*>(&key->target)) {
          if (c != '\'' && c != '"') return read_error;
          std::string t;
          if (!read_text(t)) return read_error;
          **text = qvutil::pad_to(t, key->length);
        } else {
          const std::string t = read_number();
          if (t.empty() || (p_ < s_.size() && !ends_value(s_[p_]))) return read_error;
          if (auto* integer = std::get_if<int*>(&key->target)) {
            int v = 0;
            if (!parse_int(t, v)) return read_error;
            (*integer)[element] = v;
          } else {
            double v = 0;
            if (!parse_real(t, v)) return read_error;
            std::get<double*>(key->target)[element] = v;
          }
        }
        ++element;
      }
    }
  }

  static bool ends_value(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == '/' || c == '!';
  }

  std::string s_;
  std::size_t p_ = 0;
};

// The whole file as one text, its lines joined by line ends; nothing (after the fatal message)
// when a line is longer than a record can be: its rest would be read as a line of its own.
std::optional<std::string> read_all(int unit, std::string_view file) {
  std::string text, line;
  qvutil::RecordEnd end{};
  while (qvutil::read_record(unit, line, qvutil::max_record_length, &end)) {
    if (end == qvutil::RecordEnd::cut) {
      detail::fatal("Line longer than " +
                    std::string(qvutil::trim_right(qvplot::i2c(static_cast<int>(qvutil::max_record_length)))) +
                    " characters!\\\\Occured while reading the defaults file " + std::string(qvutil::trim_right(file)));
      return std::nullopt;
    }
    text += line;
    text += '\n';
  }
  return text;
}

// Units are positive numbers of millimetres; any other value would turn every length
// into nonsense on the page.
constexpr const char* unit_message = "Length unit must be a positive number of millimetres!  Ignored.";
bool positive(double unit) { return unit > 0.0 && std::isfinite(unit); }

// The text mark-up keeps a record per nesting level up to gnmax; beyond some dozens of
// levels that costs only memory and time.
constexpr int highest_gnmax = 64;


// Number of decimals of the default real format "F*<n>".
int decimals_of(const std::string& fmt) {
  int v = 2;
  std::string_view t = qvutil::trim_right(fmt);
  if (t.size() > 2) std::from_chars(t.data() + 2, t.data() + t.size(), v);
  return v;
}

// The working values: the settings as they stand, before the file is read.
Working working_from(const State& s, const std::string& pform, const std::string& fn) {
  Working w;
  w.an = s.i_an;
  w.bbox = s.bb;
  w.bkgd = s.p_bkgd;
  w.clip = s.i_clip;
  w.ex_tln = s.ex_tln;
  w.ex_tlg = s.ex_tlg;
  w.fi = s.cfi;
  w.fi_ax = s.i_fiax;
  w.fileout = s.psfile;
  w.for_ = s.i_for;
  w.pform = pform;
  w.fn = fn;
  w.frac = decimals_of(s.r_fmt);
  w.fs = s.cfs;
  w.fs_at = s.i_fsat;
  w.fs_tl = s.i_fstl;
  w.gnmax = s.gnmax;
  w.ps_unit = s.i_unit;
  w.lw = s.clw;
  w.lw_ax = s.i_lwax;
  w.wd_ar = s.wd_ar;
  w.sg_ar = s.sg_ar;
  w.nfrm = s.nfr;
  w.rot90 = s.nrot;
  w.psize = {s.p_size[1], s.p_size[2]};
  w.pid = s.i_pid;
  w.ssrf = s.ssrf;
  w.tm = s.i_tm;
  w.punit = s.p_unit;
  w.xbl = s.f_posi[0];
  w.ybl = s.f_posi[1];
  w.xlen = s.f_posi[2];
  w.ylen = s.f_posi[3];
  w.u_norm = qvutil::u_norm;
  w.u_werm = qvutil::u_werm;
  return w;
}

// The text of the defaults file; nothing (after the message) when it cannot be opened. Standard
// input ("*...") is neither opened nor closed.
std::optional<std::string> defaults_text(const std::string& file, State& s) {
  const bool from_stdin = !file.empty() && file[0] == '*';
  int unit = qvutil::stdin_;
  if (!from_stdin) {
    if (s.in_def < 0) s.in_def = qvutil::gun();
    unit = s.in_def;
    if (!qvutil::open_unit(unit, std::string(qvutil::trim_right(file)), "r")) {
      ps_msg(2, "File " + std::string(qvutil::trim_right(file)) + " not found or cannot be opened!");
      return std::nullopt;
    }
  }
  std::optional<std::string> text = read_all(unit, file);
  if (!from_stdin) qvutil::close_unit(unit);
  return text;
}

// The values of the last group that held them, for a value a group gives that is refused.
struct Kept {
  int gnmax = 0, nfrm = 0;
};

// Refuses the group's values that are out of range: the length unit falls back to the one in
// use, the nesting level and the highest frame number to the last group's.
void refuse_out_of_range(Working& w, Kept& kept, const State& s) {
  if (!positive(w.punit)) {
    ps_msg(2, unit_message);
    w.punit = s.p_unit;
  }
  if (w.gnmax < 0 || w.gnmax > highest_gnmax) {
    ps_msg(2, "Nesting level gnmax must be 0 to " + std::string(qvutil::trim_right(qvplot::i2c(highest_gnmax))) +
                  "!  Ignored.");
    w.gnmax = kept.gnmax;
  }
  if (w.nfrm > max_frame_number) {
    ps_msg(2, "Highest frame number nfrm must not exceed " +
                  std::string(qvutil::trim_right(qvplot::i2c(max_frame_number))) + "!  Ignored.");
    w.nfrm = kept.nfrm;
  }
  kept = {w.gnmax, w.nfrm};
}

// A new length unit converts every length held now, those of this group included.
void convert_lengths(Working& w, State& s) {
  if (w.punit == s.p_unit) return;
  const double f = s.p_unit / w.punit;
  s.p_unit = w.punit;
  for (double* v : {&w.fs, &w.fs_at, &w.fs_tl, &w.lw, &w.lw_ax, &w.bbox[0], &w.bbox[1], &w.bbox[2], &w.bbox[3],
                    &w.psize[0], &w.psize[1], &w.xbl, &w.xlen, &w.ybl, &w.ylen, &s.mm, &s.cm, &s.in, &s.bp})
    *v *= f;
  s.gsf /= f;
}

// The settings take the working values.
void apply(const Working& w, State& s, std::string& pform, std::string& fn) {
  s.i_an = w.an;
  s.bb = w.bbox;
  s.p_bkgd = w.bkgd;
  s.i_clip = w.clip;
  s.i_fiax = w.fi_ax;
  s.psfile = qvutil::pad_to(without_leading_blanks(w.fileout), 32);
  s.i_for = w.for_;
  s.i_pid = w.pid;
  pform = qvutil::pad_to(qvutil::c2u(without_leading_blanks(w.pform)), 16);
  s.cfs = w.fs;
  s.i_fsat = w.fs_at;
  s.i_fstl = w.fs_tl;
  s.clw = w.lw;
  s.i_lwax = w.lw_ax;
  // The highest frame number takes effect when the frame table is made; a table that
  // exists already keeps its size.
  if (!s.fr.allocated()) s.nfr = w.nfrm;
  s.nrot = w.rot90;
  s.p_size[1] = w.psize[0];
  s.p_size[2] = w.psize[1];
  s.i_tm = w.tm;
  s.p_unit = w.punit;
  s.f_posi = {w.xbl, w.ybl, w.xlen, w.ylen};
  s.ex_tln = w.ex_tln;
  s.ex_tlg = w.ex_tlg;
  s.gnmax = w.gnmax;
  s.wd_ar = w.wd_ar;
  s.sg_ar = w.sg_ar;
  s.ssrf = w.ssrf;
  qvutil::u_norm = w.u_norm;
  qvutil::u_werm = w.u_werm;

  fn = w.fn;
  s.cfi = qvutil::trim_right(fn).empty() ? w.fi : font_by_name(fn);

  if (!positive(w.ps_unit)) {
    ps_msg(2, unit_message);
  } else if (w.ps_unit != s.i_unit) {
    s.gsf = s.gsf * s.i_unit / w.ps_unit;
    s.i_unit = w.ps_unit;
  }
  s.r_fmt = "F*" + std::string(qvutil::trim_right(qvplot::i2c(w.frac)));
}

}  // namespace

void read_defaults(const std::string& file, std::string& pform, std::string& fn) {
  auto& s = state();
  Working w = working_from(s, pform, fn);
  std::optional<std::string> text = defaults_text(file, s);
  if (!text) return;
  GroupReader reader(std::move(*text));

  Kept kept{w.gnmax, w.nfrm};
  for (;;) {
    s.ios = reader.next(w);
    if (s.ios > 0) {
      detail::fatal("Occured while reading the defaults file " + std::string(qvutil::trim_right(file)));
      return;
    }
    if (s.ios < 0) break;
    refuse_out_of_range(w, kept, s);
    convert_lengths(w, s);
  }
  apply(w, s, pform, fn);
}

}  // namespace qvplot::detail
