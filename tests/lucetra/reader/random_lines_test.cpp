// Malformed lines never crash or stall the line parser and the evaluators:
// mutated lines from a small corpus, and a few long pathological lines.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "fuzz/reader_fuzz.hpp"
#include "tests/support/line_mutation.hpp"

namespace {

const std::vector<std::string> corpus = {
    "b -2815.,  304.8,  2.1, 3.27, 0.   # Input beam",
    "d @a,  0.,  0.,  rd=25.4,  ag=0., c=cc, r=rr #Mirror@lc9,-7",
    "+ t, dx=9.5, da=180.0",
    "i mirror, 725.0, 508.0, 46.6   % a=r   # M4 >>@cc35,25",
    "c t, 0., 0., 5., r1=0.3<90, t-12=0.7, rct=2*(a+3)/n",
    "x n=2, rix=[1.45, 1.5], abs=(/0.01/), rgb=[1,0.8,0.8], uni='mm deg', pri='rs s2'",
    "p a=str, cc=0., rr=1.0, n=3",
    "o 1., , 3.",
    "b x=2**3**2, y=-(1+2, w=1e-3, p=4, m=n*2",
    "e",
};

// Characters that mean something to the language, and a few that do not.
const std::string alphabet = "bcdehiIopx+-*/()[]<>,=#%!@'\" \t\r.0123456789eEdD_aznrt$\x7f\x01";

std::string mutate(const std::string& s, std::mt19937& rng) {
  return test_support::mutate_line(s, rng, {.alphabet = alphabet, .min_edits = 1, .max_edits = 6, .stretch = 8});
}

// Enough mutated lines to reach every branch many times, few enough to stay
// within a second under the sanitizers.
constexpr int mutated_lines = 20000;

TEST(RandomLines, MutatedLinesDoNotCrash) {
  std::mt19937 rng(20261221);
  std::uniform_int_distribution<std::size_t> pick(0, corpus.size() - 1);
  std::string block;
  for (int i = 0; i < mutated_lines; ++i) {
    std::string line = mutate(corpus[pick(rng)], rng);
    reader_fuzz::run_one(line);
    block += line;
    block += '\n';
    if (i % 100 == 99) {  // also as a block of lines
      reader_fuzz::run_one(block);
      block.clear();
    }
  }
}

TEST(RandomLines, LongPathologicalLines) {
  const std::size_t n = 200000;
  const std::vector<std::string> lines = {
      "b " + std::string(n, '('),
      "b x=" + std::string(n, '(') + "1" + std::string(n, ')'),
      "c t, 0, 0, rd=" + std::string(n, '-') + "1",
      "c t, 0, 0, rd=1e" + std::string(n, '+'),
      "x rix=[" + std::string(n, ',') + "]",
      "p " + std::string(n, '='),
      "i " + std::string(n, '%') + "#",
      "b " + std::string(n, '\''),
      "c " + std::string(n, ' ') + "a b",
      "b " + std::string(n, 'a'),
  };
  for (const auto& l : lines) reader_fuzz::run_one(l);
}

}  // namespace
