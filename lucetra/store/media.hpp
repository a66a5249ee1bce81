// The optical media of the layout: refractive indexes, absorption and thermal-lens coefficients.
#pragma once

#include <optional>
#include <vector>

namespace lucetra {

// Media k .. k + size - 1 get the refractive indexes n, absorption coefficients a and
// thermal-lens coefficients t of the lists given (k is 0 or more); the store grows to hold them.
void set_om(int k, const std::optional<std::vector<double>>& n = std::nullopt,
            const std::optional<std::vector<double>>& a = std::nullopt,
            const std::optional<std::vector<double>>& t = std::nullopt);

}  // namespace lucetra
