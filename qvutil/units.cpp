// The unit table: unit numbers mapped to streams, every write, flush and close checked.
#include <stdio_ext.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <stdexcept>

#include "qvutil/detail/state.hpp"
#include "qvutil/detail/units.hpp"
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

bool* standard_failure_mark(int unit) {
  auto& st = detail::state();
  if (unit == stdout_) return &st.stdout_failed;
  if (unit == stderr_) return &st.stderr_failed;
  return nullptr;
}

std::string unit_name_text(int unit, const detail::UnitSlot* sl) {
  if (unit == stdout_) return "standard output";
  if (unit == stderr_) return "standard error";
  if (sl && !sl->name.empty()) return "file '" + sl->name + "'";
  return "unit " + std::string(trim_right(i2c(unit, "I")));
}

// Unless its caller reports failures itself, sends the fatal message to standard error
// (never to the failing unit, which is marked already). A failure of standard error itself
// has nowhere to be told; the process ends the same way.
void write_failed(std::string name, bool caller_reports) {
  if (caller_reports) return;
  msg(3, "Write error on " + name + "!", stderr_);
}

}  // namespace

namespace detail {

void mark_failed(int unit) {
  if (bool* mark = standard_failure_mark(unit)) {
    if (*mark) return;
    *mark = true;
    write_failed(unit_name_text(unit, nullptr), false);
    return;
  }
  auto* sl = slot(unit);
  if (!sl || sl->failed) return;
  sl->failed = true;
  write_failed(unit_name_text(unit, sl), sl->caller_reports);
}

}  // namespace detail

namespace {

using detail::mark_failed;

// A regular file that no folder holds any more (its folder was removed during the run):
// everything written to it is lost when it is closed.
bool link_lost(std::FILE* stream) {
  const int fd = fileno(stream);
  struct stat st {};
  return fd >= 0 && fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_nlink == 0;
}

// Standard output and standard error are flushed when the process ends, after the last
// write of the program: a failure there still ends the process with status 3. So does a file
// left open for the end of the process whose folder is gone.
void check_standard_streams() {
  auto& st = detail::state();
  st.at_exit = true;
  flush_units();  // a failure found here ends the process with its message
  for (std::size_t u = 0; u < st.units.size(); ++u) {
    const detail::UnitSlot& sl = st.units[u];
    if (sl.stream && !sl.failed && __fwritable(sl.stream) != 0 && link_lost(sl.stream))
      detail::mark_failed(static_cast<int>(u));
  }
  // Writes that passed by the table (a program's own printing) leave only the error mark.
  for (const int u : {stdout_, stderr_})
    if (std::ferror(standard_stream(u)) != 0) detail::mark_failed(u);
  if (st.stdout_failed || st.stderr_failed) std::_Exit(3);
}

[[maybe_unused]] const bool standard_check_registered = std::atexit(check_standard_streams) == 0;

}  // namespace

bool unit_exists(int unit) { return unit >= 0; }

std::FILE* unit_stream(int unit) {
  if (std::FILE* s = standard_stream(unit)) return s;
  auto* sl = slot(unit);
  return sl ? sl->stream : nullptr;
}

bool unit_open(int unit) { return unit_stream(unit) != nullptr; }

std::string unit_name(int unit) {
  const auto* sl = standard_stream(unit) ? nullptr : slot(unit);
  return sl && sl->stream ? sl->name : std::string();
}

bool unit_failed(int unit) {
  if (const bool* mark = standard_failure_mark(unit)) return *mark;
  const auto* sl = slot(unit);
  return sl && sl->failed;
}

bool unit_writable(int unit) {
  std::FILE* s = unit_stream(unit);
  return s && s != stdin && __fwritable(s) != 0 && !unit_failed(unit);
}

void attach_unit(int unit, std::FILE* stream) {
  if (unit < 0 || standard_stream(unit)) return;
  close_unit(unit);
  auto& units = detail::state().units;
  if (static_cast<std::size_t>(unit) >= units.size()) units.resize(static_cast<std::size_t>(unit) + 1);
  units[static_cast<std::size_t>(unit)] = {stream, true};
}

bool open_unit(int unit, const std::string& path, const char* mode, UnitFailure failure) {
  if (unit < 0 || standard_stream(unit)) return false;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (!f) return false;
  attach_unit(unit, f);
  auto* sl = slot(unit);
  sl->name = path;
  sl->caller_reports = failure == UnitFailure::reported_by_caller;
  return true;
}

