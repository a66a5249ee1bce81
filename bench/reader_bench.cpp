// Component-data lines read by input_c into the layout's stores, against a
// plain split of the same lines at commas with every number converted by
// std::from_chars. Both report lines per second; each reading also reports its
// time as a multiple of the split's, timed next to it in every iteration
// (median of the iterations), so that a change of machine speed between the
// benchmarks does not move the ratio. The reading is timed twice: warm, into
// stores grown by an earlier reading and reused after lq_reset(2), and cold,
// as a program reads once, into the fresh stores of a new run.
//
// Speed budget: the warm reading stays within 6 times the split (x_baseline of
// BM_read_lines_warm). The budget is on the warm reading because that one times
// the reading alone; the cold one adds the first growth of the stores, which the
// memory counter below follows. A machine-level trick (prefetching, forced
// inlining, vector instructions) is kept only where it alone is worth more than
// 10 % here.
//
// The cold reading also reports the layout's peak heap per line read
// (`peak_bytes_per_line`): the most bytes held at once from the start of the
// run to the end of the reading, counted by the allocation functions below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "lucetra/lucetra.hpp"

namespace {

// Bytes held on the heap now and at most since the last reset. The benchmarks
// run on one thread.
long long heap_now = 0, heap_peak = 0;

// Every allocation carries its size and alignment in a header just before it.
constexpr std::size_t header = 16;

void* counted_new(std::size_t n, std::size_t align) {
  const std::size_t a = std::max(align, header);
  const std::size_t total = (n + a + a - 1) / a * a;
  char* const raw = static_cast<char*>(std::aligned_alloc(a, total));
  if (raw == nullptr) throw std::bad_alloc();
  char* const p = raw + a;
  reinterpret_cast<std::size_t*>(p)[-2] = n;
  reinterpret_cast<std::size_t*>(p)[-1] = a;
  heap_now += static_cast<long long>(n);
  heap_peak = std::max(heap_peak, heap_now);
  return p;
}

void counted_delete(void* q) noexcept {
  if (q == nullptr) return;
  char* const p = static_cast<char*>(q);
  heap_now -= static_cast<long long>(reinterpret_cast<std::size_t*>(p)[-2]);
  std::free(p - reinterpret_cast<std::size_t*>(p)[-1]);
}

}  // namespace

void* operator new(std::size_t n) { return counted_new(n, header); }
void* operator new[](std::size_t n) { return counted_new(n, header); }
void* operator new(std::size_t n, std::align_val_t a) { return counted_new(n, static_cast<std::size_t>(a)); }
void* operator new[](std::size_t n, std::align_val_t a) { return counted_new(n, static_cast<std::size_t>(a)); }
void operator delete(void* p) noexcept { counted_delete(p); }
void operator delete[](void* p) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t) noexcept { counted_delete(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_delete(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { counted_delete(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { counted_delete(p); }

namespace {

constexpr int lines_per_run = 100000;

// b lines, component and surface lines with keyword parameters and small expressions.
const std::vector<std::string>& lines() {
  static const std::vector<std::string> v = [] {
    const std::string pattern[] = {
        "b x=1.5*2, y=-3.25, w=1.e-3, ag=45., p=2., m=0   # beam",
        "c rt, x=10.+2., y=5., rd=12.7, ag=30., rc=-50., r=0.99   # M1",
        "+ t, dx=5., rc=100., da=180.",
        "c t, 20., 0., 2.5, ag=(90-15)/2, c=0.01, t=0.95<90   # lens",
    };
    std::vector<std::string> l;
    l.reserve(lines_per_run);
    for (int i = 0; i < lines_per_run; ++i) l.push_back(pattern[i % 4]);
    return l;
  }();
  return v;
}

// The baseline: every line split at commas, every number converted.
double split_lines(const std::vector<std::string>& lines) {
  double sum = 0.0;
  for (const std::string& line : lines) {
    std::string_view rest = std::string_view(line).substr(2);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      std::string_view param = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const std::size_t eq = param.find('=');
      if (eq != std::string_view::npos) param = param.substr(eq + 1);
      while (!param.empty() && param.front() == ' ') param.remove_prefix(1);
      double v = 0.0;
      std::from_chars(param.data(), param.data() + param.size(), v);
      sum += v;
    }
  }
  return sum;
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

// Reads the lines once with the split timed beside it; the reading's time over the split's.
double timed_reading(benchmark::State& state) {
  state.PauseTiming();
  auto t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(split_lines(lines()));
  const double baseline = seconds_since(t0);
  state.ResumeTiming();
  t0 = std::chrono::steady_clock::now();
  benchmark::DoNotOptimize(lucetra::input_c(lines()));
  return seconds_since(t0) / baseline;
}

void report(benchmark::State& state, std::vector<double>& ratios) {
  state.SetItemsProcessed(state.iterations() * lines_per_run);
  if (!ratios.empty()) {
    auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["x_baseline"] = *middle;
  }
}

// A new run with printing and statistics off; a run still open is ended first, its stores released.
bool run_open = false;
void fresh_run() {
  if (run_open) lucetra::lq_exit();
  lucetra::lq_init({.plot = 0, .prt = "   "});
  lucetra::lq_set({.pstat = 0});
  run_open = true;
}

void BM_read_lines_warm(benchmark::State& state) {
  // One run for every iteration: the stores grow in a first reading and are reused after each reset.
  fresh_run();
  benchmark::DoNotOptimize(lucetra::input_c(lines()));
  std::vector<double> ratios;
  for (auto _ : state) {
    // The reset empties the stores for the next reading; it is no part of reading.
    state.PauseTiming();
    lucetra::lq_reset(2);
    state.ResumeTiming();
    ratios.push_back(timed_reading(state));
  }
  report(state, ratios);
}
BENCHMARK(BM_read_lines_warm)->Unit(benchmark::kMillisecond);

void BM_read_lines_cold(benchmark::State& state) {
  std::vector<double> ratios;
  ratios.reserve(1000);
  long long peak = 0;
  for (auto _ : state) {
    // A new run for every iteration, so that each reading grows fresh stores; starting
    // and ending the run is no part of reading.
    state.PauseTiming();
    if (run_open) lucetra::lq_exit();
    run_open = false;
    const long long before = heap_now;
    heap_peak = heap_now;
    fresh_run();
    state.ResumeTiming();
    ratios.push_back(timed_reading(state));
    peak = std::max(peak, heap_peak - before);
  }
  report(state, ratios);
  state.counters["peak_bytes_per_line"] = static_cast<double>(peak) / lines_per_run;
}
BENCHMARK(BM_read_lines_cold)->Unit(benchmark::kMillisecond);

void BM_split_lines_baseline(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(split_lines(lines()));
  state.SetItemsProcessed(state.iterations() * lines_per_run);
}
BENCHMARK(BM_split_lines_baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
