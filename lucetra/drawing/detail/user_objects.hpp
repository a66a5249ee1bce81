// The layout's numbered PostScript user objects.
//
// The layout is never drawn straight onto the page: each drawing step goes into a
// procedure body opened with "{". The next step closes that body, defines it as user object
// LQudo<n> (n counts the objects closed in the run, `nudo`), executes it at once, so the
// page shows it as usual, and opens its own body in the same text. Every object stays
// defined for the rest of the document; the pages of a stepwise drawing execute them again.
//
// Who writes what, each item one piece for ps_out:
//   lq_frame            "{" when no object is open                       open_user_object()
//   a reading           "}/LQudo<n>" "DO LQudo<n>" "XO {GS" ... "GR"      begin_reading_object(),
//                                                                          end_reading_object()
//   lq_beam             "}/LQudo<n>" "DO LQudo<n>" "XO {", then "GS" ... "GR" of its own
//                                                                          begin_beam_object()
//   lq_surf             "}/LQudo<n>" "DO LQudo<n>" "XO {GS/my 0. def" ... "GR"
//                                                                          begin_surface_object()
//   lq_exit             "}/LQudo<n>" "DO" "LQudo<n>" "XO", no new object (at level 2 it opens
//                       one again with "{" after the stepwise pages)      in lq_exit itself
// The closing texts of the reading, lq_beam and lq_surf end with "{", so while a layout frame
// exists an object is always open and `duo_bs` stays 1 through them.
#pragma once

#include <string_view>

namespace lucetra::detail {

// True while the layout has a frame to draw in (a frame was made in this run and its store
// still exists); the drawing steps write nothing otherwise.
bool layout_frame_exists();

// Opens a user object with "{" when none is open (lq_frame, before it makes its frame).
void open_user_object();

// Closes the open user object as the next LQudo<n>, executes it and opens the next one with
// the opening text given ("XO {", "XO {GS", "XO {GS/my 0. def"). When none is open (after
// lq_exit at level 1 the frames remain), one is opened first, so every "}" has its "{".
void next_user_object(std::string_view opening);

// The reader's seam, called once per reading of component data.
// At the start of a reading, after the reader has checked that a run is open, has had a
// pending stepwise drawing written (lq_exit at level 2) and has defined the interior colour
// `icc_` when it is still undefined: when a layout frame exists, closes and executes the open
// object and opens the next with a saved graphics state ("XO {GS"). Returns whether it did;
// the reading keeps that answer and hands it to end_reading_object at its end. Interiors
// drawn in between (plosic in frame `ifrm`) lie in the reading's object.
bool begin_reading_object();
// At the end of a reading: "GR" when its start opened the saved graphics state, also when the
// reading's data switched drawing off meanwhile, so every "GS" has its "GR".
void end_reading_object(bool opened);

// lq_beam's seam, after its argument checks: closes and executes the open object and opens
// the next with "XO {"; lq_beam then writes "GS" before its drawing and "GR" after it.
void begin_beam_object();

// lq_surf: closes and executes the open object and opens the next one with "XO {GS/my 0. def".
void begin_surface_object();

}  // namespace lucetra::detail
