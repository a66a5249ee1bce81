// Embedded PostScript files: ps_insert copies an outside file into the document, in place
// inside a save and restore, or once into a reusable stream painted by a named form.
#include "qvplot/insert.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {
namespace {

using detail::inum;
using detail::num;

constexpr std::string_view eod_marker = "*QP_EOD*";  // ends the reusable stream of a form
constexpr std::string_view bbox_key = "%%BoundingBox:";
constexpr std::size_t form_name_length = 32;
constexpr std::size_t bbox_length = 32;

// Lines are read in pieces of this size; the first piece of a line holds at least
// head_length characters (or the whole line), enough for the bounding-box value.
constexpr std::size_t piece_size = std::size_t{1} << 16;
constexpr std::size_t head_length = 64;
// An inserted file is at most this large: an endless source (a device, a pipe) must not
// grow the document without end. Reaching it counts as a read error.
constexpr std::uintmax_t max_insert_bytes = std::uintmax_t{1} << 32;

bool given(const std::optional<std::string>& s) { return s && s->find_first_not_of(' ') != std::string::npos; }

// One piece of a line: whether it begins the line and whether it ends it.
struct Piece {
  std::string_view text;
  bool first = false;
  bool last = false;
};

// Reads a file as pieces of lines, however long the lines are, in bounded memory.
class LineReader {
 public:
  enum class Status { piece, end, failed };

  explicit LineReader(std::FILE* f) : f_(f), buf_(piece_size) {}

  // The next piece; the text stays valid until the next call.
  Status next(Piece& p) {
    for (;;) {
      const std::size_t avail = end_ - pos_;
      const char* s = buf_.data() + pos_;
      const char* nl = avail > 0 ? static_cast<const char*>(std::memchr(s, '\n', avail)) : nullptr;
      const bool enough = nl || eof_ || (avail > 0 && !at_start_) || avail >= head_length;
      if (!enough) {
        if (!refill()) return Status::failed;
        continue;
      }
      if (avail == 0) {                // end of the file
        if (at_start_) return Status::end;
        p = {{}, false, true};         // the last line had no line end
        at_start_ = true;
        return Status::piece;
      }
      p.first = at_start_;
      if (nl) {
        const auto len = static_cast<std::size_t>(nl - s);
        p.text = {s, len};
        p.last = true;
        pos_ += len + 1;
        at_start_ = true;
      } else {
        p.text = {s, avail};
        p.last = eof_;
        pos_ = end_;
        at_start_ = eof_;
      }
      return Status::piece;
    }
  }

 private:
  // Moves what is left to the front and reads more behind it; false on a read error or
  // when the file passes the size cap.
  bool refill() {
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    end_ -= pos_;
    pos_ = 0;
    const std::size_t want = buf_.size() - end_;
    const std::size_t got = std::fread(buf_.data() + end_, 1, want, f_);
    end_ += got;
    total_ += got;
    if (got < want) {
      if (std::ferror(f_)) return false;
      eof_ = std::feof(f_) != 0;
    }
    return total_ <= max_insert_bytes;
  }

  std::FILE* f_;
  std::vector<char> buf_;
  std::size_t pos_ = 0, end_ = 0;
  std::uintmax_t total_ = 0;
  bool eof_ = false;
  bool at_start_ = true;
};

// The file being inserted and what its copy learns about it.
struct InsertFile {
  std::string name;                    // without trailing blanks
  std::string bbox;                    // bounding-box text, 32 characters; blank: none yet
  bool atend = false;                  // a "(atend)" box defers to a later bounding-box line
};

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A name that the document writes as a PostScript name: regular characters only.
bool regular_name(std::string_view s) {
  if (s.empty()) return false;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    if (c <= 32 || c >= 127 || std::strchr("()<>[]{}/%", c)) return false;
  }
  return true;
}

bool readable(const std::string& name) {
  std::error_code ec;
  if (std::filesystem::is_directory(name, ec)) return false;
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return false;
  std::fclose(f);
  return true;
}

