# The drawing of the layout: frames, surfaces, beams, stepwise pages and the layout's user objects.
target_sources(lucetra PRIVATE
  drawing/beam.cpp
  drawing/beam_drawing.cpp
  drawing/frame.cpp
  drawing/label_position.cpp
  drawing/surf.cpp
  drawing/user_objects.cpp
)
