// The action-string language: react, check_bra, the structural pass, the action pass with
// its groups, the exhausted string and the position kept for the next hit.
#include "lucetra/tracer/detail/action_language.hpp"

#include <algorithm>
#include <string>

#include "lucetra/detail/messages.hpp"
#include "lucetra/detail/state.hpp"
#include "lucetra/store/messages.hpp"
#include "lucetra/tracer/detail/cavity_cycles.hpp"
#include "lucetra/tracer/detail/trace_steps.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

std::string surface_name(const trace_state& t) { return std::string(qvutil::trim_right(store_state().sf(t.isf).nm)); }

std::string surface_words(const trace_state& t) { return "surface " + num(t.isf) + " (\"" + surface_name(t) + "\")"; }

void structure_error(const trace_state& t, const char* reason) {
  lq_msg(2, "Action string of " + surface_words(t) + ":\\\\" + reason);
}

void last_action_limit(const trace_state& t, int passes) {
  lq_msg(1, "Maximum number of executions (" + num(passes) + ") of last action reached for " + surface_words(t) + "!");
}

// Every read at a hit advances along the string or counts a pass of a repetition range or
// of the last action, and both counts stop at max(mnrp, 9) passes: a hit that reads more
// than this has met a string whose reading does not end (a blank-ended string at a frame
// surface, which never counts to the limit). It then ends the branch like the exhausted
// string.
bool over_read_limit(trace_state& t) {
  const auto& s = store_state();
  const long long limit = static_cast<long long>(action_columns) * (std::max(s.mnrp, 9) + 2LL);
  if (++t.reads <= limit) return false;
  last_action_limit(t, s.mnrp);
  t.act = {'d', 0, 0};
  t.resume = 1;  // the action pass keeps the "d" without reading
  return true;
}

// The closing brace just read (its count in act's order). True when the range closing the
// string is exhausted: the pass ends with a blank action.
bool closing_brace(trace_state& t, surface& f) {
  const auto& s = store_state();
  if (f.nrep < 1) {
    structure_error(t, "Opening brace missing!  Ignored.");
    return false;
  }
  f.nrep += 1;
  int passes = std::max(1, t.act.ord);
  const char next = action_char(t.kact);
  if (next != ' ' && next != ']') {
    if (f.nrep > passes)
      f.nrep = 0;
    else
      t.kact = f.kbeg;
    return false;
  }
  if (t.act.ord == 0) passes = s.mnrp;
  if (f.nrep <= passes) {
    t.kact = f.kbeg;
    return false;
  }
  f.nrep = s.mnrp;
  t.act.al = ' ';
  t.resume = 1;
  t.nexh = passes;
  return true;
}

enum class GroupKind { split, interference, cavity };

// A group after c, i or s: one action, or the actions between "(" and ")". Each element is
// read into act and recorded. An element that ends the string steps back to its first
// column, so that later hits run it again; it also ends the group, which would otherwise
// read that element again and again.
void read_group(trace_state& t, GroupKind kind) {
  check_bra(t);
  if (action_char(t.kact) == '(') {
    t.multi = 1;
    t.kact += 1;
  } else {
    t.multi = 0;
  }
  // Each element consumes at least one column, so a group ends within the string.
  for (int n = 0; n <= action_columns; ++n) {
    check_bra(t);
    if (action_char(t.kact) == ')') {
      t.multi = 0;
      t.kact += 1;
      return;
    }
    const action_code e = react(t);
    t.act = e;
    const int next = t.kact;
    if (kind == GroupKind::split) {
      if (t.cstep < 4) record_split(t, e, next);
    } else {
      record_pending(t, e, kind == GroupKind::cavity);
    }
    if (action_char(t.kact) == ' ') {
      t.kact = t.kact0;
      t.multi = 0;
    }
    if (t.multi != 1) return;
  }
  t.multi = 0;
}

// After a group or a blank: a bracket or brace at kact sends the reading back to the
// structural pass.
bool structural_follows(const trace_state& t) {
  const char c = action_char(t.kact);
  return c == '{' || c == '}' || c == '[' || c == ']';
}

enum class Exhausted { ends, again };

// The exhausted string: the blank action read at kact0.
Exhausted exhausted_string(trace_state& t) {
  auto& s = store_state();
  surface& f = s.sf(t.isf);
  const char before = action_char(t.kact - 1);
  if (before != 'd' && before != 'h' && before != 'n') f.nrep += 1;
  if (f.nrep >= s.mnrp && t.isf > 0) {
    last_action_limit(t, t.nexh > 0 ? t.nexh : s.mnrp);
    t.act.al = 'd';
    return Exhausted::ends;
  }
  t.kact = t.kact0;
  if (t.cstep > 0) {
    lq_msg(1, "Incomplete action string for " + surface_words(t) + " starting cavity " + num(t.icav) + "!");
    return Exhausted::ends;
  }
  return Exhausted::again;
}

}  // namespace

char action_char(int pos) {
  const std::string& a = trace_stores().ascs;
  return pos >= 1 && pos <= action_columns && pos <= static_cast<int>(a.size()) ? a[static_cast<std::size_t>(pos - 1)]
                                                                                : ' ';
}

