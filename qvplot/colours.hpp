// Plot package: colour table, dash-pattern table and the graphics state (ps_set).
#pragma once

#include <array>
#include <optional>
#include <string>

namespace qvplot {

// One entry of the colour table.
struct ct_entry {
  std::array<double, 3> rgb{};  // red, green, blue in 0 to 1
  int def = 0;                  // 1 defined, 0 free
};

// With rgb: defines a colour at index or at the first free entry. Without rgb and with
// index: checks the entry (use absent or nonzero) or frees it (use 0). use nonzero also
// selects the colour. Returns the colour index (-1 without rgb and index).
int set_color(std::optional<std::array<double, 3>> rgb = std::nullopt, std::optional<int> index = std::nullopt,
              std::optional<int> use = std::nullopt);

// Components of entry index; (0, 0, 0) when the entry is not usable.
void get_color(std::array<double, 3>& rgb, int index);

// With pattern (a PostScript dash array, optionally followed by its offset): defines it at
// index or at the first free slot. Without pattern: checks index. use nonzero selects it.
// Returns the pattern index.
int ps_pattern(std::optional<std::string> pattern = std::nullopt, std::optional<int> index = std::nullopt,
               std::optional<int> use = std::nullopt);

// Parameters of ps_set, in the routine's order.
struct PsSetArgs {
  std::optional<int> color{};              // colour index
  std::optional<int> font{};               // font index
  std::optional<std::string> fontname{};   // font abbreviation or part of one
  std::optional<double> size{};            // font size, length unit
  std::optional<double> lw{};              // line width, length unit
  std::optional<int> pattern{};            // dash-pattern index
  std::optional<int> cap{}, join{};        // PostScript line cap and join
  std::optional<double> miter{};           // angle (radians) below which joins are bevelled
  std::optional<std::string> sr{};         // s saves, r restores the font index and size
  std::optional<std::string> prt{};        // message-kind letters
};
// The one routine that changes the PostScript graphics state.
void ps_set(const PsSetArgs& a = {});

}  // namespace qvplot
