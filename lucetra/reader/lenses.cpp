// Lenses from focal lengths (the curvatures of a d component's two surfaces
// solved with the thick-lens equation, the lens record, the move to a principal
// plane and the notes) and the cavity a surface with a "c" action declares.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

constexpr int tangential = 0, sagittal = 1;
// Offsets and angles closer than this to their lens values count as those values.
// |curvature x half aperture| above this: the radius of curvature is smaller than the half aperture.
constexpr double curvature_limit = 1.0000000000000022;
// The solves stop when |f P - 1| falls below this.
constexpr double power_tolerance = 1e-6;
// Below this |d / f| the symmetric lens counts as thin.
constexpr double thin_lens = 1e-6;
// Edge mode and a vanishing denominator need not converge: the solves stop after this many passes.
constexpr int max_lens_iterations = 1000;

std::string lens_title(int index, std::string_view name) {
  std::string s = "Lens ";
  s += num(index);
  s += " (\"";
  s += rtrim(std::string_view(name).substr(2));
  s += "\")";
  return s;
}

// The lens record of a name: the thickest record of that name, else a new one.
int lens_record(const std::string& name29) {
  StoreState& s = store_state();
  if (!s.ls.exists()) s.ls = alloc_ls(s.ls);  // record 0 first: it never holds a lens
  int best = -1;
  for (int k = 0; k <= s.ls.ubound(); ++k)
    if (blank_equal(s.ls(k).nm, name29) && (best < 0 || s.ls(k).d[0] > s.ls(best).d[0])) best = k;
  if (best <= 0) {
    s.ls = alloc_ls(s.ls);
    best = s.ls.ubound();
  }
  return best;
}

std::string e_text(double x, std::string_view digits_before, const std::string& nsdc) {
  std::string fmt = "E+";
  fmt += digits_before;
  fmt += '.';
  fmt += rtrim(nsdc);
  return std::string(rtrim(qvutil::r2c(x, fmt)));
}

void not_converging(const Reading& r) {
  lq_msg(2, found_message("Lens curvatures do not converge!  Iteration stopped.", r.location()));
}

// The lens being built: the two surfaces, their geometry and the sags they give.
struct LensBuild {
  Reading& r;
  surface& primary;
  surface& second;
  LensGeometry& g;
  double n = 1;   // refractive index of the lens body
  int index = 0;  // the lens record
  double& s1;     // sag of the primary (the open component's)
  double& s2;     // sag of the second surface
};

// Focal lengths that the given curvatures leave no room for are ignored, and the second
// surface is put on the primary's normal, parallel to it. False after a fatal message.
bool check_lens_geometry(Reading& r, LensGeometry& g, double f[2], const int flag[2]) {
  if (r.open.type != 'd') {
    lq_fatal(found_message("A focal length can only be specified for a component of type \"d\"!", r.location()));
    return false;
  }
  if (flag[tangential] == 3 && f[tangential] != 0.0) {
    lq_msg(1, found_message("Tang.-plane curvature given for both surfaces.  Focal length ignored!", r.location()));
    f[tangential] = 0.0;
  }
  if (flag[sagittal] == 3 && f[sagittal] != 0.0) {
    lq_msg(1, found_message("Sagi.-plane curvature given for both surfaces.  Focal length ignored!", r.location()));
    f[sagittal] = 0.0;
  }
  if (std::abs(g.dy) > tolerance) {
    lq_msg(1, found_message("For a lens the y position of the 2nd surface must be on the normal to the primary "
                            "one.\\\\dy set to zero!",
                            r.location()));
    g.dy = 0.0;
  }
  if (std::abs(std::abs(g.da) - std::numbers::pi) > tolerance) {
    lq_msg(1, found_message("For a lens the 2nd surface must be parallel to the 1st one.\\\\Angle specification "
                            "ignored!",
                            r.location()));
    g.da = std::numbers::pi;
  }
  return true;
}