// False for a file that cannot be PostScript text: one that holds a NUL byte, or that begins
// with the header of a binary EPS file. Copied into the document, either would stop the
// interpreter on the whole document. A read error counts as text: the copy reports it.
bool postscript_text(const std::string& name) {
  static constexpr unsigned char binary_eps[4] = {0xC5, 0xD0, 0xD3, 0xC6};
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return true;
  std::vector<char> buf(piece_size);
  std::uintmax_t total = 0;
  bool text = true;
  for (;;) {
    const std::size_t got = std::fread(buf.data(), 1, buf.size(), f);
    if (total == 0 && got >= sizeof binary_eps && std::memcmp(buf.data(), binary_eps, sizeof binary_eps) == 0)
      text = false;
    if (std::memchr(buf.data(), '\0', got)) text = false;
    total += got;
    if (!text || got < buf.size() || total > max_insert_bytes) break;
  }
  std::fclose(f);
  return text;
}

// What keeps a file from closing when it is copied: the interpreter would read the rest of
// the document into an open string or procedure, or stop at an end without its start.
enum class Unclosed { none, string, procedure, stray_end, failed };

// Reads the lines that a copy writes (those that begin with "%%" are left out) as the
// interpreter's scanner does: comments to the line end, strings with their escapes and
// nested parentheses, hexadecimal and base-85 strings, and procedure braces. A comment
// always closes, since the copy ends every line.
class SyntaxScan {
 public:
  void piece(std::string_view t) {
    for (const char c : t) {
      if (stray_) return;
      step(c);
    }
  }
  void line_end() {
    if (!stray_) step('\n');
  }
  Unclosed result() const {
    if (stray_) return Unclosed::stray_end;
    if (in_ == In::string || in_ == In::hex || in_ == In::base85) return Unclosed::string;
    if (depth_ > 0) return Unclosed::procedure;
    return Unclosed::none;
  }

 private:
  enum class In { code, comment, string, hex, base85 };

  void step(char c) {
    switch (in_) {
      case In::comment:
        if (c == '\n' || c == '\r' || c == '\f') in_ = In::code;
        return;
      case In::string:
        if (escaped_) {
          escaped_ = false;
        } else if (c == '\\') {
          escaped_ = true;
        } else if (c == '(') {
          ++nesting_;
        } else if (c == ')' && --nesting_ == 0) {
          in_ = In::code;
        }
        return;
      case In::hex:
        if (c == '>') in_ = In::code;
        return;
      case In::base85:
        if (tilde_ && c == '>') in_ = In::code;
        tilde_ = c == '~';
        return;
      case In::code:
        break;
    }
    if (after_lt_) {
      after_lt_ = false;
      if (c == '<') return;  // a dictionary's start
      if (c == '~') {
        in_ = In::base85;
        tilde_ = false;
        return;
      }
      in_ = In::hex;
      step(c);
      return;
    }
    switch (c) {
      case '%':
        in_ = In::comment;
        break;
      case '(':
        in_ = In::string, nesting_ = 1;
        break;
      case ')':
        stray_ = true;
        break;
      case '<':
        after_lt_ = true;
        break;
      case '{':
        ++depth_;
        break;
      case '}':
        stray_ = --depth_ < 0;
        break;
      default:
        break;
    }
  }

  In in_ = In::code;
  long long depth_ = 0, nesting_ = 0;
  bool escaped_ = false, after_lt_ = false, tilde_ = false, stray_ = false;
};

Unclosed unclosed_part(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (!f) return Unclosed::failed;
  LineReader reader(f);
  SyntaxScan scan;
  Piece p;
  bool skip = false;
  Unclosed result = Unclosed::none;
  for (;;) {
    const auto status = reader.next(p);
    if (status == LineReader::Status::end) {
      result = scan.result();
      break;
    }
    if (status == LineReader::Status::failed) {
      result = Unclosed::failed;
      break;
    }
    if (p.first) skip = p.text.substr(0, 2) == "%%";
    if (skip) continue;
    scan.piece(p.text);
    if (p.last) scan.line_end();
  }
  std::fclose(f);
  return result;
}

// True when the file is the document being written (the same file, by device and inode):
// copying it into itself would never end.
bool is_document(const std::string& name) {
  std::FILE* out = qvutil::unit_stream(detail::state().out_ps);
  struct stat file {
  }, doc{};
  return out && ::stat(name.c_str(), &file) == 0 && ::fstat(::fileno(out), &doc) == 0 && file.st_dev == doc.st_dev &&
         file.st_ino == doc.st_ino;
}