bool close_unit(int unit) {
  if (std::FILE* s = standard_stream(unit)) {
    if (unit != stdin_ && !unit_failed(unit) && (std::fflush(s) != 0 || std::ferror(s) != 0)) mark_failed(unit);
    return unit == stdin_ || !unit_failed(unit);
  }
  auto* sl = slot(unit);
  if (!sl || !sl->stream) return true;
  // The slot is free before a failure is told, so that the exit routines find it closed.
  const detail::UnitSlot was = *sl;
  *sl = {};
  const bool writing = __fwritable(was.stream) != 0;
  const bool lost = writing && link_lost(was.stream);
  const bool failed = (was.owned ? std::fclose(was.stream) != 0 : std::fflush(was.stream) != 0) || lost;
  if (failed && writing && !was.failed) write_failed(unit_name_text(unit, &was), was.caller_reports);
  return !writing || !(failed || was.failed);
}

namespace {

// The stream of a unit open for writing that has not failed; nullptr otherwise. One look at
// the table: the writers call it for every line.
std::FILE* output_stream(int unit) {
  const auto& st = detail::state();
  switch (unit) {
    case stdout_: return st.stdout_failed ? nullptr : stdout;
    case stderr_: return st.stderr_failed ? nullptr : stderr;
    case stdin_: return nullptr;
    default: break;
  }
  const auto* sl = slot(unit);
  if (!sl || !sl->stream || sl->failed || __fwritable(sl->stream) == 0) return nullptr;
  return sl->stream;
}

}  // namespace

bool write_chars(int unit, std::string_view text) {
  std::FILE* s = output_stream(unit);
  if (!s) return false;
  if (!text.empty() && std::fwrite(text.data(), 1, text.size(), s) != text.size()) {
    mark_failed(unit);
    return false;
  }
  return true;
}

bool write_record(int unit, std::string_view text, bool advance) {
  std::FILE* s = output_stream(unit);
  if (!s) return false;
  if ((!text.empty() && std::fwrite(text.data(), 1, text.size(), s) != text.size()) ||
      (advance && std::fputc('\n', s) == EOF)) {
    mark_failed(unit);
    return false;
  }
  return true;
}

namespace {

// Characters taken from the stream at a time; a record grows by at most this much between
// two checks of its length and of NUL bytes.
constexpr std::size_t record_chunk = 4096;

RecordEnd read_chunks(std::FILE* s, std::string& line, std::size_t limit, bool& any) {
  char buf[record_chunk];
  for (;;) {
    if (line.size() >= limit) return RecordEnd::cut;
    const std::size_t room = std::min(record_chunk, limit - line.size());
    std::size_t n = 0;
    int c = 0;
    while (n < room && (c = getc_unlocked(s)) != EOF) {
      any = true;
      if (c == '\n') break;
      buf[n++] = static_cast<char>(c);
    }
    line.append(buf, n);
    if (c == '\n') return RecordEnd::line_end;
    if (c == EOF) return RecordEnd::end_of_file;
    if (std::memchr(buf, '\0', n) != nullptr) return RecordEnd::not_text;
  }
}

}  // namespace

bool read_record(int unit, std::string& line, std::size_t limit, RecordEnd* end) {
  std::FILE* s = unit_stream(unit);
  line.clear();
  if (end) *end = RecordEnd::end_of_file;
  if (!s) return false;
  bool any = false;
  RecordEnd how = RecordEnd::end_of_file;
  try {
    flockfile(s);
    how = read_chunks(s, line, limit, any);
    funlockfile(s);
  } catch (const std::bad_alloc&) {
    funlockfile(s);
    rc = 5014;
    msg(3, "(Re)Allocation of character array failed!");
    return false;
  } catch (const std::length_error&) {
    funlockfile(s);
    rc = 5014;
    msg(3, "(Re)Allocation of character array failed!");
    return false;
  }
  // Files written on other systems end their lines with a carriage return.
  if ((how == RecordEnd::line_end || how == RecordEnd::end_of_file) && !line.empty() && line.back() == '\r')
    line.pop_back();
  if (end) *end = how;
  return any;
}

void flush_units() {
  for (const int u : {stdout_, stderr_})
    if (!unit_failed(u) && (std::fflush(standard_stream(u)) != 0 || std::ferror(standard_stream(u)) != 0))
      mark_failed(u);
  auto& units = detail::state().units;
  for (std::size_t u = 0; u < units.size(); ++u) {
    detail::UnitSlot& sl = units[u];
    if (sl.stream && !sl.failed && __fwritable(sl.stream) != 0 && std::fflush(sl.stream) != 0)
      mark_failed(static_cast<int>(u));
  }
}

void at_fatal_end(void (*routine)(), int floor) {
  detail::guard_allocations();
  auto& ends = detail::state().fatal_ends;
  for (const auto& e : ends)
    if (e.routine == routine) return;
  ends.push_back({routine, floor});
  std::stable_sort(ends.begin(), ends.end(), [](const auto& a, const auto& b) { return a.floor > b.floor; });
}

void drop_fatal_end(void (*routine)()) {
  auto& ends = detail::state().fatal_ends;
  std::erase_if(ends, [routine](const auto& e) { return e.routine == routine; });
  if (ends.empty()) detail::end_allocation_guard();
}

}  // namespace qvutil
