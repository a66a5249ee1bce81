// Frames: the frame table, the set-up of a frame and the placement transforms.
#include <algorithm>
#include <climits>
#include <cmath>
#include <new>
#include <numbers>
#include <set>
#include <string>

#include "qvplot/axes.hpp"
#include "qvplot/detail/checks.hpp"
#include "qvplot/detail/document.hpp"
#include "qvplot/detail/drawing.hpp"
#include "qvplot/detail/fatal.hpp"
#include "qvplot/detail/limits.hpp"
#include "qvplot/detail/state.hpp"
#include "qvplot/detail/stored_points.hpp"
#include "qvplot/detail/tables.hpp"
#include "qvplot/document.hpp"
#include "qvplot/frames.hpp"
#include "qvplot/primitives.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot {

FrameTable& fr = detail::state().fr;
const int& nfr = detail::state().nfr;
const std::string& tross = detail::state().tross;
const std::string& retross = detail::state().retross;

namespace {

using detail::inum;
using detail::num;

// Output only while a document is open; after ps_exit nothing reaches the writer.
bool document_open() { return detail::state().page > 0; }

// The record of frame n, or a zero record for a frame the table does not hold.
const frame_rec& frame_or_blank(int n) {
  static const frame_rec blank{};
  auto& s = detail::state();
  if (!s.fr.allocated() || n < s.fr.lbound() || n > s.fr.ubound()) return blank;
  return s.fr(n);
}

// Frames 0 to nfr of a new table, every field 0; unallocated after a fatal message.
FrameTable new_table(int upper) {
  FrameTable t;
  try {
    t.allocate(0, upper, frame_rec{});
  } catch (const std::bad_alloc&) {
    detail::fatal("(Re)allocation of frame buffer failed!");
    return FrameTable{};
  }
  return t;
}

// True, with the error, when a given width or height of a frame cannot be drawn.
bool size_refused(const std::optional<double>& xlen, const std::optional<double>& ylen, double gsf) {
  detail::ScaleCheck check;
  if (xlen && *xlen != 0.0) check("xlen", xlen, gsf);
  if (ylen && *ylen != 0.0) check("ylen", ylen, gsf);
  return check.refused("Frame not set up.");
}

}  // namespace

FrameTable alloc_fr(FrameTable& old) {
  auto& s = detail::state();
  if (!old.allocated()) return new_table(s.nfr);
  // Doubling; a table of fewer than two frames grows to frames 0 and 1 first, so that
  // repeated growth always makes room.
  // After a fatal message the old table and nfr stay as they were.
  if (s.nfr > INT_MAX / 2) {
    detail::fatal("(Re)allocation of frame buffer failed!");
    return std::move(old);
  }
  int old_upper = old.ubound();
  const int old_nfr = s.nfr;
  s.nfr = s.nfr >= 1 ? 2 * s.nfr : 1;
  FrameTable t = new_table(s.nfr);
  if (!t.allocated()) {
    s.nfr = old_nfr;
    return std::move(old);
  }
  for (int i = 0; i <= s.nfr; ++i) {
    if (i <= old_upper) {
      t(i) = old(i);
    } else {
      t(i).clip = s.i_clip;
      t(i).notset = 1;
    }
  }
  old.release();
  return t;
}

