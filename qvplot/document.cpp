// Documents and pages: ps_init opens a document (paper, output file, header and
// prolog) and starts every page; ps_exit ends the document with its trailer.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <cstdio>
#include <filesystem>

#include "qvplot/colours.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/document.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/figure.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/prolog.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/detail/texts.hpp"
#include "qvplot/detail/writer.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/text.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

int& page = detail::state().page;
std::string& prt_ = detail::state().prt_;
double& mm = detail::state().mm;
double& cm = detail::state().cm;
double& in = detail::state().in;
double& bp = detail::state().bp;

namespace detail {
namespace {

// One paper format: name, sheet width and height, and the default frame
// position and size, all millimetres. A row without a name holds the frame
// defaults of the landscape form of the format in the next row.
struct paper_format {
  const char* name;
  double width, height;
  double xbl, ybl, xlen, ylen;
};

constexpr paper_format pfd[12] = {
    {"", 0, 0, 200, 120, 800, 560},        {"A0", 840.9, 1189.2, 140, 84, 560, 400},
    {"A1", 594.6, 840.9, 100, 60, 400, 280}, {"A2", 420.4, 594.6, 70, 42, 280, 200},
    {"A3", 297.3, 420.4, 50, 30, 200, 140},  {"A4", 210.2, 297.3, 35, 21, 140, 100},
    {"A5", 148.7, 210.2, 25, 15, 100, 70},   {"A6", 105.1, 148.7, 18, 11, 70, 50},
    {"", 0, 0, 50, 30, 200, 140},           {"LET", 215.9, 279.4, 35, 21, 140, 100},
    {"", 0, 0, 50, 30, 200, 140},           {"LEG", 215.9, 355.6, 35, 21, 140, 100},
};

// Default 3-D frame per paper-format row: x0, y0, width, depth, height (mm).
constexpr double fd3d[12][5] = {
    {420, 120, 600, 400, 280}, {300, 84, 420, 280, 200}, {210, 60, 300, 200, 140}, {150, 42, 210, 140, 100},
    {105, 30, 150, 100, 70},   {75, 21, 105, 70, 50},    {53, 15, 75, 50, 35},     {38, 11, 53, 35, 25},
    {105, 30, 150, 100, 70},   {75, 21, 105, 70, 50},    {105, 30, 150, 100, 70},  {75, 21, 105, 70, 50},
};

constexpr const char* font_abbr[35] = {"C",   "CB",   "CI",   "CBI", "TR",  "TB",  "TI",  "TBI", "H",
                                       "HB",  "HI",   "HBI",  "HN",  "HNB", "HNI", "HNBI", "AG", "AGB",
                                       "AGI", "AGBI", "BL",   "BB",  "BI",  "BBI", "NCR", "NCB", "NCI",
                                       "NCBI", "PR",  "PB",   "PI",  "PBI", "ZCI", "SYMB", "ZD"};

constexpr double pi = std::numbers::pi;


std::string trim(std::string_view s) { return std::string(qvutil::trim_right(trim_left(s))); }
std::string rtrim(std::string_view s) { return std::string(qvutil::trim_right(s)); }
bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }
std::string inum(int n) { return rtrim(i2c(n)); }
std::string rnum(double x) { return rtrim(r2c(x)); }

// Sheets beyond this (a kilometre, mm) are no paper: the page size in points would soon leave
// what the header's integers hold.
constexpr double largest_paper_size = 1e6;

// A size in the fixed format of the package's numbers; beyond those, in significant digits.
std::string size_text(double v) {
  return std::isfinite(v) && std::fabs(v) < 1e7 ? rnum(v) : std::string(qvutil::trim_right(qvutil::r2c(v, "S*6")));
}

// A paper size that a page can have: each side finite, from the floor of the scales (mm) to
// the largest paper size. Otherwise the error naming psize, and false.
bool paper_size_taken(const std::array<double, 2>& p) {
  for (double v : p)
    if (!(v >= smallest_scale && v <= largest_paper_size)) {
      ps_msg(2, "Paper size psize = " + size_text(p[0]) + ", " + size_text(p[1]) + " mm is no paper size!  " +
                    "Default paper taken.");
      return false;
    }
  return true;
}

// Values of the page set-up that are not package settings.
struct PageSetup {
  std::array<double, 4> box{};         // bounding box in user units, unturned
  std::array<double, 4> box_pt{};      // bounding box in points, turned with the page
  std::string path;                    // output file name without extension, as opened
};
PageSetup& setup_values() {
  static PageSetup* p = new PageSetup();
  return *p;
}

// The defaults of a document start.
void opening_defaults() {
  auto& s = state();
  // The kept sheet and box go back to millimetres with the unit.
  for (double* v : {&s.p_size[1], &s.p_size[2], &s.bb[0], &s.bb[1], &s.bb[2], &s.bb[3]}) *v *= s.p_unit;
  s.init = 1;
  s.datizo = qvutil::dtz();
  s.forms = qvutil::alloc_ca(s.forms, 1);
  static_cast<PlotSettings&>(s) = PlotSettings{};
  if (!s.fr.allocated()) s.nfr = 4;    // a table kept from the previous file stays as it is
  if (!s.pt.allocated()) s.pt_size = 8;
  s.user = qvutil::pad_to(printable(rtrim(qvutil::env("USERNAME", "QVPLOT"))), 32);
  s.i_for = qvutil::pad_to(s.user, 72);
  s.i_pid = default_page_id();

  set_color();                         // creates the colour table when it does not exist
  create_pattern_table();
  s.fnt.release();
  s.fnt.allocate(1, s.nopf, font_entry{});
  for (int i = 1; i <= s.nopf; ++i) {
    s.fnt(i).abbr = qvutil::pad_to(font_abbr[i - 1], 4);
    s.fnt(i).reenc = i >= 34 ? 1 : 0;  // Symbol and ZapfDingbats are never re-encoded
  }

  if (s.in_def < 0) s.in_def = qvutil::gun();
  if (s.in_ps < 0) s.in_ps = qvutil::gun();
  if (s.file_unit < 0) s.file_unit = qvutil::gun();
  if (s.out_ps < 0) s.out_ps = s.file_unit;

  s.envar = rtrim(qvutil::env("HOME", "~"));
  std::string home_defs = s.envar + "/qvplot.def";
  std::error_code ec;
  if (std::filesystem::is_regular_file(home_defs, ec)) read_defaults(home_defs, s.pform, s.fn);
}

// A length unit change converts every length held in user units.
void change_length_unit(double punit) {
  auto& s = state();
  if (!(punit > 0.0) || !std::isfinite(punit)) {
    ps_msg(2, "Length unit must be a positive number of millimetres!  Ignored.");
    return;
  }
  // Every length of the page is divided by the unit: one below the floor of the scales
  // cannot be drawn, one beyond the page values cannot be written.
  if (ScaleCheck{}("punit", punit, 1.0).refused("Ignored.")) return;
  s.usf = s.p_unit / punit;
  s.p_unit = punit;
  for (double* v : {&s.cfs, &s.i_fsat, &s.i_fstl, &s.i_lwax, &s.clw, &s.mm, &s.cm, &s.in, &s.bp}) *v *= s.usf;
  for (double& v : s.f_posi) v *= s.usf;
  s.p_size[1] *= s.usf;                // the sheet and the box keep their size in millimetres
  s.p_size[2] *= s.usf;
  for (double& v : s.bb) v *= s.usf;
  s.gsf /= s.usf;
}

// Paper format from the text in pform: "A0" to "A6", "LET", "LEG", with "_L" for landscape.
void choose_paper_format() {
  auto& s = state();
  std::size_t k = s.pform.find('_');
  char orientation = ' ';
  if (k != std::string::npos) {
    if (k + 1 < s.pform.size()) orientation = s.pform[k + 1];
    if (k > 0) s.pform = qvutil::pad_to(s.pform.substr(0, k), 16);
  }
  std::string key = qvutil::pad_to(s.pform, 3);
  int row = -1;
  for (int i = 0; i < 12; ++i)
    if (qvutil::pad_to(pfd[i].name, 3) == key) {
      row = i;
      break;
    }
  if (row <= 0) {
    ps_msg(2, "Unsupported paper format " + rtrim(s.pform) + " specified!");
    return;
  }
  const paper_format& p = pfd[row];
  const double to_user = 1.0 / s.p_unit;
  int frame_row = row;
  if (orientation == 'L') {
    s.p_size[1] = p.height * to_user;
    s.p_size[2] = p.width * to_user;
    frame_row = row - 1;
    s.nrot = 1;
  } else {
    s.p_size[1] = p.width * to_user;
    s.p_size[2] = p.height * to_user;
    s.nrot = 0;
  }
  const paper_format& f = pfd[frame_row];
  s.f_posi = {f.xbl * to_user, f.ybl * to_user, f.xlen * to_user, f.ylen * to_user};
  for (int i = 0; i < 5; ++i) s.f_posi3d[static_cast<std::size_t>(i)] = fd3d[frame_row][i];
}

// Bounding box in user units and, turned with the page, in points.
void bounding_box(PageSetup& ps) {
  auto& s = state();
  double sum = std::fabs(s.bb[0]) + std::fabs(s.bb[1]) + std::fabs(s.bb[2]) + std::fabs(s.bb[3]);
  ps.box = sum > 0 ? s.bb : std::array<double, 4>{0, 0, s.p_size[1], s.p_size[2]};
  std::array<double, 4> b = ps.box;
  if (s.nrot != 0) {
    std::array<std::array<double, 2>, 2> in{{{b[0], b[1]}, {b[2], b[3]}}}, out{};
    qvutil::AffineArgs turn;
    turn.angle = s.nrot * pi / 2;
    turn.dx = s.p_size[static_cast<std::size_t>(3 - s.nrot)];
    turn.dy = s.p_size[static_cast<std::size_t>(4 - s.nrot)];
    qvutil::affine(out, 2, in, turn);
    b = {std::min(out[0][0], out[1][0]), std::min(out[0][1], out[1][1]), std::max(out[0][0], out[1][0]),
         std::max(out[0][1], out[1][1])};
  }
  for (double& v : b) v /= s.bp;
  ps.box_pt = b;
}

// The program's name without its path and without a final ".exe".
std::string program_name() {
  std::string a = rtrim(qvutil::arg(0));
  std::size_t slash = a.find_last_of("/\\");
  if (slash != std::string::npos) a = a.substr(slash + 1);
  std::size_t i = a.size() > 4 ? a.size() - 4 : 0;
  if (qvutil::c2l(a.substr(i)) == ".exe") a.resize(i);
  return a;
}

// The document can take nothing more; callers return after it.
void io_failure(const std::string& what) {
  auto& s = state();
  s.page = 0;                          // nothing more can be written to the document
  fatal(what);
}

bool open_output(const std::string& path) {
  auto& s = state();
  if (qvutil::open_unit(s.out_ps, path, "w")) return true;
  io_failure("Cannot open the output file " + printable(path) + "!");
  return false;
}

// An encapsulated file holds one page only: at its second page the file
// becomes a multi-page ".ps" file, its first line the plain PostScript header.
void convert_eps_to_ps() {
  auto& s = state();
  auto& ps = setup_values();
  ps_msg(1, "EPS files must have one page only!  File extension changed to .ps .");
  end_ps_line();
  qvutil::close_unit(s.out_ps);
  std::string old_name = ps.path + ".eps";
  if (!qvutil::open_unit(s.in_def, old_name, "r")) {
    io_failure("Cannot read back the output file " + printable(old_name) + "!");
    return;
  }
  s.ext = ".ps ";
  if (!open_output(ps.path + ".ps")) return;
  std::string line;
  bool first = true;
  while (qvutil::read_record(s.in_def, line)) {
    if (first) {
      line = "%!PS-Adobe-3.0";
      first = false;
    }
    write_ps_line(line);
  }
  bool read_failed = std::ferror(qvutil::unit_stream(s.in_def)) != 0;
  qvutil::close_unit(s.in_def);
  if (read_failed) {
    io_failure("Cannot read back the output file " + printable(old_name) + "!");
    return;
  }
  std::remove(old_name.c_str());
}

// First page of a document: output file, header and prolog, frame table.
void start_document(const PsInitArgs& a) {
  auto& s = state();
  auto& ps = setup_values();
  for (int i = 1; i <= s.nopf - 2; ++i) s.fnt(i).reenc = 0;
  // Forms are definitions of the file that holds them: a new file starts with none.
  s.forms.release();
  s.forms = qvutil::alloc_ca(s.forms, 1);
  if (!s.psfile.empty() && s.psfile[0] == '*') {
    s.out_ps = qvutil::stdout_;
    s.ext = "    ";
  } else {
    s.file += 1;
    std::string name = rtrim(s.psfile);
    if (!name.empty() && name.back() == '_') name += std::to_string(s.file);
    ps.path = name;
    s.psfn = printable(name);
    if (blank(s.ext)) s.ext = ".ps ";  // a file document after one on standard output
    // A file document writes on the package's own file unit, also after one on standard
    // output; the unit is closed with each document, so one unit serves every file.
    s.out_ps = s.file_unit;
    if (!open_output(name + rtrim(s.ext))) return;
  }
  reset_open_structure();
  forget_figures();                    // nothing of an earlier document is open in this one
  write_header_and_prolog(ps.box_pt, a.setup ? &*a.setup : nullptr);
  prepare_frame_table();
}

void end_page() {
  auto& s = state();
  end_ps_line();
  ps_out({"GS showpage GR"}, std::nullopt, 1);
  if (s.ext == ".eps") convert_eps_to_ps();
}

// A colour component with 3 decimals in 6 columns.
std::string component(double v) { return rtrim(r2c(v, "F2.3")); }
std::string component6(double v) {
  std::string t = component(v);
  return t.size() < 6 ? std::string(6 - t.size(), ' ') + t : t;
}

void page_background(const PageSetup& ps) {
  auto& s = state();
  if (!s.ct.allocated()) return;
  if (s.p_bkgd > 0) {
    if (s.p_bkgd >= s.ct_size)
      ps_msg(2, "Color index " + inum(s.p_bkgd) + " outside current range of color table!");
    else if (s.ct(s.p_bkgd).def == 0)
      ps_msg(2, "Color index " + inum(s.p_bkgd) + " undefined!");
    else
      s.bg_color = s.ct(s.p_bkgd).rgb;
  }
  s.ct(0).rgb = s.bg_color;
  s.ct(0).def = 1;
  ps_out({"CT 0 [" + component6(s.bg_color[0]) + component6(s.bg_color[1]) + component6(s.bg_color[2]) + "] put"});
  if (s.p_bkgd >= 0)
    ps_out({"GS 0 SC", rnum(ps.box[0] * s.gsf), rnum(ps.box[1] * s.gsf), rnum((ps.box[2] - ps.box[0]) * s.gsf),
            rnum((ps.box[3] - ps.box[1]) * s.gsf), "RF GR"});
}

void register_caller(std::string_view caller) {
  auto& s = state();
  std::string name = qvutil::pad_to(rtrim(caller), 32);
  if (s.ncr == 0) {
    s.callstack = qvutil::alloc_ca(s.callstack, 1, 1);
    s.ncr = 1;
    s.callstack(1) = name;
    return;
  }
  for (int i = 1; i <= s.ncr; ++i)
    if (rtrim(s.callstack(i)) == rtrim(name)) return;
  s.ncr += 1;
  s.callstack = qvutil::alloc_ca(s.callstack, s.ncr, 1);
  s.callstack(s.ncr) = name;
}

}  // namespace

