// Plot package: text placement (ps_text) and the helpers of the text mark-up.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvplot {

// Parameters 2 to 31 of ps_text, in the routine's order (every member has an initialiser, so
// that designated initialisers may leave members out).
struct PsTextArgs {
  std::optional<std::string> text{};                // mark-up text, used over its full length
  std::optional<double> xu{}, yu{};                 // position in user coordinates (yu's sign: side of a tick label)
  std::optional<double> xl{}, xc{}, xr{};           // x in mm from the left edge, centre, right edge
  std::optional<double> dx{};                       // extra x offset, mm
  std::optional<double> yb{}, ym{}, yt{};           // y in mm from the bottom edge, middle, top edge
  std::optional<double> dy{};                       // extra y offset, mm
  std::optional<std::string> align{};               // c centred, r right, t tick label, other left
  std::optional<std::string> name{};                // stored point after the text ("<name", ">name", "name")
  std::optional<std::string> pname{};               // stored point used as reference point
  std::optional<int> font{};
  std::optional<std::string> fontname{};
  std::optional<double> size{};
  std::optional<double> angle{}, shear{}, sx{}, sy{};
  std::optional<int> color{};
  std::optional<double> lw{};                       // line width of outlines
  std::optional<int> pattern{};                     // dash pattern of outlines
  std::optional<int> mode{};                        // odd: clip to the frame; 2 and above: text as clip path
  std::optional<int> fill{};                        // fill colour of the text outline
  std::optional<double> box{};                      // box margin in font sizes; > 0 rounded, <= 0 square
  std::optional<int> box_fill{};                    // box fill colour (0)
  std::optional<double> box_lw{};                   // box outline width (no outline)
  std::optional<int> box_color{};                   // box outline colour (1)
};
void ps_text(int n, const PsTextArgs& a = {});

// Text argument of a control sequence, read from the start of s. j receives the number of
// characters consumed (the 1-based position of the last one); the result is cut or
// blank-padded to len characters.
std::string read_str(std::string_view s, int& j, std::size_t len);

// Numeric argument of a control sequence with an optional unit (BP, CM, IN, MM, FS), read from
// the start of s. j receives the number of characters consumed; the read status goes to the
// package's ios (0 success, positive a malformed number, negative no number at all).
double read_num(std::string_view s, int& j);

// Row (1-based, 0 for none) of the longest prefix of the first word of s (at most `length`
// characters) that begins some name of the table; m receives the matched length plus 1.
int cs_index(const std::vector<std::string>& names, std::string_view s, int& m, int length);

}  // namespace qvplot
