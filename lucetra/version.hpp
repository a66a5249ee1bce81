// The layout library's version, as its messages, pages and generated files name it.
#pragma once

#include <string_view>

namespace lucetra {
inline constexpr std::string_view version = "0.92c";
}  // namespace lucetra
