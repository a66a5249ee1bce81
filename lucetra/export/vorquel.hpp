// Exporter of a traced beam as a program of the wave-propagation package Vorquel, and
// the run of its compile-and-run command.
#pragma once

#include <optional>
#include <string>

namespace lucetra {

struct VqArgs {                        // members in the order of the routine's parameter list
  std::optional<int> nx{};             // 2**nx grid points per direction (8)
  std::optional<double> sg{};          // grid size (10 times the largest beam radius exported)
  std::optional<std::string> gmode{};  // mode of the start field: family letter and two indices ("h00")
  std::optional<int> ib{};             // input beam to export (1)
  std::optional<int> rs1{};            // first ray segment (the beam's first)
  std::optional<int> rs2{};            // last ray segment (the beam's last)
  std::optional<int> plot{};           // below 1: plot lines commented out; 2 or more: also compiled and run (1)
  std::optional<double> tilt{};        // tilt limit of the surface lines, angle unit (0.01 rad)
  std::optional<std::string> file{};   // name of the program file; blank: program name, "_", beam, "_vq"
  std::optional<int> phase{};          // 1: surface lines carry the coefficient's phase; else 0 (1)
};

// Writes beam ib, segments rs1 to rs2, as a Vorquel program "<stem>.f90" and, with
// plot >= 2, runs "vqcr" on it. A range that meets a grating surface writes no program.
void lq_vq(const VqArgs& a = {});

}  // namespace lucetra
