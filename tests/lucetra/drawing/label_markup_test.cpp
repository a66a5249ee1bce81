// Surface labels read from component data whose mark-up holds a malformed font size: the
// size is ignored with an error, the label is drawn in its own size, and the page renders.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;

TEST(LabelMarkup, MalformedFontSizesInLabelsKeepThePage) {
  struct Case {
    const char* what;
    const char* label;  // the label text and position after "#"
  };
  const Case cases[] = {
      {"a size of a letter and a brace", "M\\fsa{@cc0,18"},
      {"a size of a letter before a symbol", "M\\fsi{\\alpha}@cc0,18"},
      {"a size of zero, right-aligned", "M\\fs0 x@rc0,18"},
      {"a negative size, left-aligned", "M\\fs-2 x@lc0,18"},
  };
  int k = 0;
  for (const auto& c : cases) {
    const std::string name = "label_markup_" + std::to_string(k++);
    const auto child = test_support::run_layout_child(
        name,
        [&c] {
          lucetra::lq_init({.pform = "A4_L", .units = "mm", .psout = "layout"});
          lucetra::lq_frame(-40, -60, 160, 60, {.scale = 1.0});
          const std::vector<std::string> lines = {"c t, 50., 0., rd=10. # " + std::string(c.label),
                                                  "+ t, dx=5., da=180."};
          lucetra::input_c(lines);
          test_support::require(layout().noc == 1, "one component");
          lucetra::lq_surf({.lw = 0.3});
          lucetra::lq_exit();
        },
        0, "Size of the control sequence \\\\fs cannot be drawn!  Ignored.");
    const std::string ps = child.dir + "/layout.ps";
    EXPECT_RENDERS(ps);
    const std::string text = test_support::read_file(ps);
    const auto tokens = test_support::ps_tokens(text);
    EXPECT_NE(text.find("(M)S"), std::string::npos) << c.what << ": the label is drawn";
    EXPECT_EQ(text.find("(M)S"), text.rfind("(M)S")) << c.what << ": once";
    // No font size of zero, in a font selection or in the box size.
    for (std::size_t i = 1; i < tokens.size(); ++i) {
      const bool size = tokens[i] == "SF" || (tokens[i] == "def" && i >= 2 && tokens[i - 2] == "/fs");
      if (size) {
        EXPECT_GT(std::stod(tokens[i - 1]), 0.0) << c.what << " at token " << i;
      }
    }
  }
}

}  // namespace
