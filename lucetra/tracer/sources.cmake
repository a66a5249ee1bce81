# The beam tracer's sources.
target_sources(lucetra PRIVATE
  tracer/data_lines.cpp
  tracer/print_formats.cpp
)
