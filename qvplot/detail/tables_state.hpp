// Package state part: frame table, placement texts, colour and dash-pattern tables.
#pragma once

#include <string>

#include "qvplot/colours.hpp"
#include "qvplot/frames.hpp"
#include "qvutil/qvutil.hpp"

namespace qvplot::detail {

struct TablesState {
  // frames
  FrameTable fr;                       // frames 0 to nfr
  int nfr = -1;                        // highest frame number (set to 4 when a document begins)
  std::string tross, retross;          // placement texts of the last xf call

  // colours
  qvutil::BoundedVector<ct_entry> ct;  // entries 0 to ct_size-1; unallocated until first needed
  int ct_size = 0;
  double lg2 = 0.0;                    // log10(2)

  // dash patterns
  qvutil::LogVector pt;                // defined flags 0 to pt_size-1
  qvutil::CharArray pt_str{64};        // definition lines, kept for later pages
  int pt_size = 8;

  // font index and size saved by ps_set on request (0: nothing saved)
  int scfi_s = 0;
  double scfs_s = 0.0;
};

}  // namespace qvplot::detail
