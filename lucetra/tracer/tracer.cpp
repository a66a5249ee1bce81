// The beam tracer's public entry: lq_trace.
#include "lucetra/tracer/tracer.hpp"

#include <algorithm>
#include <charconv>
#include <numbers>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/store/stores.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "lucetra/tracer/detail/thermal_lens.hpp"
#include "lucetra/tracer/detail/trace_state.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra {
namespace {

using detail::num;
using detail::trace_state;

// Only blanks are stripped at the front, so a leading tab stays. An all-blank input gives an empty
// view; otherwise the result points into the caller's characters.
std::string_view trim_both(std::string_view s) {
  const std::size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : qvutil::trim_right(s.substr(b));
}

// Every medium in use must have a refractive index of 1 or more.
void check_media() {
  const auto& s = detail::store_state();
  // The loop is bounded by both the count and the array, so an unallocated list checks nothing.
  for (int i = 1; i <= s.nmd && s.medu.allocated() && i <= s.medu.ubound(); ++i) {
    const int m = s.medu(i);
    if (m < 0 || m > s.mnom || !s.om.holds(m)) {
      lq_fatal("No refractive index defined for medium #" + num(m) + " !");
      return;
    }
    if (s.om(m).n < 1.0) {
      lq_fatal("Medium #" + num(m) + " undefined or illegal!");
      return;
    }
  }
}

// Sets up the data unit for a file name; false when no data file is written.
bool open_data_file(trace_state& t, std::string_view file) {
  auto& s = detail::store_state();
  auto& ts = detail::trace_stores();
  if (trim_both(file).empty()) return false;
  // Standard output is taken without touching lq_out or ofile, so a named file left open by an
  // earlier trace stays open and can still be appended to.
  if (trim_both(file) == "*") {
    t.unit = qvutil::stdout_;
    return true;
  }
  // The name is compared in full and exactly: the same name appends, any other replaces.
  const std::string name(qvutil::trim_right(file));
  t.unit = s.lq_out;
  if (qvutil::unit_open(s.lq_out) && ts.ofile == name) {
    qvutil::write_record(s.lq_out, " ");
    return true;
  }
  // The remembered name is cleared with the closing and set again only after a successful open, so
  // a failed open leaves no name behind.
  qvutil::close_unit(s.lq_out);
  ts.ofile.clear();
  if (s.lq_out < 0 || !qvutil::open_unit(s.lq_out, name, "w")) {
    lq_msg(2, "File \"" + name + "\" cannot be opened for writing!  No data file written.");
    t.unit = -1;
    return false;
  }
  ts.ofile = name;
  return true;
}

// The wanted hit after the last "@": the first integer of that text when it holds a digit.
int wanted_hit(std::string_view entry) {
  // Examples: "M4@2" gives 2 and "M4@ +3" gives 3. "M4@x2" holds a digit but does not start with a
  // number, so it gives the default nw, as does a number too large for int.
  const std::size_t a = entry.rfind('@');
  if (a == std::string_view::npos) return saved_segment{}.nw;
  std::string_view tail = entry.substr(a + 1);
  if (tail.find_first_of("0123456789") == std::string_view::npos) return saved_segment{}.nw;
  const std::size_t b = tail.find_first_not_of(' ');
  if (b == std::string_view::npos) return saved_segment{}.nw;
  tail = tail.substr(b);
  // std::from_chars accepts a minus sign but no plus sign.
  if (!tail.empty() && tail.front() == '+') tail.remove_prefix(1);
  int n = 0;
  if (std::from_chars(tail.data(), tail.data() + tail.size(), n).ec != std::errc()) return saved_segment{}.nw;
  return n;
}

// One request per entry of the list; entries end at a comma.
void add_requests(std::string_view list) {
  auto& s = detail::store_state();
  const auto separator = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  std::size_t p = 0;
  // Each pass consumes at least one character of the list, so the loop ends.
  while (p < list.size()) {
    while (p < list.size() && separator(list[p])) ++p;
    if (p >= list.size()) break;
    // Blanks inside an entry stay in it, and empty entries make no request: "M4@2, ,M5" gives
    // "M4@2" and "M5".
    const std::size_t e = std::min(list.find(',', p), list.size());
    const std::string_view entry = list.substr(p, e - p);
    s.nsr += 1;
    s.sr = alloc_sr(s.sr, s.nsr);
    saved_segment& r = s.sr(s.nsr);
    r.nw = wanted_hit(entry);
    r.nm = fixed_text(entry, saved_segment::nm_len);
    p = e + 1;
  }
}

// Runs after the trace, over the requests from number first on. With hit 3 wanted and 2 found, the
// second message appears.
void report_requests(int first) {
  const auto& s = detail::store_state();
  for (int i = first; i <= s.nsr; ++i) {
    const saved_segment& r = s.sr(i);
    const std::string name(qvutil::trim_right(r.nm));
    if (r.irs == 0)
      lq_msg(2, "No hit found at surface '" + name + "'!");
    else if (r.nw <= 99999 && r.nf < r.nw)
      lq_msg(1, "Only " + num(r.nf) + " hit(s) found at surface '" + name + "'!  Last one saved.");
  }
}

}  // namespace

