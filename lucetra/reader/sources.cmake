# The component-data reader's sources.
target_sources(lucetra PRIVATE
  reader/detail/location.cpp
  reader/detail/expression.cpp
  reader/detail/line.cpp
  reader/detail/values.cpp
  reader/detail/opening.cpp
  reader/detail/beam.cpp
  reader/detail/sources.cpp
  reader/input.cpp
  reader/line_flow.cpp
  reader/detail/free_format.cpp
  reader/parameter_lines.cpp
  reader/settings_lines.cpp
)
target_sources(lucetra PRIVATE
  reader/surface_geometry.cpp
  reader/surfaces.cpp
  reader/coco.cpp
  reader/lenses.cpp
)
