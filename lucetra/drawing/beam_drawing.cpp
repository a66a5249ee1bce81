// The drawing of traced ray segments: centre lines with waist markers and numbers, or
// beam-width contours between the segment's surfaces.
#include "lucetra/drawing/detail/beam_drawing.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "lucetra/detail/gaussian.hpp"
#include "lucetra/detail/geometry.hpp"
#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/media.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/outline/plosic.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

namespace {

constexpr double waist_tolerance = 1e-6;  // layout units: a waist this close to an end lies on the segment
constexpr double slope_tolerance = 0.01;  // the contour's end point has settled
constexpr int max_sample_index = 11;      // the last entry of ztab and wtab

struct Point {
  double x = 0, y = 0;
};

bool finite(double v) { return std::isfinite(v); }
bool finite(const Point& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Restores parent links changed for a merge, on every way out of the drawing.
class ParentLinks {
 public:
  ParentLinks() = default;
  ParentLinks(const ParentLinks&) = delete;
  ParentLinks& operator=(const ParentLinks&) = delete;
  ~ParentLinks() { restore(); }
  void change(int j, int parent) {
    auto& rs = store_state().rs;
    changed_.push_back({j, rs(j).ip});
    rs(j).ip = parent;
  }
  void restore() {
    auto& rs = store_state().rs;
    for (auto it = changed_.rbegin(); it != changed_.rend(); ++it)
      if (rs.holds(it->first)) rs(it->first).ip = it->second;
    changed_.clear();
  }

 private:
  std::vector<std::pair<int, int>> changed_;
};

// Where a surface lies: its vertex, normal angle and tangential curvature.
struct Place {
  double x = 0, y = 0;
  double ag = 0, sinag = 0, cosag = 1;
  double c = 0;
};

Place place_of(const surface& f) { return {f.x, f.y, f.ag, f.sinag, f.cosag, f.c[0]}; }

// A beam's start as a flat surface through its start point, across its first segment.
Place beam_start_place(const ray_segment& from, const ray_segment& first) {
  return {from.x2, from.y2, first.ag, std::sin(first.ag), std::cos(first.ag), 0.0};
}

// The values of one segment that its drawing needs.
struct Segment {
  int j = 0, p = 0;     // the segment and the segment it starts from
  int s1 = 0, s2 = 0;   // start and end surface
  std::string letters;  // frame letters of the segment
  double power = 0;
  double w1 = 0, z1t = 0, z1s = 0;  // start values
  double w2 = 0, z2t = 0, z2s = 0;  // end values
  double w0 = 0, zr = 0;            // waist radius and Rayleigh range
  double ag = 0;                    // direction
  Point d;                          // unit vector along the beam
  Point a, b;                       // start and end point
  Place at[2];                      // start and end surface
};

bool drawn_in(const Segment& g, int k) { return g.letters.find(static_cast<char>(64 + k)) != std::string::npos; }

// The frame letters of the end surface that the start surface has too (all of them when
// the segment starts at a beam start).
std::string segment_letters(int s1, int s2) {
  const auto& s = store_state();
  std::string out;
  for (char ch : s.sf(s2).fl)
    if (ch != ' ' && (s1 == 0 || s.sf(s1).fl.find(ch) != std::string::npos)) out += ch;
  return out;
}

// Takes segment j into g: its links, power, frame letters and beam values. False when
// the segment is not drawn.
bool take_segment(const BeamSettings& st, int j, int run_first, Segment& g) {
  auto& s = store_state();
  const ray_segment& r = s.rs(j);
  g.j = j;
  g.p = r.ip;
  if (!s.rs.holds(g.p) || !s.rs.holds(run_first)) return false;
  const ray_segment& rp = s.rs(g.p);
  const ray_segment& rf = s.rs(run_first);
  g.s1 = rp.s2, g.s2 = r.s2;
  if (!s.sf.holds(g.s1) || !s.sf.holds(g.s2)) return false;
  g.at[0] = g.s1 == 0 && g.s2 != 0 ? beam_start_place(rp, r) : place_of(s.sf(g.s1));
  g.at[1] = place_of(s.sf(g.s2));

  g.power = std::norm(r.a);
  if (g.power < st.pmin) return false;
  g.letters = segment_letters(g.s1, g.s2);
  if (g.letters.empty()) return false;

  g.w1 = rf.w1[0], g.z1t = rf.z1[0], g.z1s = rf.z1[1];
  g.w2 = r.w2[0], g.z2t = r.z2[0], g.z2s = r.z2[1];
  g.a = {rp.x2, rp.y2}, g.b = {r.x2, r.y2};
  if (s.tlt_ < 2) {
    g.w0 = r.w0[0], g.zr = r.z0[0];
  } else {
    // The free beam from the segment's start radius and start curvature.
    const double len = std::hypot(g.b.x - g.a.x, g.b.y - g.a.y);
    g.z2t = g.z1t + len, g.z2s = g.z1s + len;
    const double n = s.cp.holds(r.cp) ? detail::refractive_index(s, s.cp(r.cp).med) : 1.0;
    const PlaneBeam free = from_curvature(g.w1, r.c1[0], trace_stores().kh * n);
    g.zr = free.z0;
    g.w0 = free.w0;
  }
  g.ag = r.ag;
  g.d = {std::cos(r.ag), std::sin(r.ag)};
  return true;
}

// The frames of the drawing's range.
std::vector<int> frame_range(const BeamSettings& st) {
  const auto& s = store_state();
  std::vector<int> out;
  const int lo = st.frm < 1 ? 1 : st.frm, hi = st.frm < 1 ? s.nfrm : st.frm;
  for (int k = lo; k <= hi; ++k)
    if (s.fr.holds(k)) out.push_back(k);
  return out;
}

// ------------------------------------------------------------ centre lines

void waist_marker(int k, Point at, double ag, double size, int fill, bool mirrored, int points) {
  const auto& w = store_state().wind;
  std::array<std::array<double, 2>, 6> xy{};
  for (int i = 0; i < 6; ++i) xy[i] = {w[i][0], mirrored ? -w[i][1] : w[i][1]};
  qvplot::ps_plot(k, points,
                  {.x0 = at.x,
                   .y0 = at.y,
                   .xy = std::span(xy.data(), static_cast<std::size_t>(points)),
                   .fill = fill,
                   .closed = 1,
                   .angle = ag,
                   .sx = size});
}

void centre_line(const BeamSettings& st, const Segment& g, int k, const std::vector<int>& frames) {
  const auto& s = store_state();
  if (st.cls >= 0 && g.j == k) qvplot::ps_set({.color = st.cls});
  if (st.nst > 0) {
    const int colour = step_colour(st, st.ic, g.power);
    if (colour < 0) return;
    qvplot::ps_set({.color = colour});
  }
  const Point wt{g.a.x - g.z1t * g.d.x, g.a.y - g.z1t * g.d.y};
  const Point ws{g.a.x - g.z1s * g.d.x, g.a.y - g.z1s * g.d.y};
  const double base = s.rwi_ * g.w0;
  const bool tangential = st.tangential && s.icwit != 0 && g.z2t >= -waist_tolerance && g.z1t <= waist_tolerance;
  const bool sagittal = st.sagittal && s.icwis != 0 && g.z2s >= -waist_tolerance && g.z1s <= waist_tolerance;
  for (int f : frames) {
    if (!drawn_in(g, f)) continue;
    const layout_frame& fr = s.fr(f);
    drawing_state().ifrm = f;
    const double size = std::max(base, s.wismin_ / fr.mpu);
    if (tangential && finite(size)) waist_marker(f, wt, g.ag, size, s.icwit, false, 6);
    if (sagittal && finite(size)) {
      waist_marker(f, ws, g.ag, size, s.icwis, true, 6);
      if (tangential) waist_marker(f, wt, g.ag, size, s.icwit, false, 5);  // the tangential bar stays on top
    }
    if (!st.lc || *st.lc >= 0) qvplot::ps_line(f, {.x1 = g.a.x, .y1 = g.a.y, .x2 = g.b.x, .y2 = g.b.y});
    if (st.prsn) {
      const double along = 0.2 * fr.mpu * (g.z2t - g.z1t);
      const double sn = std::sin(g.ag), cs = std::cos(g.ag);
      qvplot::ps_text(f, {.text = num(g.j),
                          .xu = (g.a.x + g.b.x) / 2,
                          .yu = (g.a.y + g.b.y) / 2,
                          .dx = st.rnfs * sn + along * cs,
                          .dy = along * sn - st.rnfs * cs,
                          .align = "t",
                          .color = st.rnci,
                          .mode = fr.clip});
    }
  }
}

// True when every value that places the centre-line drawing is a number.
bool centre_values_finite(const Segment& g) {
  return finite(g.a) && finite(g.b) && finite(g.z1t) && finite(g.z2t) && finite(g.z1s) && finite(g.z2s) &&
         finite(g.w0) && finite(g.ag);
}

// ------------------------------------------------------------ contours

struct SideEnds {
  ContourEnd at[2];  // [0] on the start surface, [1] on the end surface
  Point xy[2];       // the same in layout coordinates
};

Point on_layout(const Place& f, double u, double v) {
  return {f.x + u * f.cosag - v * f.sinag, f.y + u * f.sinag + v * f.cosag};
}

// The four end points of the contour (left and right side, start and end surface);
// false, with the warning for a component surface, when one cannot be found.
bool contour_ends(const BeamSettings& st, const Segment& g, double gg, SideEnds sides[2]) {
  const auto& s = store_state();
  for (int i = 0; i < 2; ++i) {
    const int isf = i == 0 ? g.s1 : g.s2;
    const Place& f = g.at[i];
    const ray_segment& hit = s.rs(i == 0 ? g.p : g.j);
    for (int m = 0; m < 2; ++m) {
      const ContourEndInput in{.theta = g.ag - f.ag,
                               .rd = hit.rd,
                               .dn = hit.dn,
                               .c = f.c,
                               .w = i == 0 ? g.w1 : g.w2,
                               .z = i == 0 ? g.z1t : g.z2t,
                               .side = m == 0 ? st.bw : -st.bw,
                               .w0 = g.w0,
                               .zr = g.zr,
                               .g = gg};
      const auto end = contour_end(in);
      if (!end) {
        if (isf > 0) {
          lq_msg(1, "No intersection between contour of ray " + num(g.j) + " and surface " + num(isf) + " (\"" +
                        std::string(qvutil::trim_right(s.sf(isf).nm)) + "\") !");
        }
        return false;
      }
      sides[m].at[i] = *end;
      sides[m].xy[i] = on_layout(f, end->u, end->v);
    }
  }
  return true;
}

// Index of the first (end 0) or last (end 1) table position after or before distance z.
int sample_index(double z, double zr, int end) {
  const auto& t = store_state().ztab;
  const double u = z / zr + tolerance;
  const double key = u < 0 ? -u : u;
  const int c = static_cast<int>(std::count_if(t.begin(), t.end(), [&](double v) { return v < key; }));
  return u < 0 ? 1 - c - end : c - end;
}

struct Outline {
  std::vector<std::array<double, 2>> left, right;  // samples from start to end
};

Outline contour_samples(const BeamSettings& st, const Segment& g, const SideEnds sides[2]) {
  const auto& s = store_state();
  int first[2], last[2];
  for (int m = 0; m < 2; ++m) {
    first[m] = sample_index(sides[m].at[0].z, g.zr, 0);
    last[m] = sample_index(sides[m].at[1].z, g.zr, 1);
  }
  const Point waist{g.a.x - g.z1t * g.d.x, g.a.y - g.z1t * g.d.y};
  const Point left{-g.d.y, g.d.x};
  Outline o;
  const int q0 = std::max(std::min(first[0], first[1]), -max_sample_index);
  const int q1 = std::min(std::max(last[0], last[1]), max_sample_index);
  for (int q = q0; q <= q1; ++q) {
    const int aq = q < 0 ? -q : q;
    const double z = (q < 0 ? -1.0 : 1.0) * s.ztab[aq] * g.zr;
    const double w = st.bw * g.w0 * s.wtab[aq];
    const Point c{waist.x + z * g.d.x, waist.y + z * g.d.y};
    if (q >= first[0] && q <= last[0]) o.left.push_back({c.x + w * left.x, c.y + w * left.y});
    if (q >= first[1] && q <= last[1]) o.right.push_back({c.x - w * left.x, c.y - w * left.y});
  }
  return o;
}

bool all_finite(const std::vector<std::array<double, 2>>& v) {
  return std::all_of(v.begin(), v.end(), [](const auto& p) { return std::isfinite(p[0]) && std::isfinite(p[1]); });
}

void filled_contour(const Segment& g, const SideEnds sides[2], const Outline& o, int colour, int f) {
  drawing_state().ifrm = f;
  const ContourEnd &l1 = sides[0].at[0], &r1 = sides[1].at[0], &l2 = sides[0].at[1], &r2 = sides[1].at[1];
  if (g.s1 == 0) {
    // The beam-start surface is flat: its piece is the line from the right end to the left.
    qvplot::ps_line(f, {.x1 = sides[1].xy[0].x, .y1 = sides[1].xy[0].y, .x2 = sides[0].xy[0].x, .y2 = sides[0].xy[0].y,
                        .mode = "b"});
  } else {
    plosic(g.s1, {.mode = 'b', .xl = std::array{l1.u, r1.u}, .yl = std::array{l1.v, r1.v}});
  }
  qvplot::ps_plot(f, static_cast<int>(o.left.size()), {.xy = o.left, .mode = "c"});
  plosic(g.s2, {.mode = 'c', .xl = std::array{r2.u, l2.u}, .yl = std::array{r2.v, l2.v}});
  qvplot::ps_plot(f, -static_cast<int>(o.right.size()), {.xy = o.right, .fill = colour, .closed = 1, .mode = "e"});
}

void contour_sides(const SideEnds sides[2], const Outline& o, int f) {
  for (int m : {1, 0}) {
    const auto& samples = m == 0 ? o.left : o.right;
    std::vector<std::array<double, 2>> line;
    line.reserve(samples.size() + 2);
    line.push_back({sides[m].xy[0].x, sides[m].xy[0].y});
    line.insert(line.end(), samples.begin(), samples.end());
    line.push_back({sides[m].xy[1].x, sides[m].xy[1].y});
    qvplot::ps_plot(f, static_cast<int>(line.size()), {.xy = line});
  }
}

void contour(const BeamSettings& st, const Segment& g, int k, const std::vector<int>& frames) {
  const double gg = std::pow(st.bw * g.w0 / g.zr, 2);
  if (!finite(gg) || !centre_values_finite(g) || !finite(g.w1) || !finite(g.w2)) return;
  SideEnds sides[2];
  if (!contour_ends(st, g, gg, sides)) return;
  // A side's end lies no nearer the waist than its start.
  for (auto& side : sides) side.at[1].z = std::max(side.at[1].z, side.at[0].z);
  const Outline o = contour_samples(st, g, sides);
  for (const auto& side : sides)
    for (int i = 0; i < 2; ++i)
      if (!finite(side.xy[i]) || !finite(side.at[i].z)) return;
  if (!all_finite(o.left) || !all_finite(o.right)) return;

  const bool highlighted = st.cls >= 0 && g.j == k;
  const int fill = highlighted ? st.cls : st.fill;
  if (fill >= 0) {
    int colour = st.nst > 0 ? step_colour(st, fill, g.power) : fill;
    if (highlighted) colour = st.cls;
    if (colour >= 0)
      for (int f : frames)
        if (drawn_in(g, f)) filled_contour(g, sides, o, colour, f);
  } else if (st.nst > 0) {
    const int colour = step_colour(st, st.lc.value_or(-1), g.power);
    if (colour < 0) return;
    qvplot::ps_set({.color = colour});
  }
  // A filled contour without any line option has no border.
  if (fill >= 0 && !st.lc && st.lp < 0 && st.lw < 0) return;
  for (int f : frames)
    if (drawn_in(g, f)) {
      drawing_state().ifrm = f;
      contour_sides(sides, o, f);
    }
}

// A segment ending on a component of one surface continues through it: the next segment
// is drawn from this one's start when it goes straight on from it.
bool merges_with_next(const Segment& g, int last) {
  const auto& s = store_state();
  if (g.j >= last || !s.rs.holds(g.j + 1)) return false;
  const surface& f = s.sf(g.s2);
  if (!s.cp.holds(f.cp) || s.cp(f.cp).med >= 0) return false;
  const ray_segment& next = s.rs(g.j + 1);
  return next.act.al != 'd' && next.act.al != 'r' && next.ip == g.j;
}

void release_made_colours(const BeamSettings& st) {
  for (int m = 0; m + 1 < st.nst; ++m) qvplot::set_color(std::nullopt, st.cost[m], 0);
}

}  // namespace

std::optional<ContourEnd> contour_end(const ContourEndInput& in) {
  const double t = std::tan(in.theta), sn = std::sin(in.theta), cs = std::cos(in.theta);
  const double h = in.rd * sn + in.dn * cs;  // the hit point projected on the beam
  const double w = in.w * in.side;
  double a = w * sn, b = w * cs;
  double slope = in.z * in.g / w;
  for (int step = 0; step < max_contour_steps; ++step) {
    if (1.0 - t * slope < tolerance) return std::nullopt;
    const Intersection hit = insect(in.dn - a, in.rd + b, (t + slope) / (1.0 - t * slope), in.c);
    if (hit.n == 0) return std::nullopt;
    const double dz = hit.x * cs + hit.y * sn - h;
    const double z = in.z + dz;
    const double w1 = in.side * in.w0 * std::sqrt(1.0 + (z / in.zr) * (z / in.zr));
    const double slope1 = z * in.g / w1;
    if (!(std::abs(slope1 - slope) >= slope_tolerance)) return ContourEnd{hit.x, hit.y, z};
    slope = slope1;
    a = w1 * sn - dz * cs;
    b = w1 * cs + dz * sn;
  }
  return std::nullopt;
}

int step_colour(const BeamSettings& st, int base, double power) {
  int colour = base;
  for (int m = 0; m < st.nst; ++m) {
    if (st.post[m] < power) break;
    colour = st.cost[m];
  }
  return colour;
}

void draw_beam(const BeamSettings& st, int k) {
  auto& s = store_state();
  qvplot::ps_out({"GS"});
  if (st.bw == 0) {
    const int pattern = st.lp < 0 ? qvplot::ps_pattern("[50 20 10 20]0.") : st.lp;
    qvplot::ps_set({.color = st.ic, .size = st.rnfs, .lw = std::abs(st.lw), .pattern = pattern, .sr = "s"});
  } else {
    // A negative line colour is raised to 0, as for the effective line colour.
    qvplot::ps_set({.color = st.lc ? std::max(*st.lc, 0) : 1, .lw = std::abs(st.lw), .pattern = std::max(st.lp, 0)});
  }

  const int i0 = std::max(1, st.frs), i1 = std::min(k, s.rstot);
  const std::vector<int> frames = frame_range(st);
  {
    ParentLinks links;
    bool merging = false;  // segment j - 1 was merged into j
    int run_first = 0;     // first segment of the merged run
    for (int j = i0; j <= i1 && s.rs.holds(j); ++j) {
      const bool merged = merging;
      merging = false;
      if (!merged) run_first = j;
      Segment g;
      const bool take = take_segment(st, j, run_first, g);
      if (merged) links.restore();
      if (!take) continue;
      if (st.bw == 0) {
        if (centre_values_finite(g)) centre_line(st, g, k, frames);
        continue;
      }
      if (merges_with_next(g, i1)) {
        links.change(j + 1, g.p);
        merging = true;
        continue;
      }
      contour(st, g, k, frames);
    }
  }

  qvplot::ps_out({"GR"});
  qvplot::ps_set({.sr = "r"});
  if (st.nst > 0 && !st.colours_given && drawing_state().stepwise == 0) release_made_colours(st);
}

}  // namespace lucetra::detail
