// The steps of one FINESSE export that its entry hands on to: the file being written, the
// walk along the segments with its cavity lines, and the last steps with the run.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lucetra::detail {

// The FINESSE file: written line by line without trailing blanks; a failed write is kept.
class KatFile {
 public:
  // Opens `name` on a free unit, replacing a file of that name; false when it cannot be opened.
  bool open(const std::string& name);
  void line(std::string_view text);
  // Closes the file; false when a write or the close failed.
  bool close();
  // Closes and deletes the file.
  void discard();
  const std::string& name() const { return name_; }
  bool failed() const { return failed_; }

 private:
  int unit_ = -1;
  std::string name_;
  bool failed_ = false;
};

// The exported range of a beam, its checks passed.
struct KatRange {
  int ib = 1;
  int rs1 = 1;
  int rs2 = 0;
};

enum class WalkEnd { done, grating };

// Writes the space, mirror, beam-splitter and radius lines of the segments rs1 to rs2,
// then the cavity lines; at a grating surface the error comes and nothing more is written.
WalkEnd write_walk(const KatRange& range, KatFile& out);

// Last steps: kat.ini, the build of kat, the wavelength line, the close of the file and,
// when `run` holds, the run of kat with the options. False when the file could not be written.
bool finish_and_run(KatFile& out, bool run, const std::optional<std::string>& opts);

}  // namespace lucetra::detail
