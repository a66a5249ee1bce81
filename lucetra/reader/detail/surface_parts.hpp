// The parts of a surface's completion: its geometry (sag, outline, placement of a
// secondary surface, the rim check), its name and label position from the label
// part, and its reflection and transmission coefficients. The pure parts take
// plain values, so that they can be checked without a layout.
#pragma once

#include <complex>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/reader/detail/reader_state.hpp"
#include "lucetra/store/records.hpp"

namespace lucetra::detail {

// ---------------------------------------------------------------- geometry

// Depth of a surface's rim along its normal: the intersection of the line at
// transverse position rd, parallel to the normal, with the surface; 1/c when
// the line misses the circle.
double surface_sag(double rd, double c);

// Outline of a surface from its apex, normal angle, half aperture and sag:
// point 1 the middle of the rim chord, point 2 the end at transverse position
// -rd, point 3 the end at +rd. Also the sine and cosine of the normal angle.
void set_outline(surface& f, double sag);
// The same with the cosine and sine of f.ag at hand (the values std::cos and std::sin give).
void set_outline(surface& f, double sag, double cos_ag, double sin_ag);

// The rim check of two surfaces dx apart along the primary's normal, with the
// curvatures c1 (primary) and c2 per plane and the half apertures rd1 and rd2:
// the height at which the two surfaces meet when they meet inside both
// apertures, else nothing. z is the length below which values count as zero.
std::optional<double> rim_meeting_height(const PlanePair& c1, const PlanePair& c2, double rd1, double rd2,
                                         double dx, double z);

// The geometric steps of the completion of the running reading's newest
// surface isf (half aperture, curvatures, sag, apex and normal, placement of
// a secondary surface, rim check, outline, curvature check), with their
// messages. The lens step of focal lengths is not part of it.
void complete_geometry(Reading& reading, int isf);

// ---------------------------------------------------------------- lenses and cavities

// What the placement of a second surface hands to the lens step and takes back.
struct LensGeometry {
  double dx = 0.0;                     // apex distance from the primary (edge mode: dm)
  double dy = 0.0, da = 0.0;           // lateral offset and angle against the primary
  double s2 = 0.0;                     // sag of the second surface
  bool edge = false;                   // edge mode: the thickness grows by the sags
};

// The lens step of a second surface with a focal length: curvatures solved,
// the lens record written, the primary moved to a principal plane, the notes.
// Changes dy, da and s2 in g, the primary's sag in the open component, both
// surfaces' curvatures and the primary's apex.
void lens_step(Reading& reading, surface& primary, surface& second, LensGeometry& g);

// The cavity a surface declares by a "c" in its action string.
void cavity_step(const Reading& reading, int isf);

// ---------------------------------------------------------------- names

struct SurfaceName {
  padded_text<surface::nm_len> nm;     // marker, blank, label text
  padded_text<surface::lp_len> lp;     // label position
  bool lp_too_long = false;            // the label position had more than 16 characters
  bool data_output = false;            // the label ended in ">"
  bool data_output_all = false;        // the label ended in ">>"
};

// Name, label position and data-output marks from a line's label part (from
// its first "#" on; empty or blank without one).
SurfaceName surface_name(std::string_view label);
// The same into out.
void surface_name(std::string_view label, SurfaceName& out);

// ---------------------------------------------------------------- coefficients

// The settings the coefficients of a plain surface depend on.
struct CoefficientDefaults {
  double dpl = 0.0, dpr = 1.0, dpt = 1.0;  // default loss, reflectance, transmittance
  int ipart = 0;                       // phase convention
};

struct PlainCoefficients {
  std::complex<double> ra{}, ta{};     // amplitude reflection and transmission
  double r = 0.0, t = 0.0;             // the power reflectance and transmittance used
  bool sum_exceeded = false;           // reflectance, transmittance and loss above 1
};

// The coefficients of a surface without grating keys: r and t the line's power
// reflectance and transmittance (negative: not given), the phases (not_given:
// not given), action the surface's action string.
PlainCoefficients plain_coefficients(double r, double t, double phase_r, double phase_t, std::string_view action,
                                     const CoefficientDefaults& d);

// The power reflectance and transmittance after their defaults: the one not given is the rest
// of 1 after the other and the loss; with neither given, a reflecting or transmitting action
// takes the default powers, shared out so that they and the loss stay within 1; negative
// results become 0 (also on a grating line, whose coefficients come from its records).
PlainCoefficients powers(double r, double t, std::string_view action, const CoefficientDefaults& d);

// The grating records of the line, ngd + 1 .. ngd + highest index: the pairs
// (power, phase) the keys left become complex coefficients; each record gets
// the grating frequency gf. True when a record's powers add up to more than 1.
bool complete_gratings(const LineGratings& keys, int ngd, double gf, int ipart);

// ---------------------------------------------------------------- messages

std::string found_message(std::string_view text, std::string_view location);

}  // namespace lucetra::detail
