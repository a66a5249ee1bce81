// Layout state part of the beam tracer that outlives one trace (segment numbers, the
// current beam, print columns); the tracer adds its members here. The stores it fills
// and the counts that reset and end clear live in the store part.
#pragma once

namespace lucetra::detail {

struct TraceStores {
  int irn = 0;                         // newest ray segment; below 1: nothing traced
};

}  // namespace lucetra::detail
