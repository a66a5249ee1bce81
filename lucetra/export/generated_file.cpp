// The exporters' generated files.
#include "lucetra/export/detail/generated_file.hpp"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "lucetra/detail/units.hpp"
#include "lucetra/store/messages.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

bool GeneratedFile::open(const std::string& name) {
  name_ = name;
  failed_ = false;
  unit_ = reusable_unit();
  // A failed write is the exporter's own error: it removes the file and says so.
  if (!qvutil::open_unit(unit_, name, "w", qvutil::UnitFailure::reported_by_caller)) {
    unit_ = -1;
    return false;
  }
  return true;
}

void GeneratedFile::line(std::string_view text) {
  std::string_view t = qvutil::trim_right(text);
  if (t.size() > line_length) t = qvutil::trim_right(t.substr(0, line_length));
  raw(t);
}

void GeneratedFile::raw(std::string_view text) {
  if (unit_ < 0) return;
  if (!qvutil::write_record(unit_, text)) failed_ = true;
}

bool GeneratedFile::close() {
  if (unit_ < 0) return false;
  std::FILE* f = qvutil::unit_stream(unit_);
  if (!f || qvutil::unit_failed(unit_) || std::fflush(f) != 0 || std::ferror(f)) failed_ = true;
  // The close finds what the flush cannot: a file whose folder was removed meanwhile.
  if (!qvutil::close_unit(unit_)) failed_ = true;
  unit_ = -1;
  return !failed_;
}

void GeneratedFile::discard() {
  if (unit_ >= 0) {
    qvutil::close_unit(unit_);
    unit_ = -1;
  }
  std::error_code ec;
  std::filesystem::remove(name_, ec);
}

void report_write_error(const std::string& name, std::string_view skipped) {
  lq_msg(2, "Write error on file \"" + name + "\"!" + std::string(skipped));
}

}  // namespace lucetra::detail
