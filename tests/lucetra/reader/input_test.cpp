// The reader wired to the layout: files, standard input and arrays read into
// the stores, with their notices, errors and fatal messages. Every case runs in
// a fresh process with standard input from /dev/null.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

#include "lucetra/lucetra.hpp"
#include "qvplot/qvplot.hpp"
#include "qvutil/qvutil.hpp"
#include "tests/support/lucetra_child.hpp"
#include "tests/support/lucetra_state.hpp"
#include "tests/support/support.hpp"

namespace {

using test_support::layout;
using test_support::messages_of;
using test_support::run_layout_child;

const std::string data_dir = std::string(TEST_DATA_DIR) + "/reader/data/";

// Copies a fixture into the child's working directory under a name of its own.
void copy_fixture(const std::string& fixture, const std::string& as) {
  std::filesystem::copy_file(data_dir + fixture, as, std::filesystem::copy_options::overwrite_existing);
}

constexpr double deg = std::numbers::pi / 180;

// The example b line: position, radii, angle in radians, amplitude, medium,
// name; the notice names the file without its "./".
TEST(ReaderInput, ExampleBeamFromAFile) {
  for (const std::string name : {"a.lqd", "./a.lqd"}) {
    run_layout_child("input_beam", [&] {
      copy_fixture("beam.lqd", "a.lqd");
      lucetra::lq_init({.plot = 0, .units = "mm deg"});
      int nb = 0;
      const auto m = messages_of([&] { nb = lucetra::input_f(name); });
      EXPECT_EQ(nb, 1);
      EXPECT_NE(m.notes.find("Input of optical component data from file 'a.lqd'"), std::string::npos) << m.notes;
      EXPECT_EQ(m.others, "");
      const lucetra::input_beam& b = layout().bm(1);
      EXPECT_DOUBLE_EQ(b.x, -2815.0);
      EXPECT_DOUBLE_EQ(b.y, 304.8);
      EXPECT_DOUBLE_EQ(b.w[0], 2.1);
      EXPECT_DOUBLE_EQ(b.w[1], 2.1);
      EXPECT_DOUBLE_EQ(b.ag, 3.27 * deg);
      EXPECT_EQ(b.c[0], 0.0);
      EXPECT_EQ(b.c[1], 0.0);
      EXPECT_EQ(b.a, lucetra::complex(1.0, 0.0));
      EXPECT_EQ(b.med, 0);
      EXPECT_EQ(b.nm, lucetra::fixed_text("# Input beam", 80));
      EXPECT_EQ(layout().nmd, 1);
      EXPECT_EQ(layout().medu(1), 0);
    });
  }
}

// A file named directly that does not exist: the error at once, no prompt,
// and the reading goes on with what follows. A missing include names the line
// that asked for it; the top-level file has no such line.
TEST(ReaderInput, MissingFileNamedDirectly) {
  run_layout_child("input_missing", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {"b 0., 0., 1.e-3", "i nowhere.lqd", "b 1., 0., 1.e-3"};
    const auto m = messages_of([&] {
      EXPECT_EQ(lucetra::input_f("b.lqd"), 0);
      EXPECT_EQ(lucetra::input_c(lines), 2);
    });
    EXPECT_NE(m.others.find("File \"b.lqd\" not found or cannot be opened!  Skipped.\n *** ERROR"), std::string::npos)
        << m.others;
    EXPECT_NE(m.others.find("File \"nowhere.lqd\" not found or cannot be opened!  Skipped.\n"
                            "     Found at index 2 of input character array."),
              std::string::npos)
        << m.others;
    EXPECT_EQ(m.notes.find("Enter filename"), std::string::npos) << m.notes;
  });
}

// A name from the command line that does not exist asks once; the end of
// standard input is an empty answer, which is then not found either.
TEST(ReaderInput, CommandLineNameAsksOnce) {
  run_layout_child("input_prompt", [] {
    const char* argv[] = {"tov6_zuzire"};
    qvutil::set_command_line(1, argv);
    lucetra::lq_init({.plot = 0});
    const auto m = messages_of([] { EXPECT_EQ(lucetra::input_f(""), 0); });
    EXPECT_NE(m.notes.find("File \"tov6_zuzire.lqd\" not found or cannot be opened!"), std::string::npos) << m.notes;
    // The prompt's bell reaches terminals only.
    EXPECT_NE(m.notes.find("Enter filename for optical component data: "), std::string::npos) << m.notes;
    EXPECT_EQ(m.notes.find('\a'), std::string::npos) << m.notes;
    EXPECT_NE(m.others.find("File \"\" not found or cannot be opened!  Skipped."), std::string::npos) << m.others;
  });
}

