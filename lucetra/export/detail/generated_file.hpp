// A generated file of an exporter (the FINESSE file, the Vorquel program): written line by line
// without trailing blanks, each line cut at 160 characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace lucetra::detail {

class GeneratedFile {
 public:
  static constexpr std::size_t line_length = 160;  // longest line written

  // Opens `name` on a free unit, replacing a file of that name; false when it cannot be opened.
  bool open(const std::string& name);
  // Writes the line without trailing blanks, cut at line_length characters.
  void line(std::string_view text);
  // Writes the line as it stands (the Vorquel su_surf line, the lines with untrimmed numbers).
  void raw(std::string_view text);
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

// The error of an exporter whose file was opened but could not be written in full (a full
// disk, a folder removed during the export): "Write error on file "<name>"!" and the words
// that say the export was skipped.
void report_write_error(const std::string& name, std::string_view skipped);

}  // namespace lucetra::detail
