// The beam drawing's steps, shared by lq_beam and the pages of a stepwise drawing: the
// contour end points on a surface, the colour steps by power, and the drawing itself.
#pragma once

#include <optional>

#include "lucetra/detail/drawing_state.hpp"

namespace lucetra::detail {

// Where one side of a beam contour meets a surface. Surface coordinates: depth along the
// normal, transverse position along the surface, origin at its vertex.
struct ContourEndInput {
  double theta = 0;       // beam direction minus the surface's normal angle
  double rd = 0, dn = 0;  // hit position and hit depth of the beam axis on the surface
  double c = 0;           // tangential curvature of the surface
  double w = 0, z = 0;    // beam radius and distance from the waist at the hit
  double side = 0;        // +f on the left of the beam, -f on the right
  double w0 = 0, zr = 0;  // waist radius and Rayleigh range
  double g = 0;           // (f w0 / zR) squared
};
struct ContourEnd {
  double u = 0, v = 0;  // the point in surface coordinates
  double z = 0;         // its distance from the waist along the beam
};
// The end point converges in a few repetitions; a contour that runs along its surface may
// never settle, so the search gives up after this many.
inline constexpr int max_contour_steps = 100;
// The point where the contour line meets the surface, moved along the contour until its
// slope there agrees within 0.01; nothing when the contour runs parallel to the surface,
// misses it, or does not settle.
std::optional<ContourEnd> contour_end(const ContourEndInput& in);

// The colour of a segment of the given power under the drawing's colour steps: the base
// colour, replaced by the colour of every threshold passed (power at or below it) until the
// first threshold below the power. Without steps: the base colour.
int step_colour(const BeamSettings& st, int base, double power);

// Draws segments max(1, frs) .. min(k, rstot) with the settings, inside "GS" ... "GR";
// segment k gets the highlight colour when there is one. Afterwards the colours that the
// colour steps made are released when the call was given power steps but no colours and
// no stepwise drawing is pending.
void draw_beam(const BeamSettings& st, int k);

}  // namespace lucetra::detail
