// Speed of the beam tracer: a beam through a chain of N plates, against one plain 2x2
// ray-transfer matrix product per surface test.
#include <benchmark/benchmark.h>

#include "lucetra/lucetra.hpp"
#include "lucetra/tracer/detail/gaussian.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"

#include <string>
#include <vector>

namespace {

using namespace test_support::trace_fixture;

// A run with a beam, n plates of medium 1 along the x axis and a dump, read by input_c;
// printing off.
void plate_chain(int n) {
  static bool started = false;
  if (!started) {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm", .prt = "e"});
    started = true;
  } else {
    lucetra::lq_init({.pform = "LETTER_L", .plot = 0, .units = "mm"});
  }
  lucetra::lq_set({.iprsd = 0, .pstat = 0});
  std::vector<std::string> lines{"b 0., 0., 1.e-3"};
  for (int i = 0; i < n; ++i) {
    lines.push_back("c t, " + std::to_string(10 + 10 * i) + "., 0., rd=5., m=1 # P");
    lines.push_back("+ t, dx=5.");
  }
  lines.push_back("d d, " + std::to_string(20 + 10 * n) + "., 0., rd=5. # D");
  lucetra::input_c(lines);
}
int surfaces_searched() { return layout().ns - layout().nfos + 1; }

void BM_trace(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  plate_chain(n);
  long long segments = 0, tests = 0;
  for (auto _ : state) {
    lucetra::lq_reset();
    lucetra::lq_trace();
    const long long segs = tracer().irn + 1;
    segments += segs;
    tests += segs * surfaces_searched();
  }
  state.counters["segments"] = benchmark::Counter(static_cast<double>(segments), benchmark::Counter::kIsRate);
  state.counters["surface_tests"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kIsRate);
  state.counters["ns_per_test"] = benchmark::Counter(
      static_cast<double>(tests), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(tests / std::max<long long>(state.iterations(), 1)));
}
BENCHMARK(BM_trace)->Arg(16)->Arg(64)->Arg(256)->Complexity(benchmark::oN)->Unit(benchmark::kMicrosecond);

void BM_abcd_baseline(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const long long per_trace = static_cast<long long>(2 * n + 3) * (2 * n + 1 + 5);
  using namespace lucetra::detail;
  const lucetra::Matrix2 step = propagation_matrix(1.0, 1.5, 0.001);
  long long tests = 0;
  for (auto _ : state) {
    lucetra::Matrix2 m = unit_matrix();
    for (long long i = 0; i < per_trace; ++i) {
      m = multiply(m, step);
      benchmark::DoNotOptimize(m);
    }
    tests += per_trace;
  }
  state.counters["surface_tests"] = benchmark::Counter(static_cast<double>(tests), benchmark::Counter::kIsRate);
  state.counters["ns_per_test"] = benchmark::Counter(
      static_cast<double>(tests), benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
}
BENCHMARK(BM_abcd_baseline)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
