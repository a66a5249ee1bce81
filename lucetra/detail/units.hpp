// File units of the layout library.
#pragma once

namespace lucetra::detail {

// A unit for a file the library opens and closes again (an included file, a FINESSE or Vorquel
// file, kat.ini, a file of extra commands): one the library took before and has closed, else a new
// one from gun. gun never hands out a number twice, so a fresh unit per file would run out after
// some ninety files in one process.
int reusable_unit();

}  // namespace lucetra::detail
