// The message front end: the letter filter, messages to a named unit, fatal messages,
// and the library's integer texts.
#include <gtest/gtest.h>

#include <string>

#include "lucetra/lucetra.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;

// Each letter of the message letters lets its kind through; a missing one silences it.
TEST(LayoutMessages, LetterFilter) {
  test_support::run_layout_child("msg_filter", [] {
    const char* letters[] = {"nwe", "we ", "ne ", "nw ", "   "};
    for (const char* prt : letters) {
      layout().prt_ = prt;
      for (int kind = 0; kind <= 2; ++kind) {
        const std::string text = "message " + std::to_string(kind);
        auto m = test_support::messages_of([&] { lucetra::lq_msg(kind, text); });
        const bool want = std::string(prt).find("nwe"[kind]) != std::string::npos;
        const std::string& got = kind == 0 ? m.notes : m.others;
        EXPECT_EQ(got.find(text) != std::string::npos, want) << "prt '" << prt << "' kind " << kind;
        EXPECT_EQ(m.notes.size() + m.others.size() > 0, want) << "prt '" << prt << "' kind " << kind;
      }
    }
  });
}

// A hidden message still goes to the unit the caller names, and only there.
TEST(LayoutMessages, HiddenMessageToANamedUnit) {
  test_support::run_layout_child("msg_unit", [] {
    layout().prt_ = "ne ";
    qvutil::open_unit(70, "unit.txt", "w");
    lucetra::lq_msg(1, "to the unit", -70);
    lucetra::lq_msg(1, "dropped");
    qvutil::close_unit(70);
    EXPECT_NE(test_support::read_file("unit.txt").find("to the unit"), std::string::npos);
  }, 0, "^$");  // nothing on standard error
}

TEST(LayoutMessages, FatalMessagesAlwaysGoOut) {
  test_support::run_layout_child(
      "msg_fatal",
      [] {
        layout().prt_ = "   ";
        lucetra::lq_fatal("the end");
      },
      3, "FATAL ERROR.*the end");
}

TEST(LayoutMessages, IntegerTexts) {
  test_support::run_layout_child("msg_i2c", [] {
    EXPECT_EQ(lucetra::i2c(42), "42" + std::string(30, ' '));
    EXPECT_EQ(lucetra::i2c(-7).substr(0, 3), "-7 ");
    EXPECT_EQ(lucetra::i2c(42, "I+").substr(0, 4), "+42 ");
    EXPECT_EQ(lucetra::i2c(5, std::nullopt, "I+").substr(0, 3), "+5 ");
    EXPECT_EQ(lucetra::i2c(6).substr(0, 3), "+6 ");  // the new default stays
    EXPECT_EQ(lucetra::i2c(6, "I").substr(0, 2), "6 ");
  });
}

}  // namespace
