// libFuzzer entry of the surface side: built only with clang (-DLAYOUT_FUZZ=ON).
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "surfaces_fuzz.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)surfaces_fuzz::run_one(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
