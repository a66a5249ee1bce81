// Speed of the beam tracer against a plain loop doing the same geometric work: a beam
// through a chain of N plates traced by lq_trace, and, for the same ray segments, a loop
// that intersects each segment's ray with every surface the tracer searches (line or
// circle hit, aperture test) and keeps the nearest hit ahead. Both report the time per
// segment beside the number of surfaces, so that the growth with layout size shows: in a
// chain of plates the segments grow with the surfaces, so the time per segment grows
// with N and a whole trace with N squared (the fit over the number of surfaces). The
// tracer also reports its time per trace as a multiple of the loop's, timed next to it
// in every iteration (median of the iterations).
#include <benchmark/benchmark.h>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_trace_fixture.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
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

// The surfaces the tracer searches (the outside frame included), and the rays of the
// segments it traced: start point and direction.
struct Plane {
  double x, y, cosag, sinag, c, rd;
  bool frame;  // a side of the outside frame, met only by a ray leaving the layout
};
struct Ray {
  double x, y, ag;
};
struct Scene {
  std::vector<Plane> surfaces;
  std::vector<Ray> rays;
};

Scene traced_scene() {
  lucetra::lq_reset();
  lucetra::lq_trace();
  const auto& s = layout();
  Scene scene;
  for (int n = s.nfos; n <= s.ns; ++n) {
    const auto& f = s.sf(n);
    scene.surfaces.push_back({f.x, f.y, f.cosag, f.sinag, f.c[0], f.rd, n < 0});
  }
  for (int i = 1; i <= tracer().irn; ++i) {
    const auto& from = s.rs(s.rs(i).ip);
    scene.rays.push_back({from.x2, from.y2, s.rs(i).ag});
  }
  return scene;
}

// The nearest hit ahead of the ray on any surface: in each surface's coordinates (depth
// along the normal, position along the surface) the ray is a line, met by a flat surface
// at depth 0 and by a curved one where the line meets the circle through the vertex, on
// the vertex's side of the centre; a hit counts within the aperture and ahead of the start.
double nearest_hit(const Ray& r, const std::vector<Plane>& surfaces) {
  const double cd = std::cos(r.ag), sd = std::sin(r.ag);
  double best = std::numeric_limits<double>::infinity();
  for (const Plane& f : surfaces) {
    const double c = cd * f.cosag + sd * f.sinag;    // direction along the normal
    if (std::abs(c) < 1e-3) continue;                // grazing
    if (f.frame && c < 0) continue;
    const double sn = sd * f.cosag - cd * f.sinag;   // direction along the surface
    const double dx = r.x - f.x, dy = r.y - f.y;
    const double p = dx * f.cosag + dy * f.sinag, q = dy * f.cosag - dx * f.sinag;
    double t;                                        // ray parameter of the hit
    if (f.c == 0.0) {
      t = -p / c;
    } else {
      // |(p + t c) - 1/rc, q + t sn|^2 = 1/rc^2 for the curvature rc = f.c
      const double pc = p - 1.0 / f.c;
      const double b = pc * c + q * sn, g = pc * pc + q * q - 1.0 / (f.c * f.c);
      const double disc = b * b - g;
      if (disc < 0) continue;
      const double root = std::sqrt(disc);
      const double t1 = -b - root, t2 = -b + root;
      const double depth1 = p + t1 * c;
      t = depth1 * f.c <= 1.0 ? t1 : t2;
      if ((p + t * c) * f.c > 1.0) continue;
    }
    if (t <= 1e-9 || t >= best) continue;
    if (std::abs(q + t * sn) > f.rd) continue;       // aperture
    best = t;
  }
  return best;
}

double surface_loop(const Scene& scene) {
  double sum = 0.0;
  for (const Ray& r : scene.rays) sum += nearest_hit(r, scene.surfaces);
  return sum;
}

void report(benchmark::State& state, const Scene& scene) {
  const double segments = static_cast<double>(scene.rays.size());
  state.counters["surfaces"] = static_cast<double>(scene.surfaces.size());
  state.counters["segments"] = segments;
  state.counters["time_per_segment"] =
      benchmark::Counter(segments * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
  state.SetComplexityN(static_cast<benchmark::IterationCount>(scene.surfaces.size()));
}

double seconds_since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_trace(benchmark::State& state) {
  plate_chain(static_cast<int>(state.range(0)));
  const Scene scene = traced_scene();
  std::vector<double> ratios;
  for (auto _ : state) {
    // The reset is no part of tracing, nor is the loop's run beside it.
    state.PauseTiming();
    lucetra::lq_reset();
    auto t0 = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(surface_loop(scene));
    const double baseline = seconds_since(t0);
    state.ResumeTiming();
    t0 = std::chrono::steady_clock::now();
    lucetra::lq_trace();
    ratios.push_back(seconds_since(t0) / baseline);
  }
  report(state, scene);
  if (!ratios.empty()) {
    auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
    std::nth_element(ratios.begin(), middle, ratios.end());
    state.counters["x_baseline"] = *middle;
  }
}
BENCHMARK(BM_trace)->RangeMultiplier(2)->Range(16, 256)->Complexity()->Unit(benchmark::kMicrosecond);

void BM_surface_loop_baseline(benchmark::State& state) {
  plate_chain(static_cast<int>(state.range(0)));
  const Scene scene = traced_scene();
  for (auto _ : state) benchmark::DoNotOptimize(surface_loop(scene));
  report(state, scene);
}
BENCHMARK(BM_surface_loop_baseline)->RangeMultiplier(2)->Range(16, 256)->Complexity()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
