# Surface outlines: below the reader, which fills component interiors as it reads, and the drawing.
target_sources(lucetra PRIVATE
  outline/plosic.cpp
)
