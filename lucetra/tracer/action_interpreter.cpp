// The action interpreter at a surface hit: react and pray.
#include <algorithm>
#include <cmath>
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/run.hpp"
#include "lucetra/tracer/detail/gaussian.hpp"
#include "lucetra/tracer/detail/printing.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

constexpr int action_columns = 66;

// The character at column pos of the action string in ascs; blank past its end.
char at(int pos) {
  const std::string& a = trace_stores().ascs;
  return pos >= 1 && pos <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(pos - 1)] : ' ';
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string surface_words(const trace_state& t) {
  return "surface " + num(t.isf) + " (\"" + std::string(qvutil::trim_right(store_state().sf(t.isf).nm)) + "\")";
}

// The action of this hit: one action read from the string, the exhausted string
// ending the branch after mnrp counted repetitions. Brackets, braces, groups and the
// "v" action are read by the full language, which takes this place.
void read_action(trace_state& t) {
  auto& s = store_state();
  surface& f = s.sf(t.isf);
  // Each blank read counts one repetition: the limit ends the reading after mnrp + 1 reads.
  const int max_blank_reads = std::max(s.mnrp, 0) + 2;
  for (int reads = 0;; ++reads) {
    t.act = react(t);
    const char l = t.act.al;
    if (l != ' ') {
      const auto code = static_cast<unsigned char>(l);
      if (code >= 33 && code <= 64) {
        lq_fatal("Illegal character \"" + std::string(1, l) + "\" in action string at surface \"" +
                 std::string(qvutil::trim_right(f.nm)) + "\"!");
        return;
      }
      return;
    }
    // The exhausted string.
    const char before = at(t.kact - 1);
    if (before != 'd' && before != 'h' && before != 'n') f.nrep += 1;
    if ((f.nrep >= s.mnrp && t.isf > 0) || reads >= max_blank_reads) {
      lq_msg(1, "Maximum number of executions (" + num(s.mnrp) + ") of last action reached for " + surface_words(t) +
                    "!");
      t.act.al = 'd';
      return;
    }
    t.kact = t.kact0;
  }
}

// The position kept for the next hit.
void keep_position(trace_state& t) {
  auto& s = store_state();
  surface& f = s.sf(t.isf);
  int next = t.kact;
  if (at(t.kact) == ' ') {
    bool cycling = false;
    for (int i = 0; s.nc.exists() && i <= s.nc.ubound(); ++i) cycling = cycling || s.nc(i).st > 1;
    const char last = at(t.kact - 1);
    if (!cycling && t.resume == 0 && last != 'd' && last != 'h' && last != 'n') f.nrep += 1;
    if (f.nrep <= s.mnrp || t.isf < 0) next = t.kact0;
  }
  if (t.cstep < 2 && t.resume == 0) f.k = next;
  t.resume = 0;
}

// Requests to keep the segment of a hit on a named surface.
void serve_requests(trace_state& t) {
  auto& s = store_state();
  for (int i = 0; s.nc.exists() && i <= s.nc.ubound(); ++i)
    if (s.nc(i).st != 0 && s.nc(i).st != 4) return;
  const std::string& name = s.sf(t.isf).nm;
  for (int i = 1; i <= s.nsr; ++i) {
    saved_segment& r = s.sr(i);
    const std::size_t a = r.nm.rfind('@');
    const std::string_view wanted = a == std::string::npos ? std::string_view(r.nm) : std::string_view(r.nm).substr(0, a);
    if (!blank_equal(wanted, name) || r.nf >= r.nw) continue;
    r.nf += 1;
    r.irs = s.ir;
    r.k = t.act.al == 'd' ? t.kact : t.kact0;
  }
}

// Data lines of the arriving segment on the terminal and in the file and array.
void data_lines(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();
  if (ts.iprt != 0 && s.prt_.find('n') != std::string::npos) {
    if (s.iprsd > 0) orsd(t, 1);
    if (t.cstate == 0 && t.leak[0] == s.ir)
      lq_msg(1, "No interference of ray segment " + num(s.ir) + " leaking out of cavity " + num(t.leak[1]) + "!");
  }
  const bool cycle_ok = s.iwctl > 0 || t.cstate < 1 || (t.cstate == 1 && t.cstep == 1) || (t.cstate == 4 && t.cstep == 0);
  if (s.sf(t.isf).dout != 0 && t.mode > 0 && cycle_ok) orsd(t, 2);
  if (t.isf >= 0) t.ipath = 0;
}

}  // namespace

