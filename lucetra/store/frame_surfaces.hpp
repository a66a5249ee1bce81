// The rectangles of frame surfaces and the frame letters of surfaces.
#pragma once

namespace lucetra {

// Builds the four surfaces k .. k+3: k = -4 the outside frame around the layout's extent,
// otherwise the sides of the newest layout frame's window.
void dfos(int k);
// Appends to surfaces i1 .. i2 the letter of every layout frame whose window holds the
// surface's centre (borders included); frame k has the letter with code 64 + k.
void set_fc(int i1, int i2);

}  // namespace lucetra
