// The unit table: unit numbers mapped to streams.
#include <stdio_ext.h>

#include <cstdio>

#include "qvutil/detail/state.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil {
namespace {

std::FILE* standard_stream(int unit) {
  switch (unit) {
    case stderr_: return stderr;
    case stdin_: return stdin;
    case stdout_: return stdout;
    default: return nullptr;
  }
}

detail::UnitSlot* slot(int unit) {
  auto& units = detail::state().units;
  if (unit < 0 || static_cast<std::size_t>(unit) >= units.size()) return nullptr;
  return &units[static_cast<std::size_t>(unit)];
}

}  // namespace

bool unit_exists(int unit) { return unit >= 0; }

std::FILE* unit_stream(int unit) {
  if (std::FILE* s = standard_stream(unit)) return s;
  auto* sl = slot(unit);
  return sl ? sl->stream : nullptr;
}

bool unit_open(int unit) { return unit_stream(unit) != nullptr; }

bool unit_writable(int unit) {
  std::FILE* s = unit_stream(unit);
  return s && s != stdin && __fwritable(s) != 0;
}

void attach_unit(int unit, std::FILE* stream) {
  if (unit < 0 || standard_stream(unit)) return;
  close_unit(unit);
  auto& units = detail::state().units;
  if (static_cast<std::size_t>(unit) >= units.size()) units.resize(static_cast<std::size_t>(unit) + 1);
  units[static_cast<std::size_t>(unit)] = {stream, true};
}

bool open_unit(int unit, const std::string& path, const char* mode) {
  if (unit < 0 || standard_stream(unit)) return false;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  attach_unit(unit, f);
  return true;
}

void close_unit(int unit) {
  if (std::FILE* s = standard_stream(unit)) {
    std::fflush(s);
    return;
  }
  auto* sl = slot(unit);
  if (!sl || !sl->stream) return;
  if (sl->owned) std::fclose(sl->stream);
  *sl = {};
}

bool write_record(int unit, std::string_view text, bool advance) {
  if (!unit_writable(unit)) return false;
  std::FILE* s = unit_stream(unit);
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), s);
  if (advance) std::fputc('\n', s);
  return true;
}

bool read_record(int unit, std::string& line) {
  std::FILE* s = unit_stream(unit);
  line.clear();
  if (!s) return false;
  int c;
  bool any = false;
  while ((c = std::fgetc(s)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();  // files written on other systems
  return any;
}

void flush_units() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (auto& sl : detail::state().units)
    if (sl.stream) std::fflush(sl.stream);
}

}  // namespace qvutil