TEST(ReaderInput, CommandLineNameIsRead) {
  run_layout_child("input_argument", [] {
    copy_fixture("beam.lqd", "tov6_zuzire.lqd");
    copy_fixture("beam.lqd", "second.lqd");
    const char* argv[] = {"tov6_zuzire", "x", "second.lqd"};
    qvutil::set_command_line(1, argv);
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(lucetra::input_f(" "), 1);
    qvutil::set_command_line(3, argv);
    const auto m = messages_of([] { EXPECT_EQ(lucetra::input_f("2"), 2); });
    EXPECT_NE(m.notes.find("from file 'second.lqd'"), std::string::npos) << m.notes;
  });
}

// Completion of beams with missing parts, the negative power, an incomplete
// line; dropped beams leave no gap in the numbering.
TEST(ReaderInput, BeamsWithMissingParts) {
  run_layout_child("input_beam_parts", [] {
    copy_fixture("incomplete_beams.lqd", "parts.lqd");
    lucetra::lq_init({.plot = 0});
    int nb = 0;
    const auto m = messages_of([&] { nb = lucetra::input_f("parts.lqd"); });
    EXPECT_EQ(nb, 2);
    const std::string at = " on line ";
    const std::string of = " of input file 'parts.lqd'.";
    const std::string& o = m.others;
    auto has = [&](const std::string& text) {
      EXPECT_NE(o.find(text), std::string::npos) << text << "\n" << o;
    };
    has("Specification of X position missing!");
    has(at + "2" + of);
    has("Radius of initial beam must be specified in both,");
    has("tangential and sagittal plane!  Ignored.");
    has(at + "3" + of);
    has("Radius of initial beam must not be <= zero!  Ignored.");
    has("Negative power of input beam!  Beam ignored.");
    has(at + "5" + of);
    has("Incomplete" + at + "7" + of + "  Ignored!");
    const lucetra::input_beam& b1 = layout().bm(1);
    EXPECT_EQ(b1.x, 0.0);
    EXPECT_EQ(b1.y, 5.0);
    const lucetra::input_beam& b2 = layout().bm(2);
    EXPECT_EQ(b2.x, 1.0);
    EXPECT_EQ(b2.a, lucetra::complex(2.0, 0.0));
    EXPECT_EQ(b2.nm, lucetra::fixed_text("# second", 80));
  });
}

// Array locations: named arrays quote the name, unnamed ones end with the
// description's own point.
TEST(ReaderInput, ErrorsInArraysNameTheirIndex) {
  run_layout_child("input_array_index", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {"# first", "b 0., 0., 1.e-3", "b 0., 0."};
    const auto m = messages_of([&] {
      lucetra::input_c(lines);
      lucetra::input_c(lines, std::nullopt, std::nullopt, "'mirror'");
    });
    EXPECT_NE(m.others.find("Found at index 3 of input character array."), std::string::npos) << m.others;
    EXPECT_NE(m.others.find("Found at index 3 of input character array 'mirror'."), std::string::npos) << m.others;
    EXPECT_NE(m.notes.find("Input of optical component data from character array."), std::string::npos) << m.notes;
    EXPECT_NE(m.notes.find("Input of optical component data from character array 'mirror'"), std::string::npos);
    EXPECT_EQ(layout().nb, 2);
  });
}

