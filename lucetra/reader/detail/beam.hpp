// Input beams from b lines: the values of the keys as they are read, and the
// completion of the beam at the end of the line. Pure: the reader stores the
// completed beam (or drops it) and sends the messages.
#pragma once

#include <array>
#include <complex>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/detail/limits.hpp"
#include "lucetra/reader/detail/keys.hpp"
#include "lucetra/reader/detail/opening.hpp"

namespace lucetra::detail {

// Length of an input beam's name.
inline constexpr std::size_t beam_name_length = 80;

// The factors of the reading that key values are converted with.
struct ReadingFactors {
  double length = 1.0;     // length factor
  double angle = 1.0;      // angle factor
  int medium_offset = 0;   // added to medium numbers
};

// Stores the value of one b-line key (real for the real keys, integer for m).
// False for a radius of curvature of 0 (fatal: wavefront_radius_message).
bool set_beam_value(BeamLine& b, BeamKey key, double real, std::int32_t integer,
                    const ReadingFactors& f);

// The origin of the reading: point and angle in layout coordinates.
struct Origin {
  double x = 0.0, y = 0.0, angle = 0.0;
  // Cosine and sine of angle when the reading has them already; else computed.
  std::optional<std::array<double, 2>> turn{};
};

// A point of the reading's coordinates in layout coordinates (also the start
// point of a beam restarted from a saved segment, through the origin of the
// reading that ended last).
struct Point {
  double x = 0.0, y = 0.0;
};
Point to_layout(const Origin& origin, double x, double y);

enum class BeamDrop : std::uint8_t {
  none,
  radius_missing,       // radius not given in at least one plane
  radius_not_positive,  // radius at most smallest_beam_radius in a plane
  negative_power,       // the power has no real square root
};

struct CompletedBeam {
  bool x_missing = false, y_missing = false;  // reported, taken as 0
  BeamDrop drop = BeamDrop::none;             // the beam is not added
  double x = 0.0, y = 0.0;                    // start point in layout coordinates
  double direction = 0.0;
  std::complex<double> amplitude{};
  double c[2] = {0.0, 0.0}, w[2] = {0.0, 0.0}, z[2] = {0.0, 0.0};
  int medium = 0;
  std::string name;                           // the label part, "#" included, at most 80
};

// Completes a b line: checks in the order the errors are reported, then the
// start point through the origin, the direction, the amplitude and the name.
CompletedBeam complete_beam(const BeamLine& b, const Origin& origin, std::string_view label);

// The error messages of a completion (kind 2), in order.
std::vector<std::string> beam_messages(const CompletedBeam& beam, std::string_view location);

// The fatal message for a radius of wavefront curvature of 0.
std::string wavefront_radius_message(std::string_view location);

}  // namespace lucetra::detail
