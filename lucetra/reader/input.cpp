// The entry points of the reader and the reading of one source: its start,
// its lines, its end, and the restart of saved ray segments.
#include <cmath>
#include <new>
#include <stdexcept>
#include <cstdio>
#include <string>
#include <vector>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/detail/units.hpp"
#include "lucetra/reader/detail/reading.hpp"
#include "lucetra/reader/detail/sources.hpp"
#include "lucetra/reader/detail/surface_parts.hpp"
#include "lucetra/reader/detail/surfaces.hpp"
#include "lucetra/reader/reader.hpp"
#include "lucetra/store/frame_surfaces.hpp"
#include "lucetra/store/messages.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

// Readings nest through include lines; a source that includes itself would
// otherwise recurse until the stack is gone.
constexpr int max_reading_depth = 64;

// A command-line file number beyond any real argument list.
constexpr int max_argument_number = 4096;

// Largest 32-bit integer: the interior colour index not defined yet.
constexpr int colour_not_defined = 2147483647;


// ------------------------------------------------------------------ restart

void restart_segment(int seg) {
  StoreState& s = store_state();
  const ReaderState& rs = reader_state();
  ++s.nb;
  if (!s.bm.holds(s.nb)) s.bm = alloc_bm(s.bm);
  const ray_segment& g = s.rs(seg);
  input_beam& b = s.bm(s.nb);
  b = input_beam{};
  const double x0 = rs.oris[0], y0 = rs.oris[1], a0 = rs.oris[2];
  b.x = x0 + std::cos(a0) * g.x2 - std::sin(a0) * g.y2;
  b.y = y0 + std::sin(a0) * g.x2 + std::cos(a0) * g.y2;
  b.ag = a0 + g.ag;
  b.a = g.a;
  b.c = g.c2;
  b.w = g.w2;
  b.z = {0.0, 0.0};
  b.med = s.cp.holds(g.cp) ? s.cp(g.cp).med : 0;
}

// ------------------------------------------------------------------ a reading

void start_reading(Reading& r, const Source& src) {
  StoreState& s = store_state();
  ReaderState& rs = reader_state();
  if (!src.description.empty() && !rtrim(src.description).empty() && s.iprsd > 0)
    lq_msg(0, input_notice(src.description));
  ++rs.loir;
  r.depth = rs.loir;
  if (r.depth >= 1) {
    r.parent_x = rs.oris[0];
    r.parent_y = rs.oris[1];
    r.parent_ag = rs.oris[2];
    r.mag = rs.orin[3];
    r.prefix = rs.pecs;
    r.prefix_length = rtrim(r.prefix).size();
    r.medium_offset = s.mnom;
    set_ori(r, rs.orin[0], rs.orin[1], rs.orin[2], huge, huge);
  }
  r.rgb = s.rgb_d;
  r.closing_action = s.cosa;
  r.line_colour = colour_by_action;
  r.length_factor = r.mag;
  r.angle_factor = s.c2r;
  r.first_surface = s.ns + 1;
  r.links.reserve(8);
  if (s.nfrm >= 1) {
    if (s.icc_ == colour_not_defined) s.icc_ = qvplot::set_color(s.rgb_d);
    ++s.nudo;
    const std::string n = num(s.nudo);
    qvplot::ps_out({"}/LQudo" + n, "DO LQudo" + n, "XO {GS"});
    r.opened_user_object = true;
  }
  r.icc = s.icc_;
  r.open.icc = r.icc;
}

void end_reading(Reading& r) {
  StoreState& s = store_state();
  ReaderState& rs = reader_state();
  end_open_component(r);
  for (int i = r.first_surface; i <= s.ns; ++i) {
    const surface& f = s.sf(i);
    const double xs[3] = {f.x, f.xo[1], f.xo[2]}, ys[3] = {f.y, f.yo[1], f.yo[2]};
    for (int k = 0; k < 3; ++k) {
      s.xmmn = std::min(s.xmmn, xs[k]);
      s.xmmx = std::max(s.xmmx, xs[k]);
      s.ymmn = std::min(s.ymmn, ys[k]);
      s.ymmx = std::max(s.ymmx, ys[k]);
    }
  }
  dfos(-4);
  if (s.sf.holds(s.nfos) && rtrim(s.sf(s.nfos).fl).empty()) set_fc(s.nfos, -5);
  if (r.opened_user_object) qvplot::ps_out({"GR"});
  std::vector<Reading::SurfaceLinks>().swap(r.links);
  --rs.loir;
  if (rs.loir < 1) rs.label = blanks(80);
  rs.oris = {r.ox, r.oy, r.oag};
  rs.rpic = 0;
}