// The fatal syntax cases: status 3 with the exact message and location text.
TEST(ReaderInput, FatalSyntax) {
  struct Case {
    const char* what;
    const char* line;
    const char* message;  // a regular expression over standard error
  };
  const Case cases[] = {
      {"keyword missing", "c t, 0., 0., 5., x=1., 3.", "Keyword missing at index 1 of input character array 'syn'\\."},
      {"illegal key", "c t, 1., 2., magnif=3", "Illegal key \"mag\" at index 1 of input character array 'syn'\\."},
      {"surplus position", "o 1., 2., 3., 4., 5., 6.", "Illegal key \"\" at index 1 of input character array 'syn'\\."},
      {"illegal component code", "B 0., 0., 1.", "Illegal component code 'B'!.*Found at index 1 of input character array 'syn'\\."},
      {"missing comma", "c t, 0, 0, 5r=1",
       "Occured at index 1 of input character array 'syn' after parameter #4\\.  Missing comma\\?"},
      {"tokens not joined", "c t, 0, 0, rd=5 r=1", "Missing comma\\?"},
      {"primary surface missing", "+ t", "Specification of primary surface missing!.*Found at index 1"},
      {"zero wavefront radius", "b 0., 0., 1.e-3, rc=0.", "Radius of wavefront curvature must not be zero!"},
      {"integer key given a real", "b 0., 0., 1.e-3, m=1.5", "Occured at index 1 of input character array 'syn'"},
      {"division close to zero", "b 1./1e-15, 0., 1.e-3", "Occured at index 1 of input character array 'syn'.*Denominator"},
      {"undefined name", "b q, 0., 1.e-3", "Undefined name"},
      {"integer zero to a negative power", "b 0., 0., 1.e-3, m=0**(0-1)",
       "Occured at index 1 of input character array 'syn'\\.  Denominator is zero!"},
      {"unreadable item", "x pri='abc", "Occured at index 1 of input character array 'syn' at or before parameter \"pri\""},
      {"unreadable order suffix", "x n+=2, rix=[1.45, 1.5],w3 abs=[0.01]",
       "Occured at index 1 of input character array 'syn'\\..*Diffraction order in key \"n\\+\" must be a digit!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    run_layout_child(
        "input_fatal",
        [&] {
          lucetra::lq_init({.plot = 0});
          const std::vector<std::string> lines = {c.line};
          lucetra::input_c(lines, std::nullopt, std::nullopt, "'syn'");
        },
        3, c.message);
  }
}

