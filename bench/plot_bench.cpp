// A curve of 1,000,000 points drawn by ps_plot as one polyline into a file, against
// the same coordinate texts (the relative moves in paper units, two decimals) written
// with snprintf and fwrite. The files go into a folder of the bench's own, removed when
// it ends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.hpp"
#include "qvplot/qvplot.hpp"

namespace {

constexpr int points = 1'000'000;

struct Curve {
  std::vector<double> x, y;
};

const Curve& curve() {
  static const Curve c = [] {
    Curve v;
    v.x.reserve(points);
    v.y.reserve(points);
    for (int k = 0; k < points; ++k) {
      v.x.push_back(10.0 * k / points);
      v.y.push_back(std::sin(k * 0.001) + 0.1 * std::cos(k * 0.037));
    }
    return v;
  }();
  return c;
}

std::filesystem::path bench_dir() { return bench_support::bench_dir("qvplot_plot_bench"); }

void BM_ps_plot(benchmark::State& state) {
  const std::string name = (bench_dir() / "ps_plot").string();
  const Curve& c = curve();
  for (auto _ : state) {
    state.PauseTiming();  // a fresh document with its frame per run
    qvplot::ps_init({.fileout = name});
    qvplot::ps_frame(1, 0, -1.2, 10, 1.2);
    state.ResumeTiming();
    qvplot::ps_plot(1, points, {.xv = c.x, .yv = c.y});
    qvplot::ps_exit();
  }
  state.SetItemsProcessed(state.iterations() * points);
}

void BM_plot_baseline(benchmark::State& state) {
  const std::string name = (bench_dir() / "baseline.ps").string();
  const Curve& c = curve();
  // The scales of the frame above: 2000 paper units over 10, 1400 over 2.4.
  const double fx = 2000.0 / 10, fy = 1400.0 / 2.4;
  for (auto _ : state) {
    state.PauseTiming();
    std::FILE* f = std::fopen(name.c_str(), "w");
    state.ResumeTiming();
    char buf[64];
    for (int k = 1; k < points; ++k) {
      int n = std::snprintf(buf, sizeof buf, " %.2f %.2f", fx * (c.x[k] - c.x[k - 1]), fy * (c.y[k] - c.y[k - 1]));
      std::fwrite(buf, 1, static_cast<std::size_t>(n), f);
      if (k % 4 == 0) std::fputc('\n', f);
    }
    std::fclose(f);
  }
  state.SetItemsProcessed(state.iterations() * points);
}

BENCHMARK(BM_ps_plot)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_plot_baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