// False, with the error that names the file, when it cannot be copied into the document.
bool copy_allowed(const std::string& name) {
  if (is_document(name)) {
    ps_msg(2, "File " + name + " is the document being written!  Nothing inserted.");
    return false;
  }
  if (!postscript_text(name)) {
    ps_msg(2, "File " + name + " is not a PostScript text file!  Nothing inserted.");
    return false;
  }
  const char* what = nullptr;
  switch (unclosed_part(name)) {
    case Unclosed::none:
      return true;
    case Unclosed::failed:
      return true;  // the copy reports the read error
    case Unclosed::string:
      what = "a string that does not close";
      break;
    case Unclosed::procedure:
      what = "a procedure that does not close";
      break;
    case Unclosed::stray_end:
      what = "the end of a string or procedure that was not begun";
      break;
  }
  ps_msg(2, "File " + name + " holds " + what + "!  Nothing inserted.");
  return false;
}

// A bounding-box line while the box is still open: "(atend)" defers, any other value is taken.
void take_bounding_box(std::string_view line, InsertFile& f) {
  if (!(blank(f.bbox) || f.atend) || line.substr(0, bbox_key.size()) != bbox_key) return;
  std::string_view rest = line.substr(bbox_key.size());
  const std::size_t first = rest.find_first_not_of(' ');
  if (first != std::string_view::npos && rest.substr(first, 7) == "(atend)")
    f.atend = true;
  else
    f.bbox = qvutil::pad_to(rest.substr(0, bbox_length), bbox_length);
}

enum class Scan { clean, marker, failed };

// Looks for the end-of-data marker in the lines that a copy would write.
Scan scan_for_marker(const std::string& name) {
  const int unit = detail::state().in_ps;
  if (!qvutil::open_unit(unit, name, "r")) return Scan::failed;
  LineReader reader(qvutil::unit_stream(unit));
  Piece p;
  bool skip = false;
  std::string carry;                   // end of the line's previous piece, for a marker across pieces
  Scan result = Scan::clean;
  for (;;) {
    const auto status = reader.next(p);
    if (status == LineReader::Status::end) break;
    if (status == LineReader::Status::failed) {
      result = Scan::failed;
      break;
    }
    if (p.first) {
      skip = p.text.substr(0, 2) == "%%";
      carry.clear();
    }
    if (skip) continue;
    std::string seam = carry;
    seam.append(p.text.substr(0, eod_marker.size() - 1));
    if (p.text.find(eod_marker) != std::string_view::npos || seam.find(eod_marker) != std::string::npos) {
      result = Scan::marker;
      break;
    }
    carry.append(p.text.substr(p.text.size() > eod_marker.size() ? p.text.size() - eod_marker.size() : 0));
    if (carry.size() > eod_marker.size()) carry.erase(0, carry.size() - eod_marker.size());
  }
  qvutil::close_unit(unit);
  return result;
}

// Writes characters straight to the PostScript output, past the writer's line buffer.
void put_raw(int out, const char* s, std::size_t n) { qvutil::write_chars(out, std::string_view(s, n)); }

// A comment line around the copy, written whole: packed into short lines, a long file name
// would leave the comment and run as PostScript. A line end in the name would do the same.
void comment_line(std::string_view text, std::string_view name) {
  std::string line(text);
  line += ' ';
  for (const char c : name) line += (c == '\n' || c == '\r' || c == '\f') ? '?' : c;
  detail::write_ps_line(line);
}

