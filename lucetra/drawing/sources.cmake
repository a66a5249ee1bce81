# The drawing of the layout: frames, surfaces, beams, stepwise pages, outlines and the layout's user objects.
target_sources(lucetra PRIVATE
  drawing/beam.cpp
  drawing/beam_drawing.cpp
  drawing/frame.cpp
  drawing/label_position.cpp
  drawing/plosic.cpp
  drawing/surf.cpp
  drawing/user_objects.cpp
)
