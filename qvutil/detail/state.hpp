// Package state of qvutil: one object, reached only from the package's own files.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace qvutil::detail {

struct UnitSlot {
  std::FILE* stream = nullptr;
  bool owned = false;                  // closed by the table
  std::string name{};                  // the file's name in messages; empty: attached stream
  bool failed = false;                 // a write, flush or close failed: never written again
  bool caller_reports = false;         // a failure is only marked; the caller reports it
};

// An exit routine of a package above, run by every fatal message.
struct FatalEnd {
  void (*routine)();
  int floor;                           // higher floors run first
};

struct State {
  // call trace
  std::vector<std::string> safs;       // index 0 unused; 1..mnsf
  std::vector<std::int64_t> sfts;      // 0..mnsf
  int safc = 0;
  int mnsf = 0;
  int colt = 0;
  int no_saft = 0;
  int nsft = 0;
  int msft = 0;
  std::vector<std::string> sftn;       // 1..msft
  std::vector<int> sfnc;               // 0..msft
  std::vector<std::int64_t> sftt;      // 0..msft; element 0 the start count
  bool sftt_allocated = false;
  std::int64_t mtc = 0;
  std::string pid = std::string(8, ' ');  // process id of the memory report, right-aligned; blank until used

  // messages
  int u_norm = 6;
  int u_werm = 0;
  int rc = 0;

  // units
  std::vector<UnitSlot> units;         // index = unit number
  bool stdout_failed = false;          // the standard units' own failure marks
  bool stderr_failed = false;
  std::vector<FatalEnd> fatal_ends;    // registered by the packages that open documents
  bool fatal_ending = false;           // a fatal message is ending the process
  // The allocation guard, on while a package has a document or run open (see memory_guard.cpp).
  bool guarding = false;
  void* reserve = nullptr;             // memory given back when an allocation fails
  void (*host_new_handler)() = nullptr;     // the handlers in force before the guard
  void (*host_terminate)() = nullptr;
  bool at_exit = false;                // the process is in its exit handlers
  int gun_start = 10;
  bool gun_first = true;
  std::string dtz_cache;

  // command line
  std::vector<std::string> argv;
  bool argv_set = false;

  // numeric tools
  double s_rd = 0.0;

  // ---- minimum: state of the search under way (numeric tools) ----
  struct MinimumSearch {
    int iter = 0;                      // calls of the current search; 0: no search under way
    int status = 0;
    bool extended = false;             // bounds were just extended: the next call starts over
    double tol = 1e-6;
    double xl = 0.0, xu = 0.0;         // search bounds
    double a = 0.0, b = 0.0;           // current bracket
    double y = 0.0, fy = 0.0;          // best point and its value
    double w = 0.0, fw = 0.0;          // second best
    double v = 0.0, fv = 0.0;          // third best
    double d = 0.0, e = 0.0;           // last step and the step before it
    double ym = 0.0;                   // midpoint of the bracket
    double u = 0.0;                    // point handed to the caller last
  };
  MinimumSearch minimum;
  // ---- end of minimum ----
};

State& state();                        // never destroyed

}  // namespace qvutil::detail
