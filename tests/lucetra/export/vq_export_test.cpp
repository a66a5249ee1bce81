#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/lucetra/export/vq_fixtures.hpp"

namespace {

using namespace vq_fixtures;

TEST(VqExport, Dump) {
  auto ch = run_layout_child("vq_dump", [] {
    no_vqcr();
    { TracedLayout L; Split S(L); lucetra::lq_vq({.file = "split"}); }
    { TracedLayout L; Interference S(L); lucetra::lq_vq({.file = "inter"}); lucetra::lq_vq({.file = "inter2"}); }
    { TracedLayout L; Nested S(L); lucetra::lq_vq({.file = "nested"}); }
    { TracedLayout L; TwoInARow S(L); lucetra::lq_vq({.file = "row"}); }
    { TracedLayout L; InsideLoop S(L); lucetra::lq_vq({.file = "inside"}); }
    for (auto n : {"split", "inter", "inter2", "nested", "row", "inside"}) expect_valid(std::string(n) + ".f90");
  }, 0, "");
  for (auto n : {"split", "inter", "inter2", "nested", "row", "inside"}) {
    std::printf("==== %s\n", n);
    for (auto& l : body(ch.dir + "/" + n + ".f90")) std::puts(l.c_str());
  }
  std::puts(ch.file("inter.f90").substr(0, 1400).c_str());
}

}  // namespace
