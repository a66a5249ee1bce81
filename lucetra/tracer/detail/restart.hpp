// Restarting saved segments as new input beams: the restart step of input_c, for the
// segments that lq_trace requests kept.
#pragma once

#include <string_view>

#include "lucetra/reader/detail/beam.hpp"

namespace lucetra::detail {

// For each label of `labels` (separated by commas; blanks inside a label are kept): the
// request of that name with the highest saved segment s gives, after the note "Restart ray
// segment s saved as 'label'" on a line of its own, a new input beam that starts at the end
// of s, carried through `origin` (the origin of the reading that ended last), named " " and
// the end surface's name, and that surface resumes its action at the position saved with
// the request. A label without a saved segment is the error "No saved ray segment found
// with label 'label'!". Without requests the labels are ignored.
void restart_saved_segments(std::string_view labels, const Origin& origin);

// A new input beam from the end of ray segment s through `origin`; returns its number.
int restart_segment(int s, const Origin& origin);

}  // namespace lucetra::detail
