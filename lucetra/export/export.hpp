// Exporters of a traced beam: the FINESSE input file and the run of FINESSE.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lucetra {

struct FinesseArgs {                   // members in the order of the routine's parameter list
  std::optional<std::vector<std::string>> cmds{};  // extra FINESSE command lines; when given, no unit is read
  std::optional<int> ib{};             // input beam to export (1)
  std::optional<int> rs1{};            // first ray segment (the beam's first)
  std::optional<int> rs2{};            // last ray segment (the beam's last)
  std::optional<std::string> file{};   // name of the FINESSE file; blank: PostScript stem, "_" and the beam number
  std::optional<std::string> opts{};   // options of the FINESSE run, put between "kat" and the file name
};

struct FinesseFileArgs {               // as FinesseArgs without the command lines
  std::optional<int> ib{};
  std::optional<int> rs1{};
  std::optional<int> rs2{};
  std::optional<std::string> file{};
  std::optional<std::string> opts{};
};

// Writes beam ib, segments rs1 to rs2, as a FINESSE file, with the extra commands of
// `a.cmds` or, without them, the records of unit iu (iu > 0) up to a record "EOD";
// then checks the FINESSE installation and, when extra commands were written, runs FINESSE.
void finesse(int iu, const FinesseArgs& a = {});
// As finesse, with the extra commands read from the file cfile (blank: none).
void finesse_f(std::string_view cfile, const FinesseFileArgs& a = {});
// As finesse, with the extra commands of a.cmds only.
void finesse_c(const FinesseArgs& a = {});

}  // namespace lucetra
