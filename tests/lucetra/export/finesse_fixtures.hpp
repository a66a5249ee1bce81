// Shared pieces of the FINESSE exporter's tests: the fake kat, file readers, the line
// checker's expectation and a small traced layout.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/export/detail/kat_lines.hpp"
#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/lucetra/export/kat_checker.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/lucetra_traced_layout.hpp"
#include "tests/support/support.hpp"

namespace finesse_fixtures {

using test_support::HitData;
using test_support::read_file;
using test_support::run_layout_child;
using test_support::SurfaceData;
using test_support::TracedLayout;

namespace fs = std::filesystem;

// In the child: puts the fake kat first on PATH with the given build, and a kat.ini with
// the given text (none when empty).
inline void fake_kat(const std::string& build, const std::string& katini = "lambda 1.064e-6\n", int status = 0) {
  fs::create_directories("bin");
  fs::copy_file(std::string(TEST_DATA_DIR) + "/export/fake_kat.sh", "bin/kat", fs::copy_options::overwrite_existing);
  ::chmod("bin/kat", 0755);
  const std::string path = fs::absolute("bin").string() + ":/usr/bin:/bin";
  ::setenv("PATH", path.c_str(), 1);
  ::setenv("FAKE_KAT_BUILD", build.c_str(), 1);
  ::setenv("FAKE_KAT_LOG", fs::absolute("kat.log").c_str(), 1);
  ::setenv("FAKE_KAT_STATUS", std::to_string(status).c_str(), 1);
  ::unsetenv("KATINI");
  if (!katini.empty()) test_support::write_file("kat.ini", katini);
}

// In the child: no kat anywhere on PATH.
inline void no_kat() {
  fs::create_directories("empty");
  ::setenv("PATH", fs::absolute("empty").c_str(), 1);
  ::unsetenv("KATINI");
}

inline std::vector<std::string> file_lines(const std::string& name) { return test_support::split_lines(read_file(name)); }

// The lines between the gauss line and the first line that is not of the walk.
inline std::vector<std::string> walk_lines(const std::string& name) {
  std::vector<std::string> out;
  bool in = false;
  for (const auto& l : file_lines(name)) {
    if (l.rfind("gauss ", 0) == 0) {
      in = true;
      continue;
    }
    if (!in) continue;
    if (l.rfind("s ", 0) == 0 || l.rfind("m ", 0) == 0 || l.rfind("bs ", 0) == 0 || l.rfind("attr ", 0) == 0 ||
        l.rfind("cav ", 0) == 0 || l.rfind("#cav ", 0) == 0)
      out.push_back(l);
  }
  return out;
}

// The code of a line, without its comment.
inline std::string code(const std::string& line) { return std::string(qvutil::trim_right(line.substr(0, line.find(" #")))); }
inline std::vector<std::string> codes(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const auto& l : lines) out.push_back(code(l));
  return out;
}

// The traced segments of beam ib from rs1 to rs2 (defaults and limits as the export takes
// them); none when the beam was not traced.
inline std::vector<kat_check::TracedSegment> traced_segments(int ib, std::optional<int> rs1, std::optional<int> rs2) {
  const auto& s = TracedLayout::store();
  std::vector<kat_check::TracedSegment> out;
  if (ib < 1 || ib > s.nb || !s.bm.holds(ib) || !s.rs.exists()) return out;
  const auto& beam = s.bm(ib);
  if (beam.seg[0] < 0 || beam.seg[1] < 0) return out;
  const int last = std::min(rs2.value_or(beam.seg[1]), test_support::layout_trace().irn);
  for (int m = std::max(rs1.value_or(beam.seg[0]), 1); m <= last && s.rs.holds(m); ++m) {
    const auto& g = s.rs(m);
    kat_check::TracedSegment t{.m = m, .parent = g.ip, .end = g.s2, .act = g.act.al};
    t.start = s.rs.holds(g.ip) && g.ip != m ? s.rs(g.ip).s2 : 0;
    if (g.s2 > 0 && s.sf.holds(g.s2)) {
      const std::string ac(qvutil::trim_right(s.sf(g.s2).ac));
      t.transparent = g.cp >= 0 && ac.find_first_not_of("hin ") == std::string::npos;
    }
    out.push_back(t);
  }
  return out;
}