std::string default_page_id() { return qvutil::pad_to("\\fi1\\fs2.\\user, \\date, \\file", 72); }

void default_ps_init(std::optional<std::string_view> prt) {
  if (state().init == 1) return;
  ps_msg(1, "Call of PS_INIT is missing!  A default call is performed automatically.");
  PsInitArgs a;
  if (prt) a.prt = std::string(*prt);
  ps_init(a);
}

}  // namespace detail

void ps_init(const PsInitArgs& a) {
  // Any fatal message of the process, also one of the utility package, ends the document.
  qvutil::at_fatal_end(exitsr, 1);
  auto& s = detail::state();
  auto& ps = detail::setup_values();
  using detail::blank;
  using detail::rtrim;
  using detail::trim;

  if (!a.prt || (!a.prt->empty() && (*a.prt)[0] == 'X'))
    s.prt_ = "nwe";
  else
    s.prt_ = qvutil::pad_to(qvutil::c2l(*a.prt), 3);
  if (qvutil::pad_to(qvutil::version, 16) < qvutil::pad_to("0.42a", 16))
    qvutil::msg(2, "QVPLOT 0.88g requires QVUTIL version 0.42a or newer!");

  qvutil::TraceScope trace("PS_INIT");
  s.pform = std::string(16, ' ');
  s.fn = std::string(4, ' ');
  if (s.page == 0) detail::opening_defaults();

  if (a.deffile) {
    std::string name = trim(*a.deffile);
    std::error_code ec;
    if (name == "*" || std::filesystem::is_regular_file(name, ec))
      detail::read_defaults(name, s.pform, s.fn);
    else
      ps_msg(2, "File " + name + " not found or cannot be opened!");
  }
  if (a.punit && *a.punit != s.p_unit) detail::change_length_unit(*a.punit);
  if (a.paper) {
    std::string p = *a.paper;
    std::size_t b = p.find_first_not_of(' ');
    s.pform = qvutil::pad_to(qvutil::c2u(b == std::string::npos ? std::string() : p.substr(b)), 16);
  }
  if (!blank(s.pform)) detail::choose_paper_format();
  // Both sides 0 is no paper size given (the layout library hands that on by default).
  if (a.psize && !((*a.psize)[0] == 0 && (*a.psize)[1] == 0) && detail::paper_size_taken(*a.psize)) {
    s.p_size[1] = (*a.psize)[0] / s.p_unit;
    s.p_size[2] = (*a.psize)[1] / s.p_unit;
    s.nrot = a.rot90.value_or(0);
    if (s.nrot % 2 == 0)
      s.f_posi = {30 / s.p_unit, 50 / s.p_unit, 140 / s.p_unit, 200 / s.p_unit};
  }
  if (a.eps) s.ext = *a.eps != 0 ? ".eps" : ".ps ";
  if (a.bbox && !detail::FiniteCheck{}("bbox", std::span<const double>(*a.bbox), 4).refused("Ignored.") &&
      !detail::PageCheck{}("bbox", (*a.bbox)[0], s.gsf)("bbox", (*a.bbox)[1], s.gsf)("bbox", (*a.bbox)[2], s.gsf)(
           "bbox", (*a.bbox)[3], s.gsf).refused("Ignored."))
    s.bb = *a.bbox;
  if (a.bkgd) s.p_bkgd = *a.bkgd;
  s.nrot &= 3;
  detail::bounding_box(ps);

  s.progname = detail::program_name();
  if (!a.fileout || blank(*a.fileout)) {
    if (blank(s.psfile)) s.psfile = blank(s.progname) ? "qvplot" : s.progname;
    if (a.fileout) {
      if (s.page > 0) ps_exit(std::nullopt, 0);
      if (rtrim(s.psfile).back() != '_') s.psfile = rtrim(s.psfile) + "_";
    }
  } else {
    s.psfile = trim(*a.fileout);
    if (s.page > 0) ps_exit(std::nullopt, 0);
    s.file = 0;
  }

  if (a.title) {
    s.i_title = qvutil::pad_to(*a.title, 72);
  } else {
    bool plain = false;
    std::string t;
    if (s.progname == "a.out") {
      plain = s.psfile[0] == '*';
      t = plain ? "qvplot" : rtrim(s.psfile);
    } else {
      t = s.progname;
    }
    if (!plain && a.caller) t = rtrim(*a.caller) + ":  " + t;
    s.i_title = qvutil::pad_to(t, 72);
  }
  if (a.for_) s.i_for = qvutil::pad_to(*a.for_, 72);
  if (a.page_id) s.i_pid = qvutil::pad_to(*a.page_id, 72);

  s.page += 1;
  if (s.page == 1)
    detail::start_document(a);
  else
    detail::end_page();
  detail::reset_frames_for_page();
  ps_out({"%%Page:", detail::inum(s.page), detail::inum(s.page)}, 1, 0);
  if (s.page > 1) detail::write_page_additions(s.ncsp);
  if (a.clip && *a.clip != 0)
    ps_out({detail::rnum(ps.box[0] * s.gsf), detail::rnum(ps.box[1] * s.gsf),
            detail::rnum((ps.box[2] - ps.box[0]) * s.gsf), detail::rnum((ps.box[3] - ps.box[1]) * s.gsf), "RC"});
  detail::page_background(ps);
  detail::setup_page_frame(s.p_size[1], s.p_size[2]);
  ps_out({"{"});
  // Placed by the sheet's size in millimetres, whatever the length unit.
  const double xl = 0.8 * std::sqrt(s.p_size[1] * s.p_unit) / s.p_unit;
  const double yb = 0.5 * std::sqrt(s.p_size[2] * s.p_unit) / s.p_unit;
  ps_text(0, {.text = rtrim(s.i_pid), .xl = xl, .yb = yb});
  ps_out({"}/QVpid DO QVpid XO"});
  if (a.caller) detail::register_caller(*a.caller);
}