action_code react(trace_state& t) {
  action_code a{' ', 0, 0};
  t.kact0 = t.kact;
  a.al = action_char(t.kact);
  t.kact += 1;
  if (a.al != 'r' && a.al != 't' && a.al != '}') return a;
  a.ord = 0;
  a.ix = t.igrat > 0 ? 1 : 0;
  const char c = action_char(t.kact);
  if (c != '+' && c != '-' && !is_digit(c)) return a;
  // A number is read only when a digit follows the optional sign at once.
  const int j = is_digit(c) ? t.kact : t.kact + 1;
  if (!is_digit(action_char(j))) return a;
  a.ord = action_char(j) - '0';
  if (c == '-') a.ord = -a.ord;
  int e = j + 1;
  int index = 0;
  bool more = false;
  // The index digits end at the first non-digit; the string has 66 columns.
  while (e <= action_columns && is_digit(action_char(e))) {
    index = std::min(index * 10 + (action_char(e) - '0'), 99999999);
    more = true;
    ++e;
  }
  t.kact = e;
  if (more) a.ix = index;
  return a;
}

void check_bra(trace_state& t) {
  const char c = action_char(t.kact);
  if (c != '[' && c != '{' && c != '}' && c != ']') return;
  structure_error(t, "Misplaced bracket or brace!  Ignored.");
  t.kact += 1;
}

void structural_pass(trace_state& t) {
  auto& s = store_state();
  surface& f = s.sf(t.isf);
  t.cstep = 0;
  if (t.resume == 1 && t.stored == 1) {
    // A resumed branch: its stored action; a group letter reads its group from the column
    // after the element in the split surface's string.
    const split_beam& b = s.sb(t.isb);
    t.stored = 0;
    t.act = b.act;
    const char l = b.act.al;
    if ((l == 'c' || l == 'i' || l == 's') && b.kgr > 0) t.kact = b.kgr;
    t.kact0 = t.kact;
    return;
  }
  for (;;) {
    if (over_read_limit(t)) return;
    t.act = react(t);
    switch (t.act.al) {
      case ']':
        if (f.prot != 1) structure_error(t, "Opening bracket missing!  Ignored.");
        f.prot = 0;
        break;
      case '(':
      case ')':
        structure_error(t, "Misplaced parenthesis!  Ignored.");
        break;
      case '[':
        if (f.prot != 0) structure_error(t, "Protected ranges must not be nested!");
        f.prot = 1;
        break;
      case 'v':
        // Further propagation of the arriving segment from its end; its end point stays.
        t.tpp = t.opp;
        aprod(t, t.ir, f.vp, 2);
        t.opp = t.tpp + t.opp;
        break;
      case '{':
        if (f.nrep > 0) structure_error(t, "Repetition ranges must not be nested!");
        f.nrep = 1;
        f.kbeg = t.kact;
        break;
      case '}':
        if (closing_brace(t, f)) return;
        break;
      default:
        return;
    }
  }
}

PassEnd action_pass(trace_state& t) {
  for (;;) {
    if (over_read_limit(t)) return PassEnd::action;
    if (t.resume != 1) t.act = react(t);
    const char l = t.act.al;
    const auto code = static_cast<unsigned char>(l);
    if (l == 'c') {
      // The cavity of this surface opens; its group makes pending records, and the action
      // after it is the one of this hit.
      cavity_start(t);
      read_group(t, GroupKind::cavity);
      cavity_group_read(t);
      if (structural_follows(t)) return PassEnd::structural;
      continue;
    }
    if (l == 'i') {
      if (t.ipend > 0) lq_msg(2, "Pending interference not yet finished!");
      read_group(t, GroupKind::interference);
      t.act = {'i', 0, 0};
      return PassEnd::action;
    }
    if (l == 's') {
      read_group(t, GroupKind::split);
      if (structural_follows(t)) return PassEnd::structural;
      continue;
    }
    if (code > static_cast<unsigned char>('c')) return PassEnd::action;
    if (l == ' ') {
      if (exhausted_string(t) == Exhausted::ends) return PassEnd::action;
      if (structural_follows(t)) return PassEnd::structural;
      continue;
    }
    if (code >= 33 && code <= 64) {
      lq_fatal("Illegal character \"" + std::string(1, l) + "\" in action string at surface \"" + surface_name(t) +
               "\"!");
      return PassEnd::action;
    }
    return PassEnd::action;
  }
}

void keep_position(trace_state& t) {
  auto& s = store_state();
  surface& f = s.sf(t.isf);
  int next = t.kact;
  if (action_char(t.kact) == ' ') {
    bool cycling = false;
    for (int i = 0; s.nc.exists() && i <= s.nc.ubound(); ++i) cycling = cycling || s.nc(i).st > 1;
    const char last = action_char(t.kact - 1);
    if (!cycling && t.resume == 0 && last != 'd' && last != 'h' && last != 'n') f.nrep += 1;
    if (f.nrep <= s.mnrp || t.isf < 0) next = t.kact0;
  }
  if (t.cstep < 2 && t.resume == 0) f.k = next;
  t.resume = 0;
}

}  // namespace lucetra::detail
