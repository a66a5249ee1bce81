// Binding tables: keys, replacing and appending, the sentinels, the references of bound
// character arrays, the limits and their messages; the index of keys against a search of the
// entries in order.
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::rtrim;

const std::string sentinel = lucetra::fixed_text("\x7f", 32);

int count(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto p = text.find(part); p != std::string::npos; p = text.find(part, p + 1)) ++n;
  return n;
}

TEST(Bindings, KeysAreComparedWithoutTrailingBlanks) {
  test_support::run_layout_child("bind_keys", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::bind_r("w", 1.5);
    lucetra::bind_r("w   ", 2.5);           // the same key
    lucetra::bind_r("W", 3.5);             // case counts
    lucetra::bind_r(" w", 4.5);            // a leading blank counts
    const auto& t = layout().bound_r;
    ASSERT_EQ(t.ub(), 3);
    EXPECT_EQ(t.entries[0].key, sentinel);
    EXPECT_DOUBLE_EQ(t.entries[1].real, 2.5);
    EXPECT_EQ(rtrim(t.entries[2].key), "W");
    EXPECT_EQ(rtrim(t.entries[3].key), " w");
    lucetra::bind_i("n", 1);
    lucetra::bind_i("n", 2);
    EXPECT_EQ(layout().bound_i.ub(), 1);
    EXPECT_EQ(layout().bound_i.entries[1].integer, 2);
    lucetra::bind_a("act", "rt");
    lucetra::bind_a("act ", "d");
    EXPECT_EQ(layout().bound_a.ub(), 1);
    EXPECT_EQ(layout().bound_a.entries[1].action, lucetra::fixed_text("d", 64));
  });
}

// A key longer than 32 characters never matches its cut entry: each binding warns and appends.
TEST(Bindings, LongKeysWarnOnEveryCall) {
  test_support::run_layout_child("bind_long_key", [] {
    lucetra::lq_init({.plot = 0});
    const std::string key(40, 'k');
    auto m = test_support::messages_of([&] {
      lucetra::bind_i(key, 1);
      lucetra::bind_i(key, 2);
    });
    EXPECT_EQ(count(m.others, "Key '" + key + "' truncated after 32 characters!"), 2) << m.others;
    EXPECT_EQ(count(m.others, "WARNING from LQ_BIND"), 2) << m.others;
    const auto& t = layout().bound_i;
    ASSERT_EQ(t.ub(), 2);
    EXPECT_EQ(t.entries[1].key, std::string(32, 'k'));
    EXPECT_EQ(t.entries[2].key, std::string(32, 'k'));
    EXPECT_EQ(t.entries[2].integer, 2);
  });
}