void ps_frame(int n, double x1, double y1, double x2, double y2, const PsFrameArgs& a) {
  if (n < 0) return;
  qvutil::TraceScope trace("PS_FRAME");
  detail::FiniteCheck check;
  check("x1", x1)("y1", y1)("x2", x2)("y2", y2)("xbl", a.xbl)("ybl", a.ybl)("xlen", a.xlen)("ylen", a.ylen);
  check("glw", a.glw);
  if (check.refused("Frame not set up.")) return;
  detail::default_ps_init();
  auto& s = detail::state();
  // A frame number beyond the bound would grow the table to no purpose until memory runs out.
  if (n > detail::max_frame_number) {
    detail::fatal("Frame number " + inum(n) + " exceeds the highest allowed frame number " +
                  inum(detail::max_frame_number) + "!");
    return;
  }
  if (!s.fr.allocated()) detail::prepare_frame_table();
  if (!s.fr.allocated()) return;  // a fatal message was sent
  while (s.nfr < n) {
    const int before = s.nfr;
    s.fr = alloc_fr(s.fr);
    if (s.nfr == before) return;  // the table could not grow: a fatal message was sent
  }
  frame_rec& f = s.fr(n);

  if (std::abs(x1 - x2) <= detail::tiny) {
    ps_msg(2, "Begin and end values in X are equal!");
    f.clip = -1;
  }
  if (std::abs(y1 - y2) <= detail::tiny) {
    ps_msg(2, "Begin and end values in Y are equal!");
    f.clip = -1;
  }
  // Place and size on the page: a value the page cannot hold, or a size below the smallest
  // one (0 leaves a frame of no extent, which draws nothing), disables the frame as bad ranges do.
  const bool sizes_refused =
      detail::PageCheck{}("xbl", a.xbl, s.gsf)("ybl", a.ybl, s.gsf).refused("Frame not set up.") ||
      size_refused(a.xlen, a.ylen, s.gsf);
  if (sizes_refused) f.clip = -1;
  bool logx = a.logx.value_or(0) != 0, logy = a.logy.value_or(0) != 0;
  if (logx && (x1 <= detail::tiny || x2 <= detail::tiny)) {
    ps_msg(2, "Non-positive X value in log scale!");
    f.clip = -1;
  }
  if (logy && (y1 <= detail::tiny || y2 <= detail::tiny)) {
    ps_msg(2, "Non-positive Y value in log scale!");
    f.clip = -1;
  }
  if (f.clip < 0) {
    ps_msg(0, "     The entire plot of frame " + inum(n) + " is skipped.");
    return;
  }
  if (f.notset != 1) ps_msg(1, "A frame #" + inum(n) + " has already been set up!");

  f.notset = 0;
  f.xbeg = x1;
  f.xend = x2;
  f.ybeg = y1;
  f.yend = y2;
  f.x0 = a.xbl.value_or(s.f_posi[0]) * s.gsf;
  f.y0 = a.ybl.value_or(s.f_posi[1]) * s.gsf;
  f.width = a.xlen.value_or(s.f_posi[2]) * s.gsf;
  f.height = a.ylen.value_or(s.f_posi[3]) * s.gsf;

  double big = std::max(f.width, f.height), small = std::min(f.width, f.height);
  if (std::abs(std::log10(f.width + detail::tiny) - std::log10(f.height + detail::tiny)) > 1.7 || big > 50000 ||
      small < 10)
    ps_msg(1, "Frame " + inum(n) + ":  Is this correct?  xlen = " + num(f.width / s.gsf) +
                  " mm,  ylen = " + num(f.height / s.gsf) + " mm");

  f.zcut = f.zend = f.depth = f.dangle = f.dxoff = f.dyoff = 0.0;
  f.quadrant = 0;

  double b = x1, e = x2;
  f.xlin = logx ? 0 : 1;
  if (logx) b = std::log10(x1), e = std::log10(x2);
  f.xsc = f.width / (e - b);
  f.xoff = f.xsc * b;
  b = y1, e = y2;
  f.ylin = logy ? 0 : 1;
  if (logy) b = std::log10(y1), e = std::log10(y2);
  f.ysc = f.height / (e - b);
  f.yoff = f.ysc * b;

  f.clip = a.clip.value_or(0);

  if (document_open()) {
    std::string nt = inum(n);
    std::string head = "/RC" + nt + "{" + num(f.x0);
    std::string y0 = num(f.y0), w = num(f.width), h = num(f.height);
    ps_out({head, y0, w, h, "RC}BD"});
    std::string sp = "/sp" + nt;
    ps_out({sp, "0. 0. SP/my 0. def"});
  }

  if (a.bgcolor) {
    PsQuadArgs q;
    q.xl = 0.0;
    q.yb = 0.0;
    q.w = f.width / s.gsf;
    q.h = f.height / s.gsf;
    q.fill = *a.bgcolor;
    ps_quad(n, q);
  }
  if (a.axes && !qvutil::trim_right(*a.axes).empty()) {
    PsAxisArgs x;
    x.n = n;
    x.axes = *a.axes;
    x.gcolor = a.gcolor;
    x.glw = a.glw;
    x.gpat = a.gpat;
    ps_axis(x);
  }
}

