// Bound variables: names used in component data bound to a program's values. Keys are
// cut to 32 characters (with a warning) and compared with trailing blanks ignored.
#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lucetra {

// Binds key to an action string of at most 64 characters (longer: fatal); a key bound
// before gets the new value.
void bind_a(std::string_view key, std::string_view action);
// Binds key to the caller's lines, each exactly 128 characters long (otherwise fatal).
// The binding refers to the caller's storage, it does not copy it: the lines must stay
// alive and in place until lq_exit ends the run, and the reader sees them as they stand
// when an include names the key. Every call adds an entry; the first one of a key counts.
void bind_c(std::string_view key, const std::vector<std::string>& lines);
void bind_c(std::string_view key, std::span<const std::array<char, 128>> lines);
// Binds key to a real or an integer; a key bound before gets the new value.
void bind_r(std::string_view key, double value);
void bind_i(std::string_view key, int value);

}  // namespace lucetra
