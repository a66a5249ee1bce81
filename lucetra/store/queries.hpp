// Lens and cavity records by name, read through lenses(k) and cavities(k).
#pragma once

#include <string_view>

namespace lucetra {

// Index of the thickest lens record of that name (record 0, blank, included); -1: none.
int lq_lens(std::string_view name);

// Index of the cavity entered last whose start segment ends on a surface of that
// name (its characters 3 to 32); -1: none, also before any trace.
int lq_cavity(std::string_view name);

}  // namespace lucetra
