// Package state of the axes, grids and curve plots.
#pragma once

#include <string>

namespace qvplot::detail {

struct AxesState {
  std::string text;            // labelled values of the last axis, each followed by ","; at most 256 characters
  int i = 0;                   // length of text
  bool text_overflow = false;  // an entry of the last axis did not fit into text
};

}  // namespace qvplot::detail