TEST(Bindings, ActionStringsUpTo64Characters) {
  test_support::run_layout_child("bind_action_ok", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::bind_a("a", std::string(64, 'r') + "    ");
    EXPECT_EQ(layout().bound_a.entries[1].action, std::string(64, 'r'));
  });
  auto child = test_support::run_layout_child(
      "bind_action_long",
      [] {
        lucetra::lq_init({.psout = "t"});
        lucetra::bind_a("a1 ", std::string(65, 'r'));
      },
      3, "FATAL ERROR in LQ_BIND.*Bound action string \\(here 'a1 '\\) must not be longer then64 characters!");
  EXPECT_NE(child.file("t.ps").find("%%EOF"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// The lines are referred to, not copied: a later change is seen; each call appends.
TEST(Bindings, CharacterArraysReferToTheCallersLines) {
  test_support::run_layout_child("bind_lines", [] {
    lucetra::lq_init({.plot = 0});
    static std::vector<std::string> mirror(3, std::string(128, ' '));
    static std::vector<std::string> other(1, std::string(128, 'o'));
    static std::array<std::array<char, 128>, 2> rows{};
    rows[1].fill('z');
    lucetra::bind_c("tt", mirror);
    lucetra::bind_c("tt", other);
    lucetra::bind_c("rows", rows);
    mirror[1].replace(0, 5, "s M1 ");
    const auto& t = layout().bound_c;
    ASSERT_EQ(t.ub(), 3);
    EXPECT_EQ(t.entries[1].lines.size(), 3);
    EXPECT_EQ(t.entries[1].lines.line(2).substr(0, 5), "s M1 ");
    EXPECT_EQ(t.entries[2].lines.line(1), other[0]);
    EXPECT_EQ(t.entries[3].lines.size(), 2);
    EXPECT_EQ(t.entries[3].lines.line(2), std::string(128, 'z'));
    // The sentinel refers to the two print-format lines.
    EXPECT_EQ(t.entries[0].key, sentinel);
    EXPECT_EQ(t.entries[0].lines.size(), 2);
    EXPECT_EQ(rtrim(t.entries[0].lines.line(1)), "rs s2 act rd ang w0t w2t z0t z2t pw lb");
  });
}

TEST(Bindings, LinesOfAnotherLengthAreFatal) {
  auto child = test_support::run_layout_child(
      "bind_lines_short",
      [] {
        lucetra::lq_init({.psout = "t"});
        static std::vector<std::string> lines(2, std::string(100, ' '));
        lucetra::bind_c("tt", lines);
      },
      3, "Bound character arrays \\(here 'tt'\\) must have a length of 128 characters!");
  EXPECT_NE(child.file("t.ps").find("%%EOF"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

TEST(Bindings, BindingBeforeTheFirstStart) {
  test_support::run_layout_child("bind_before", [] {
    lucetra::bind_r("x", 1.0);
    const auto& s = layout();
    ASSERT_EQ(s.bound_r.ub(), 1);
    EXPECT_EQ(s.bound_r.entries[0].key, sentinel);
    EXPECT_EQ(rtrim(s.bound_r.entries[1].key), "x");
    EXPECT_EQ(s.bound_i.ub(), -1);
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(s.bound_r.ub(), 1);          // no second sentinel
    EXPECT_EQ(s.bound_i.ub(), 0);
    EXPECT_EQ(s.bound_c.ub(), 0);
    EXPECT_EQ(s.bound_a.ub(), 0);
    EXPECT_EQ(s.bound_a.entries[0].key, sentinel);
    lucetra::bind_i("n", 3);
    lucetra::lq_init({.plot = 0});         // a further layout keeps the bindings
    EXPECT_EQ(s.bound_i.ub(), 1);
    lucetra::lq_exit();
    for (const auto* t : {&s.bound_a, &s.bound_c, &s.bound_r, &s.bound_i}) EXPECT_EQ(t->ub(), -1);
    lucetra::lq_init({.plot = 0});         // a new run creates the tables again
    for (const auto* t : {&s.bound_a, &s.bound_c, &s.bound_r, &s.bound_i}) {
      ASSERT_EQ(t->ub(), 0);
      EXPECT_EQ(t->entries[0].key, sentinel);
    }
  });
}

// A key of a letter and a number.
std::string numbered(char letter, int i) {
  std::string key(1, letter);
  key += std::to_string(i);
  return key;
}

// What a search of entries 1 .. ub() in order finds: the first entry of the key, trailing
// blanks ignored; the index must find the same entry.
const lucetra::bound_variable* first_in_order(const lucetra::detail::BindingTable& t, const std::string& key) {
  for (int i = 1; i <= t.ub(); ++i)
    if (lucetra::blank_equal(t.entries[static_cast<std::size_t>(i)].key, key)) return &t.entries[static_cast<std::size_t>(i)];
  return nullptr;
}

// A table grown far past its first size, with the keys where a look-up by index could part
// from the search in order: replaced keys early and late, keys that begin other keys, case
// and leading blanks, cut long keys, the sentinel's own key bound by a caller, and a
// character-array key bound twice.
TEST(Bindings, TheIndexFindsWhatTheSearchInOrderFinds) {
  test_support::run_layout_child("bind_index", [] {
    lucetra::lq_init({.plot = 0});
    // The expected real table: key as stored (trimmed) and value, in the order of first binding.
    std::vector<std::pair<std::string, double>> model;
    const auto bind = [&](const std::string& key, double value) {
      lucetra::bind_r(key, value);
      const std::string stored = rtrim(key.substr(0, std::min<std::size_t>(key.size(), 32)));
      for (auto& [k, v] : model)
        if (rtrim(key).size() <= 32 && k == stored) {
          v = value;
          return;
        }
      model.emplace_back(stored, value);
    };
    for (int i = 0; i < 3000; ++i) bind(numbered('k', i), i);
    const std::string long_key = std::string(32, 'L') + "tail";
    struct Case {
      const char* what;
      std::string key;
    };
    const std::vector<Case> cases = {
        {"first key, replaced", "k0"},
        {"a key in the middle, with trailing blanks", "k1500   "},
        {"the last key", "k2999"},
        {"a key that begins others (k1, k10, k100 ...)", "k1"},
        {"a new key that an old one begins", "k29990"},
        {"a new key that begins old ones", "k"},
        {"case counts", "K0"},
        {"a leading blank counts", " k0"},
        {"a key of 40 characters", long_key},
        {"its 32 characters", std::string(32, 'L')},
        {"the sentinel's key", "\x7f"},
    };
    for (int round = 0; round < 2; ++round)
      for (const Case& c : cases) bind(c.key, 10000.0 + round);
    const auto& t = layout().bound_r;
    ASSERT_EQ(t.ub(), static_cast<int>(model.size()));
    EXPECT_EQ(t.entries[0].key, sentinel) << "the sentinel stays";
    for (std::size_t i = 0; i < model.size(); ++i) {
      ASSERT_EQ(rtrim(t.entries[i + 1].key), model[i].first) << "entry " << i + 1;
      EXPECT_EQ(t.entries[i + 1].real, model[i].second) << model[i].first;
    }
    for (const Case& c : cases)
      EXPECT_EQ(t.find(c.key), first_in_order(t, c.key)) << c.what;
    for (const std::string& key : std::vector<std::string>{"k0", "k2999 ", "nobody", "", "\x7f", std::string(32, 'L') + "x"})
      EXPECT_EQ(t.find(key), first_in_order(t, key)) << "'" << key << "'";
    EXPECT_EQ(t.find(long_key), nullptr) << "a key longer than 32 characters equals none";

    // Character arrays: every binding appends; the first entry of a key is the one found.
    static std::vector<std::string> first(1, std::string(128, 'a')), second(1, std::string(128, 'b'));
    for (int i = 0; i < 100; ++i) lucetra::bind_c(numbered('c', i), second);
    lucetra::bind_c("tt", first);
    lucetra::bind_c("tt", second);
    const auto& c = layout().bound_c;
    ASSERT_NE(c.find("tt"), nullptr);
    EXPECT_EQ(c.find("tt"), &c.entries[101]);
    EXPECT_EQ(c.find("tt  ")->lines.line(1), first[0]);
  });
}

// A freed table starts a new index: a key of the run before is not found, and binding it
// again makes entry 1, not the entry it had.
TEST(Bindings, AFreedTableStartsANewIndex) {
  test_support::run_layout_child("bind_index_freed", [] {
    lucetra::lq_init({.plot = 0});
    for (int i = 0; i < 50; ++i) lucetra::bind_i(numbered('n', i), i);
    lucetra::lq_exit();
    EXPECT_EQ(layout().bound_i.find("n49"), nullptr) << "freed, before a new run";
    lucetra::lq_init({.plot = 0});
    const auto& t = layout().bound_i;
    EXPECT_EQ(t.find("n49"), nullptr);
    lucetra::bind_i("n49", 7);
    lucetra::bind_i("n49", 8);
    ASSERT_EQ(t.ub(), 1);
    EXPECT_EQ(t.find("n49"), &t.entries[1]);
    EXPECT_EQ(t.entries[1].integer, 8);
  });
}

}  // namespace