// Both surfaces alike: the symmetric lens of focal length fk in plane k. False after a
// fatal message.
bool solve_symmetric(LensBuild& b, int k, double fk, double& d) {
  const double n = b.n;
  double cc = 0.0;
  bool converged = false;
  for (int it = 0; it < max_lens_iterations; ++it) {
    if (std::abs(d / fk) < thin_lens) {
      cc = 1.0 / (2.0 * (n - 1.0) * fk);
    } else {
      const double q = 1.0 - d / (fk * n);
      if (q < 0.0) {
        lq_fatal(found_message(lens_title(b.index, b.primary.nm) + " cannot be built for the given parameters!",
                               b.r.location()));
        return false;
      }
      cc = n * (1.0 - std::sqrt(q)) / (d * (n - 1.0));
    }
    b.s1 = surface_sag(b.primary.rd, cc);
    b.s2 = surface_sag(b.second.rd, cc);
    if (b.g.edge) d = b.g.dx + std::max(b.s1 + b.s2, 0.0);
    const double power = (n - 1.0) * (2.0 * cc - d * (n - 1.0) * cc * cc / n);
    if (std::abs(fk * power - 1.0) < power_tolerance) {
      converged = true;
      break;
    }
  }
  if (!converged) not_converging(b.r);
  b.primary.c[k] = cc;
  b.second.c[k] = cc;
  return true;
}

// One curvature given in plane k (on the primary when primary_given): the other surface's
// is solved for.
void solve_other_curvature(LensBuild& b, int k, double fk, bool primary_given, double& d) {
  const double n = b.n;
  surface& solved = primary_given ? b.second : b.primary;
  const double ck = primary_given ? b.primary.c[k] : b.second.c[k];
  double& solved_sag = primary_given ? b.s2 : b.s1;
  if (b.g.edge && fk > 0.0) d = b.g.dx + std::max(primary_given ? b.s1 : b.s2, 0.0);
  const auto next = [&](double dd) { return (1.0 / (fk * (n - 1.0)) - ck) / (1.0 - ck * (n - 1.0) * dd / n); };
  double cu = next(d);
  double last = std::isfinite(cu) ? cu : solved.c[k];
  bool converged = false;
  for (int it = 0; it < max_lens_iterations && std::isfinite(cu); ++it) {
    last = cu;
    solved_sag = surface_sag(solved.rd, cu);
    if (b.g.edge) d = b.g.dx + std::max(b.s1 + b.s2, 0.0);
    const double power = (n - 1.0) * ((cu + ck) - d * (n - 1.0) * ck * cu / n);
    if (std::abs(fk * power - 1.0) < power_tolerance) {
      converged = true;
      break;
    }
    cu = (cu + next(d)) / 2.0;
  }
  if (!converged) not_converging(b.r);
  solved.c[k] = last;
}

// The notes of the calculated curvatures and the principal planes.
void lens_notes(const LensBuild& b, const lens& e, const int flag[2]) {
  const StoreState& s = store_state();
  const surface& primary = b.primary;
  const surface& second = b.second;
  const int index = b.index;
  const std::string unit = s.ul.substr(0, 2);
  std::string t = "*** Calculated curvatures for lens ";
  t += num(index);
  t += " (\"";
  t += rtrim(std::string_view(primary.nm).substr(2));
  t += "\"):";
  if (flag[tangential] < 3) {
    t += "  ct =" + e_text(flag[tangential] == 2 ? primary.c[tangential] : second.c[tangential], "1", s.nsdc);
    t += " 1/" + unit;
  }
  if (flag[sagittal] < 3) {
    t += "  cs =" + e_text(flag[sagittal] == 2 ? primary.c[sagittal] : second.c[sagittal], "1", s.nsdc);
    t += " 1/" + unit;
  }
  lq_msg(0, rtrim(fixed_text(t, 160)));
  std::string p = "*** Principal planes:";
  const char* labels[4] = {"  dp1t =", "  dp2t =", "  dp1s =", "  dp2s ="};
  const double values[4] = {e.dp[tangential][0], e.dp[tangential][1], e.dp[sagittal][0], e.dp[sagittal][1]};
  for (int i = 0; i < 4; ++i) p += labels[i] + e_text(values[i], "0", s.nsdc) + " " + unit;
  lq_msg(0, rtrim(fixed_text(p, 160)));
}

}  // namespace

