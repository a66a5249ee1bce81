/*
 * Builds the cavity lines of a FINESSE file as text while mirrors and beam splitters are met one
 * after another. Each event may start a line, append its closing pair or reopen the last one, and
 * the shared KatCavities value carries the state between events. Records of splitter ports form a
 * queue matched strictly from the front, so events must arrive in the order of the walk. cav_end
 * comes last and hands over the finished lines.
 */
#include "lucetra/export/detail/kat_cavities.hpp"

#include "lucetra/export/detail/kat_lines.hpp"
#include "qvutil/qvutil.hpp"

namespace lucetra::detail {

namespace {

int count(const KatCavities& c) { return static_cast<int>(c.lines.size()); }
// Line numbers count from 1, with 0 in c.open for no open line; k must lie between 1 and count(c),
// as nothing is checked here.
std::string& line(KatCavities& c, int k) { return c.lines[static_cast<std::size_t>(k - 1)]; }

// Closing also moves the splitter state on: 1 (port recorded while a line was open) becomes 2 (its
// copy may start), and 3 (copy open) returns to 0.
void close_open(KatCavities& c, std::string_view component, std::string_view node) {
  if (c.splitter == 1) c.splitter = 2;
  else if (c.splitter == 3) c.splitter = 0;
  if (c.open >= 1 && c.open <= count(c)) line(c, c.open) = cavity_append(line(c, c.open), component, node);
  c.open = 0;
}

// Each restart uses up one that cav_splitter_start granted; without any left, the call changes
// nothing.
void restart_last(KatCavities& c, std::string_view component, std::string_view node) {
  if (c.restarts <= 0 || count(c) < 1) return;
  --c.restarts;
  line(c, count(c)) = cavity_restart(line(c, count(c)), component, node);
  c.open = count(c);
}

// The next unmatched record, when there is one.
const KatSplitterRecord* next_record(const KatCavities& c) {
  return c.matched < c.records.size() ? &c.records[c.matched] : nullptr;
}

// Matched records stay in place until the last one is matched, then the queue is emptied; a
// pointer from next_record must not be used after this call.
void count_match(KatCavities& c) {
  ++c.matched;
  if (c.matched == c.records.size()) {
    c.records.clear();
    c.matched = 0;
  }
}

}  // namespace

void cav_leaving_recorded_port(KatCavities& c, int s0, int leave_port) {
  const KatSplitterRecord* r = next_record(c);
  if (c.splitter != 2 || !r || leave_port == 0 || r->sf != s0 || r->port != leave_port) return;
  const int k = r->line;
  count_match(c);
  const std::string first = k >= 1 && k <= count(c) ? cavity_first_pair(line(c, k)) : std::string();
  std::string copy = "cav cavity" + kat_int(k) + "A" + first;
  if (copy.size() > kat_cavity_length) copy.resize(kat_cavity_length);
  c.lines.push_back(std::move(copy));
  c.open = count(c);
  c.splitter = 3;
}

// Withdraws the copy by removing the last line, so it relies on no other line having been started
// since.
void cav_dump(KatCavities& c) {
  if (c.splitter != 3) return;
  c.splitter = 0;
  c.open = 0;
  if (!c.lines.empty()) c.lines.pop_back();
}

void cav_reflecting_mirror(KatCavities& c, std::string_view component, std::string_view node) {
  if (c.open == 0)
    restart_last(c, component, node);
  else
    close_open(c, component, node);
}

void cav_transmitting_mirror(KatCavities& c, bool action_has_r, std::string_view component, std::string_view node) {
  if (c.open != 0 && action_has_r) close_open(c, component, node);
}

void cav_reflection_at_transmitting_mirror(KatCavities& c, std::string_view component, std::string_view node) {
  restart_last(c, component, node);
}

void cav_start_at_mirror(KatCavities& c, std::optional<int> cavity, std::string_view component,
                         std::string_view node) {
  if (!cavity) return;
  c.lines.push_back(cavity_line(kat_int(*cavity), component, node));
  c.open = count(c);
}

// The line gets both its pairs at once and is not left open. Exit port 1 gives partner 5 % 4 + 1 =
// 2, and port 3 gives 3 + 1 = 4.
std::optional<int> cav_splitter_start(KatCavities& c, std::optional<int> cavity, int sf, std::string_view component,
                                      std::string_view node, std::string_view key, int exit_port) {
  if (!cavity) return std::nullopt;
  ++c.restarts;
  // The partner pairs "w" with "n" and "e" with "s".
  const int partner = ((6 - exit_port) % 4 + 4) % 4 + 1;
  c.lines.push_back(cavity_append(cavity_line(kat_int(*cavity), component, node), component,
                                  node_name(key, splitter_letter(partner))));
  c.records.push_back({sf, partner, count(c)});
  return partner;
}

// Applies only inside an open line and at a splitter without a cavity of its own; exit port 1 is
// recorded as port 4.
void cav_splitting_splitter(KatCavities& c, std::optional<int> cavity, int sf, int exit_port) {
  if (c.open == 0 || cavity || (c.splitter != 0 && c.splitter != 1)) return;
  c.splitter = 1;
  // The record pairs "w" with "s" and "n" with "e".
  c.records.push_back({sf, 5 - exit_port, count(c)});
}

// Reaching the recorded port takes back one restart and uses up the record.
void cav_return_to_known_port(KatCavities& c, int sf, int port) {
  const KatSplitterRecord* r = next_record(c);
  if (!r || r->sf != sf || r->port != port) return;
  --c.restarts;
  count_match(c);
}

KatCavityEnd cav_end(KatCavities& c) {
  KatCavityEnd end;
  std::optional<std::string> aside;
  // A line still open at the end lacks its closing pair, so it is written commented out, and its
  // number is reported.
  if (c.open != 0) {
    end.not_respected = count(c);
    if (!c.lines.empty()) {
      aside = c.lines.back();
      c.lines.pop_back();
    }
  }
  for (const auto& l : c.lines) end.lines.emplace_back(qvutil::trim_right(l));
  if (aside) {
    std::string commented(1, '#');
    commented.append(qvutil::trim_right(*aside));
    commented += " ## not respected ##";
    end.lines.push_back(std::move(commented));
  }
  return end;
}

}  // namespace lucetra::detail