// A value that is not finite ends the reading with the conversion message of
// its parameter, as the literal 1e999 does, whichever way the value is read.
TEST(ReaderInput, ValuesThatAreNotFiniteAreFatal) {
  struct Case {
    const char* what;
    const char* line;
    const char* key;
  };
  const Case cases[] = {
      {"literal out of range", "b 0., 0., 1e999", "w"},
      {"overflowing angle", "c r, 0., 0., rd=1., ag=-1e308*10", "ag"},
      {"difference of infinities", "c r, x=1e300*1e300-1e300*1e300, y=0., rd=1.", "x"},
      {"power that overflows", "b 0., 0., 2**2000", "w"},
      {"phase after the power", "c r, 0., 0., rd=1., r=1.<1e308*10", "r"},
      {"bound value times a number", "b huge*10, 0., 1.e-3", "x"},
      {"wavelength", "x lam=1e308*10", "lam"},
      {"long exponent", "b 0, 0, 1.e999999999999-3", "w"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string message =
        std::string("Occured at index 1 of input character array 'syn' at or before parameter \"") + c.key + "\"";
    run_layout_child(
        "input_not_finite",
        [&] {
          lucetra::lq_init({.plot = 0});
          lucetra::bind_r("huge", 1e308);
          const std::vector<std::string> lines = {c.line};
          lucetra::input_c(lines, std::nullopt, std::nullopt, "'syn'");
        },
        3, message.c_str());
  }
  // An option item that re-binds a real name through its expression.
  run_layout_child(
      "input_not_finite_option",
      [] {
        static const std::vector<std::string> part = {lucetra::fixed_text("p cc=1.", 128),
                                                      lucetra::fixed_text("c r, 0., 0., rd=1., c=cc", 128)};
        lucetra::lq_init({.plot = 0});
        lucetra::bind_c("part", part);
        lucetra::input_c(std::vector<std::string>{"i part % cc=1e308*10"});
      },
      3, "Occured at index 1 of input character array 'part' at or before parameter \"cc\"");
}

// The half aperture of a component line is checked as the layout length it
// becomes: an include with a magnification of 0 or below makes a positive rd
// fatal.
TEST(ReaderInput, ApertureCheckedAfterTheMagnification) {
  struct Case {
    const char* what;
    const char* include;
    const char* surface;
  };
  const Case fatal[] = {
      {"magnification 0", "i part, 0., 0., 0., 0.", "c r, 0., 0., rd=1."},
      {"negative magnification", "i part, mag=-2", "c r, 0., 0., 1.5"},
      {"radius as a small expression", "i part, mag=0", "c r, 0., 0., rd=1.+1."},
      {"radius as a power", "i part, mag=0", "c r, 0., 0., rd=2**1"},
  };
  for (const Case& c : fatal) {
    SCOPED_TRACE(c.what);
    run_layout_child(
        "input_aperture_mag",
        [&] {
          static std::vector<std::string> part;
          part = {lucetra::fixed_text(c.surface, 128)};
          lucetra::lq_init({.plot = 0});
          lucetra::bind_c("part", part);
          lucetra::input_c(std::vector<std::string>{c.include});
        },
        3, "Radius of component surface must not be <= zero!.*Found at index 1 of input character array 'part'");
  }
  run_layout_child("input_aperture_mag_ok", [] {
    static const std::vector<std::string> part = {lucetra::fixed_text("c r, 0., 0., rd=-1.5", 128)};
    lucetra::lq_init({.plot = 0});
    lucetra::bind_c("part", part);
    lucetra::input_c(std::vector<std::string>{"i part, mag=-2"});
    ASSERT_EQ(layout().ns, 1);
    EXPECT_DOUBLE_EQ(layout().sf(1).rd, 3.0);
  });
}

// Expressions through the reader: bound names under the reading's prefix, the
// operator rules, unmatched brackets.
TEST(ReaderInput, ExpressionsInLines) {
  struct Case {
    const char* what;
    const char* x;
    double want;
  };
  const Case cases[] = {
      {"precedence", "2+3*4", 14},
      {"power left to right", "2**3**2", 64},
      {"unary minus on a power", "-2**2", 4},
      {"operator run", "2*-3", -1},
      {"unclosed bracket", "(1+2", 3},
      {"unmatched bracket ends the value", "1)+5", 1},
      {"bound real", "aa*2", 5},
      {"divisor above the limit", "3e-15/3e-15", 1},
  };
  run_layout_child("input_expressions", [&] {
    lucetra::lq_init({.plot = 0});
    lucetra::bind_r("aa", 2.5);
    std::vector<std::string> lines;
    for (const Case& c : cases) lines.push_back(std::string("b ") + c.x + ", 0., 1.e-3");
    EXPECT_EQ(lucetra::input_c(lines), static_cast<int>(std::size(cases)));
    for (std::size_t i = 0; i < std::size(cases); ++i)
      EXPECT_DOUBLE_EQ(layout().bm(static_cast<int>(i) + 1).x, cases[i].want) << cases[i].what;
  });
}

// Surprising rules kept on purpose: the character before "#" is not read, and
// an empty parameter ends the parameters.
TEST(ReaderInput, RegionRules) {
  run_layout_child("input_region", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {"o 1., , 3.", "b 0., 0., w=25.4#M1", "o", "b 0., 0., 1., # M2"};
    const auto m = messages_of([&] { lucetra::input_c(lines); });
    // The unread character is named, once: a blank before "#" is the usual form.
    EXPECT_EQ(m.others,
              " *** WARNING from LQ_INPUT:\n     Character '4' right before the label's '#' is not read!\n"
              "     Found at index 2 of input character array." + std::string(43, ' ') + "\n");
    EXPECT_DOUBLE_EQ(layout().bm(1).x, 1.0);  // xo = 1, ag not read
    EXPECT_DOUBLE_EQ(layout().bm(1).ag, 0.0);
    EXPECT_DOUBLE_EQ(layout().bm(1).w[0], 25.0);
    EXPECT_EQ(layout().bm(1).nm, lucetra::fixed_text("#M1", 80));
    EXPECT_DOUBLE_EQ(layout().bm(2).x, 1.0);  // a bare o line keeps its origin
  });
}

// Includes nest: the included file starts at the include's origin and angle,
// its medium numbers are offset, the depth returns to none, and a file
// included many times does not use up the units.
TEST(ReaderInput, IncludesNestAndCloseTheirUnits) {
  run_layout_child("input_include", [] {
    copy_fixture("outer.lqd", "outer.lqd");
    copy_fixture("inner.lqd", "inner.lqd");
    lucetra::lq_init({.plot = 0});
    const auto m = messages_of([] { EXPECT_EQ(lucetra::input_f("outer.lqd"), 3); });
    EXPECT_NE(m.others.find("File \"missing_part.lqd\" not found"), std::string::npos) << m.others;
    const lucetra::input_beam& inner = layout().bm(2);
    EXPECT_NEAR(inner.x, 10.0, 1e-12);
    EXPECT_NEAR(inner.y, 1.0, 1e-12);
    EXPECT_NEAR(inner.ag, 90 * deg, 1e-12);
    EXPECT_EQ(inner.med, 3);  // m=2 plus the media count at the start of the include (mnom 1)
    EXPECT_NEAR(layout().bm(3).x, 1.0, 1e-12);  // the including reading keeps its origin
    EXPECT_EQ(layout().bm(3).ag, 0.0);
    std::vector<std::string> many(200, "i inner.lqd");
    lucetra::input_c(many);
    EXPECT_EQ(layout().nb, 203);
  });
}

