// Message helpers of the layout library shared by its subsystems.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lucetra::detail {

// Trimmed lucetra::i2c text of n, as numbers appear in messages.
std::string num(int n);

// A fatal message straight to the utility package's message routine: the process ends
// with status 3 without ending the run or the document.
[[noreturn]] void fatal_without_exit_routine(std::string_view text);

// Ends the process with "Call of LQ_INIT missing!  Aborted." while no layout run is open.
void require_run();

// The run's end: lq_exit lives above the drawing, and lq_init and lq_exit register it here, so
// that exitsr and the floors below (the reader and the tracer write a pending stepwise drawing
// at level 2) reach it without calling up. Before it is registered no run has begun, and a
// call ends nothing.
void register_run_end(void (*end)(std::optional<int> level));
void end_run(int level);

}  // namespace lucetra::detail
