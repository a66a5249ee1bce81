// Sweeps of hostile caller values over public drawing routines: each case runs in a child
// process of its own with a fresh document, and every document it leaves must end with
// %%EOF and render in Ghostscript without a word, whether the call drew, refused or ended
// the run with a fatal message (status 3).
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <optional>
#include <vector>

#include "qvplot/qvplot.hpp"
#include "tests/support/support.hpp"

namespace test_support::sweep {

// The values every numeric, integer and text parameter is tried with.
inline std::vector<double> reals() {
  const double inf = std::numeric_limits<double>::infinity();
  return {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(), inf, -inf, 0.0, -7.0, 1e-300};
}
inline std::vector<int> ints() { return {INT_MIN, INT_MAX, -1, 0}; }
inline std::vector<std::string> texts() {
  return {"", std::string(100000, 'W'), "(a) \\ ) ( { } < > [ ] / % \\", "\xc3\xa9\xff\x80 \x01\x7f"};
}

// A printable name of a value, for the case's `what`.
inline std::string name_of(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%g", v);
  return b;
}
inline std::string name_of(int v) { return std::to_string(v); }
inline std::string name_of(const std::string& v) {
  std::string n = v.size() > 40 ? std::to_string(v.size()) + " characters" : v;
  n.insert(0, 1, '"');
  n.push_back('"');
  return n;
}

struct Case {
  std::string what;              // routine, parameter and value
  std::function<void()> call;    // the call under test, in the open document
};

// The values of T that a parameter of that type is tried with.
template <class T>
std::vector<T> values_of() {
  if constexpr (std::is_same_v<T, double>) return reals();
  else if constexpr (std::is_same_v<T, int>) return ints();
  else return texts();
}

// Adds a case per value for member m of the routine's argument struct, the other members as
// in base: vary(cases, "ps_line", "x1", base, &qvplot::PsLineArgs::x1, call).
template <class Args, class T, class Call>
void vary(std::vector<Case>& cases, const std::string& routine, const std::string& member, const Args& base,
          std::optional<T> Args::*m, Call call) {
  for (const T& v : values_of<T>()) {
    Args a = base;
    a.*m = v;
    cases.push_back({routine + " " + member + " = " + name_of(v), [a, call] { call(a); }});
  }
}
// Adds a case per value for each member of the list, named as written.
#define SWEEP_MEMBERS(cases, routine, base, call, Args, ...) \
  test_support::sweep::detail_vary_each<Args>(cases, routine, base, call, #__VA_ARGS__, __VA_ARGS__)

// How a case's document is opened and ended around its call; the defaults open the plot
// package's document "t.ps" with frame 1 on a 100 x 100 mm window and end it with ps_exit.
struct Frame {
  std::function<void()> open;
  std::function<void()> close;
};
inline Frame plot_frame() {
  return {[] {
            qvplot::ps_init({.fileout = "t"});
            qvplot::ps_frame(1, 0, 0, 100, 100, {.xbl = 20, .ybl = 20, .xlen = 100, .ylen = 100});
          },
          [] { qvplot::ps_exit(); }};
}

// Runs every case in a fresh process in <dir>/<index>/ (HOME there too, so no defaults file
// is read), then checks the status (0 or 3), the "%%EOF" at the document's end and its
// rendering; each failure names the case. Documents are rendered in one Ghostscript run
// when all pass, each on its own otherwise, to name the ones that fail.
inline void run_cases(const std::string& dir, const std::vector<Case>& cases, const Frame& frame = plot_frame()) {
  const std::string top = fresh_dir(dir);
  std::vector<std::string> docs;
  std::vector<const Case*> of_doc;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::string cdir = fresh_dir(top + "/" + std::to_string(i));
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      if (::chdir(cdir.c_str()) != 0) std::_Exit(2);
      ::setenv("HOME", ".", 1);
      if (!std::freopen("messages.txt", "w", stderr) || !std::freopen("notes.txt", "w", stdout)) std::_Exit(2);
      frame.open();
      cases[i].call();
      frame.close();
      std::exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    const Case& c = cases[i];
    const std::string messages = read_file(cdir + "/messages.txt");
    EXPECT_TRUE(WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 3))
        << c.what << ": status " << status << "\n" << messages;
    const std::string ps = read_file(cdir + "/t.ps");
    const std::size_t end = ps.find_last_not_of(" \n\r");
    EXPECT_TRUE(end != std::string::npos && ps.substr(0, end + 1).ends_with("%%EOF")) << c.what << "\n" << messages;
    docs.push_back(cdir + "/t.ps");
    of_doc.push_back(&c);
  }
  if (docs.empty()) return;
  std::vector<std::string> argv = {"gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=nullpage"};
  argv.insert(argv.end(), docs.begin(), docs.end());
  const RunResult all = run_program(argv);
  if (all.status == 0 && all.err.empty()) return;
  for (std::size_t i = 0; i < docs.size(); ++i) {
    const RunResult one = render_ps(docs[i]);
    EXPECT_TRUE(one.status == 0 && one.err.empty()) << of_doc[i]->what << " (" << docs[i] << ")\n" << one.out << one.err;
  }
}

// Splits the stringised member list "&A::x1, &A::y1" into member names.
inline std::vector<std::string> member_names(const char* list) {
  std::vector<std::string> names;
  std::string cur;
  for (const char* p = list;; ++p) {
    if (*p == ',' || *p == 0) {
      const auto colon = cur.rfind(':');
      names.push_back(colon == std::string::npos ? cur : cur.substr(colon + 1));
      cur.clear();
      if (*p == 0) break;
    } else if (*p != ' ') {
      cur += *p;
    }
  }
  return names;
}
template <class Args, class Call, class... M>
void detail_vary_each(std::vector<Case>& cases, const std::string& routine, const Args& base, Call call,
                      const char* list, M... members) {
  const std::vector<std::string> names = member_names(list);
  std::size_t k = 0;
  (vary(cases, routine, names[k++], base, members, call), ...);
}

}  // namespace test_support::sweep