// An array that includes itself ends with a message, not an exhausted stack.
TEST(ReaderInput, SelfIncludeIsFatal) {
  run_layout_child(
      "input_self",
      [] {
        static const std::vector<std::string> lines = {lucetra::fixed_text("i loop", 128)};
        lucetra::lq_init({.plot = 0});
        lucetra::bind_c("loop", lines);
        lucetra::input_c(lines);
      },
      3, "Includes nested deeper than 64 readings!");
}

// A file record is read in chunks with bounded memory: an endless record (an include of
// /dev/zero, or of a file that links to it) gets the message of its content at once, and a
// record longer than the reader takes is refused; the run and its document end either way.
TEST(ReaderInput, EndlessAndBinaryRecordsEndTheRunWithTheirMessage) {
  struct Case {
    const char* what;
    const char* dir;
    std::function<void()> make;        // writes the files the reading takes
    const char* message;
  };
  const Case cases[] = {
      {"include of /dev/zero", "input_endless_zero", [] { test_support::write_file("a.lqd", "i /dev/zero\n"); },
       "Illegal component code '"},
      {"included file links to /dev/zero", "input_endless_link",
       [] {
         test_support::write_file("a.lqd", "i zero.lqd\n");
         std::filesystem::create_symlink("/dev/zero", "zero.lqd");
       },
       "Illegal component code '"},
      {"NUL byte in the label of an endless record", "input_endless_label",
       [] {
         test_support::write_file("a.lqd", "c rt, 0., 0. # M1" + std::string(1, '\0') + std::string(9000, 'y'));
       },
       "Line holds a NUL character: no text!  Aborted\\.\n     Found on line 1 of input file 'a.lqd'\\."},
      {"record longer than the reader takes", "input_endless_long",
       [] { test_support::write_file("a.lqd", "c rt, 0., 0." + std::string(qvutil::max_record_length, ' ') + "\n"); },
       "Line longer than 1048576 characters!  Aborted\\.\n     Found on line 1 of input file 'a.lqd'\\."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto child = run_layout_child(
        c.dir,
        [&] {
          c.make();
          lucetra::lq_init({.units = "mm", .psout = "t"});
          lucetra::lq_frame(-50, -50, 50, 50, {.scale = 1.0});
          lucetra::input_f("a.lqd");
        },
        3, c.message);
    EXPECT_RENDERS(child.dir + "/t.ps");
  }
}

// An allocation that fails inside a reading is the fatal message of character arrays, not an
// exception that leaves the reader; the document is ended.
TEST(ReaderInput, AFailedAllocationIsFatalAndEndsTheDocument) {
#if defined(__SANITIZE_ADDRESS__)
  // The address sanitizer's allocator ends the process itself when memory runs out.
  GTEST_SKIP() << "no failing allocation under the address sanitizer";
#endif
  const auto child = run_layout_child(
      "input_no_memory",
      [] {
        lucetra::lq_init({.units = "mm", .psout = "t"});
        lucetra::lq_frame(-50, -50, 50, 50, {.scale = 1.0});
        const std::vector<std::string> lines = {"c rt, 0., 0." + std::string(std::size_t{256} << 20, ' ')};
        // Room for the reading's small needs, not for a copy of the line.
        rlimit limit{};
        getrlimit(RLIMIT_AS, &limit);
        long pages = 0;
        if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
          if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
          std::fclose(f);
        }
        limit.rlim_cur = static_cast<rlim_t>(pages) * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64 << 20);
        if (pages == 0 || setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
        lucetra::input_c(lines);
      },
      3, "FATAL ERROR in LQ_INPUT(.|\n)*\\(Re\\)Allocation of character array failed!");
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// Standard input read to its end (here /dev/null: nothing).
TEST(ReaderInput, StandardInput) {
  run_layout_child("input_stdin", [] {
    lucetra::lq_init({.plot = 0});
    const auto m = messages_of([] { EXPECT_EQ(lucetra::input_f("*"), 0); });
    EXPECT_NE(m.notes.find("Input of optical component data from file '*'"), std::string::npos) << m.notes;
  });
}

TEST(ReaderInput, ReadingBeforeInit) {
  run_layout_child(
      "input_no_init", [] { lucetra::input_c(std::vector<std::string>{"b 0., 0., 1."}); }, 3,
      "Call of LQ_INIT missing!  Aborted.");
}

}  // namespace

