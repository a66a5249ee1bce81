# The start and end of a layout run, above the drawing and the exporters.
target_sources(lucetra PRIVATE
  run/run.cpp
  run/run_end.cpp
)