// Copies the file between two comment lines: lines that begin with "%%" are left out (their
// bounding box is taken on the way), every other line is written whole, without trailing
// blanks. False on a read error; the caller then closes what it opened and ends the run.
bool copy(InsertFile& f) {
  auto& st = detail::state();
  comment_line("% Begin imported PS file:", f.name);
  if (!qvutil::open_unit(st.in_ps, f.name, "r")) return false;
  const int out = st.out_ps;
  LineReader reader(qvutil::unit_stream(st.in_ps));
  static const std::string blanks(256, ' ');
  Piece p;
  bool skip = false;
  std::size_t pending = 0;             // blanks held back: they are written only when text follows
  bool open_line = false;              // a copied line has begun and not yet ended
  bool ok = true;
  for (;;) {
    const auto status = reader.next(p);
    if (status == LineReader::Status::end) break;
    if (status == LineReader::Status::failed) {
      ok = false;
      break;
    }
    if (p.first) {
      skip = p.text.substr(0, 2) == "%%";
      pending = 0;
      if (skip) take_bounding_box(p.text, f);
    }
    if (skip) continue;
    const std::size_t last = p.text.find_last_not_of(' ');
    if (last == std::string_view::npos) {
      pending += p.text.size();
    } else {
      for (; pending > 0; pending -= std::min(pending, blanks.size()))
        put_raw(out, blanks.data(), std::min(pending, blanks.size()));
      put_raw(out, p.text.data(), last + 1);
      pending = p.text.size() - last - 1;
    }
    open_line = !p.last;
    if (p.last) put_raw(out, "\n", 1);
  }
  if (open_line) put_raw(out, "\n", 1);  // the comment line after the copy stands on its own
  qvutil::close_unit(st.in_ps);
  comment_line("% End imported PS file:", f.name);
  return ok;
}

void read_error(const InsertFile& f) { detail::fatal("Occured while reading the external PS file " + f.name); }

// The form's name: the given one, or the last component of the file name; 32 characters.
std::string form_entry(const PsInsertArgs& a, const InsertFile& f) {
  if (given(a.form)) return qvutil::pad_to(*a.form, form_name_length);
  const std::size_t cut = f.name.find_last_of("/\\ ");
  return qvutil::pad_to(cut == std::string::npos ? f.name : f.name.substr(cut + 1), form_name_length);
}

// Copies the file into the stream Image_<F> and defines the form F that paints it. False,
// with nothing written, when the form cannot be made.
bool define_form(const PsInsertArgs& a, InsertFile& f) {
  auto& st = detail::state();
  const std::string entry = form_entry(a, f);
  const std::string name(qvutil::trim_right(entry));
  if (!regular_name(name)) {
    ps_msg(2, "Form name '" + name + "' holds characters that end a PostScript name!  Skipped.");
    return false;
  }
  // The marker inside the copy would end the stream there and run the rest of the file at
  // the top level of the document.
  const Scan scan = f.name.find(eod_marker) != std::string::npos ? Scan::marker : scan_for_marker(f.name);
  if (scan == Scan::failed) {
    read_error(f);
    return false;
  }
  if (scan == Scan::marker) {
    ps_msg(2, "File " + f.name + " holds the end-of-data marker " + std::string(eod_marker) +
                  " and cannot become a form!  Skipped.");
    return false;
  }

  st.nf += 1;
  st.forms = qvutil::alloc_ca(st.forms, st.nf);
  st.forms(st.nf) = entry;

  f.bbox = std::string(bbox_length, ' ');
  f.atend = false;
  if (a.bbox && ((*a.bbox)[0] != 0 || (*a.bbox)[1] != 0 || (*a.bbox)[2] != 0 || (*a.bbox)[3] != 0)) {
    const auto& b = *a.bbox;
    f.bbox = qvutil::pad_to(inum(b[0]) + " " + inum(b[1]) + " " + inum(b[2]) + " " + inum(b[3]), bbox_length);
  }

  ps_out({"/Image_" + name, "currentfile<</Filter/SubFileDecode/DecodeParms", "<</EODCount 0/EODString(*QP_EOD*)>>",
          ">>/ReusableStreamDecode filter"},
         1);
  const bool copied = copy(f);
  ps_out({std::string(eod_marker) + " def"}, 1);
  if (!copied) {
    read_error(f);
    return false;
  }
  if (blank(f.bbox)) f.bbox = "0 0 1000 1000";
  ps_out({"/" + name + " << /FormType 1/BBox[" + f.bbox, "]", "/Matrix [1 0 0 1 0 0]/PaintProc{pop/QPstate save def",
          "/showpage{}def/setpagedevice/pop load def Image_" + name, "0 setfileposition Image_" + name,
          "cvx exec QPstate restore}bind>>def"});
  return true;
}