void ps_exit(std::optional<int> np, std::optional<int> dealloc, std::optional<std::string_view> caller) {
  auto& s = detail::state();
  if (caller && s.ncr > 0) {
    std::string name = detail::rtrim(*caller);
    for (int i = 1; i <= s.ncr; ++i)
      if (detail::rtrim(s.callstack(i)) == name && !name.empty()) {
        s.callstack(i) = std::string(32, ' ');
        break;
      }
    bool all_blank = true;
    for (int i = 1; i <= s.ncr; ++i) all_blank = all_blank && detail::blank(s.callstack(i));
    if (all_blank) {
      s.callstack.release();
      s.ncr = 0;
    }
  }
  if (caller && s.ncr != 0) return;  // other packages still use the document

  if (s.page > 0) {
    // Figures and arrow-head clip procedures left open would leave the interpreter's stacks
    // unbalanced for whatever it reads next; a procedure left open (after a fatal message inside
    // a user object) would swallow the rest.
    detail::close_figures();
    detail::close_open_structure(false);
    ps_out({"GS showpage GR"}, std::nullopt, 1);
    ps_out({"%%Trailer"});
    ps_out({"E"});
    ps_out({"%%Pages:", detail::inum(np.value_or(s.page))});
    ps_out({"%%EOF"});
    qvutil::close_unit(s.out_ps);    // standard output is flushed, not closed
    s.page = 0;
    detail::reset_open_structure();
    detail::forget_figures();
  }
  if (dealloc.value_or(1) > 0) {
    s.callstack.release();
    s.ncr = 0;
    if (s.fnt.allocated()) {
      s.fnt.release();
      s.forms.release();
    }
    detail::free_tables();
  }
  qvutil::drop_fatal_end(exitsr);  // the document is over
  qvutil::saft(std::nullopt, std::nullopt, 1);
}

}  // namespace qvplot