namespace {

// Component and surface lines open their records; d and h take at most two
// surfaces; a one-surface d is reported when the next component opens and at
// the end of the reading.
TEST(ReaderInput, ComponentsAndSurfaces) {
  run_layout_child("input_components", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {
        "d rt, 0., 0., rd=12.7 # Mirror", "+ t", "+ t",  // third surface of a d
        "d r, 10., 0., rd=5. # Lone",                      // one surface, then a new component
        "c t, 20., 0., 3., r=0.3, t=0.7",                  // c takes any number
        "+ t, dx=1.", "+ t, dx=2.", "h t, 30., 0., 2.", "d t, 40., 0., 2. # End"};
    const auto m = messages_of([&] { lucetra::input_c(lines, std::nullopt, std::nullopt, "'parts'"); });
    const std::string& o = m.others;
    EXPECT_NE(o.find("More than 2 surfaces for component type \"d\" or \"h\"! Surface ignored."), std::string::npos) << o;
    EXPECT_NE(o.find("Found at index 3 of input character array 'parts'."), std::string::npos) << o;
    // The warning names the line of the one-surface component, at the next
    // component and at the end of the reading.
    EXPECT_NE(o.find("Component of type 'd' has only one surface!"), std::string::npos) << o;
    EXPECT_NE(o.find("Found at index 4 of input character array 'parts'."), std::string::npos) << o;
    EXPECT_NE(o.find("Found at index 9 of input character array 'parts'."), std::string::npos) << o;
    // The c component of three surfaces is closed by two flat closing surfaces ("-", action "d").
    EXPECT_EQ(layout().noc, 5);
    EXPECT_EQ(layout().ns, 10);
    EXPECT_EQ(layout().cp(2).med, -1);
    EXPECT_DOUBLE_EQ(layout().sf(1).rd, 12.7);
    const int want_cp[] = {1, 1, 2, 3, 3, 3, 3, 3, 4, 5};
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(layout().sf(i).cp, want_cp[i - 1]) << "surface " << i;
    EXPECT_EQ(layout().sf(7).nm, lucetra::fixed_text("-", 32));
    EXPECT_EQ(layout().sf(8).ac.substr(0, 2), "d ");
    EXPECT_EQ(layout().sf(10).nm, lucetra::fixed_text("# End", 32));
  });
}

// A lens line whose second surface never comes (a bare "+" is an incomplete line) builds
// no lens: the focal length is named as ignored, at the next component and at the end of
// the reading; a one-surface d without a focal length gets only the usual warning.
TEST(ReaderInput, FocalLengthOfAOneSurfaceLens) {
  run_layout_child("input_lone_lens", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {
        "d t, 500., 300., rd=12.7, ag=0., m=1, f=200. # L1", "+",
        "d r, 600., 300., rd=12.7 # Plain",
        "d t, 700., 300., rd=12.7, ag=0., m=1, f=-100. # L2"};
    const auto m = messages_of([&] { lucetra::input_c(lines); });
    const std::string& o = m.others;
    const std::string ignored = "Focal length ignored: component has only one surface!\n     Found at index ";
    EXPECT_NE(o.find(ignored + "1 of input character array."), std::string::npos) << o;
    EXPECT_NE(o.find(ignored + "4 of input character array."), std::string::npos) << o;
    EXPECT_EQ(o.find(ignored + "3 "), std::string::npos) << o;
    EXPECT_EQ(layout().ls.exists() ? layout().ls.ubound() : 0, 0);
  });
}