// The placement of the picture in frame n: one point of the file is one point on the page
// at scale 1, and the offsets move it along its own axes.
XfArgs placement(const PsInsertArgs& a) {
  const auto& st = detail::state();
  const double pssf = st.i_unit * 72.0 / 25.4;  // points per paper unit
  const double s = a.sx.value_or(1.0);
  XfArgs xa;
  xa.xu = a.xu;
  xa.xl = a.xl;
  xa.xc = a.xc;
  xa.xr = a.xr;
  xa.yu = a.yu;
  xa.yb = a.yb;
  xa.ym = a.ym;
  xa.yt = a.yt;
  xa.angle = a.angle;
  xa.shear = a.shear;
  xa.clip = a.clip;
  xa.sx = s / pssf;
  xa.sy = a.sy.value_or(s) / pssf;
  return xa;
}

// True, with the error, when the picture's place, offsets, rotation, shear or scales cannot
// be written on the page.
bool place_refused(int n, const PsInsertArgs& a) {
  const auto& st = detail::state();
  const double pssf = st.i_unit * 72.0 / 25.4;
  detail::FiniteCheck finite;
  finite("xu", a.xu)("yu", a.yu)("xl", a.xl)("xc", a.xc)("xr", a.xr)("dx", a.dx)("yb", a.yb)("ym", a.ym);
  if (finite("yt", a.yt)("dy", a.dy)("angle", a.angle)("shear", a.shear).refused()) return true;
  if (detail::ScaleCheck{}("sx", a.sx, 1.0)("sy", a.sy, 1.0).refused()) return true;
  if (detail::PageCheck{}("dx", a.dx, pssf * st.gsf)("dy", a.dy, pssf * st.gsf).refused()) return true;
  return detail::placement_refused(n, placement(a));
}

void place(int n, const PsInsertArgs& a) {
  const auto& st = detail::state();
  const double pssf = st.i_unit * 72.0 / 25.4;  // points per paper unit
  xf(n, placement(a));
  ps_out({qvutil::trim_right(st.tross), "H", num(a.dx.value_or(0.0) * pssf * st.gsf),
          num(a.dy.value_or(0.0) * pssf * st.gsf), "XL"},
         1);
}

// Index of the form named `name` among the forms defined so far; 0 when there is none.
int find_form(std::string_view name) {
  const auto& st = detail::state();
  if (!st.forms.allocated()) return 0;
  const std::string_view wanted = qvutil::trim_right(name);
  const int last = std::min(st.nf, st.forms.ubound());
  for (int k = std::max(1, st.forms.lbound()); k <= last; ++k)
    if (qvutil::trim_right(st.forms(k)) == wanted) return k;
  return 0;
}

}  // namespace

void ps_insert(const PsInsertArgs& a) {
  qvutil::TraceScope trace("PS_INSERT");
  auto& st = detail::state();
  if (st.nfr < 0 || !st.fr.allocated()) {
    qvutil::msg(2, "A call of PS_INIT must come first!  Ignored.");
    return;
  }
  if (a.n && detail::frame_skipped(*a.n)) return;
  const bool has_file = given(a.file);
  const bool has_form = given(a.form);

  InsertFile f;
  if (has_file) {
    f.name = qvutil::trim_right(*a.file);
    if (!readable(f.name)) {
      ps_msg(2, "File " + f.name + " not found or cannot be opened!");
      return;
    }
    if (!copy_allowed(f.name)) return;
    if ((has_form || !a.n) && !define_form(a, f)) return;
  }
  if (!a.n) return;

  const int n = *a.n;
  if (!detail::require_frame(n)) return;
  if (place_refused(n, a)) return;

  if (!has_form) {
    if (!has_file) return;             // nothing to draw
    ps_out({"/QPstate save def", "/showpage{}BD"});
    place(n, a);
    const bool copied = copy(f);
    ps_out({"QPstate restore"});
    if (!copied) read_error(f);
    return;
  }

  if (find_form(*a.form) == 0) {
    qvutil::msg(2, "A form '" + *a.form + "' has not yet been set up!  Skipped.");
    return;
  }
  ps_out({"GS"});
  place(n, a);
  const std::string_view name = qvutil::trim_right(*a.form);
  ps_out({name.substr(name.find_first_not_of(' ')), "execform GR"});
}

}  // namespace qvplot