// The next line of the source into text; false at its end. A file record is read in
// chunks and is not read past max_record_length characters, nor past the chunk that holds a
// NUL byte: `end` says which of these ended the characters given.
bool next_line(const Source& src, Reading& r, std::string& text, std::string_view& line,
               qvutil::RecordEnd& end) {
  ++r.line_number;
  end = qvutil::RecordEnd::line_end;
  if (src.kind == SourceKind::file) {
    if (!qvutil::read_record(src.unit, text, qvutil::max_record_length, &end)) {
      std::FILE* f = qvutil::unit_stream(src.unit);
      if (f != nullptr && std::ferror(f)) {
        lq_fatal(read_error_message(r.location(), src.description));
        return false;
      }
      return false;
    }
    line = text;
    // What a NUL byte follows, and the byte itself, go to the parser, which reports it.
    if (end == qvutil::RecordEnd::not_text) line = line.substr(0, line.find('\0') + 1);
    return true;
  }
  if (src.from_bound) {
    if (r.line_number > src.bound.size()) return false;
    line = src.bound.line(static_cast<int>(r.line_number));
    return true;
  }
  if (r.line_number > static_cast<long long>(src.lines.size())) return false;
  const auto at = static_cast<std::size_t>(r.line_number - 1);
  line = src.lines[at];
  return true;
}

}  // namespace

int read_source(const Source& src) {
  StoreState& s = store_state();
  ReaderState& rs = reader_state();
  require_run();
  if (drawing_state().stepwise == 1) end_run(2);
  if (src.restart) {
    restart_segment(*src.restart);
    return s.nb;
  }
  if (rs.loir + 1 >= max_reading_depth) {
    std::string m = "Includes nested deeper than " + num(max_reading_depth) + " readings!  Aborted.\\\\Found";
    m += rs.reading != nullptr ? rs.reading->location() : std::string();
    lq_fatal(m);
    return s.nb;
  }
  Reading r;
  r.kind = src.kind;
  r.description = src.description;
  r.frame = src.frame;
  start_reading(r, src);
  Reading* const outer = rs.reading;
  rs.reading = &r;
  std::string text;
  std::string_view line;
  qvutil::RecordEnd end{};
  // The source's own length bounds the loop: each pass takes one line of it.
  while (next_line(src, r, text, line, end)) {
    if (end == qvutil::RecordEnd::cut) {
      lq_fatal(record_too_long_message(qvutil::max_record_length, r.location()));
      break;
    }
    if (read_line(r, line) == LineOutcome::end_of_data) break;
    if (end == qvutil::RecordEnd::not_text) {
      // The rest of such a record may never end (an include of /dev/zero).
      lq_fatal(not_text_message(r.location()));
      break;
    }
  }
  end_reading(r);
  rs.reading = outer;
  return s.nb;
}

void include_array(const bound_lines& lines, std::string_view name, std::optional<int> frame) {
  qvutil::TraceScope trace("LQ_INPUT");
  Source src;
  src.kind = SourceKind::array;
  src.description = array_description(name);
  src.bound = lines;
  src.from_bound = true;
  src.frame = frame;
  read_source(src);
}

namespace {

// Opens the file of a name and reads it; the error when it cannot be opened.
int read_file(const std::string& name, std::optional<int> frame) {
  const int unit = reusable_unit();
  if (!qvutil::open_unit(unit, name, "r")) {
    // An include names the line that asked for the file; a top-level file has no such line.
    const Reading* including = reader_state().reading;
    lq_msg(2, including ? found_message(file_not_found_message(name), including->location())
                        : file_not_found_message(name));
    return store_state().nb;
  }
  Source src;
  src.kind = SourceKind::file;
  src.description = file_description(name);
  src.unit = unit;
  src.frame = frame;
  const int nb = read_source(src);
  qvutil::close_unit(unit);
  return nb;
}

bool file_exists(const std::string& name) {
  std::FILE* f = std::fopen(name.c_str(), "r");
  if (f == nullptr) return false;
  std::fclose(f);
  return true;
}

}  // namespace

void include_file(std::string_view name, std::optional<int> frame) {
  qvutil::TraceScope trace("LQ_INPUT");
  read_file(std::string(name), frame);
}

}  // namespace lucetra::detail

