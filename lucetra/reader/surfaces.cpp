// Completion of a surface line: the action string, the name with its data-output
// marks and label position, the geometry, the reflection and transmission
// coefficients (plain, or per diffraction order in the grating records), the
// frame letters and the default name of a further surface.
#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>

#include "lucetra/detail/limits.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/reader/detail/surfaces.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/messages.hpp"

namespace lucetra::detail {
namespace {

// Sums of powers above this exceed 1; negative powers below minus this fall short of 0.
constexpr double sum_limit = 1.0000000000000022;

// Longest name text kept from a label. surface_name cuts a second time, to nm_len - 2, because the
// text starts at the third character of nm.
constexpr std::size_t label_text_length = 30;

bool has_any(std::string_view s, std::string_view letters) { return s.find_first_of(letters) != std::string_view::npos; }

// std::polar without the trigonometry for the two phases a plain surface takes
// by default, 0 and pi / 2: the library's cosine and sine of those, taken once.
complex polar(double rho, double theta) {
  static const auto [cos_half_pi, sin_half_pi] = [] {
    // volatile forces a run-time library call, so the shortcut gives the same bits as the general
    // path: the cosine of the rounded pi / 2 is a tiny number, not exactly 0.
    volatile double h = std::numbers::pi / 2.0;  // computed by the library, not folded
    return std::pair{std::cos(h), std::sin(h)};
  }();
  // rho * theta instead of a plain 0 keeps the sign of a negative zero phase.
  if (theta == 0.0) return {rho * 1.0, rho * theta};  // sin(+-0) is +-0
  if (theta == std::numbers::pi / 2.0) return {rho * cos_half_pi, rho * sin_half_pi};
  return std::polar(rho, theta);
}

// The pair stored for a grating key: (power, phase), phase not_given when none came.
bool holds_phase(const complex& pair) { return pair.imag() != not_given; }

}  // namespace

SurfaceName surface_name(std::string_view label) {
  SurfaceName out;
  surface_name(label, out);
  return out;
}

// Splits a label into marker, name, output marks and label position. The first character goes to
// nm[0], nm[1] stays blank and the text follows from nm[2]. For "1 Lens>> @ab" nm becomes "1 Lens"
// padded with blanks, both output flags are set and lp is "ab". An empty label gives an empty name
// and no flags.
void surface_name(std::string_view label, SurfaceName& out) {
  out.lp_too_long = out.data_output = out.data_output_all = false;
  out.lp = std::string_view();
  if (label.empty()) {
    out.nm = std::string_view();
    return;
  }
  std::string_view text = label.size() > 1 ? label.substr(1) : std::string_view{};
  // One blank after the marker is a separator; further blanks belong to the name.
  if (!text.empty() && text[0] == ' ') text.remove_prefix(1);
  const std::size_t at = text.find('@');
  std::string_view name = at == std::string_view::npos ? rtrim(text) : text.substr(0, at);
  std::size_t end = name.size();
  while (end > 0 && (name[end - 1] == ' ' || name[end - 1] == '>')) --end;
  // The stripped tail holds the marks, so a '>' inside the name is left alone. The two marks must
  // be adjacent: "> >" sets data_output but not data_output_all.
  const std::string_view removed = name.substr(end);
  out.data_output = removed.find('>') != std::string_view::npos;
  out.data_output_all = removed.find(">>") != std::string_view::npos;
  name = name.substr(0, std::min(end, label_text_length));
  name = name.substr(0, std::min(name.size(), surface::nm_len - 2));
  out.nm.assign(surface::nm_len, ' ');
  out.nm[0] = label[0];
  std::copy(name.begin(), name.end(), out.nm.begin() + 2);
  if (at != std::string_view::npos) {
    std::string_view lp = rtrim(text.substr(at + 1));
    while (!lp.empty() && lp.front() == ' ') lp.remove_prefix(1);
    out.lp_too_long = lp.size() > surface::lp_len;
    out.lp = lp;
  }
}

// Settles the two powers of a surface; a negative value counts as not given. One given power
// yields the other as what remains after the loss dpl: r = 0.3 with dpl = 0.01 gives t = 0.69.
// With neither given, the defaults apply if the action holds a, r or t. Two given powers pass
// unchanged, so their sum has to be checked by the caller.
PlainCoefficients powers(double r, double t, std::string_view action, const CoefficientDefaults& d) {
  PlainCoefficients out;
  const bool r_given = r >= 0.0, t_given = t >= 0.0;
  if (r_given && !t_given) {
    t = 1.0 - r - d.dpl;
    out.sum_exceeded = t < -tolerance;
  } else if (t_given && !r_given) {
    r = 1.0 - t - d.dpl;
    out.sum_exceeded = r < -tolerance;
  } else if (!r_given && !t_given && has_any(action, "art")) {
    r = d.dpr;
    t = d.dpt;
    // The action letters decide which default survives: "t" alone drops r, "r" alone drops t, and
    // "a" or "rt" keeps both.
    if (!has_any(action, "acir")) {
      r = 0.0;
    } else if (!has_any(action, "acit")) {
      t = 0.0;
    } else {
      // Scales the defaults down, never up, so that they fit beside the loss. With dpr = 0.5, dpt
      // = 0.7 and dpl = 0.04, share is 1.2 / 0.96 = 1.25, giving r = 0.4 and t = 0.56.
      const double share = std::max(1.0, (r + t) / (1.0 - d.dpl));
      r /= share;
      t /= share;
    }
  }
  // Clamped after the checks above, so a negative remainder is still reported, and the later
  // square roots get no negative number.
  out.r = std::max(r, 0.0);
  out.t = std::max(t, 0.0);
  return out;
}

PlainCoefficients plain_coefficients(double r, double t, double phase_r, double phase_t, std::string_view action,
                                     const CoefficientDefaults& d) {
  PlainCoefficients out = powers(r, t, action, d);
  const double sum = out.r + out.t;
  if (sum > sum_limit) out.sum_exceeded = true;
  // With no power at all the amplitudes keep their initial values; going on would divide 0 by 0 in
  // the acos below.
  if (sum <= 0.0) return out;
  const double half_pi = std::numbers::pi / 2.0;
  if (!given(phase_r) && !given(phase_t)) {
    if (d.ipart <= 0) {
      phase_r = half_pi;
      phase_t = 0.0;
    } else {
      // The phases follow from the split of power and lie pi / 2 apart: r = 0.25 and t = 0.75 give
      // 60 and -30 degrees. The min guards acos against a quotient rounded above 1.
      phase_r = std::acos(std::min(1.0, std::sqrt(out.r) / std::sqrt(sum)));
      phase_t = phase_r - half_pi;
    }
  } else if (!given(phase_t)) {
    phase_t = half_pi - phase_r;
  } else if (!given(phase_r)) {
    phase_r = half_pi - phase_t;
  }
  out.ra = polar(std::sqrt(out.r), phase_r);
  out.ta = polar(std::sqrt(out.t), phase_t);
  return out;
}

// Turns the (power, phase) pairs in records ngd + 1 onwards, one record per incidence index, into
// complex amplitudes in place. It must run once per line and before ngd is advanced, since a
// second pass would take amplitudes for powers. Returns true if the powers of some record add up
// to more than 1.
bool complete_gratings(const LineGratings& keys, int ngd, double gf, int ipart) {
  StoreState& s = store_state();
  bool exceeded = false;
  double phi = 0.0;  // runs on across the incidence indices of the line
  for (int j = 1; j <= keys.highest_index && j <= max_incidence_index; ++j) {
    if (!s.gd.holds(ngd + j)) continue;
    grating& g = s.gd(ngd + j);
    const auto& given_keys = keys.keys[static_cast<std::size_t>(j)];
    // Orders the line does not name hold 0, also in records an earlier layout left behind.
    for (const char letter : {'r', 't'}) {
      qvutil::ComplexVector& list = letter == 'r' ? g.r : g.t;
      if (!list.allocated()) continue;
      for (int o = list.lbound(); o <= list.ubound(); ++o) {
        const bool named = std::any_of(given_keys.begin(), given_keys.end(),
                                       [&](const GratingKey& k) { return k.letter == letter && k.order == o; });
        if (!named) list(o) = complex{};
      }
    }
    // Taken after the unnamed orders are cleared and before the conversion, while the real parts
    // are still powers. Below, sum serves as the power not yet assigned a phase.
    double sum = 0.0;
    for (const qvutil::ComplexVector* list : {&g.r, &g.t})
      if (list->allocated())
        for (int o = list->lbound(); o <= list->ubound(); ++o) sum += (*list)(o).real();
    if (sum > sum_limit) exceeded = true;
    g.gf = gf;
    // The last key of a letter and order counts: earlier ones of the same pair are passed over.
    std::vector<GratingKey> done;
    // Runs backwards so that the last of several equal keys is met first. The running phase phi
    // therefore also builds up from the last key to the first.
    for (auto it = given_keys.rbegin(); it != given_keys.rend(); ++it) {
      const bool seen = std::any_of(done.begin(), done.end(), [&](const GratingKey& k) {
        return k.letter == it->letter && k.order == it->order;
      });
      qvutil::ComplexVector& list = it->letter == 'r' ? g.r : g.t;
      if (seen || !list.allocated() || it->order < list.lbound() || it->order > list.ubound()) continue;
      done.push_back(*it);
      complex& entry = list(it->order);
      const double p = std::max(entry.real(), 0.0);
      double phase = 0.0;
      if (ipart <= 0) {
        phase = holds_phase(entry) ? entry.imag() : (it->letter == 'r' ? std::numbers::pi / 2.0 : 0.0);
      } else {
        // Stored phases are not used in this mode. For keys r then t of power 0.5 each, t comes
        // first and gets -pi / 4, then r gets pi / 4, as plain_coefficients does for equal powers.
        sum = std::max(sum - p, 0.0);
        phi -= std::atan2(std::sqrt(sum), std::sqrt(p));
        phase = phi;
      }
      entry = std::polar(std::sqrt(p), phase);
      phi += std::numbers::pi / 2.0;
    }
  }
  return exceeded;
}

// Fills the newest surface record, number s.ns, from the line just read. Missing entries are
// reported and replaced first, because the geometry and the coefficients read them afterwards.
void complete_surface(Reading& reading, std::string_view label) {
  StoreState& s = store_state();
  const int isf = s.ns;
  if (!s.sf.holds(isf)) return;
  surface& f = s.sf(isf);
  SurfaceLine& l = reading.surface;
  OpenComponent& c = reading.open;

  if (!given(l.rd)) {
    lq_msg(2, found_message("Specification of surface radius 'rd' missing!", reading.location()));
    // On a further surface, complete_geometry replaces a radius of 0 by that of the primary.
    l.rd = 0.0;
  }
  std::string_view action = rtrim(l.ac);
  if (action.empty()) {
    lq_msg(2, found_message("Specification of action string 'ac' missing!", reading.location()));
    action = "a";
  }
  f.ac = action;
  // Cut to the stored length, so the coefficients are chosen by the same letters that the record
  // keeps.
  action = rtrim(action.substr(0, std::min(action.size(), surface::ac_len)));  // f.ac without trailing blanks
  f.k = 1;
  f.kbeg = 1;
  f.nrep = 0;
  f.prot = 0;

  const SurfaceName name = surface_name(label);
  f.nm = name.nm;
  f.lp = name.lp;
  if (name.data_output) f.dout = 1;
  if (name.data_output_all) c.data_output_all = true;
  if (name.lp_too_long)
    lq_msg(1, found_message("Label-position strings should not be longer than 16 characters!", reading.location()));

  f.vp = l.vp;
  if (l.sc) f.lc = *l.sc;
  if (l.icc) c.icc = *l.icc;
  complete_geometry(reading, isf);
  cavity_step(reading, isf);

  // Reflection and transmission.
  const CoefficientDefaults defaults{s.dpl_, s.dpr_, s.dpt_, s.ipart};
  bool sum_exceeded = false;
  const int highest = reading.gratings.highest_index;
  // Kept in the reading, so a later grating line without its own gf can fall back on it.
  if (given(l.gf)) reading.grating_frequency = l.gf;
  if (highest >= 1) {
    // The resulting powers are dropped here; the call serves to check r and t of the line, as the
    // amplitudes lie in the grating records.
    sum_exceeded = powers(l.r, l.t, action, defaults).sum_exceeded;
    // With gratings, ta carries a record number instead of an amplitude. For ngd = 3 and two
    // incidence indices, igr is 4, ta is 5 and ngd ends at 5.
    f.ta = complex(s.ngd + 2, 0.0);
    f.igr = s.ngd + 1;
    if (complete_gratings(reading.gratings, s.ngd, reading.grating_frequency, s.ipart)) sum_exceeded = true;
  } else {
    const PlainCoefficients k = plain_coefficients(l.r, l.t, l.phase_r, l.phase_t, action, defaults);
    f.ra = k.ra;
    f.ta = k.ta;
    sum_exceeded = k.sum_exceeded;
  }
  if (sum_exceeded)
    lq_msg(1, found_message("Sum of reflectance(s), transmittance(s) and loss(es) exceed(s) 1.!", reading.location()));
  // Advanced last, since the code above counts its records from the old value.
  s.ngd += std::max(highest, 0);

  set_fc(isf, isf);

  // An unlabelled further surface borrows the name of its primary: "1 Lens" becomes "+ Lens". It
  // also takes over the data output if a label of the component asked for it with ">>".
  if (!l.component_line && rtrim(label).empty() && s.sf.holds(c.primary)) {
    const auto& primary_name = s.sf(c.primary).nm;
    if (!rtrim(primary_name).empty()) {
      f.nm = primary_name;  // with "+" for its marker
      f.nm[0] = '+';
      if (c.data_output_all) f.dout = 1;
    }
  }
}

}  // namespace lucetra::detail
