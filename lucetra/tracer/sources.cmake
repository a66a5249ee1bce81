# The beam tracer's sources.
target_sources(lucetra PRIVATE
  tracer/action_interpreter.cpp
  tracer/action_language.cpp
  tracer/beam_optics.cpp
  tracer/cavity_cycles.cpp
  tracer/cavity_evaluation.cpp
  tracer/data_lines.cpp
  tracer/interference.cpp
  tracer/print_formats.cpp
  tracer/propagation.cpp
  tracer/surface_records.cpp
  tracer/surface_search.cpp
  tracer/thermal_lens.cpp
  tracer/trace_driver.cpp
  tracer/tracer.cpp
)
