// Internal entry points of the frame, colour and pattern tables and of the defaults file,
// used by the page set-up, the prolog and the document end.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qvplot::detail {

// Highest frame number that the frame table may be grown to or made with.
inline constexpr int max_frame_number = 100000;

// ---------------------------------------------------------------- frames
// At the start of a document: creates the frame table with frames 0 to nfr, or keeps a
// table that survived from the previous file of this process as it is.
void prepare_frame_table();
// At the start of every page: every frame gets clip mode i_clip and is marked not set up.
void reset_frames_for_page();
// Frame 0 of a page: the whole sheet of paper_w by paper_h user length units.
void setup_page_frame(double paper_w, double paper_h);
// Name of the stored point that placements in frame n start from: "@" + pname (leading
// blanks removed) when pname is given and not blank, else "sp" + n; at most 16 characters.
std::string point_name(int n, const std::optional<std::string>& pname = std::nullopt);
// False, with an error of the calling routine, when a name of point_name's form holds a
// character that a PostScript name cannot hold.
bool stored_point_name_ok(const std::string& name);

// ---------------------------------------------------------------- colours and patterns
// Creates the colour table with its sixteen defaults when it does not exist.
void ensure_colour_table();
// Colour line of the prolog and of later pages, e.g. "CT   1 [ 0.000 0.000 0.000] put".
std::string colour_line(int i);
// Prolog: one colour line per defined entry 1 to ct_size-1; returns the highest index
// written plus one (ct_size when none), the first colour later pages repeat.
int write_prolog_colours();
// Document start: the pattern table gets slots 0 to pt_size-1, existing entries kept.
void create_pattern_table();
// Prolog: the eight default dash patterns at slots 0 to 7.
void define_default_patterns();
// Page 2 and later: grows CT and PT to their current sizes and repeats the colours from
// ncsp on and the patterns from slot 8 on.
void write_page_additions(int ncsp);
// Document end with freeing: drops the frame, pattern and colour tables.
void free_tables();
// Font of the font table whose abbreviation holds name (trimmed, upper case) furthest to
// the right, the lowest index among equals; 1 when no abbreviation holds it.
int font_by_name(std::string_view name);

// ---------------------------------------------------------------- defaults file
// Reads the groups "&defaults ... /" of file ("*" standard input) into the plot settings.
// pform and fn are the page set-up's paper-format and font-abbreviation texts.
void read_defaults(const std::string& file, std::string& pform, std::string& fn);

}  // namespace qvplot::detail
