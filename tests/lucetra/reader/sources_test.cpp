// File names, restart labels and the texts of the start and end of a reading.
#include "lucetra/reader/detail/sources.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lucetra/reader/detail/location.hpp"

namespace {

using namespace lucetra::detail;

TEST(Sources, FileNames) {
  EXPECT_EQ(file_name_kind(" * "), FileNameKind::standard_input);
  EXPECT_EQ(file_name_kind(""), FileNameKind::command_line);
  // Blank names and bare numbers both refer to the command line. Surrounding blanks do not affect
  // the choice.
  EXPECT_EQ(file_name_kind("  "), FileNameKind::command_line);
  EXPECT_EQ(file_name_kind(" 2 "), FileNameKind::command_line);
  EXPECT_EQ(file_name_kind("a.lqd"), FileNameKind::direct);
  // One non-digit is enough to make the whole text a file name, so "2a" is not argument 2.
  EXPECT_EQ(file_name_kind("2a"), FileNameKind::direct);
  const std::vector<std::string> args = {"tov6_zuzire", "", "b.lqd"};
  // Argument 1 is empty here, so the name falls back to args[0] with ".lqd" appended.
  EXPECT_EQ(command_line_file_name("", args), "tov6_zuzire.lqd");
  EXPECT_EQ(command_line_file_name("2", args), "b.lqd");
  EXPECT_EQ(command_line_file_name("7", args), "");
  // A number too large for any integer type gives the same empty name as index 7, which is past
  // the end of the three arguments.
  EXPECT_EQ(command_line_file_name("99999999999999999999999", args), "");
  const std::vector<std::string> with_first = {"prog", "first.lqd"};
  EXPECT_EQ(command_line_file_name(" ", with_first), "first.lqd");
}

TEST(Sources, RestartLabels) {
  using V = std::vector<std::string_view>;
  // The parentheses keep the commas inside the braces from splitting the macro's arguments.
  EXPECT_EQ(restart_labels("M4, M5"), (V{"M4", "M5"}));
  EXPECT_EQ(restart_labels("M4,M5"), (V{"M4", "M5"}));
  EXPECT_EQ(restart_labels("M4 ,M5, "), (V{"M4", "M5"}));
  // Empty items are dropped and only the outer blanks are trimmed, so the blank inside "M 4@2"
  // stays part of the label.
  EXPECT_EQ(restart_labels(",, M 4@2 ,"), (V{"M 4@2"}));
  EXPECT_TRUE(restart_labels(" , \t").empty());
}

TEST(Sources, Messages) {
  EXPECT_EQ(file_not_found_message("b.lqd  "), "File \"b.lqd\" not found or cannot be opened!  Skipped.");
  EXPECT_EQ(file_prompt_message("tov6_zuzire.lqd"),
            "\\\\File \"tov6_zuzire.lqd\" not found or cannot be opened!\\\\Enter filename for optical "
            "component data: \a");
  EXPECT_EQ(input_notice(file_description("./a.lqd")), "Input of optical component data from file 'a.lqd'");
  // Without a name the description itself ends in a full stop; with one it ends at the closing
  // quote.
  EXPECT_EQ(input_notice(array_description("")), "Input of optical component data from character array.");
  EXPECT_EQ(input_notice(array_description("'mirror'")),
            "Input of optical component data from character array 'mirror'");
  // The same description goes in twice, once for the place of the error and once for the input
  // being read.
  const std::string d = file_description("a.lqd");
  EXPECT_EQ(read_error_message(location_text(SourceKind::file, 7, d), d),
            "Occured on line 7 of input file 'a.lqd' while reading input file 'a.lqd'.");
  EXPECT_EQ(restart_note(42, "M4"), "\\\\Restart ray segment 42 saved as 'M4'");
  EXPECT_EQ(restart_error("M5"), "No saved ray segment found with label 'M5'!");
}

}  // namespace