double u2p(int n, std::optional<double> x, std::optional<double> y) {
  const frame_rec& f = frame_or_blank(n);
  if (x) return f.xsc * (f.xlin == 0 ? std::log10(*x) : *x) - f.xoff;
  if (y) return f.ysc * (f.ylin == 0 ? std::log10(*y) : *y) - f.yoff;
  return 0.0;
}

namespace {

// One coordinate of a reference point, given in user units (u), from the low edge, the middle
// or the high edge of the frame (lo, mid, hi), plus a shift d.
struct CoordinateArgs {
  std::optional<double> u, lo, mid, hi, d;
};
struct Coordinate {
  bool ok = true;       // false after a fatal message
  bool given = true;
  double offset = 0.0;  // from the base, paper units
  double base = 0.0;    // page coordinate of the base
};

// The caller's names of one coordinate's members, for messages.
struct CoordinateNames {
  const char* u;
  const char* lo;
  const char* mid;
  const char* hi;
  const char* d;
};

// The member of the coordinate that xf uses: the first given of u, lo, mid, hi.
const char* used_name(const CoordinateArgs& a, const CoordinateNames& names) {
  return a.u ? names.u : a.lo ? names.lo : a.mid ? names.mid : a.hi ? names.hi : nullptr;
}

Coordinate place_coordinate(const CoordinateArgs& a, int lin, double sc, double origin, double off, double extent,
                            const CoordinateNames& names) {
  const double gsf = detail::state().gsf;
  const char* name = names.u;
  Coordinate c;
  // A value that is not a number is left out, with the error that names it: the placement
  // stays one that the page can hold.
  const char* used = used_name(a, names);
  const std::optional<double> value = a.u ? a.u : a.lo ? a.lo : a.mid ? a.mid : a.hi;
  if (detail::FiniteCheck{}(used ? used : names.u, value)(names.d, a.d).refused("Ignored.")) {
    c.given = false;
    return c;
  }
  if (a.u) {
    double u = *a.u;
    if (lin == 0) {
      if (u < detail::tiny) {
        detail::fatal("With log scale user coordinates must be positive! (" + std::string(name) + " = " + num(u) +
                      ")");
        c.ok = false;
        return c;
      }
      u = std::log10(u);
    }
    c.offset = sc * u;
    c.base = origin - off;
  } else if (a.lo) {
    c.offset = gsf * *a.lo;
    c.base = origin;
  } else if (a.mid) {
    c.offset = gsf * *a.mid;
    c.base = origin + extent / 2;
  } else if (a.hi) {
    c.offset = gsf * *a.hi;
    c.base = origin + extent;
  } else {
    c.given = false;
  }
  c.offset += gsf * a.d.value_or(0.0);
  // A place beyond what the page holds is left out in the same way.
  detail::PageCheck page;
  page(names.d, a.d, gsf);
  if (c.given) page(used, c.offset, 1.0)(used, c.base + c.offset, 1.0);
  if (page.refused("Ignored.")) {
    c.given = false;
    c.offset = 0.0;
  }
  return c;
}

}  // namespace

