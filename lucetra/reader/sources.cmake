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
  reader/line_ends_stub.cpp
)
target_sources(lucetra PRIVATE
  reader/surface_geometry.cpp
  reader/surfaces.cpp
  reader/coco.cpp
)
