// Text builders of the Vorquel program: names, numbers, comment columns, labels, the tilt
// and the round-trip count from plain values, with no store or file touched.
#pragma once

#include <string>
#include <string_view>

namespace lucetra::detail {

inline constexpr std::size_t vq_line_length = 160;  // longest line written (but su_surf's first)
inline constexpr std::size_t vq_stem_length = 32;   // longest file stem
inline constexpr int vq_max_indent = 32;            // blanks of the deepest indentation
inline constexpr int vq_call_column = 40;           // comment column at least: calls, do, end do
inline constexpr int vq_save_column = 32;           // comment column at least: field copies
inline constexpr int vq_note_column = 48;           // column of the interference notes

// Numbers as the program shows them: a real under the saved default format, an integer
// of the layout library, both trimmed; an integer untrimmed in its 32 characters.
std::string vq_real(double x);
std::string vq_int(int n);
std::string vq_int32(int n);

// `n` blanks, at most the deepest indentation.
std::string vq_indent(int n);

// `code` (cut to 160 characters) with `comment` from column max(min_column,
// 8 * ceiling((L + 2) / 8)) on, L the code's length without trailing blanks; the whole cut
// at 160 characters, the comment left out when its column lies beyond 160; no trailing blanks.
std::string vq_commented(std::string_view code, std::string_view comment, int min_column);
// An interference note: blanks up to column 48 and the comment.
std::string vq_note(std::string_view comment);

// The stem of the program file: `file` without leading blanks, cut to 32 characters, a
// final ".f90" dropped; or, when `file` is blank, the last path element of the program's
// own name `arg0`, cut to 32, "_", the beam number and "_vq", cut to 32. Trimmed; control
// characters made "_".
std::string vq_stem(std::string_view file, std::string_view arg0, int ib);
// The program's name: the stem in upper case, every character but A-Z, 0-9 and "_" made
// "_", and "P" in front when it does not begin with a letter.
std::string vq_program_name(std::string_view stem);

// The label of surface `number` with the stored name `name`: the name as stored when it has
// at least two characters without trailing blanks, else "sf" and the number; 32 characters.
std::string vq_sflab(std::string_view name, int number);
// The label as comments show it: trimmed, control characters removed.
std::string vq_label_text(std::string_view sflab);

// The tilt of a surface against a ray, radians: the inclination asin(ct * h) of the normal
// at the hit (dropped at 1e-9 rad and below, or when it is not a number) plus the direction
// minus the normal angle, reduced by multiples of pi/2 towards 0; 0 beyond `limit`.
double vq_tilt(double ct, double h, double direction, double normal, double limit);

// Round trips of a cavity: ceiling(2 * finesse), the largest 32-bit integer when it does not fit.
int vq_round_trips(double finesse);

}  // namespace lucetra::detail