void xf(int n, const XfArgs& a) {
  auto& s = detail::state();
  const frame_rec& f = frame_or_blank(n);
  const std::string ref = detail::point_name(n, a.pname);
  if (!detail::stored_point_name_ok(ref) || !detail::stored_point_defined(ref, "Nothing drawn.")) return;

  // Openings: clipping to the frame and the start of a connected figure.
  const bool open = !a.mode || a.mode->find_first_of("bB") != std::string::npos;
  if (open && document_open()) {
    int c = a.clip.value_or(-1);
    if (c > 0 || (c < 0 && f.clip > 0)) ps_out({"RC" + inum(n)});
    if (a.mode && a.mode->find('B') != std::string::npos) ps_out({"CF"});
  }

  // Reference point: offset from the base and the absolute page coordinate.
  const Coordinate cx = place_coordinate({a.xu, a.xl, a.xc, a.xr, a.dx}, f.xlin, f.xsc, f.x0, f.xoff, f.width,
                                         {"xu", "xl", "xc", "xr", "dx"});
  const Coordinate cy = place_coordinate({a.yu, a.yb, a.ym, a.yt, a.dy}, f.ylin, f.ysc, f.y0, f.yoff, f.height,
                                         {"yu", "yb", "ym", "yt", "dy"});
  if (!cx.ok || !cy.ok) return;
  const bool xgiven = cx.given, ygiven = cy.given;
  const double ox = cx.offset, oy = cy.offset;
  const double X = cx.base + ox, Y = cy.base + oy;

  std::string p;
  if (a.pname) {
    std::string tx = num(ox), ty = num(oy);
    p = (tx == "0." && ty == "0.") ? ref + " AP" : ref + " AP X " + tx + " A X " + ty + " A";
  } else if (xgiven && ygiven) {
    p = num(X) + " " + num(Y);
  } else if (xgiven) {
    p = num(X) + " " + ref + " 1 get";
  } else if (ygiven) {
    p = ref + " 0 get " + num(Y);
  } else {
    p = ref + " AP";
  }
  // The texts are kept whole: a placement cut short would leave broken PostScript.
  std::string t = p + " XL", r = p + " UT";

  // Rotation, shear and scale that cannot be written are left out, each with its error.
  const bool angle = a.angle && !detail::FiniteCheck{}("angle", a.angle).refused("Ignored.");
  const bool shear = a.shear && !detail::FiniteCheck{}("shear", a.shear).refused("Ignored.");
  const bool scale = (a.sx || a.sy) && !detail::ScaleCheck{}("sx", a.sx, 1.0)("sy", a.sy, 1.0).refused("Ignored.");
  if (angle) {
    const double d = std::fmod(*a.angle, 2.0 * std::numbers::pi) / qvutil::degree;
    const std::string at = num(d, "F*6");
    if (at != "0.") {
      t += " " + at + " RT";
      r = at + " N RT " + r;
    }
  }
  if (shear) {
    const std::string st = num(-std::tan(*a.shear), "F*6");
    if (st != "0.") {
      t += " " + st + " SH";
      r = st + " N SH " + r;
    }
  }
  if (scale) {
    const double fx = a.sx.value_or(1.0), fy = a.sy.value_or(fx);
    const std::string f1 = num(fx, "S*6"), f2 = num(fy, "S*6");
    if (!(f1 == "1.E0" && f2 == "1.E0")) {
      t += " " + f1 + " " + f2 + " scale";
      r = num(1.0 / fx, "S*6") + " " + num(1.0 / fy, "S*6") + " scale " + r;
    }
  }
  s.tross = std::move(t);
  s.retross = std::move(r);
}

