// A contour plot of a smooth field on a 500 x 500 grid with 20 levels, drawn by ps_contour
// into a file, against the case evaluation alone: for every cell and level the heights of
// its corners and centre and the cases of its four triangles, without joining or writing.
// The plots go into a folder of the bench's own, removed when it ends.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "qvplot/detail/contour.hpp"
#include "bench_dir.hpp"
#include "qvplot/qvplot.hpp"

namespace {

constexpr int side = 500;
constexpr int nlevels = 20;
constexpr long long cells_per_run = static_cast<long long>(side - 1) * (side - 1) * nlevels;

struct Field {
  std::vector<double> z, levels;
};

const Field& field() {
  static const Field f = [] {
    Field v;
    v.z.resize(static_cast<std::size_t>(side) * side);
    for (int j = 0; j < side; ++j)
      for (int i = 0; i < side; ++i) {
        const double x = -3 + 6.0 * i / (side - 1), y = -3 + 6.0 * j / (side - 1);
        v.z[static_cast<std::size_t>(i) + static_cast<std::size_t>(side) * j] =
            2 + std::sin(1.3 * x) * std::cos(0.9 * y) + 0.5 * std::exp(-(x * x + y * y));
      }
    for (int k = 0; k < nlevels; ++k) v.levels.push_back(1.0 + 2.2 * (k + 0.5) / nlevels);
    return v;
  }();
  return f;
}

std::filesystem::path bench_dir() { return bench_support::bench_dir("qvplot_contour_bench"); }

void BM_ps_contour(benchmark::State& state) {
  const std::string name = (bench_dir() / "ps_contour").string();
  const Field& f = field();
  for (auto _ : state) {
    state.PauseTiming();  // a fresh document with its frame per run
    qvplot::ps_init({.fileout = name});
    qvplot::ps_frame(1, -3, -3, 3, 3, {.xbl = 30, .ybl = 30, .xlen = 150, .ylen = 150});
    state.ResumeTiming();
    qvplot::ps_contour(1, side, side, f.z, f.levels);
    qvplot::ps_exit();
  }
  state.SetItemsProcessed(state.iterations() * cells_per_run);
}

void BM_contour_baseline(benchmark::State& state) {
  const Field& f = field();
  constexpr int im[4] = {0, 1, 1, 0}, jm[4] = {0, 0, 1, 1};
  for (auto _ : state) {
    long long sum = 0;
    for (double level : f.levels) {
      for (int j = side - 2; j >= 0; --j) {
        for (int i = 0; i + 1 < side; ++i) {
          double h[5];
          int sg[5];
          for (int m = 1; m <= 4; ++m)
            h[m] = f.z[static_cast<std::size_t>(i + im[m - 1]) + static_cast<std::size_t>(side) * (j + jm[m - 1])] - level;
          h[0] = 0.25 * (h[1] + h[2] + h[3] + h[4]);
          for (int m = 0; m < 5; ++m) sg[m] = h[m] > 0 ? 1 : h[m] < 0 ? -1 : 0;
          for (int m = 1; m <= 4; ++m) {
            const int m3 = m == 4 ? 1 : m + 1;
            sum += qvplot::detail::contour_cases[static_cast<std::size_t>(9 * (sg[m] + 1) + 3 * (sg[0] + 1) + sg[m3] + 1)];
          }
        }
      }
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * cells_per_run);
}

BENCHMARK(BM_ps_contour)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_contour_baseline)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
