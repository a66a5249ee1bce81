// Parameter (p) lines that bind many names: a bound array of p lines, three names a line (an
// integer, a real and an action string), included by "I" into a fresh run, so that every name
// is new and appended to its binding table. The include's option part re-binds one name at
// the end of every p line, which looks a name up from the reader. Each size reports names per
// second; BM_names_growth reads 2,000 and 20,000 names in every iteration and reports the
// larger reading's time as a multiple of the smaller's (median of the iterations).
//
// Speed budget: 20,000 names within 20 times the time of 2,000 (x_2000 of BM_names_growth at
// most 20; ten times the names, so the look-up and the growth of a table must not grow with
// the table). Work on the binding tables stops when this budget is met.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"

namespace {

constexpr int names_per_line = 3;

// A parameter key of letters only (the reader's keys end at the first other character).
std::string letters(int k) {
  std::string t;
  do {
    t.push_back(static_cast<char>('a' + k % 26));
    k /= 26;
  } while (k > 0);
  return t;
}

// The p lines of n names, each 128 characters long as bind_c asks.
std::vector<std::string> name_lines(int names) {
  std::vector<std::string> lines;
  for (int i = 0; i < names; i += names_per_line) {
    const std::string k = letters(i / names_per_line), v = std::to_string(i);
    std::string line = "p i" + k + "=" + v + ", r" + k + "=" + v + ".5, a" + k + "=str";
    line.resize(128, ' ');
    lines.push_back(std::move(line));
  }
  return lines;
}

// One reading of the lines in a run of its own; the seconds the reading took. Starting and
// ending the run is no part of it.
double read_names(const std::vector<std::string>& lines) {
  lucetra::lq_init({.plot = 0, .prt = "   "});
  lucetra::lq_set({.pstat = 0});
  lucetra::bind_c("names", lines);
  const std::vector<std::string> include = {"I names, 0., 0., 0. % ra=2.5"};
  const auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(lucetra::input_c(include));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  lucetra::lq_exit();
  return seconds;
}

void BM_read_names(benchmark::State& state) {
  const auto lines = name_lines(static_cast<int>(state.range(0)));
  for (auto _ : state) state.SetIterationTime(read_names(lines));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_read_names)->Arg(2000)->Arg(20000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_names_growth(benchmark::State& state) {
  const auto small = name_lines(2000), large = name_lines(20000);
  std::vector<double> ratios;
  for (auto _ : state) {
    const double t_small = read_names(small);
    const double t_large = read_names(large);
    state.SetIterationTime(t_small + t_large);
    ratios.push_back(t_large / t_small);
  }
  auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["x_2000"] = *middle;
}
BENCHMARK(BM_names_growth)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