namespace lucetra {

using namespace detail;

namespace {

// An allocation that fails inside a reading becomes the fatal message of the unit package's
// character arrays, which ends the run and its document: nothing is thrown to the caller.
template <class Work>
int without_throwing(Work work) {
  try {
    return work();
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  // The readings that the exception left are over.
  reader_state().reading = nullptr;
  reader_state().loir = -1;
  qvutil::rc = 5014;
  lq_fatal("(Re)Allocation of character array failed!");
  return store_state().nb;
}

int read_f(std::string_view file, std::optional<int> frame);
int read_c(std::optional<std::span<const std::string>> lines, std::optional<std::string_view> restart,
           std::optional<int> frame, std::optional<std::string_view> name);

}  // namespace

int input_f(std::string_view file, std::optional<std::string_view> /*text*/, std::optional<int> frame) {
  qvutil::TraceScope trace("LQ_INPUT");
  return without_throwing([&] { return read_f(file, frame); });
}

int input_c(std::optional<std::span<const std::string>> lines, std::optional<std::string_view> restart,
            std::optional<int> frame, std::optional<std::string_view> name) {
  qvutil::TraceScope trace("LQ_INPUT");
  return without_throwing([&] { return read_c(lines, restart, frame, name); });
}

namespace {

int read_f(std::string_view file, std::optional<int> frame) {
  ReaderState& rs = reader_state();
  std::size_t b = 0;
  while (b < file.size() && file[b] == ' ') ++b;
  rs.text = fixed_text(file.substr(b), 160);
  std::string name(rtrim(rs.text));
  switch (file_name_kind(name)) {
    case FileNameKind::standard_input: {
      require_run();
      Source src;
      src.kind = SourceKind::file;
      src.description = file_description(name);
      src.unit = qvutil::stdin_;
      src.frame = frame;
      return read_source(src);
    }
    case FileNameKind::command_line: {
      std::vector<std::string> args;
      std::string digits;
      for (const char c : name)
        if (c != ' ') digits += c;
      int k = 1;
      if (!digits.empty()) k = digits.size() > 4 ? max_argument_number : std::stoi(digits);
      k = std::min(k, max_argument_number);
      for (int i = 0; i <= k; ++i) args.push_back(qvutil::arg(i));
      name = command_line_file_name(name, args);
      if (!file_exists(name)) {
        lq_msg(0, file_prompt_message(name), std::nullopt, "no");
        std::string answer;
        if (!qvutil::read_record(qvutil::stdin_, answer)) answer.clear();
        std::size_t a = 0;
        while (a < answer.size() && is_blank(answer[a])) ++a;
        rs.text = fixed_text(std::string_view(answer).substr(a), 160);
        name = std::string(rtrim(rs.text));
      }
      break;
    }
    case FileNameKind::direct: break;
  }
  require_run();
  return read_file(name, frame);
}

int read_c(std::optional<std::span<const std::string>> lines, std::optional<std::string_view> restart,
           std::optional<int> frame, std::optional<std::string_view> name) {
  StoreState& s = store_state();
  int nb = s.nb;
  if (lines) {
    Source src;
    src.kind = SourceKind::array;
    src.description = array_description(name ? *name : std::string_view());
    src.lines = *lines;
    src.frame = frame;
    nb = read_source(src);
  } else {
    static const std::string reset_line[] = {"o 0., 0., 0."};
    Source src;
    src.kind = SourceKind::array;
    src.lines = reset_line;
    read_source(src);
  }
  if (!restart || rtrim(*restart).empty() || s.nsr <= 0) return nb;
  for (const std::string_view label : restart_labels(*restart)) {
    // Request names hold 32 characters; a label is compared as such a name.
    const std::string wanted = fixed_text(label, saved_segment::nm_len);
    int best = 0, seg = 0;
    for (int i = 1; i <= s.nsr && s.sr.holds(i); ++i)
      if (blank_equal(s.sr(i).nm, wanted) && (best == 0 || s.sr(i).irs > seg)) {
        best = i;
        seg = s.sr(i).irs;
      }
    if (best == 0 || seg <= 0 || !s.rs.holds(seg)) {
      lq_msg(2, restart_error(label));
      continue;
    }
    lq_msg(0, restart_note(seg, label));
    Source src;
    src.restart = seg;
    src.frame = frame;
    nb = read_source(src);
    const int end_surface = s.rs(seg).s2;
    if (s.sf.holds(end_surface)) {
      std::string beam_name(1, ' ');
      beam_name += rtrim(s.sf(end_surface).nm);
      s.bm(s.nb).nm = fixed_text(beam_name, input_beam::nm_len);
      s.sf(end_surface).k = s.sr(best).k;
    }
  }
  return nb;
}

}  // namespace

}  // namespace lucetra
