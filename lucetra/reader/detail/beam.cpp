/*
 * Turns the keys of a b line into a beam in layout coordinates, or into a reason for dropping it.
 * Values are scaled into the BeamLine one key at a time; completion then checks the line, moves
 * its start point through the origin and records missing positions and any drop reason. The
 * message functions turn that outcome into text, so nothing here stores a beam or sends a message.
 */
#include "lucetra/reader/detail/beam.hpp"

#include <cmath>

namespace lucetra::detail {

bool set_beam_value(BeamLine& b, BeamKey key, double v, std::int32_t integer,
                    const ReadingFactors& f) {
  constexpr int t = 0, s = 1;
  switch (key) {
    case BeamKey::x: b.x = v * f.length; break;
    case BeamKey::y: b.y = v * f.length; break;
    case BeamKey::w: b.w[t] = b.w[s] = v * f.length; break;
    case BeamKey::ag: b.ag = v * f.angle; break;
    // A curvature is an inverse length, so it is divided by the factor: with factor 10, c 0.5 and
    // rc 2 both store 0.05.
    case BeamKey::c: b.c[t] = b.c[s] = v / f.length; break;
    case BeamKey::m: b.m = integer + f.medium_offset; break;
    case BeamKey::p: b.p = v; break;
    case BeamKey::z: b.z[t] = b.z[s] = v * f.length; break;
    case BeamKey::rc:
      // Returns before writing, so the curvature set earlier stays as it was.
      if (v == 0.0) return false;
      b.c[t] = b.c[s] = 1.0 / (v * f.length);
      break;
    // The single-plane keys overwrite one entry only, so after w a later ws changes just the
    // sagittal radius.
    case BeamKey::wt: b.w[t] = v * f.length; break;
    case BeamKey::ws: b.w[s] = v * f.length; break;
    case BeamKey::ct: b.c[t] = v / f.length; break;
    case BeamKey::cs: b.c[s] = v / f.length; break;
    case BeamKey::zt: b.z[t] = v * f.length; break;
    case BeamKey::zs: b.z[s] = v * f.length; break;
    case BeamKey::rct:
      if (v == 0.0) return false;
      b.c[t] = 1.0 / (v * f.length);
      break;
    case BeamKey::rcs:
      if (v == 0.0) return false;
      b.c[s] = 1.0 / (v * f.length);
      break;
  }
  return true;
}

Point to_layout(const Origin& o, double x, double y) {
  const double c = o.turn ? (*o.turn)[0] : std::cos(o.angle), s = o.turn ? (*o.turn)[1] : std::sin(o.angle);
  // Rotates, then shifts: with origin (10, 5) at 90 degrees, the point (2, 0) becomes (10, 7).
  return {o.x + c * x - s * y, o.y + s * x + c * y};
}

CompletedBeam complete_beam(const BeamLine& b, const Origin& o, std::string_view label) {
  CompletedBeam r;
  // A missing coordinate does not drop the beam; it counts as 0 in the reading's coordinates,
  // before the origin is applied.
  r.x_missing = !given(b.x);
  r.y_missing = !given(b.y);
  const double x = r.x_missing ? 0.0 : b.x;
  const double y = r.y_missing ? 0.0 : b.y;
  if (!given(b.w[0]) || !given(b.w[1])) {
    r.drop = BeamDrop::radius_missing;
    return r;
  }
  if (b.w[0] <= smallest_beam_radius || b.w[1] <= smallest_beam_radius) {
    r.drop = BeamDrop::radius_not_positive;
    return r;
  }
  // Must come before the square root below, which has no real value for a negative power. A
  // dropped beam keeps the default start point, amplitude and name.
  if (b.p < 0.0) {
    r.drop = BeamDrop::negative_power;
    return r;
  }
  const Point start = to_layout(o, x, y);
  r.x = start.x;
  r.y = start.y;
  r.direction = o.angle + b.ag;
  r.amplitude = {std::sqrt(b.p), 0.0};
  for (int i = 0; i < 2; ++i) {
    r.c[i] = b.c[i];
    r.w[i] = b.w[i];
    r.z[i] = b.z[i];
  }
  r.medium = b.m;
  r.name = std::string(label.substr(0, std::min(label.size(), beam_name_length)));
  return r;
}

std::vector<std::string> beam_messages(const CompletedBeam& beam, std::string_view location) {
  std::vector<std::string> out;
  auto add = [&](const char* text) {
    std::string s = text;
    s += location;
    out.push_back(std::move(s));
  };
  // Independent of the drop reason, so one beam can give up to three messages.
  if (beam.x_missing) add("Specification of X position missing!\\\\Found");
  if (beam.y_missing) add("Specification of Y position missing!\\\\Found");
  switch (beam.drop) {
    case BeamDrop::none: break;
    case BeamDrop::radius_missing:
      add("Radius of initial beam must be specified in both,\\\\tangential and sagittal plane!  "
          "Ignored.\\\\Found");
      break;
    case BeamDrop::radius_not_positive:
      add("Radius of initial beam must not be <= zero!  Ignored.\\\\Found");
      break;
    case BeamDrop::negative_power:
      add("Negative power of input beam!  Beam ignored.\\\\Found");
      break;
  }
  return out;
}

std::string wavefront_radius_message(std::string_view location) {
  std::string s = "Radius of wavefront curvature must not be zero!\\\\Found";
  s += location;
  return s;
}

}  // namespace lucetra::detail