// A surface's values are converted by the reading's factors and origin, and
// grating keys grow the grating store and fill their record's lists.
TEST(ReaderInput, SurfaceValuesAndGratingKeys) {
  run_layout_child("input_surface_values", [] {
    lucetra::lq_init({.plot = 0});
    const std::vector<std::string> lines = {"o 10., 0., 90.",
                                            "c t, 1., 0., rd=5., r+1=0.2<90, r-1=0.2, t05=0.3, gf=1000."};
    lucetra::input_c(lines);
    const lucetra::surface& f = layout().sf(1);
    EXPECT_NEAR(f.x, 10.0, 1e-12);
    EXPECT_NEAR(f.y, 1.0, 1e-12);
    EXPECT_NEAR(f.ag, 90 * deg, 1e-12);
    ASSERT_GE(layout().gd.ubound(), 5);
    const lucetra::grating& g1 = layout().gd(1);
    EXPECT_EQ(g1.r.lbound(), -1);
    EXPECT_EQ(g1.r.ubound(), 1);
    // Power and phase become amplitudes: sqrt(0.2) at 90 degrees; "r-1" takes the phase given last for "r".
    EXPECT_NEAR(std::abs(g1.r(1) - std::polar(std::sqrt(0.2), 90 * deg)), 0.0, 1e-12);
    EXPECT_NEAR(std::abs(g1.r(-1) - std::polar(std::sqrt(0.2), 90 * deg)), 0.0, 1e-12);
    EXPECT_NEAR(layout().gd(5).t(0).real(), std::sqrt(0.3), 1e-12);
    EXPECT_EQ(layout().gd(3).t(0), lucetra::complex(0.0, 0.0));  // records between keep their zero
  });
}

// A record longer than any chunk reads as the same line in an array element.
TEST(ReaderInput, LongFileRecordReadsAsArrayElement) {
  run_layout_child("input_long_record", [] {
    std::string line = "b x=1.5, y=2.5, w=0.001, ag=3., c=0., m=0, p=4., z=0.";
    for (int i = 0; i < 12; ++i) line += ", wt=0.00" + std::to_string(i + 1) + "  ";
    line += ", ws=0.002 # " + std::string(100, 'n');
    ASSERT_GT(line.size(), 250u);
    {
      std::FILE* f = std::fopen("long.lqd", "w");
      std::fputs((line + "\n").c_str(), f);
      std::fclose(f);
    }
    lucetra::lq_init({.plot = 0});
    EXPECT_EQ(lucetra::input_f("long.lqd"), 1);
    EXPECT_EQ(lucetra::input_c(std::vector<std::string>{line}), 2);
    const lucetra::input_beam &a = layout().bm(1), &b = layout().bm(2);
    EXPECT_EQ(a.w, b.w);
    EXPECT_DOUBLE_EQ(a.w[0], 0.0012);  // the last wt
    EXPECT_DOUBLE_EQ(a.w[1], 0.002);
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.a, b.a);
    EXPECT_EQ(a.nm, b.nm);
  });
}

// Restarts: one beam per label with a kept segment, the error for the others;
// the segment is carried through the origin of the reading that ended last.
TEST(ReaderInput, RestartOfSavedSegments) {
  run_layout_child("input_restart", [] {
    lucetra::lq_init({.plot = 0});
    lucetra::input_c(std::vector<std::string>{"d rt, 0., 0., rd=12.7 # M4"});
    auto& s = layout();
    s.rs = lucetra::alloc_rs(s.rs);
    lucetra::ray_segment& g = s.rs(3);
    g.x2 = 2.0;
    g.y2 = 0.0;
    g.ag = 0.25;
    g.a = {0.5, 0.0};
    g.c2 = {0.1, 0.2};
    g.w2 = {0.3, 0.4};
    g.s2 = 1;
    g.cp = 0;
    s.sr = lucetra::alloc_sr(s.sr, 2);
    s.nsr = 2;
    s.sr(1).nm = lucetra::fixed_text("M4", 32);
    s.sr(1).irs = 3;
    s.sr(1).k = 2;
    s.sr(2).nm = lucetra::fixed_text("M5", 32);
    s.sr(2).irs = 0;
    // The reading of an o line leaves its origin for the restart.
    lucetra::input_c(std::vector<std::string>{"o 1., 1., 90."});
    int nb = 0;
    const auto m = messages_of([&] { nb = lucetra::input_c(std::nullopt, "M4 ,M5, "); });
    EXPECT_EQ(nb, 1);
    EXPECT_NE(m.notes.find("Restart ray segment 3 saved as 'M4'"), std::string::npos) << m.notes;
    EXPECT_NE(m.others.find("No saved ray segment found with label 'M5'!"), std::string::npos) << m.others;
    // Without lines the origin was reset to zero first.
    const lucetra::input_beam& b = s.bm(1);
    EXPECT_NEAR(b.x, 2.0, 1e-12);
    EXPECT_NEAR(b.ag, 0.25, 1e-12);
    EXPECT_EQ(b.a, lucetra::complex(0.5, 0.0));
    EXPECT_EQ(b.w, (lucetra::PlanePair{0.3, 0.4}));
    EXPECT_EQ(b.z, (lucetra::PlanePair{0.0, 0.0}));
    EXPECT_EQ(b.nm, lucetra::fixed_text(" # M4", 80));
    EXPECT_EQ(s.sf(1).k, 2);
    // With lines, the restart follows that reading's origin.
    lucetra::input_c(std::vector<std::string>{"o 1., 1., 90."}, "M4");
    EXPECT_NEAR(s.bm(2).x, 1.0, 1e-12);
    EXPECT_NEAR(s.bm(2).y, 3.0, 1e-12);
    EXPECT_NEAR(s.bm(2).ag, 0.25 + 90 * deg, 1e-12);
  });
}

}  // namespace

