// Mutated surface lines, whole components among them, never crash or stall the
// completion of surfaces and the closing of components.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/surfaces_fuzz.hpp"
#include "tests/support/line_mutation.hpp"

namespace {

const std::vector<std::string> corpus = {
    "d rt, 0., 0., rd=12.7, c=0.02 # Mirror >>@lc9,-7",
    "+ t, c=0.01",
    "+ t, dx=9.5, da=180.0, rd=3.",
    "+ t, dm=5., c=-0.02, ft=100.",
    "+ t, x=5., y=-2., ag=-45.",
    "c t, 0., 0., 5., r1=0.3<90, t-12=0.7, r05=0.1, gf=1200.",
    "h n, 10., 0., rd=5., icc=-1, sc=3",
    "c rt, 0., 0., rd=5., r=0.6, t=0.6, rc=-4.",
    "d t, 0., 0., rd=5., c=0.2",
    "+ t, dx=2., c=0.2",
    "x",
    "o 1., , 3.",
};

const std::string alphabet = "cdhx+-.,=<>#@0123456789eErtdmagxyscf \t";

std::string mutate(const std::string& s, std::mt19937& rng) {
  return test_support::mutate_line(s, rng, {.alphabet = alphabet, .min_edits = 0, .max_edits = 4, .stretch = 6});
}

// Enough blocks to reach every branch many times, few enough to stay within a second
// under the sanitizers.
constexpr int blocks = 1500;
constexpr int lines_per_block = 12;

TEST(SurfacesRandomLines, MutatedComponentsDoNotCrash) {
  std::mt19937 rng(20261222);
  std::uniform_int_distribution<std::size_t> pick(0, corpus.size() - 1);
  int completed = 0;
  for (int b = 0; b < blocks; ++b) {
    std::string block;
    for (int i = 0; i < lines_per_block; ++i) block += mutate(corpus[pick(rng)], rng) + "\n";
    completed += surfaces_fuzz::run_one(block);
  }
  EXPECT_GT(completed, blocks * lines_per_block / 3);  // most lines reach the completion
}

}  // namespace
