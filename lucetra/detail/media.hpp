// The optical media as the tracer, the drawing and the exporters read them (store/media.cpp).
#pragma once

#include "lucetra/store/records.hpp"

namespace lucetra::detail {

struct StoreState;

// Medium m; where none is defined (m below 0 or beyond the media store) free space: index 1,
// no absorption and no thermal lens.
medium medium_of(const StoreState& s, int m);
// The refractive index of medium m, 1 where none is defined.
double refractive_index(const StoreState& s, int m);

}  // namespace lucetra::detail
