// The thermal lens of absorbing media: segments that follow one path through a component
// form a group whose absorbed power makes a lens, collected in the silent pre-pass of a
// trace, read back by every propagation in the body and, at tlt_ 2, applied to its end.
#pragma once

#include "lucetra/store/records.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"

namespace lucetra::detail {

struct ThermalLens {
  PlanePair lens{};                    // lens power applied at the segment's end, per plane
  double path = 0;                     // extra optical path of the lens
};

// The thermal-lens work of a propagation of segment ia in its absorbing medium md, after
// its new end values and pabs are set; wr is the tangential radius where the distance
// was counted from. Sets dc; registers and accumulates during the pre-pass; applies the
// lens to the end values in the real trace at tlt_ 2.
ThermalLens thermal_lens(trace_state& t, int ia, const medium& md, double wr);

// The thermal pre-pass of a trace of beam ib: the trace runs once silently, leaving the
// lens groups of the components filled, and everything else as it was.
void thermal_prepass(trace_state& t, int ib);

}  // namespace lucetra::detail
