// Layout library: one include line per subsystem header.
#pragma once

#include <string_view>

namespace lucetra {
inline constexpr std::string_view version = "0.92c";
}  // namespace lucetra