void lens_step(Reading& r, surface& primary, surface& second, LensGeometry& g) {
  StoreState& s = store_state();
  SurfaceLine& l = r.surface;
  OpenComponent& c = r.open;
  double f[2] = {l.f[0], l.f[1]};
  const int flag[2] = {c.curvature_given[0], c.curvature_given[1]};
  if (!check_lens_geometry(r, g, f, flag)) return;
  // The refractive index of the lens body: the + line's medium, else the component's.
  const int m = l.m_given ? l.m : (s.cp.holds(c.number) ? s.cp(c.number).med : 1);
  if (m < 0 || !s.om.holds(m) || s.om(m).n == 1.0 || !std::isfinite(s.om(m).n) || s.om(m).n == 0.0) {
    std::string text = "No refractive index other than 1 defined for medium ";
    text += num(m);
    text += " of the lens!  Focal length ignored!";
    lq_msg(2, found_message(text, r.location()));
    return;
  }
  const double n = s.om(m).n;
  const std::string name29 = primary.nm.substr(2, lens::nm_len);
  LensBuild b{r, primary, second, g, n, lens_record(name29), c.s1, g.s2};
  const int index = b.index;
  double d = g.dx;
  double& s1 = b.s1;
  double& s2 = b.s2;

  // The curvatures from the focal lengths, plane by plane.
  for (const int k : {sagittal, tangential}) {
    const double fk = f[k];
    if (fk == 0.0) continue;
    d = g.dx;
    if (flag[k] == 0) {
      if (!solve_symmetric(b, k, fk, d)) return;
    } else if (flag[k] == 1 || flag[k] == 2) {
      solve_other_curvature(b, k, fk, flag[k] == 1, d);
    }
    if (k == tangential && (flag[k] == 0 || flag[k] == 2)) {
      if (std::abs(primary.c[tangential] * primary.rd) > curvature_limit)
        lq_msg(2, found_message("Radius of curvature < radius of 1st surface!", r.component_location()));
      set_outline(primary, s1);
    }
  }
  if (f[tangential] == 0.0 && f[sagittal] == 0.0) {
    // Focal lengths ignored in both planes: they follow from the curvatures.
    d = g.edge ? g.dx + std::max(s1 - std::cos(g.da) * s2, 0.0) : g.dx;
    for (const int k : {tangential, sagittal}) {
      const double c1 = primary.c[k], c2 = second.c[k];
      f[k] = 1.0 / ((n - 1.0) * ((c1 + c2) - c1 * d * (n - 1.0) * c2 / n));
    }
  }

  // The lens record with its principal planes, and the move of the primary to one of them.
  lens& e = s.ls(index);
  e.nm = fixed_text(name29, lens::nm_len);
  e.f = {f[tangential], f[sagittal]};
  e.d = {d, d - (s1 + s2)};
  for (const int k : {tangential, sagittal}) {
    const double c1 = primary.c[k], c2 = second.c[k];
    e.c[k][0] = c1;
    e.c[k][1] = c2;
    e.dp[k][0] = f[k] * d * c2 * (n - 1.0) / n;
    e.dp[k][1] = d - f[k] * d * c1 * (n - 1.0) / n;
  }
  if (l.pp == 1 || l.pp == 2) {
    const double dp = e.dp[tangential][static_cast<std::size_t>(l.pp - 1)];
    primary.x -= dp * std::cos(primary.ag);
    primary.y -= dp * std::sin(primary.ag);
    set_outline(primary, s1);
  }
  if ((flag[tangential] < 3 || flag[sagittal] < 3) && s.pcld_ != 0) lens_notes(b, e, flag);
}

void cavity_step(const Reading& r, int isf) {
  StoreState& s = store_state();
  if (!s.sf.holds(isf) || s.sf(isf).ac.find('c') == std::string::npos) return;
  const SurfaceLine& l = r.surface;
  ++s.mnca;
  s.ca = alloc_ca(s.ca);
  cavity_data& e = s.ca(s.mnca);
  e.isf = isf;
  e.dtu = given(l.dtu) ? l.dtu : s.dtun_;
  e.mct = l.mct >= 0 ? l.mct : s.mct_;
  e.nic = l.nic >= 0 ? l.nic : s.nice_;
}

}  // namespace lucetra::detail