// The problems found, one a line.
inline std::string listed(const std::vector<std::string>& bad) {
  std::string s;
  for (const auto& b : bad) s += b + "\n";
  return s;
}

// The file passes the checker, and, against the traced segments of its range, the node
// and segment checks; `missing` holds the segments that the export's warning names.
inline void expect_valid_kat(const std::string& name, int ib = 1, std::optional<int> rs1 = std::nullopt,
                             std::optional<int> rs2 = std::nullopt, const kat_check::NotInFile& missing = {}) {
  const std::string text = read_file(name);
  auto bad = kat_check::problems(text);
  for (auto& b : kat_check::trace_problems(text, traced_segments(ib, rs1, rs2), missing)) bad.push_back(b);
  EXPECT_TRUE(bad.empty()) << name << ":\n" << listed(bad) << text;
}

// Only the node and segment checks, for a file whose extra commands are not FINESSE's.
inline void expect_placed_kat(const std::string& name, int ib = 1, std::optional<int> rs1 = std::nullopt,
                              std::optional<int> rs2 = std::nullopt, const kat_check::NotInFile& missing = {}) {
  const std::string text = read_file(name);
  const auto bad = kat_check::trace_problems(text, traced_segments(ib, rs1, rs2), missing);
  EXPECT_TRUE(bad.empty()) << name << ":\n" << listed(bad) << text;
}

// What `work` writes to standard error (the library's warnings and errors), also sent on
// there, where a child's expected messages look for it.
inline std::string warnings_of(const std::function<void()>& work) {
  const std::string file = "export_warnings.txt";
  std::fflush(stderr);
  const int saved = ::dup(2);
  const int f = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (saved < 0 || f < 0) {
    ADD_FAILURE() << "standard error cannot be captured";
    work();
    return "";
  }
  ::dup2(f, 2);
  ::close(f);
  work();
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  const std::string text = read_file(file);
  fs::remove(file);
  std::fputs(text.c_str(), stderr);
  std::fflush(stderr);
  return text;
}

// The exporter's entries, each followed by the checks of the file it wrote, when it wrote one.
inline std::string written_kat(const std::optional<std::string>& file, int ib) {
  return lucetra::detail::kat_file_name(file.value_or(""), TracedLayout::store().psout_, ib);
}
inline void checked_finesse(int iu, const lucetra::FinesseArgs& a) {
  const std::string said = warnings_of([&] { lucetra::finesse(iu, a); });
  const std::string name = written_kat(a.file, a.ib.value_or(1));
  if (fs::exists(name)) expect_valid_kat(name, a.ib.value_or(1), a.rs1, a.rs2, kat_check::not_in_file(said));
}
inline void checked_finesse_c(const lucetra::FinesseArgs& a = {}) { checked_finesse(0, a); }
inline void checked_finesse_f(std::string_view cfile, const lucetra::FinesseFileArgs& a) {
  const std::string said = warnings_of([&] { lucetra::finesse_f(cfile, a); });
  const std::string name = written_kat(a.file, a.ib.value_or(1));
  if (fs::exists(name)) expect_valid_kat(name, a.ib.value_or(1), a.rs1, a.rs2, kat_check::not_in_file(said));
}

// In the caller's child: reads the layout in millimetres, traces it and exports it to
// <file>.kat through the checks, standard error going to err.txt.
inline void read_trace_export(const std::vector<std::string>& layout, const std::string& file) {
  no_kat();
  lucetra::lq_init({.plot = 0, .units = "mm"});
  const int e = ::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (e >= 0) ::dup2(e, 2);
  lucetra::input_c(layout);
  lucetra::lq_trace();
  checked_finesse_c({.file = file});
}

// Beam along x through two transmitting mirrors at normal incidence to a dump.
inline void chain(TracedLayout& L) {
  L.beam(0, 0, 0, "laser>", 2.0);
  const int k1 = L.surface({.x = 100, .ac = "t", .label = "M1", .T = 1});
  const int k2 = L.surface({.x = 200, .ac = "t", .label = "M2", .marker = '+', .R = 0.01, .T = 0.99});
  const int k3 = L.surface({.x = 300, .ac = "d", .label = "D3"});
  L.hit({.sf = k1});
  L.hit({.sf = k2, .act = 't'});
  L.hit({.sf = k3, .act = 't'});
}

}  // namespace finesse_fixtures
