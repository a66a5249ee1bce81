// The message routine: notes, warnings, errors and fatal messages with the call chain.
#include <unistd.h>

#include <cstdlib>

#include "qvutil/detail/state.hpp"
#include "qvutil/detail/units.hpp"
#include "qvutil/qvutil.hpp"

namespace qvutil {

int& u_norm = detail::state().u_norm;
int& u_werm = detail::state().u_werm;
int& rc = detail::state().rc;

namespace {

constexpr std::size_t header_width = 80;

// The text without the bell and the bold and plain codes, for a stream that is no terminal.
// Texts without a code (nearly all) are passed on as they are, without asking the stream.
std::string_view for_stream(std::FILE* stream, std::string_view text, std::string& buffer) {
  if (text.find_first_of("\a\x1b") == std::string_view::npos) return text;
  if (stream != nullptr && ::isatty(::fileno(stream)) == 1) return text;
  buffer.clear();
  for (std::size_t i = 0; i < text.size();) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with(bold)) i += bold.size();
    else if (rest.starts_with(plain)) i += plain.size();
    else if (rest.starts_with(bell)) i += bell.size();
    else buffer += text[i++];
  }
  return buffer;
}

// Where one message goes: a named unit, the terminal, or both.
struct Destination {
  int unit = -1;                             // -1: no unit copy
  std::FILE* terminal = nullptr;             // nullptr: no terminal copy

  void record(std::string_view text, bool advance = true) const {
    std::string buffer;
    if (unit >= 0) write_record(unit, for_stream(unit_stream(unit), text, buffer), advance);
    if (terminal) {
      const std::string_view shown = for_stream(terminal, text, buffer);
      bool ok = shown.empty() || std::fwrite(shown.data(), 1, shown.size(), terminal) == shown.size();
      if (advance) ok = std::fputc('\n', terminal) != EOF && ok;
      if (!ok) terminal_failed();
    }
  }
  // A header line: the bell and bold before it, and plain text after the last one.
  void header_line(std::string_view text, bool last) const {
    if (unit >= 0) write_record(unit, text);
    if (terminal) {
      std::string line(bell);
      line += bold;
      line.append(text);
      if (last) line += plain;
      std::string buffer;
      std::string shown(for_stream(terminal, line, buffer));
      shown += '\n';
      if (std::fwrite(shown.data(), 1, shown.size(), terminal) != shown.size()) terminal_failed();
    }
  }
  void terminal_failed() const { detail::mark_failed(terminal == stdout ? stdout_ : stderr_); }
};

// Notes written so far reach standard output before a warning, error or fatal message goes
// out, so that a log that holds both streams keeps the order of events.
void flush_standard_output() {
  if (!unit_failed(stdout_) && (std::fflush(stdout) != 0 || std::ferror(stdout) != 0)) detail::mark_failed(stdout_);
}

Destination destination(int kind, std::optional<int> unit) {
  int u = unit ? *unit : (kind == 0 ? u_norm : u_werm);
  int a = u < 0 ? -u : u;
  bool standard = a == stderr_ || a == stdout_;
  // A unit that is not open for writing (not open, or open only for reading) takes the message
  // to the terminal instead.
  bool writable = !standard && unit_writable(a);
  Destination d;
  if (writable) d.unit = a;
  if (u < 0 || standard || !writable) d.terminal = kind == 0 ? stdout : stderr;
  // A standard stream that failed is never written again.
  if (d.terminal && unit_failed(d.terminal == stdout ? stdout_ : stderr_)) d.terminal = nullptr;
  return d;
}

// Cuts the text at every pair of backslashes; each piece is one record.
std::vector<std::string_view> pieces_of(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  for (;;) {
    auto pair = text.find("\\\\", start);
    if (pair == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, pair - start));
    start = pair + 2;
  }
}

void write_header(const Destination& d, int kind) {
  const auto& st = detail::state();
  bool known = kind >= 1 && kind <= 3;
  std::string buffer;
  char end = ':';
  if (known) {
    static const char* const starts[] = {"", " *** WARNING from", " *** ERROR in", " *** FATAL ERROR in"};
    buffer = starts[kind];
    if (st.safc == 0) {
      buffer.erase(buffer.rfind(' ') + 1);
      buffer += "***";
      end = ' ';
    } else {
      buffer += ' ';
      buffer += trim_right(st.safs[static_cast<std::size_t>(st.safc)]);
    }
  } else {
    buffer = " *** ERROR in MSG";
    if (st.safc > 0) {
      buffer += " called by ";
      buffer += trim_right(st.safs[static_cast<std::size_t>(st.safc)]);
    }
  }
  for (int k = st.safc - 1; k >= 1; --k) {
    std::string addition = " called by ";
    addition += trim_right(st.safs[static_cast<std::size_t>(k)]);
    if (trim_right(buffer).size() + addition.size() <= header_width) {
      buffer = std::string(trim_right(buffer)) + addition;
    } else {
      d.header_line(trim_right(buffer), false);
      buffer = "    " + addition;
    }
  }
  std::string last(trim_right(buffer));
  last += end;
  d.header_line(last, true);
}

// The end of a fatal message: the caller's exit routine, then those of the packages with open
// documents, then every unit flushed and status 3.
void end_fatally(ExitRoutine proc) {
  auto& st = detail::state();
  if (st.fatal_ending) return;  // the fatal message under way ends the process
  st.fatal_ending = true;
  // From the exit handlers (standard output failed at its last flush) the program has ended
  // its documents already, and static objects that the exit routines use may be gone.
  if (st.at_exit) {
    flush_units();
    std::_Exit(3);
  }
  if (proc) proc();
  const std::vector<detail::FatalEnd> ends = st.fatal_ends;
  for (const auto& e : ends)
    if (e.routine != proc) e.routine();
  flush_units();
  std::exit(3);
}

}  // namespace

void msg(int kind, std::string_view text, std::optional<int> unit, ExitRoutine proc, std::optional<bool> quiet,
         std::optional<std::string_view> advance) {
  if (quiet && *quiet) return;
  bool last_open = false;
  if (advance) {
    std::string mode = c2u(pad_to(advance->substr(0, std::min<std::size_t>(advance->size(), 3)), 3));
    last_open = mode == "NO ";
  }
  Destination d = destination(kind, unit);

  if (kind == 0) {
    auto pieces = pieces_of(text);
    for (std::size_t i = 0; i < pieces.size(); ++i)
      d.record(pieces[i], !(last_open && i + 1 == pieces.size()));
    return;
  }

  flush_standard_output();
  write_header(d, kind);
  if (kind >= 1 && kind <= 3) {
    auto pieces = pieces_of(text);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      std::string line = "     ";
      line.append(pieces[i]);
      d.record(line, !(last_open && i + 1 == pieces.size()));
    }
  } else {
    d.record("     Illegal type '" + std::string(trim_right(i2c(kind))) + "' in call to MSG.");
    d.record(trim_right(text));
  }

  if (kind == 3) end_fatally(proc);
}

}  // namespace qvutil