action_code react(trace_state& t) {
  action_code a{' ', 0, 0};
  t.kact0 = t.kact;
  a.al = at(t.kact);
  t.kact += 1;
  if (a.al != 'r' && a.al != 't' && a.al != '}') return a;
  a.ord = 0;
  a.ix = t.igrat > 0 ? 1 : 0;
  const char c = at(t.kact);
  if (c != '+' && c != '-' && !is_digit(c)) return a;
  // A number is read only when a digit follows the optional sign at once.
  const int j = is_digit(c) ? t.kact : t.kact + 1;
  if (!is_digit(at(j))) return a;
  a.ord = at(j) - '0';
  if (at(t.kact) == '-') a.ord = -a.ord;
  int e = j + 1;
  int index = 0;
  bool more = false;
  // The index digits end at the first non-digit; the string has 66 columns.
  while (e <= action_columns && is_digit(at(e))) {
    index = std::min(index * 10 + (at(e) - '0'), 99999999);
    more = true;
    ++e;
  }
  t.kact = e;
  if (more) a.ix = index;
  return a;
}

void pray(trace_state& t) {
  auto& s = store_state();
  auto& ts = trace_stores();

  // Start of the hit.
  ts.irn += 1;
  t.istop = 0;
  t.act.ord = 0, t.act.ix = 0;
  t.cstate = s.nc.holds(s.inc) ? s.nc(s.inc).st : 0;
  t.ipend = 0;
  for (int i = 0; s.npin > 0 && s.in.exists() && i <= s.in.ubound(); ++i)
    if (s.in(i).isf == t.isf) {
      t.ipend = i;
      break;
    }
  ts.iprt = s.iprsd;
  if (s.mncl > 0 && s.nc.holds(1) && s.nc(1).st >= 1 && s.nc(1).st <= 3) ts.iprt = s.ipctl;
  t.igrat = t.igrec = s.sf(t.isf).igr;
  ts.ascs = s.sf(t.isf).ac;
  t.kact = s.sf(t.isf).k;

  // Each pass through this loop interprets one surface: the hit surface, then each
  // coincident surface with the action "h" that the search passes through; the search
  // takes every member of a group once, so the passes stay within the surfaces searched.
  const int max_passes = s.ns - s.nfos + 3;
  for (int pass = 0; pass < max_passes; ++pass) {
    t.cstep = 0;
    read_action(t);

    // Start of the action.
    t.tpp = s.sb.holds(ts.isb) ? s.sb(ts.isb).op : 0.0;
    t.doff = {0.0, 0.0};
    if (t.istop != 1) {
      t.gp1 = t.gp2;
      if (s.ir > 0) t.gp2 = t.gsum;
    }

    // The gate of protected ranges, the closing of cavity round trips, the take-up of a
    // pending interference and the records of split, interference and cavity groups come
    // here, between the start of the action and the keeping of the position.
    keep_position(t);
    if (t.act.al == 'r' || t.act.al == 't') t.igrec = t.igrat + std::max(0, t.act.ix - 1);

    if (t.act.al != 'h') data_lines(t);
    serve_requests(t);

    // Branch end.
    if (t.act.al == 'd' || t.act.al == 'i') {
      t.isf = 0;
      return;
    }

    // The new segment.
    if (t.istop != 1) {
      bparm(t, s.ir, ts.irn, t.ipend, t.act);
      if (t.istop != 0) return;
      // The cavity evaluation and restart and the interference step come here.
      const ray_segment& b = s.rs(ts.irn);
      for (int q = 0; q < 2; ++q) t.gsum[q] -= gouy(b.z1[q], b.z0[q]);
    }

    // The search.
    const int from = t.isf;
    const SearchResult found = fish(t);
    if (found == SearchResult::pass_through) {
      ts.ascs = s.sf(t.isf).ac;
      t.kact = s.sf(t.isf).k;
      continue;
    }
    if (found == SearchResult::no_hit) {
      t.isf = 0;
      return;
    }
    if (from < 0 && t.isf >= -4 && t.isf <= -1) {
      // A ray leaving a frame surface reaches the outside frame: the branch ends there.
      t.isf = 0;
      s.rs(s.ir).cp = -1;
      return;
    }
    if (s.ir < ts.irn) s.rs(ts.irn).ip = s.ir;
    aprod(t, ts.irn, t.dseg, 1);
    const ray_segment& b = s.rs(ts.irn);
    for (int q = 0; q < 2; ++q) t.gsum[q] += gouy(b.z2[q], b.z0[q]);
    s.ir = ts.irn;
    return;
  }
  t.isf = 0;
}

}  // namespace lucetra::detail
