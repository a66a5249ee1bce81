// What the line opener sets at the start of a data line, per line type: the
// defaults of the per-line values and the markers of values not given, so that
// the completion of the line can tell given values from defaults. Pure values;
// the reader copies them into the records it opens.
#pragma once

#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>

#include "lucetra/reader/detail/keys.hpp"

namespace lucetra::detail {

// A real per-line value that the line has not set.
inline constexpr double not_given = std::numeric_limits<double>::max();
// The integer keys mct and nic when not set; r and t count any negative value.
inline constexpr int not_given_int = -1;
inline constexpr double not_given_power = -1.0;
// The order-0 coefficients of grating record 0 of a new c or d surface.
inline constexpr double coefficient_not_given = 2e24;
// Default surface line colour of a reading: colour by action letters.
inline constexpr int colour_by_action = -99;

constexpr bool given(double v) { return v != not_given; }

// Per-line values of a b line (tangential plane first, then sagittal).
struct BeamLine {
  double x = not_given, y = not_given;       // start point (keys x, y)
  double w[2] = {not_given, not_given};      // beam radius (w, wt, ws)
  double c[2] = {0.0, 0.0};                  // wavefront curvature (c, ct, cs, rc, rct, rcs)
  double z[2] = {0.0, 0.0};                  // distance from the waist (z, zt, zs)
  double ag = 0.0;                           // direction
  double p = 1.0;                            // power
  int m = 0;                                 // medium
};

// Per-line values of an o line: all not given.
struct OriginLine {
  double xo = not_given, yo = not_given, ag = not_given, xr = not_given, yr = not_given;
};

// Per-line values of an i or I line; the name text becomes blank.
struct IncludeLine {
  double xo = not_given, yo = not_given, ag = not_given;
  double mag = 1.0;
};

// Per-line values of a surface line (c, d, h and +) and the defaults of its
// new surface record: its numbers, copied in one block when a line opens.
struct SurfaceLineNumbers {
  // Of the new surface.
  double rd = not_given;                     // half aperture; 0 on a + line
  double c[2] = {not_given, not_given};      // curvature per plane
  int line_colour = colour_by_action;        // the reading's default (x-line key dsc)
  double vp = 0.0;                           // distance of the "v" action
  // Of the line.
  double x = not_given, y = not_given;       // centre
  double r = not_given_power, t = not_given_power;  // power reflectance and transmittance
  double phase_r = not_given, phase_t = not_given;  // the values after "<"
  bool coefficients_not_given = false;       // grating record 0 order 0 set to 2e24 (c, d)
  int mct = not_given_int, nic = not_given_int;
  double dtu = not_given;
  double gf = not_given;                     // grating frequency
  std::optional<int> icc{};                  // interior colour index of the component
  std::optional<int> sc{};                   // line colour of the surface
  // Of a component line (c, d, h); on a + line these keep their values.
  bool component_line = false;
  bool sets_medium = false;                  // m applies: component lines and h surfaces
  double ag = 0.0;                           // surface angle; not given on a + line
  int m = 1;                                 // body medium; 0 for h
  bool m_given = false;                      // the line gave m
  double f[2] = {0.0, 0.0};                  // focal lengths: 0 = not given
  int pp = 0;                                // principal plane reference
  // Placement of a further surface (+ line).
  double dx = 0.0, dy = 0.0, dm = not_given, da = std::numbers::pi;
};

struct SurfaceLine : SurfaceLineNumbers {
  std::string ac;                            // action text being read, unpadded: empty until given
};

// The per-line values a surface line starts with. component_type is the type
// of the open component (for a + line) or of the line itself; the medium is
// set only on lines that open a component or belong to an h component. The
// second form sets them in s from a default record, with no temporary.
constexpr void open_surface_line(SurfaceLine& s, const SurfaceLine& defaults, LineType line, char component_type,
                                 int default_line_colour) {
  static_cast<SurfaceLineNumbers&>(s) = defaults;
  s.ac.assign(defaults.ac);  // keeps its storage
  s.line_colour = default_line_colour;
  s.component_line = line != LineType::further;
  s.sets_medium = s.component_line || component_type == 'h';
  if (line == LineType::further) {
    s.rd = 0.0;
    s.ag = not_given;
  }
  if (component_type == 'h') {
    s.m = 0;
    s.r = 0.0;
    s.t = 1.0;
  } else {
    s.coefficients_not_given = true;
  }
}

constexpr SurfaceLine open_surface_line(LineType line, char component_type, int default_line_colour) {
  SurfaceLine s;
  open_surface_line(s, SurfaceLine{}, line, component_type, default_line_colour);
  return s;
}

// Message texts of the line opener. location is the 80-character location text.
std::string primary_surface_missing_message(std::string_view location);
std::string too_many_surfaces_message(std::string_view location);
// component_location: the location text of the one-surface component's line.
std::string one_surface_message(char component_type, std::string_view component_location);

}  // namespace lucetra::detail
