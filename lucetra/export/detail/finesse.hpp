// The steps of one FINESSE export that its entry hands on to: the file being written, the
// walk along the segments with its cavity lines, and the last steps with the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "lucetra/export/detail/generated_file.hpp"

namespace lucetra::detail {

using KatFile = GeneratedFile;  // the FINESSE file

// The exported range of a beam, its checks passed.
struct KatRange {
  int ib = 1;
  int rs1 = 1;
  int rs2 = 0;
};

enum class WalkEnd { done, grating };

// Writes the space, mirror, beam-splitter and radius lines of the segments rs1 to rs2,
// then the cavity lines; at a grating surface the error comes and nothing more is written.
// Segments in range that end on a surface and that no line holds are named in a warning.
WalkEnd write_walk(const KatRange& range, KatFile& out);

// Last steps: kat.ini, the build of kat, the wavelength line, the close of the file and,
// when `run` holds, the run of kat with the options. False when the file could not be written.
bool finish_and_run(KatFile& out, bool run, const std::optional<std::string>& opts);

}  // namespace lucetra::detail