void lq_trace(std::optional<int> ib, std::optional<std::string_view> file, std::vector<std::string>* data,
              std::optional<std::string_view> requests) {
  trace_state t;
  t.act = {' ', 0, 0};
  if (detail::drawing_state().stepwise != 0) detail::end_run(2);
  qvutil::TraceScope scope("LQ_TRACE");
  auto& s = detail::store_state();
  auto& ts = detail::trace_stores();

  // With either count above zero the run goes on, and a missing beam then gives only a message and
  // an early return.
  if (s.ns < 1 && s.nb < 1) {
    lq_fatal("No optical component data read in yet!");
    return;
  }
  ts.ib_ = ib.value_or(1);
  if (s.nb < 1 || ts.ib_ < 1 || ts.ib_ > s.nb) {
    if (s.nb < 1)
      lq_msg(1, "There is no initial beam!  LQ_TRACE (and LQ_BEAM) skipped.");
    else
      lq_msg(2, "There is no initial beam #" + num(ts.ib_) + "!");
    ts.ib_ = 0;
    return;
  }

  qvutil::IntVector none;
  ts.iss = qvutil::alloc_iv(none, ts.mnsk, -1);
  check_media();

  t.mode = 0;
  if (data != nullptr) {
    // Each element is blanked at its own length, so elements that receive no data read as blank.
    for (auto& line : *data) line.assign(line.size(), ' ');
    t.mode = 1;
  }
  t.unit = -1;
  if (file && open_data_file(t, *file)) {
    t.file_named = true;
    // The mode is a sum: 0 no data output, 1 the array, 2 the file, 3 both.
    t.mode += 2;
  }
  t.array = data;

  // Taken before the new requests are added, so the final report leaves out those of earlier
  // calls.
  const int first_request = s.nsr + 1;
  if (requests) add_requests(*requests);

  // This is pi / lambda, half of the usual 2 pi / lambda; trace multiplies it by the input
  // medium's index.
  ts.kh = std::numbers::pi / s.lambda_;
  s.cp(0).med = 0;

  // Must be set before the trace, which takes the beam's first segment number from t.ir.
  t.ir = s.ir, t.inc = s.inc, t.icav = s.icav;
  if (s.tlt_ > 0) detail::thermal_prepass(t, ib.value_or(1));
  detail::trace(t);

  // A positive inc after the trace means a cavity is still open. Its mis values are set to huge,
  // and inc is cleared so that the store does not carry the open cavity into the next call.
  if (t.inc > 0 && s.ca.holds(t.icav) && s.ca(t.icav).mct > 0) {
    const int n = s.nc.holds(t.inc) ? s.nc(t.inc).icav : t.icav;
    lq_msg(2, "Light path of cavity " + num(n) + " not closed!");
    if (s.ca.holds(n)) s.ca(n).mis = {huge, huge};
    t.inc = 0;
  }

  input_beam& b = s.bm(ts.ib_);
  // The first segment counts too: seg[0] = 5 and t.ir = 9 add 9 - 4 = 5. The max keeps a seg[0] of
  // 0 from adding one extra.
  s.rstot += t.ir - std::max(b.seg[0] - 1, 0);
  // The store takes irn before it is lowered: with irn at 8 the next trace starts at 8 and this
  // beam ends at 7.
  s.ir = ts.irn;
  s.inc = t.inc, s.icav = t.icav;
  ts.irn -= 1;
  b.seg[1] = ts.irn;
  s.sbtot += s.nsb;

  report_requests(first_request);

  ts.hdline.clear();
  ts.hdline.shrink_to_fit();
  // Starts at 1 because trace writes to the volume list of element 0 without allocating it first,
  // so that list must survive.
  for (int i = 1; i <= s.nsb && s.sb.holds(i); ++i) s.sb(i).vol.release();
  ts.iss.release();
  // The data file stays open for a later trace to append to, so its lines are flushed here.
  qvutil::flush_units();
}

}  // namespace lucetra
