// Layout state part of the beam tracer that outlives one trace (segment numbers, the
// current beam, print columns, the data file and the search lists); the stores it fills
// and the counts that reset and end clear live in the store part.
#pragma once

#include <array>
#include <complex>
#include <string>
#include <vector>

#include "lucetra/store/records.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

struct TraceStores {
  // ------------------------------------------------ segments and beams
  int ib_ = 0;                         // input beam traced last; 0: no current beam
  int irn = 0;                         // newest ray segment (after a trace: the beam's last)
  int nov = 0;                         // components the ray is inside (entries of sb(0).vol)

  // ------------------------------------------------ results of the last propagation
  double pabs = 0;                     // power absorbed
  PlanePair dc{};                      // thermal-lens power per plane

  // ------------------------------------------------ wave number and the last cavity evaluated
  double kh = 0;                       // pi / lambda_
  PlanePair cws{}, cks{};              // beam radius and curvature entering the last cavity evaluated

  // ------------------------------------------------ printing
  int iprt = 0;                        // print switch in force
  // Column codes (slots 1 .. 32) and width values (slots 33 .. 64) of print format k at [k - 1][slot - 1].
  std::array<std::array<int, 64>, 2> iout{};
  std::vector<std::string> hdline;     // heading pieces of format 1, 160 characters each
  std::string ascs;                    // the action string of the surface being interpreted

  // ------------------------------------------------ data file and surface search (kept for the process)
  std::string ofile;                   // name of the file open on the data unit; empty: none
  int mnsk = 8;                        // capacity of the skip list
  qvutil::IntVector iss;               // skip list -1 .. mnsk, during a trace only
};

}  // namespace lucetra::detail
