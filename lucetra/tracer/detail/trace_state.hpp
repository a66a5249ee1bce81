// The state of one trace: the local variables of one lq_trace call, which every routine
// of the tracer (driver, action interpreter, surface search, beam optics, propagation,
// print formats and data lines) reads and writes. One object per call, passed by reference.
//
// The rule: what one lq_trace call needs lives here; the trace stores of the layout state
// (detail/trace_stores.hpp) hold only what outlives the call (the current beam and its
// segments, print columns, the data file), so that nothing is handed from step to step
// through the shared state.
#pragma once

#include <array>
#include <complex>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "lucetra/store/records.hpp"

namespace lucetra::detail {

inline constexpr int no_leak = std::numeric_limits<int>::max();

struct trace_state {
  // The current segment, nesting level and cavity start from what the last trace left in the
  // store (StoreState's ir, inc, icav) and go back there when the trace ends.
  int ir = 0;                          // current ray segment
  int inc = 0;                         // current nested-cavity level; 0: not inside a cavity
  int icav = 0;                        // cavity being traced
  int isf = 0;                         // current surface; 0: the branch has ended
  action_code act{};                   // current action (letter, order, index)
  int kact = 1, kact0 = 1;             // read position in the action string; column of the current action
  int resume = 0;                      // 1: the current action is not read from the string
  int igrat = 0, igrec = 0;            // first grating record of the surface (0: plain); record of the action
  int ipend = 0;                       // open pending interference taken up at this hit (0: none)
  int istop = 0;                       // 1: no new segment follows from this hit
  int irst = 0;                        // restart segment of a closing cycle or interference
  int cstate = 0, cstep = 0;           // state of the innermost open cavity; cavity transition at this hit
  int ncmax = 0;                       // deepest nested-cavity record in use
  int fcav = 0;                        // cavity whose final cycle closed at this hit (0: none)
  int mct0 = 0;                        // treatment level of the cavity traced when the hit began
  double tpp = 0;                      // optical path from the beam start to the current surface
  double opp = 0;                      // optical path of the last propagation
  double ipath = 0;                    // optical path since the last data line
  PlanePair gsum{};                    // running Gouy-phase sum
  PlanePair gp1{}, gp2{};              // Gouy sums at the start and the end of the arriving segment
  PlanePair doff{};                    // start-point offset of the next surface search
  std::array<int, 2> leak{no_leak, no_leak};  // segment leaving a finished cavity unpartnered, and the cavity
  PlanePair eigc{};                    // eigenray correction: position and angle
  double mstab = 0;                    // stability value of the cavity being evaluated
  // Round-trip amplitude factor of the last round trip, as its evaluation left it: the
  // evaluation after the third test cycle takes the factor of the first.
  complex aq{};
  complex coef{};                      // amplitude coefficient applied at the current surface
  double rixi = 1;                     // refractive index of the incoming segment's medium
  int rixp = 0;                        // 1: take the incoming medium from the segment one below
  PlanePair ww0{}, zz0{};              // scratch per plane: 1 + a^2 and a = z/z0
  double dseg = 0;                     // length of the new segment
  double dmin = 0, dnext = 0;          // lower distance bounds of this and the next search attempt
  int nss = 0, nis = 0;                // last index in use of the skip list and of the coincident hits
  int mnov = 0;                        // scratch: upper bound of the live volume list
  int isb = 0;                         // split beam being traced; 0: the input beam
  int isb0 = 0;                        // first split beam passed over while cavities are traced
  int thermpass = 0;                   // 1 during the silent thermal pre-pass
  int mode = 0;                        // data output: 0 none, 1 array, 2 file, 3 both
  int unit = -1;                       // unit of the evaluated-data file; -1: none
  std::vector<std::string>* array = nullptr;  // the caller's output-data array
  int nal = 0;                         // lines put into the output-data array
  int nhdl = 0;                        // heading pieces in hdline
  int multi = 0;                       // 1 while a parenthesised group is read
  int stored = 0;                      // 1: the next structural pass takes the resumed branch's stored action
  int nexh = 0;                        // passes of a range closing the string that this hit found exhausted (0: none)
  long long reads = 0;                 // actions read at this hit
  bool file_named = false;             // lq_trace was given a data file (a name or "*")
  bool no_splits = false;              // the split limit was reached: no further splits in this trace
  // Per cavity number: the round-trip Gouy phase of each plane's eigenmode from the cavity's
  // last evaluation below level 3; none where the plane had no eigenmode (the traced sum stands).
  std::vector<std::array<std::optional<double>, 2>> mode_gouy;
};

}  // namespace lucetra::detail
