// The library's message front end and its integer texts, for every floor of the library.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lucetra {

// Kinds 0 note, 1 warning, 2 error, 3 fatal. A kind from 0 to 2 is shown when its letter
// ("n", "w", "e") is in the message letters; a hidden one still goes to a given unit.
// A fatal message ends the run and the document, then the process (status 3): it never
// returns.
void lq_msg(int kind, std::string_view text, std::optional<int> unit = std::nullopt,
            std::optional<std::string_view> advance = std::nullopt);
// A fatal message through lq_msg; never returns.
[[noreturn]] void lq_fatal(std::string_view text);
// The exit routine of fatal messages: lq_exit at level -1, unless lq_exit is running already.
void exitsr();

// The integer n in fmt, or in the saved default format ("I" at first; dfmt replaces it);
// 32 characters, blank-padded.
std::string i2c(int n, std::optional<std::string_view> fmt = std::nullopt,
                std::optional<std::string_view> dfmt = std::nullopt);

}  // namespace lucetra