namespace {

// With a layout frame, a reading closes the open user object at its start, draws
// inside "GS" ... "GR", and the document renders.
TEST(ReaderInput, ReadingWritesItsUserObject) {
  const auto child = run_layout_child("input_user_object", [] {
    lucetra::lq_init({.units = "mm", .psout = "t"});
    lucetra::lq_frame(-50, -50, 50, 50, {.scale = 1.0});  // opens the first user object
    auto& s = layout();
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 1.e-3", "d rt, 0., 0., rd=12.7 # M1", "+ t"});
    EXPECT_EQ(s.nudo, 1);
    lucetra::lq_exit();
  });
  const std::string ps = child.file("t.ps");
  const std::size_t open = ps.find("}/LQudo1 DO LQudo1 XO {GS");
  ASSERT_NE(open, std::string::npos) << ps;
  const std::size_t close = ps.find("GR", open);
  ASSERT_NE(close, std::string::npos);
  EXPECT_NE(ps.find("}/LQudo2", close), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

// Without layout frames a reading writes nothing to the document.
TEST(ReaderInput, NoFramesNoUserObject) {
  const auto child = run_layout_child("input_no_object", [] {
    lucetra::lq_init({.psout = "t"});
    lucetra::input_c(std::vector<std::string>{"b 0., 0., 1.e-3"});
    EXPECT_EQ(layout().nudo, 0);
    lucetra::lq_exit();
  });
  EXPECT_EQ(child.file("t.ps").find("LQudo"), std::string::npos);
  EXPECT_RENDERS(child.dir + "/t.ps");
}

}  // namespace

namespace {

// The include line hands over its option part (the character after "%" is
// skipped, so "%a=t" loses the "a"), its label part and its mode; the depth
// of readings is back to none afterwards, the label blank again, and the mode
// 0 once any reading has ended.
TEST(ReaderInput, IncludeHandOver) {
  run_layout_child("input_hand_over", [] {
    static const std::vector<std::string> mirror = {lucetra::fixed_text("b 0., 0., 1.e-3 # in", 128)};
    lucetra::lq_init({.plot = 0});
    lucetra::bind_c("mirror", mirror);
    auto& rs = test_support::layout_reader();
    EXPECT_EQ(rs.loir, -1);
    EXPECT_EQ(rs.rpic, 1);
    lucetra::input_c(std::vector<std::string>{"I mirror, 10., 20., 45. %a=t, cc=0.013 # M4 >>@rc9,-7"});
    EXPECT_EQ(rs.pinco, lucetra::fixed_text("=t, cc=0.013", 160));
    EXPECT_EQ(rs.pecs, lucetra::fixed_text("mirror_", 32));
    EXPECT_EQ(rs.label, lucetra::blanks(80));  // blanked when the depth falls below 1
    EXPECT_EQ(rs.rpic, 0);
    EXPECT_EQ(rs.loir, -1);
    EXPECT_NEAR(layout().bm(1).x, 10.0, 1e-12);
    EXPECT_NEAR(layout().bm(1).y, 20.0, 1e-12);
    lucetra::input_c(std::vector<std::string>{"i sub/dir/part.lqd, mag=2"});
    EXPECT_EQ(rs.pecs, lucetra::fixed_text("part.lqd_", 32));
  });
}

}  // namespace

namespace {

// An action string with an illegal character is reported and leaves the line's earlier action text.
TEST(ReaderInput, IllegalActionCharacterKeepsTheEarlierText) {
  run_layout_child("input_illegal_action", [] {
    lucetra::lq_init({.plot = 0});
    const auto m = messages_of(
        [] { lucetra::input_c(std::vector<std::string>{"c rt, 0., 0., rd=1., ac=rQ # M1"}); });
    EXPECT_NE(m.others.find("ERROR"), std::string::npos) << m.others;
    EXPECT_EQ(layout().sf(1).ac.substr(0, 3), "rt ");
  });
}

}  // namespace