namespace detail {

bool placement_refused(int n, const XfArgs& a, const PlacementNames& names) {
  const frame_rec& f = frame_or_blank(n);
  const double gsf = state().gsf;
  PageCheck check;
  check("dx", a.dx, gsf)("dy", a.dy, gsf);
  // The reference coordinate as xf writes it: from the base, and the page value itself. A
  // user value on a logarithmic axis that xf refuses is left to xf.
  const auto coordinate = [&](const char* const names[4], const std::optional<double> given[4], int lin, double sc,
                              double origin, double off, double extent, const std::optional<double>& d) {
    const double base[4] = {origin - off, origin, origin + extent / 2, origin + extent};
    for (int i = 0; i < 4; ++i) {
      if (!given[i]) continue;
      double v = *given[i];
      if (i == 0 && lin == 0) {
        if (!(v >= tiny)) return;
        v = std::log10(v);
      }
      const double offset = (i == 0 ? sc : gsf) * v + gsf * d.value_or(0.0);
      check(names[i], offset, 1.0)(names[i], base[i] + offset, 1.0);
      return;
    }
  };
  const std::optional<double> xs[4] = {a.xu, a.xl, a.xc, a.xr}, ys[4] = {a.yu, a.yb, a.ym, a.yt};
  coordinate(names.data(), xs, f.xlin, f.xsc, f.x0, f.xoff, f.width, a.dx);
  coordinate(names.data() + 4, ys, f.ylin, f.ysc, f.y0, f.yoff, f.height, a.dy);
  return check.refused();
}

void prepare_frame_table() {
  auto& s = state();
  forget_stored_points();
  if (!s.fr.allocated()) {
    s.fr = alloc_fr(s.fr);
    for (int i = s.fr.lbound(); i <= s.fr.ubound(); ++i) {
      s.fr(i).clip = s.i_clip;
      s.fr(i).notset = 1;
    }
    return;
  }
  // A table kept from the previous file of this process stays as it is; it is only
  // extended when a defaults file asked for more frames than it holds.
  if (s.nfr > s.fr.ubound()) {
    FrameTable t = new_table(s.nfr);
    if (!t.allocated()) return;  // a fatal message was sent; the kept table stays
    for (int i = 0; i <= s.nfr; ++i) {
      if (i <= s.fr.ubound()) {
        t(i) = s.fr(i);
      } else {
        t(i).clip = s.i_clip;
        t(i).notset = 1;
      }
    }
    s.fr = std::move(t);
  }
  s.nfr = s.fr.ubound();
}

void reset_frames_for_page() {
  auto& s = state();
  s.hx_frame = -1;
  if (!s.fr.allocated()) return;
  for (int i = s.fr.lbound(); i <= s.fr.ubound(); ++i) {
    s.fr(i).clip = s.i_clip;
    s.fr(i).notset = 1;
  }
}

void setup_page_frame(double paper_w, double paper_h) {
  PsFrameArgs a;
  a.xbl = 0.0;
  a.ybl = 0.0;
  a.xlen = paper_w;
  a.ylen = paper_h;
  ps_frame(0, 0.0, 0.0, paper_w, paper_h, a);
}

bool stored_point_name_ok(const std::string& name) {
  if (regular_name(name)) return true;
  ps_msg(2, "Name of a stored point '" + name.substr(1) + "' holds a blank or a delimiter!  Nothing drawn.");
  return false;
}

namespace {

// Never destroyed, like the package's state: nothing runs after a fatal exit.
std::set<std::string, std::less<>>& stored_points() {
  static auto* names = new std::set<std::string, std::less<>>;
  return *names;
}

}  // namespace

void note_stored_point(std::string_view name) {
  if (name.substr(0, 1) == "@") stored_points().emplace(name);
}

bool stored_point_known(std::string_view name) {
  return name.substr(0, 1) != "@" || stored_points().contains(name);
}

bool stored_point_defined(std::string_view name, std::string_view consequence) {
  if (stored_point_known(name)) return true;
  ps_msg(2, "Stored point '" + std::string(name.substr(1)) + "' has not been defined!  " + std::string(consequence));
  return false;
}

void forget_stored_points() { stored_points().clear(); }

std::string point_name(int n, const std::optional<std::string>& pname) {
  std::string name;
  if (pname && pname->find_first_not_of(' ') != std::string::npos) {
    name = "@";
    name += std::string_view(*pname).substr(pname->find_first_not_of(' '));
  } else {
    name = "sp";
    name += qvutil::trim_right(qvplot::i2c(n));
  }
  if (name.size() > 16) name.resize(16);
  return std::string(qvutil::trim_right(name));
}

}  // namespace detail
}  // namespace qvplot
