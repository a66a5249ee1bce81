# The drawing of the layout: frames, surfaces, outlines and the layout's user objects.
target_sources(lucetra PRIVATE
  drawing/frame.cpp
  drawing/label_position.cpp
  drawing/plosic.cpp
  drawing/surf.cpp
  drawing/user_objects.cpp
)
